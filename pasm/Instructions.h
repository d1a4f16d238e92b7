// The Parallax forms, each with the Microchip instructions it becomes; the Microchip
// instructions themselves, with their bit patterns, are the instruction set's (Isa.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace marnolt::pasm {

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
