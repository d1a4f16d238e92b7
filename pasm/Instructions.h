// The Microchip instructions of the 12- and 14-bit cores, each with its bit pattern, and the
// Parallax forms, each with the Microchip instructions it becomes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace marnolt::pasm {

/// What a Microchip instruction takes.
enum class TOperands : uint8_t {
    None,
    FileDest, // f,d or f alone (d = 1)
    File,     // f
    Bit,      // f,b or f.b
    Literal,  // k, 8 bits
    Address,  // k, a program address
    Port,     // f, 5 to 7 (TRIS)
};

/// One instruction: its patterns, most significant bit first, blanks ignored; "f" register,
/// "d" destination, "b" bit, "k" literal or address bits; empty when the core lacks it.
struct TInstruction {
    std::string_view mnemonic;
    TOperands operands;
    std::string_view pattern14;
    std::string_view pattern12;
};

/// The instruction with that lower-case mnemonic; nullptr if none.
const TInstruction* FindInstruction(std::string_view mnemonic);

/// Field values for a pattern; each is cut to the bits that its letter has in the pattern.
struct TFields {
    int64_t f = 0;
    int64_t d = 0;
    int64_t b = 0;
    int64_t k = 0;
};

/// The word a pattern makes of the fields.
uint16_t Encode(std::string_view pattern, const TFields& fields);
/// How many bits a letter has in a pattern.
int FieldBits(std::string_view pattern, char letter);

/// A Parallax form (or one of Microchip's special mnemonics): the shapes of its operands and
/// the instructions it becomes. Shapes: w, #lit, #lit-w, fr, fr-w, ++fr, --fr, <<fr, >>fr,
/// <>fr, /fr, bit, /bit, !port, !option, addr, pc+w, wdt. Steps are instructions with
/// arguments: a, b, c are the operands, /a the complement of one, numbers are themselves;
/// "page a" is the page selection for address a.
struct TForm {
    std::string_view mnemonic;
    std::string_view shapes;
    std::string_view steps;
    uint8_t core = 0; // 12 or 14 when the form belongs to one core only
};

/// Every form, in the order they are tried.
std::span<const TForm> AllForms();

} // namespace marnolt::pasm
