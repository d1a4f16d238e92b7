// A short Microchip disassembly of one program word, from one table of instructions per core.
#include "Verify.h"

#include <array>
#include <span>

namespace marnolt::verify {

namespace {

/// What follows the mnemonic. The register f is the low 7 bits on the 14-bit core and the low
/// 5 on the 12-bit one; the destination d and the bit number b are the bits just above f.
enum class Operands {
    None,     // RETURN
    File,     // f
    FileDest, // f,W (d = 0) or f,F (d = 1)
    Bit,      // f,b
    Literal,  // the low 8 bits
    Address,  // every bit the row's mask leaves free
    Port,     // TRIS: the low 3 bits, a port from 5 to 7
};

/// One instruction: the word matches when (word & mask) == pattern. Rows are tried in order,
/// so exact words come before the patterns they would also match.
struct Instruction {
    uint16_t mask;
    uint16_t pattern;
    const char* name;
    Operands operands;
};

constexpr std::array<Instruction, 37> k14Bit{{
    // 00 0000 0000 1000
    {0x3FFF, 0x0008, "RETURN", Operands::None},
    // 00 0000 0000 1001
    {0x3FFF, 0x0009, "RETFIE", Operands::None},
    // 00 0000 0110 0010
    {0x3FFF, 0x0062, "OPTION", Operands::None},
    // 00 0000 0110 0011
    {0x3FFF, 0x0063, "SLEEP", Operands::None},
    // 00 0000 0110 0100
    {0x3FFF, 0x0064, "CLRWDT", Operands::None},
    // 00 0000 0xx0 0000
    {0x3F9F, 0x0000, "NOP", Operands::None},
    // 00 0000 0110 0fff
    {0x3FF8, 0x0060, "TRIS", Operands::Port},
    // 00 0000 1fff ffff
    {0x3F80, 0x0080, "MOVWF", Operands::File},
    // 00 0001 0xxx xxxx
    {0x3F80, 0x0100, "CLRW", Operands::None},
    // 00 0001 1fff ffff
    {0x3F80, 0x0180, "CLRF", Operands::File},
    // 00 0010 dfff ffff
    {0x3F00, 0x0200, "SUBWF", Operands::FileDest},
    // 00 0011 dfff ffff
    {0x3F00, 0x0300, "DECF", Operands::FileDest},
    // 00 0100 dfff ffff
    {0x3F00, 0x0400, "IORWF", Operands::FileDest},
    // 00 0101 dfff ffff
    {0x3F00, 0x0500, "ANDWF", Operands::FileDest},
    // 00 0110 dfff ffff
    {0x3F00, 0x0600, "XORWF", Operands::FileDest},
    // 00 0111 dfff ffff
    {0x3F00, 0x0700, "ADDWF", Operands::FileDest},
    // 00 1000 dfff ffff
    {0x3F00, 0x0800, "MOVF", Operands::FileDest},
    // 00 1001 dfff ffff
    {0x3F00, 0x0900, "COMF", Operands::FileDest},
    // 00 1010 dfff ffff
    {0x3F00, 0x0A00, "INCF", Operands::FileDest},
    // 00 1011 dfff ffff
    {0x3F00, 0x0B00, "DECFSZ", Operands::FileDest},
    // 00 1100 dfff ffff
    {0x3F00, 0x0C00, "RRF", Operands::FileDest},
    // 00 1101 dfff ffff
    {0x3F00, 0x0D00, "RLF", Operands::FileDest},
    // 00 1110 dfff ffff
    {0x3F00, 0x0E00, "SWAPF", Operands::FileDest},
    // 00 1111 dfff ffff
    {0x3F00, 0x0F00, "INCFSZ", Operands::FileDest},
    // 01 00bb bfff ffff
    {0x3C00, 0x1000, "BCF", Operands::Bit},
    // 01 01bb bfff ffff
    {0x3C00, 0x1400, "BSF", Operands::Bit},
    // 01 10bb bfff ffff
    {0x3C00, 0x1800, "BTFSC", Operands::Bit},
    // 01 11bb bfff ffff
    {0x3C00, 0x1C00, "BTFSS", Operands::Bit},
    // 10 0kkk kkkk kkkk
    {0x3800, 0x2000, "CALL", Operands::Address},
    // 10 1kkk kkkk kkkk
    {0x3800, 0x2800, "GOTO", Operands::Address},
    // 11 00xx kkkk kkkk
    {0x3C00, 0x3000, "MOVLW", Operands::Literal},
    // 11 01xx kkkk kkkk
    {0x3C00, 0x3400, "RETLW", Operands::Literal},
    // 11 1000 kkkk kkkk
    {0x3F00, 0x3800, "IORLW", Operands::Literal},
    // 11 1001 kkkk kkkk
    {0x3F00, 0x3900, "ANDLW", Operands::Literal},
    // 11 1010 kkkk kkkk
    {0x3F00, 0x3A00, "XORLW", Operands::Literal},
    // 11 110x kkkk kkkk
    {0x3E00, 0x3C00, "SUBLW", Operands::Literal},
    // 11 111x kkkk kkkk
    {0x3E00, 0x3E00, "ADDLW", Operands::Literal},
}};

constexpr std::array<Instruction, 33> k12Bit{{
    // 0000 0000 0000
    {0xFFF, 0x000, "NOP", Operands::None},
    // 0000 0000 0010
    {0xFFF, 0x002, "OPTION", Operands::None},
    // 0000 0000 0011
    {0xFFF, 0x003, "SLEEP", Operands::None},
    // 0000 0000 0100
    {0xFFF, 0x004, "CLRWDT", Operands::None},
    // 0000 0000 0fff
    {0xFF8, 0x000, "TRIS", Operands::Port},
    // 0000 001f ffff
    {0xFE0, 0x020, "MOVWF", Operands::File},
    // 0000 0100 0000
    {0xFFF, 0x040, "CLRW", Operands::None},
    // 0000 011f ffff
    {0xFE0, 0x060, "CLRF", Operands::File},
    // 0000 10df ffff
    {0xFC0, 0x080, "SUBWF", Operands::FileDest},
    // 0000 11df ffff
    {0xFC0, 0x0C0, "DECF", Operands::FileDest},
    // 0001 00df ffff
    {0xFC0, 0x100, "IORWF", Operands::FileDest},
    // 0001 01df ffff
    {0xFC0, 0x140, "ANDWF", Operands::FileDest},
    // 0001 10df ffff
    {0xFC0, 0x180, "XORWF", Operands::FileDest},
    // 0001 11df ffff
    {0xFC0, 0x1C0, "ADDWF", Operands::FileDest},
    // 0010 00df ffff
    {0xFC0, 0x200, "MOVF", Operands::FileDest},
    // 0010 01df ffff
    {0xFC0, 0x240, "COMF", Operands::FileDest},
    // 0010 10df ffff
    {0xFC0, 0x280, "INCF", Operands::FileDest},
    // 0010 11df ffff
    {0xFC0, 0x2C0, "DECFSZ", Operands::FileDest},
    // 0011 00df ffff
    {0xFC0, 0x300, "RRF", Operands::FileDest},
    // 0011 01df ffff
    {0xFC0, 0x340, "RLF", Operands::FileDest},
    // 0011 10df ffff
    {0xFC0, 0x380, "SWAPF", Operands::FileDest},
    // 0011 11df ffff
    {0xFC0, 0x3C0, "INCFSZ", Operands::FileDest},
    // 0100 bbbf ffff
    {0xF00, 0x400, "BCF", Operands::Bit},
    // 0101 bbbf ffff
    {0xF00, 0x500, "BSF", Operands::Bit},
    // 0110 bbbf ffff
    {0xF00, 0x600, "BTFSC", Operands::Bit},
    // 0111 bbbf ffff
    {0xF00, 0x700, "BTFSS", Operands::Bit},
    // 1000 kkkk kkkk
    {0xF00, 0x800, "RETLW", Operands::Literal},
    // 1001 kkkk kkkk
    {0xF00, 0x900, "CALL", Operands::Address},
    // 101k kkkk kkkk
    {0xE00, 0xA00, "GOTO", Operands::Address},
    // 1100 kkkk kkkk
    {0xF00, 0xC00, "MOVLW", Operands::Literal},
    // 1101 kkkk kkkk
    {0xF00, 0xD00, "IORLW", Operands::Literal},
    // 1110 kkkk kkkk
    {0xF00, 0xE00, "ANDLW", Operands::Literal},
    // 1111 kkkk kkkk
    {0xF00, 0xF00, "XORLW", Operands::Literal},
}};

/// A number as MPASM writes hex: `digits` digits, a 0 in front when the first is a letter,
/// then h ("0Ch", "3Fh", "013h").
std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    if (s[0] > '9') {
        s.insert(s.begin(), '0');
    }
    return s + 'h';
}

} // namespace

