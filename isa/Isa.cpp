// The instruction table of the three cores, and the encoding and decoding of words over it.
#include "Isa.h"

#include <iterator>

namespace marnolt::isa {

namespace {

using enum TOperands;

// The 14-bit core ignores the bits written O or I below (the NOP and CLRW words, the low
// bits of the literal operations' codes); the enhanced core gives most of them meanings.
// clang-format off
constexpr TInstruction kInstructions[] = {
    // mnemonic  operands   12-bit pattern     14-bit pattern        enhanced 14-bit pattern
    {"addwf",  FileDest, {"0001 11df ffff", "00 0111 dfff ffff", "00 0111 dfff ffff"}},
    {"andwf",  FileDest, {"0001 01df ffff", "00 0101 dfff ffff", "00 0101 dfff ffff"}},
    {"clrf",   File,     {"0000 011f ffff", "00 0001 1fff ffff", "00 0001 1fff ffff"}},
    {"clrw",   None,     {"0000 0100 0000", "00 0001 0OOO OOII", "00 0001 0000 00II"}},
    {"comf",   FileDest, {"0010 01df ffff", "00 1001 dfff ffff", "00 1001 dfff ffff"}},
    {"decf",   FileDest, {"0000 11df ffff", "00 0011 dfff ffff", "00 0011 dfff ffff"}},
    {"decfsz", FileDest, {"0010 11df ffff", "00 1011 dfff ffff", "00 1011 dfff ffff"}},
    {"incf",   FileDest, {"0010 10df ffff", "00 1010 dfff ffff", "00 1010 dfff ffff"}},
    {"incfsz", FileDest, {"0011 11df ffff", "00 1111 dfff ffff", "00 1111 dfff ffff"}},
    {"iorwf",  FileDest, {"0001 00df ffff", "00 0100 dfff ffff", "00 0100 dfff ffff"}},
    {"movf",   FileDest, {"0010 00df ffff", "00 1000 dfff ffff", "00 1000 dfff ffff"}},
    {"movwf",  File,     {"0000 001f ffff", "00 0000 1fff ffff", "00 0000 1fff ffff"}},
    {"nop",    None,     {"0000 0000 0000", "00 0000 0OO0 0000", "00 0000 0000 0000"}},
    {"rlf",    FileDest, {"0011 01df ffff", "00 1101 dfff ffff", "00 1101 dfff ffff"}},
    {"rrf",    FileDest, {"0011 00df ffff", "00 1100 dfff ffff", "00 1100 dfff ffff"}},
    {"subwf",  FileDest, {"0000 10df ffff", "00 0010 dfff ffff", "00 0010 dfff ffff"}},
    {"swapf",  FileDest, {"0011 10df ffff", "00 1110 dfff ffff", "00 1110 dfff ffff"}},
    {"xorwf",  FileDest, {"0001 10df ffff", "00 0110 dfff ffff", "00 0110 dfff ffff"}},
    {"bcf",    Bit,      {"0100 bbbf ffff", "01 00bb bfff ffff", "01 00bb bfff ffff"}},
    {"bsf",    Bit,      {"0101 bbbf ffff", "01 01bb bfff ffff", "01 01bb bfff ffff"}},
    {"btfsc",  Bit,      {"0110 bbbf ffff", "01 10bb bfff ffff", "01 10bb bfff ffff"}},
    {"btfss",  Bit,      {"0111 bbbf ffff", "01 11bb bfff ffff", "01 11bb bfff ffff"}},
    {"addlw",  Literal,  {"",               "11 111O kkkk kkkk", "11 1110 kkkk kkkk"}},
    {"andlw",  Literal,  {"1110 kkkk kkkk", "11 1001 kkkk kkkk", "11 1001 kkkk kkkk"}},
    {"call",   Address,  {"1001 kkkk kkkk", "10 0kkk kkkk kkkk", "10 0kkk kkkk kkkk"}},
    {"clrwdt", None,     {"0000 0000 0100", "00 0000 0110 0100", "00 0000 0110 0100"}},
    {"goto",   Address,  {"101k kkkk kkkk", "10 1kkk kkkk kkkk", "10 1kkk kkkk kkkk"}},
    {"iorlw",  Literal,  {"1101 kkkk kkkk", "11 1000 kkkk kkkk", "11 1000 kkkk kkkk"}},
    {"movlw",  Literal,  {"1100 kkkk kkkk", "11 00OO kkkk kkkk", "11 0000 kkkk kkkk"}},
    {"option", None,     {"0000 0000 0010", "00 0000 0110 0010", "00 0000 0110 0010"}},
    {"retfie", None,     {"",               "00 0000 0000 1001", "00 0000 0000 1001"}},
    {"retlw",  Literal,  {"1000 kkkk kkkk", "11 01OO kkkk kkkk", "11 0100 kkkk kkkk"}},
    {"return", None,     {"",               "00 0000 0000 1000", "00 0000 0000 1000"}},
    {"sleep",  None,     {"0000 0000 0011", "00 0000 0110 0011", "00 0000 0110 0011"}},
    {"sublw",  Literal,  {"",               "11 110O kkkk kkkk", "11 1100 kkkk kkkk"}},
    {"tris",   Port,     {"0000 0000 0fff", "00 0000 0110 0fff", "00 0000 0110 0fff"}},
    {"xorlw",  Literal,  {"1111 kkkk kkkk", "11 1010 kkkk kkkk", "11 1010 kkkk kkkk"}},
    // the enhanced core's own
    {"addwfc", FileDest, {"",               "",                  "11 1101 dfff ffff"}},
    {"subwfb", FileDest, {"",               "",                  "11 1011 dfff ffff"}},
    {"lslf",   FileDest, {"",               "",                  "11 0101 dfff ffff"}},
    {"lsrf",   FileDest, {"",               "",                  "11 0110 dfff ffff"}},
    {"asrf",   FileDest, {"",               "",                  "11 0111 dfff ffff"}},
    {"movlb",  Literal,  {"",               "",                  "00 0000 001k kkkk"}},
    {"movlp",  Literal,  {"",               "",                  "11 0001 1kkk kkkk"}},
    {"bra",    Relative, {"",               "",                  "11 001k kkkk kkkk"}},
    {"brw",    None,     {"",               "",                  "00 0000 0000 1011"}},
    {"callw",  None,     {"",               "",                  "00 0000 0000 1010"}},
    {"reset",  None,     {"",               "",                  "00 0000 0000 0001"}},
    {"addfsr", FsrAdd,   {"",               "",                  "11 0001 0nkk kkkk"}},
    {"moviw",  FsrStep,  {"",               "",                  "00 0000 0001 0nmm"}},
    {"movwi",  FsrStep,  {"",               "",                  "00 0000 0001 1nmm"}},
    {"moviw",  FsrOffset, {"",              "",                  "11 1111 0nkk kkkk"}},
    {"movwi",  FsrOffset, {"",              "",                  "11 1111 1nkk kkkk"}},
};
// clang-format on

/// Whether every field of every pattern has its bits side by side, as FieldsOf reads them.
constexpr bool FieldsStandTogether() {
    for (const TInstruction& i : kInstructions) {
        for (const TPattern& p : i.patterns) {
            for (const TFieldBits& field : p.fields) {
                if (!field.together) {
                    return false;
                }
            }
        }
    }
    return true;
}
static_assert(FieldsStandTogether());

/// The fields a word holds by a pattern it matches.
TFields FieldsOf(const TPattern& pattern, uint16_t word) {
    int64_t values[kFieldLetters.size()] = {};
    for (size_t letter = 0; letter < kFieldLetters.size(); ++letter) {
        const TFieldBits& field = pattern.fields[letter];
        values[letter] = (word >> field.low) & ((1 << field.count) - 1);
    }
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

// A word's rows are looked up by its top bits rather than searched for among all the rows:
// for each core and each value of those bits, the rows whose pattern a word with them may
// match, in table order, worked out from the patterns while compiling.
constexpr int kTopBits = 6;
constexpr size_t kTops = size_t{1} << kTopBits;
constexpr size_t kMostRowsPerTop = 16;

struct TTopRows {
    std::array<uint8_t, kMostRowsPerTop> rows{};
    uint8_t count = 0;
};
using TCoreRows = std::array<TTopRows, kTops>;

/// How far right a core's words move to leave their top bits.
constexpr int TopShift(TCore core) {
    return kWordBits[static_cast<size_t>(core)] - kTopBits;
}

/// Whether a pattern may match a word whose top bits are top.
constexpr bool MayMatchTop(const TPattern& p, TCore core, size_t top) {
    const size_t topMask = (p.mask >> TopShift(core)) & (kTops - 1);
    const size_t topValue = (p.value >> TopShift(core)) & (kTops - 1);
    return (top & topMask) == topValue;
}

/// Whether every pattern of a core has the core's width, and no top has more rows than room.
constexpr bool RowsFitTheirTops() {
    for (const TCore core : {TCore::Twelve, TCore::Fourteen, TCore::Enhanced}) {
        for (size_t top = 0; top < kTops; ++top) {
            size_t count = 0;
            for (const TInstruction& i : kInstructions) {
                const TPattern& p = i.On(core);
                if (p.bits != 0 && p.bits != kWordBits[static_cast<size_t>(core)]) {
                    return false;
                }
                count += p.bits != 0 && MayMatchTop(p, core, top) ? 1 : 0;
            }
            if (count > kMostRowsPerTop) {
                return false;
            }
        }
    }
    return true;
}
static_assert(RowsFitTheirTops());

constexpr TCoreRows RowsByTop(TCore core) {
    TCoreRows byTop{};
    for (size_t top = 0; top < kTops; ++top) {
        for (size_t row = 0; row < std::size(kInstructions); ++row) {
            const TPattern& p = kInstructions[row].On(core);
            if (p.bits != 0 && MayMatchTop(p, core, top)) {
                byTop[top].rows[byTop[top].count++] = static_cast<uint8_t>(row);
            }
        }
    }
    return byTop;
}

constexpr std::array<TCoreRows, 3> kRowsByTop = {
    RowsByTop(TCore::Twelve), RowsByTop(TCore::Fourteen), RowsByTop(TCore::Enhanced)};

} // namespace

std::span<const TInstruction> AllInstructions() {
    return kInstructions;
}

const TInstruction* FindInstruction(std::string_view mnemonic) {
    for (const TInstruction& i : kInstructions) {
        if (i.mnemonic == mnemonic) {
            return &i;
        }
    }
    return nullptr;
}

int FieldBits(std::string_view pattern, char letter) {
    int n = 0;
    for (const char c : pattern) {
        n += c == letter ? 1 : 0;
    }
    return n;
}

uint16_t Encode(std::string_view pattern, const TFields& fields) {
    // Each letter takes its field's bits from the highest the pattern has room for down.
    constexpr std::string_view kLetters = "fdbknm";
    int left[6] = {};
    for (size_t i = 0; i < kLetters.size(); ++i) {
        left[i] = FieldBits(pattern, kLetters[i]);
    }
    const int64_t values[6] = {fields.f, fields.d, fields.b, fields.k, fields.n, fields.m};
    uint32_t word = 0;
    for (const char c : pattern) {
        if (c == '0' || c == '1' || c == 'O' || c == 'I') {
            word = (word << 1) | static_cast<uint32_t>(c == '1' || c == 'I' ? 1 : 0);
        } else if (const size_t field = kLetters.find(c); field != std::string_view::npos) {
            --left[field];
            word = (word << 1) | static_cast<uint32_t>((values[field] >> left[field]) & 1);
        }
    }
    return static_cast<uint16_t>(word);
}

std::optional<TDecoded> Decode(uint16_t word, TCore core) {
    if (word >> kWordBits[static_cast<size_t>(core)] != 0) {
        return std::nullopt; // wider than the core's words
    }
    const TTopRows& top = kRowsByTop[static_cast<size_t>(core)][word >> TopShift(core)];
    for (size_t k = 0; k < top.count; ++k) {
        const TInstruction& i = kInstructions[top.rows[k]];
        const TPattern& p = i.On(core);
        if ((word & p.mask) != p.value) {
            continue;
        }
        const TFields fields = FieldsOf(p, word);
        if (i.operands == Port && fields.f < 5) {
            continue; // TRIS takes the ports 5 to 7 only
        }
        return TDecoded{&i, fields};
    }
    return std::nullopt;
}

} // namespace marnolt::isa
