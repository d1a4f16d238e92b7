// Each PIC part's names as its gputils processor header gives them: registers, bits,
// configuration names; and the words MPASM reserves. Data only, shared by the converter,
// the assembler of the source and the verifier.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace marnolt::chips {

/// A register of a part: its name (lower case) and its address.
struct TChipRegister {
    std::string_view name;
    uint16_t address;
};

/// A bit name of a part (lower case), the register the header lists it under (lower case),
/// and its bit number.
struct TChipBit {
    std::string_view name;
    std::string_view reg;
    uint8_t bit;
};

/// A configuration name of a part as the header spells it ("_XT_OSC"), its value, and the
/// address name of the configuration word it belongs to ("_CONFIG", "_CONFIG2"; empty where the
/// header does not say).
struct TChipConfig {
    std::string_view name;
    uint16_t value;
    std::string_view word;
};

/// An address name of a part's header as spelled there ("_CONFIG1", "_IDLOC0", "_DEVID1") and
/// the address.
struct TChipAddress {
    std::string_view name;
    uint16_t address;
};

/// One 12- or 14-bit part.
struct TChip {
    std::string_view name;  // lower case, without "pic": "16f877", "12c508a"
    uint8_t coreBits;       // 12 or 14
    bool enhanced;          // an enhanced mid-range part (16F1xxx), whose core is 14-bit
    uint32_t programWords;  // words of program memory
    uint32_t pageWords;     // words of one program page
    uint32_t idAddress;     // address of the first ID location, 0 when the part has none
    uint32_t configAddress; // address of the (first) configuration word
    std::span<const TChipRegister> registers; // sorted by name
    std::span<const TChipBit> bits;           // sorted by name; the header's first listing
                                              // of a name only
    std::span<const TChipConfig> configs;     // sorted by name, compared in lower case
    std::span<const TChipAddress> addresses;  // sorted by name, compared in lower case
    uint8_t banks = 0; // banks of data memory as gpasm counts them; 0 when it does not say
    /// The data EEPROM: the program memory address of its first byte (2100h, or F000h on the
    /// enhanced parts) and its bytes; 0 when the part has none or gpasm does not say.
    uint32_t eepromAddress = 0;
    uint16_t eepromBytes = 0;
};

/// Every part, sorted by name. A part's lists are made when the part is first asked for
/// (here or by FindChip), from one thread.
std::span<const TChip> AllChips();
/// The part named, in any case, with or without a leading "pic" or "p"; nullptr if none.
const TChip* FindChip(std::string_view name);
/// The register of the part with that name, in any case; nullptr if none.
const TChipRegister* FindRegister(const TChip& chip, std::string_view name);
/// The bit of the part with that name, in any case; nullptr if none.
const TChipBit* FindBit(const TChip& chip, std::string_view name);
/// The configuration name of the part, in any case; nullptr if none.
const TChipConfig* FindConfig(const TChip& chip, std::string_view name);
/// The address name of the part's header, in any case; nullptr if none.
const TChipAddress* FindAddress(const TChip& chip, std::string_view name);
/// True when MPASM (gpasm) reserves the word, in any case: a directive, an instruction
/// mnemonic of the 12- or 14-bit cores, or an operator word ("high", "low" ...).
bool IsReservedByMpasm(std::string_view word);
/// Every word IsReservedByMpasm accepts, in lower case, sorted.
std::span<const std::string_view> MpasmReservedWords();

} // namespace marnolt::chips