std::string Disassemble(uint16_t word, int coreBits) {
    const bool twelve = coreBits == 12;
    const std::span<const Instruction> table =
        twelve ? std::span<const Instruction>(k12Bit) : std::span<const Instruction>(k14Bit);
    const unsigned wordMask = twelve ? 0xFFF : 0x3FFF;
    const unsigned fileBits = twelve ? 5 : 7;
    const unsigned w = word & wordMask;
    const unsigned f = w & ((1u << fileBits) - 1);
    const unsigned above = (w >> fileBits) & 7; // d in its lowest bit, or b
    for (const Instruction& row : table) {
        if ((word & ~wordMask) != 0 || (w & row.mask) != row.pattern) {
            continue;
        }
        const std::string name = row.name;
        switch (row.operands) {
        case Operands::None:
            return name;
        case Operands::File:
            return name + ' ' + Hex(f, 2);
        case Operands::FileDest:
            return name + ' ' + Hex(f, 2) + ((above & 1) != 0 ? ",F" : ",W");
        case Operands::Bit:
            return name + ' ' + Hex(f, 2) + ',' + static_cast<char>('0' + above);
        case Operands::Literal:
            return name + ' ' + Hex(w & 0xFF, 2);
        case Operands::Address:
            return name + ' ' + Hex(w & ~row.mask & wordMask, 3);
        case Operands::Port:
            if ((w & 7) >= 5) {
                return name + ' ' + Hex(w & 7, 2);
            }
            break;
        }
    }
    return "DW " + Hex(word, word > 0xFFF || !twelve ? 4 : 3);
}

} // namespace marnolt::verify
