// The chip names table: what the gputils headers give, the lookups in it, and the words gpasm
// reserves.
#include "Chips.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;
using chips::TChip;

const TChip& Chip(std::string_view name) {
    const TChip* chip = chips::FindChip(name);
    if (chip == nullptr) {
        ADD_FAILURE() << "no part " << name;
        static const TChip kNone{};
        return kNone;
    }
    return *chip;
}

TEST(ChipsData, IsWhatTheScriptMakesFromTheGputilsHeaders) {
    if (!fs::exists("/usr/share/gputils/header")) {
        GTEST_SKIP() << "the gputils processor headers are not installed";
    }
    TempDir dir;
    const std::string made = dir / "ChipData.cpp";
    const std::string gpasm = GPASM_EXECUTABLE;
    const std::string command = (gpasm.empty() ? "" : "GPASM='" + gpasm + "' ") + "bash '" +
                                MARNOLT_SOURCE_DIR "/chips/make-chip-data.sh' '" + made + "' > '" +
                                (dir / "script.out") + "' 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(dir / "script.out");
    const std::string committed = ReadFile(MARNOLT_SOURCE_DIR "/chips/ChipData.cpp");
    EXPECT_TRUE(ReadFile(made) == committed)
        << "chips/ChipData.cpp is not what the installed gputils headers give: run "
           "`bash chips/make-chip-data.sh` and commit chips/ChipData.cpp";
}

TEST(ChipsParts, FiguresOfEachFamily) {
    struct Row {
        const char* name;
        int coreBits;
        bool enhanced;
        uint32_t programWords, pageWords, idAddress, configAddress;
        uint32_t eepromAddress; // 0: none, or not known
        uint16_t eepromBytes;
    };
    const Row rows[] = {
        {"16c54", 12, false, 512, 512, 0x200, 0xfff, 0, 0},
        {"12f508", 12, false, 512, 512, 0x200, 0xfff, 0, 0},
        {"16f84", 14, false, 1024, 2048, 0x2000, 0x2007, 0x2100, 64},
        {"16f628", 14, false, 2048, 2048, 0x2000, 0x2007, 0x2100, 128},
        {"16f877", 14, false, 8192, 2048, 0x2000, 0x2007, 0x2100, 256},
        {"16c71", 14, false, 1024, 2048, 0x2000, 0x2007, 0, 0},
        {"16f1847", 14, true, 8192, 2048, 0x8000, 0x8007, 0xF000, 256},
        // gpasm keeps no description of these: the figures come from assembling and the header.
        {"16c84", 14, false, 1024, 2048, 0x2000, 0x2007, 0, 0},
        {"16c74", 14, false, 4096, 2048, 0x2000, 0x2007, 0, 0},
    };
    for (const Row& r : rows) {
        const TChip& c = Chip(r.name);
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.coreBits, r.coreBits) << r.name;
        EXPECT_EQ(c.enhanced, r.enhanced) << r.name;
        EXPECT_EQ(c.programWords, r.programWords) << r.name;
        EXPECT_EQ(c.pageWords, r.pageWords) << r.name;
        EXPECT_EQ(c.idAddress, r.idAddress) << r.name;
        EXPECT_EQ(c.configAddress, r.configAddress) << r.name;
        EXPECT_EQ(c.eepromAddress, r.eepromAddress) << r.name;
        EXPECT_EQ(c.eepromBytes, r.eepromBytes) << r.name;
    }
    EXPECT_EQ(Chip("16f877").programWords / Chip("16f877").pageWords, 4u);
}

