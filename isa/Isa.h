// The Microchip instructions of the 12-bit, 14-bit and enhanced 14-bit cores: one row each,
// with the bit pattern of every core that has it, read by the converter, the assembler of
// the source and the verifier.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace marnolt::isa {

/// A core: the 12-bit one (16C5x, 12C5xx), the 14-bit one, and the enhanced 14-bit one of the
/// 16F1xxx parts, which adds instructions and takes bits that the 14-bit core ignores.
enum class TCore : uint8_t { Twelve, Fourteen, Enhanced };

/// The bits of a word of each core, in the order of TCore.
inline constexpr std::array<int, 3> kWordBits = {12, 14, 14};

/// The core of a part as the chip table describes it (12 or 14 bits, enhanced or not).
constexpr TCore CoreOf(int coreBits, bool enhanced) {
    return coreBits == 12 ? TCore::Twelve : enhanced ? TCore::Enhanced : TCore::Fourteen;
}

/// What an instruction takes, and which letters of its pattern hold it.
enum class TOperands : uint8_t {
    None,
    FileDest,  // f,d or f alone (d = 1)
    File,      // f
    Bit,       // f,b or f.b
    Literal,   // k, 8 bits (MOVLB: 5, MOVLP: 7)
    Address,   // k, a program address
    Port,      // f, 5 to 7 (TRIS)
    Relative,  // k, a signed offset from the next word (BRA)
    FsrAdd,    // n (FSR0 or FSR1), k signed (ADDFSR)
    FsrStep,   // n, m: ++FSRn, --FSRn, FSRn++, FSRn-- (MOVIW, MOVWI)
    FsrOffset, // n, k signed: k[FSRn] (MOVIW, MOVWI)
};

/// The letters of a pattern that name fields, in the order of TFields.
inline constexpr std::string_view kFieldLetters = "fdbknm";

/// Where the bits of a field stand in a word: its lowest bit and how many it has (none when
/// the pattern lacks the letter), and whether they stand side by side.
struct TFieldBits {
    uint8_t low = 0;
    uint8_t count = 0;
    bool together = true;
};

/// A bit pattern, most significant bit first, blanks ignored: 0 and 1 are the bits that tell
/// the instruction; O and I are bits the core ignores and an assembler writes as 0 and 1;
/// f register, d destination, b bit, k literal or address, n FSR number, m FSR mode.
struct TPattern {
    std::string_view text;
    uint16_t mask = 0;    // the bits that tell the instruction
    uint16_t value = 0;   // their values
    uint16_t written = 0; // the ignored bits as an assembler writes them
    uint8_t bits = 0;     // 0: the core lacks the instruction
    std::array<TFieldBits, kFieldLetters.size()> fields{}; // by kFieldLetters

    constexpr TPattern(const char* pattern) : text(pattern) { // NOLINT: rows are text
        for (const char c : text) {
            if (c == ' ') {
                continue;
            }
            mask = static_cast<uint16_t>(mask << 1 | (c == '0' || c == '1' ? 1 : 0));
            value = static_cast<uint16_t>(value << 1 | (c == '1' ? 1 : 0));
            written = static_cast<uint16_t>(written << 1 | (c == 'I' ? 1 : 0));
            ++bits;
        }
        // The fields, from the highest bit down: each bit of a letter should stand right
        // below the one before.
        int at = bits;
        for (const char c : text) {
            if (c == ' ') {
                continue;
            }
            --at;
            if (const size_t letter = kFieldLetters.find(c); letter != std::string_view::npos) {
                TFieldBits& field = fields[letter];
                field.together = field.together && (field.count == 0 || field.low == at + 1);
                field.low = static_cast<uint8_t>(at);
                ++field.count;
            }
        }
    }
    constexpr bool Matches(uint16_t word) const {
        return bits != 0 && (word >> bits) == 0 && (word & mask) == value;
    }
};

/// One instruction: its lower-case mnemonic, its operands and its pattern on each core, in
/// the order of TCore; an empty pattern where the core lacks it.
struct TInstruction {
    std::string_view mnemonic;
    TOperands operands;
    std::array<TPattern, 3> patterns;

    constexpr const TPattern& On(TCore core) const { return patterns[static_cast<size_t>(core)]; }
    constexpr bool Has(TCore core) const { return On(core).bits != 0; }
};

/// Every instruction. A word of a core is the instruction of the first row whose pattern
/// matches it and whose operands it can hold.
std::span<const TInstruction> AllInstructions();

/// The instruction with that lower-case mnemonic, on any core; nullptr if none.
const TInstruction* FindInstruction(std::string_view mnemonic);

/// Field values for a pattern; each is cut to the bits that its letter has in the pattern.
struct TFields {
    int64_t f = 0, d = 0, b = 0, k = 0, n = 0, m = 0; // by the pattern's letters
};

/// The word a pattern makes of the fields.
uint16_t Encode(std::string_view pattern, const TFields& fields);
/// How many bits a letter has in a pattern.
int FieldBits(std::string_view pattern, char letter);

/// A word read back: its instruction and the fields its pattern holds (unsigned).
struct TDecoded {
    const TInstruction* instruction;
    TFields fields;
};

/// The instruction a program word of the core holds; nullopt when it holds none.
std::optional<TDecoded> Decode(uint16_t word, TCore core);

/// The page bits of a core: the register whose two bits select the page of a GOTO or CALL,
/// and the lower of them (PCLATH 3 and 4, STATUS 5 and 6).
struct TPageBits {
    unsigned reg;
    unsigned lowBit;
};
constexpr TPageBits PageBitsOf(TCore core) {
    return core == TCore::Twelve ? TPageBits{0x03, 5} : TPageBits{0x0A, 3};
}

} // namespace marnolt::isa