TEST(ChipsParts, FoundByEverySpellingAndNotOtherwise) {
    const TChip* chip = chips::FindChip("16f84");
    ASSERT_NE(chip, nullptr);
    for (const char* spelling : {"pic16f84", "p16f84", "PIC16F84", "P16F84", "Pic16F84", "16F84"}) {
        EXPECT_EQ(chips::FindChip(spelling), chip) << spelling;
    }
    EXPECT_NE(chips::FindChip("pic14000"), nullptr);
    EXPECT_NE(chips::FindChip("mcv08a"), nullptr);
    EXPECT_NE(chips::FindChip("rf675f"), nullptr);
    // Absent: unknown, PIC18, the 16C5X family header, prefixes alone or doubled.
    for (const char* absent : {"16f999", "18f452", "pic18f452", "16c5x", "", "p", "pic", "pp16f84",
                               "picpic16f84", "16f84 ", "16f8"}) {
        EXPECT_EQ(chips::FindChip(absent), nullptr) << absent;
    }
}

TEST(ChipsParts, AllAreSortedAndEveryNameIsFoundAgain) {
    const auto all = chips::AllChips();
    EXPECT_GT(all.size(), 350u);
    for (size_t i = 0; i < all.size(); ++i) {
        const TChip& c = all[i];
        if (i > 0) {
            EXPECT_LT(all[i - 1].name, c.name);
        }
        EXPECT_EQ(chips::FindChip(c.name), &c);
        EXPECT_TRUE(c.coreBits == 12 || (c.coreBits == 14)) << c.name;
        EXPECT_TRUE(!c.enhanced || c.coreBits == 14) << c.name;
        EXPECT_FALSE(c.registers.empty()) << c.name;
        for (const auto& r : c.registers) {
            EXPECT_EQ(chips::FindRegister(c, r.name), &r) << c.name << " " << r.name;
        }
        for (const auto& b : c.bits) {
            EXPECT_EQ(chips::FindBit(c, b.name), &b) << c.name << " " << b.name;
            EXPECT_FALSE(b.reg.empty()) << c.name << " " << b.name;
        }
        for (const auto& f : c.configs) {
            EXPECT_EQ(chips::FindConfig(c, f.name), &f) << c.name << " " << f.name;
            EXPECT_EQ(f.name.front(), '_') << c.name << " " << f.name;
        }
    }
}

TEST(ChipsNames, RegistersBitsAndConfigurationNamesOfParts) {
    // expected: the register (or "-" for none) and the number; absent: nothing to find.
    struct Row {
        const char* chip;
        char kind; // 'r' register, 'b' bit, 'c' configuration name, 'a' address name
        const char* name;
        std::optional<uint32_t> value; // address, bit number or configuration value
        const char* reg = "";          // a bit's register, a configuration name's word
    };
    const Row rows[] = {
        // ADIF moves between parts.
        {"16c71", 'b', "adif", 1, "adcon0"},
        {"16f877", 'b', "ADIF", 6, "pir1"},
        {"16f84", 'b', "adif", std::nullopt},
        {"16f84", 'r', "pir1", std::nullopt},
        {"16f877", 'r', "pir1", 0x0c},
        {"16f84", 'r', "portc", std::nullopt},
        {"16f877", 'r', "PortC", 0x07},
        {"16f84", 'r', "porta", 0x05},
        {"16c54", 'r', "porta", 0x05},
        {"16f1847", 'r', "wreg", 0x09},
        // W and F are not registers.
        {"16f84", 'r', "w", std::nullopt},
        {"16f84", 'r', "f", std::nullopt},
        // A bits section keeps its own spelling of the register.
        {"16f84", 'b', "psa", 3, "option_reg"},
        {"16f84", 'r', "option_reg", 0x81},
        {"16f84", 'b', "rp0", 5, "status"},
        {"16f84", 'b', "not_pd", 3, "status"},
        {"16c54", 'b', "not_to", 4, "status"},
        {"16c54", 'b', "pa0", std::nullopt},
        {"12f508", 'b', "pa0", 5, "status"},
        // A bit listed under two registers keeps its first listing.
        {"16f1847", 'b', "bf", 0, "ssp1stat"},
        // Configuration names, from every configuration word, found in any case.
        {"16f84", 'c', "_XT_OSC", 0x3ffd, "_CONFIG"},
        {"16f84", 'c', "_xt_osc", 0x3ffd},
        {"16f84", 'c', "_CP_ON", 0x000f},
        {"16f1847", 'c', "_FOSC_INTOSC", 0x3ffc, "_CONFIG1"},
        {"16f1847", 'c', "_PLLEN_OFF", 0x3eff, "_CONFIG2"},
        {"16f870", 'c', "_CP_ALL", 0x0fcf},
        // Addresses of configuration words and ID locations are not configuration names.
        {"16f84", 'c', "_CONFIG", std::nullopt},
        {"16f1847", 'c', "_CONFIG2", std::nullopt},
        {"16f84", 'c', "_IDLOC0", std::nullopt},
        {"16f1847", 'c', "_DEVID1", std::nullopt},
        {"16f84", 'c', "_XT", std::nullopt},
        // They are the header's address names.
        {"16f84", 'a', "_CONFIG", 0x2007},
        {"16f1847", 'a', "_config2", 0x8008},
        {"16f84", 'a', "_IDLOC0", 0x2000},
        {"16f1847", 'a', "_DEVID1", 0x8006},
        {"16f84", 'a', "_CONFIG2", std::nullopt},
        {"16f84", 'a', "_XT_OSC", std::nullopt},
    };
    for (const Row& r : rows) {
        const TChip& c = Chip(r.chip);
        const std::string where = std::string(r.chip) + " " + r.name;
        std::optional<uint32_t> found;
        if (r.kind == 'r') {
            if (const auto* reg = chips::FindRegister(c, r.name)) {
                found = reg->address;
            }
        } else if (r.kind == 'b') {
            if (const auto* bit = chips::FindBit(c, r.name)) {
                found = bit->bit;
                EXPECT_EQ(bit->reg, r.reg) << where;
            }
        } else if (r.kind == 'a') {
            if (const auto* address = chips::FindAddress(c, r.name)) {
                found = address->address;
            }
        } else if (const auto* config = chips::FindConfig(c, r.name)) {
            found = config->value;
            if (*r.reg != '\0') {
                EXPECT_EQ(config->word, r.reg) << where;
            }
        }
        EXPECT_EQ(found, r.value) << where;
    }
    EXPECT_EQ(chips::FindConfig(Chip("16f870"), "_cp_all")->name, "_CP_All");
}

TEST(ChipsReserved, WordsGpasmTakesForItsOwn) {
    const std::pair<const char*, bool> rows[] = {
        {"data", true},       {"DATA", true},     {"list", true},   {"page", true},
        {"b", true},          {"movlw", true},    {"MovLW", true},  {"high", true},
        {"low", true},        {"banksel", true},  {"skpz", true},   {"tstf", true},
        {"moviw", true},      {"__config", true}, {"cblock", true}, {"end", true},
        {"count", false},     {"porta", false},   {"w", false},     {"f", false},
        {"movff", false},     {"elif", false},    {"", false},      {"data1", false},
        {"scnsz_low", false}, {"#define", false},
    };
    for (const auto& [word, reserved] : rows) {
        EXPECT_EQ(chips::IsReservedByMpasm(word), reserved) << word;
    }
    const auto words = chips::MpasmReservedWords();
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
}

// Every reserved word, made a name, fails to assemble; ordinary names assemble, so that the
// failure is the word's.
TEST(ChipsReserved, GpasmRejectsEachAsAName) {
    const auto assemble = [](std::string_view word) {
        const std::string w(word);
        return AssembleAlone("\tprocessor 16f1847\n" + w + "\tequ 5\n\tmovwf " + w + "\n\tend\n");
    };
    for (const char* name : {"count", "porta", "movff", "elif", "scnsz_low", "w"}) {
        const auto a = assemble(name);
        EXPECT_EQ(a.status, 0) << name << "\n" << a.messages;
    }
    for (const std::string_view word : chips::MpasmReservedWords()) {
        const auto a = assemble(word);
        EXPECT_NE(a.status, 0) << word << " assembles as a name";
    }
}

} // namespace
} // namespace marnolt::test
