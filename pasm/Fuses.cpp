// The configuration and ID words of a Parallax source, from the bits of each part's header.
#include "Fuses.h"

#include "SharedText.h"

#include <algorithm>
#include <array>

namespace marnolt::pasm {

namespace {

/// The parts of the configuration word DEVICE sets, as messages name them.
constexpr std::array<std::string_view, 5> kFields = {"the oscillator", "the watchdog",
                                                     "the power-up timer", "the code protection",
                                                     "the brown-out reset"};
enum : int { kOscillator, kWatchdog, kPowerUp, kProtection, kBrownOut };

/// One setting: DEVICE's spelling, the other assembler's dot setting, the part of the word
/// it sets, and the names the headers give it: the first the part has is its bits ("A & B":
/// several names at once).
struct TChoice {
    std::string_view setting;
    std::string_view dot;
    std::string_view value;
    int field;
    std::array<std::string_view, 9> names;
};

// clang-format off
constexpr std::array<TChoice, 18> kChoices = {{
    {"lp_osc",        ".osc",     "lp",    kOscillator, {"_LP_OSC", "_FOSC_LP", "_OSC_LP"}},
    {"xt_osc",        ".osc",     "xt",    kOscillator, {"_XT_OSC", "_FOSC_XT", "_OSC_XT"}},
    {"hs_osc",        ".osc",     "hs",    kOscillator, {"_HS_OSC", "_FOSC_HS", "_OSC_HS"}},
    // A resistor and a capacitor, the clock out on OSC2.
    {"rc_osc",        ".osc",     "rc",    kOscillator,
     {"_RC_OSC", "_OSC_RC", "_FOSC_EXTRC", "_EXTRC_OSC", "_EXTRC_OSC_CLKOUT", "_RC_OSC_CLKOUT",
      "_EXTRC_CLKOUT", "_FOSC_EXTRCCLK", "_FOSC_EXTRC_CLKOUT"}},
    // The 12C50x parts' own.
    {"intrc_osc",     ".osc",     "intrc", kOscillator, {"_INTRC_OSC", "_OSC_INTRC"}},
    {"extrc_osc",     ".osc",     "extrc", kOscillator, {"_EXTRC_OSC", "_OSC_EXTRC"}},
    {"wdt_on",        ".wdt",     "on",    kWatchdog,   {"_WDT_ON", "_WDTE_ON"}},
    {"wdt_off",       ".wdt",     "off",   kWatchdog,   {"_WDT_OFF", "_WDTE_OFF"}},
    {"pwrt_on",       ".pwrt",    "on",    kPowerUp,    {"_PWRTE_ON"}},
    {"pwrt_off",      ".pwrt",    "off",   kPowerUp,    {"_PWRTE_OFF"}},
    {"protect_on",    ".protect", "on",    kProtection,
     {"_CP_ON", "_CP_ALL", "_CPC_ON & _CPU_ON & _CPP_ON"}},
    {"protect_off",   ".protect", "off",   kProtection, {"_CP_OFF", "_CPC_OFF & _CPU_OFF & _CPP_OFF"}},
    {"protect_half",  ".protect", "half",  kProtection, {"_CP_HALF", "_CP_50"}},
    {"protect_3_qtr", ".protect", "3_qtr", kProtection, {"_CP_3_QTR", "_CP_75"}},
    {"bor_on",        ".bor",     "on",    kBrownOut,   {"_BODEN_ON", "_BOREN_ON", "_BOD_ON"}},
    {"bor_off",       ".bor",     "off",   kBrownOut,   {"_BODEN_OFF", "_BOREN_OFF", "_BOD_OFF"}},
    {"bor_on",        ".bod",     "on",    kBrownOut,   {"_BODEN_ON", "_BOREN_ON", "_BOD_ON"}},
    {"bor_off",       ".bod",     "off",   kBrownOut,   {"_BODEN_OFF", "_BOREN_OFF", "_BOD_OFF"}},
}};
// clang-format on

uint16_t Erased(const chips::TChip& chip) {
    return chip.coreBits == 12 ? 0x0FFF : 0x3FFF;
}

/// Calls f with each header name of a choice's alternative ("A & B" holds two).
template <typename F> void ForEachName(std::string_view names, F&& f) {
    for (size_t at = 0; at < names.size();) {
        const size_t amp = std::min(names.find(" & ", at), names.size());
        f(names.substr(at, amp - at));
        at = amp + 3;
    }
}

/// The bits and the word of the first alternative the part's header has; false if none.
bool HeaderBits(const chips::TChip& chip, const TChoice& choice, uint16_t& bits,
                std::string_view& word) {
    for (const std::string_view names : choice.names) {
        if (names.empty()) {
            continue;
        }
        bool all = true;
        uint16_t value = Erased(chip);
        ForEachName(names, [&](std::string_view name) {
            const chips::TChipConfig* config = chips::FindConfig(chip, name);
            all = all && config != nullptr;
            if (config != nullptr) {
                value &= config->value;
                word = config->word;
            }
        });
        if (all) {
            bits = value;
            return true;
        }
    }
    return false;
}

/// The bits of the word a part of it takes: every bit one of its settings clears.
uint16_t FieldMask(const chips::TChip& chip, int field) {
    uint16_t mask = 0;
    for (const TChoice& choice : kChoices) {
        uint16_t bits = 0;
        std::string_view word;
        if (choice.field == field && HeaderBits(chip, choice, bits, word)) {
            mask |= static_cast<uint16_t>(~bits & Erased(chip));
        }
    }
    return mask;
}

/// A setting as the source spells it, in quotes.
std::string Quote(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q.append(1, '\'').append(s).append(1, '\'');
    return q;
}

std::string PartName(const chips::TChip& chip) {
    return "PIC" + text::UpperCase(chip.name);
}

} // namespace

bool IsDeviceSetting(std::string_view setting) {
    return std::any_of(kChoices.begin(), kChoices.end(),
                       [setting](const TChoice& c) { return c.setting == setting; });
}

void TFuses::Clear() {
    words_.clear();
    taken_.clear();
    ids_.clear();
}

std::string TFuses::Setting(const chips::TChip& chip, std::string_view spelled, const TAt& at) {
    const std::string lower = text::LowerCase(spelled);
    for (size_t i = 0; i < kChoices.size(); ++i) {
        if (kChoices[i].setting == lower) {
            return Choose(chip, i, spelled, at);
        }
    }
    return "unknown DEVICE setting " + Quote(spelled);
}

std::string TFuses::Dot(const chips::TChip& chip, std::string_view directive,
                        std::string_view value, const TAt& at) {
    const std::string d = text::LowerCase(directive);
    const std::string v = text::LowerCase(value);
    for (size_t i = 0; i < kChoices.size(); ++i) {
        if (kChoices[i].dot == d && kChoices[i].value == v) {
            return Choose(chip, i, std::string(directive) + " " + std::string(value), at);
        }
    }
    return "unknown setting " + Quote(std::string(directive) + " " + std::string(value));
}

std::string TFuses::Choose(const chips::TChip& chip, size_t index, std::string_view spelled,
                           const TAt& at) {
    const TChoice& choice = kChoices[index];
    uint16_t bits = 0;
    std::string_view wordName;
    if (!HeaderBits(chip, choice, bits, wordName)) {
        return "the " + PartName(chip) + " has no setting " + Quote(spelled);
    }
    uint32_t address = chip.configAddress;
    if (const chips::TChipAddress* a =
            wordName.empty() ? nullptr : chips::FindAddress(chip, wordName)) {
        address = a->address;
    }
    const uint16_t mask = FieldMask(chip, choice.field);
    const auto own = static_cast<uint16_t>(bits & mask);
    for (const TTaken& t : taken_) {
        if (t.address == address && t.field == choice.field && t.bits != own) {
            return Quote(spelled) + " sets " + std::string(kFields[choice.field]) +
                   " again: an earlier setting is " + text::UpperCase(t.setting);
        }
    }
    taken_.push_back({address, choice.field, own, choice.setting});
    TConfigWord& word = WordAt(address, Erased(chip));
    word.value = static_cast<uint16_t>((word.value & ~mask) | own);
    word.setters.push_back({mask, at.line, at.file, at.fileLine});
    return {};
}

std::string TFuses::Word(const chips::TChip& chip, int64_t address, int64_t value, const TAt& at) {
    const uint16_t erased = Erased(chip);
    if (address < 0) {
        address = chip.configAddress;
    }
    if (value < 0 || value > 0xFFFF) {
        return "configuration value out of range";
    }
    TConfigWord& word = WordAt(static_cast<uint32_t>(address), erased);
    word.value = static_cast<uint16_t>(value & erased);
    word.setters.push_back({erased, at.line, at.file, at.fileLine});
    return {};
}

std::string TFuses::IdText(const chips::TChip& chip, std::string_view text, const TAt& at) {
    if (chip.coreBits == 12) {
        // A word on the 12-bit parts: a text of hex digits stands for those digits, another
        // text of one or two characters for its value as an operand ('LK' is 4C4Bh).
        const bool digits =
            !text.empty() && text.size() <= 4 &&
            std::all_of(text.begin(), text.end(), [](char c) { return text::IsHexDigit(c); });
        if (!digits && (text.empty() || text.size() > 2)) {
            return "the ID of a 12-bit part is a word: " + Quote(text) +
                   " is neither four hex digits nor two characters";
        }
        int64_t value = 0;
        for (const char c : text) {
            value = digits ? value * 16 + text::HexValue(c)
                           : value * 256 + static_cast<unsigned char>(c);
        }
        return IdValue(chip, value, at);
    }
    // Four characters on the 14-bit parts, one in each ID location.
    if (text.empty() || text.size() > 4) {
        return "ID takes one to four characters";
    }
    if (chip.idAddress == 0) {
        return "the " + PartName(chip) + " has no ID locations";
    }
    std::vector<uint16_t> words;
    for (const char c : text) {
        words.push_back(static_cast<unsigned char>(c));
    }
    ids_.assign(1, {at.line, chip.idAddress, std::move(words), at.file, at.fileLine, at.seq});
    return {};
}

std::string TFuses::IdValue(const chips::TChip& chip, int64_t value, const TAt& at) {
    if (value < 0 || value > 0xFFFF) {
        return "ID value out of range: the ID is one word";
    }
    if (chip.idAddress == 0) {
        return "the " + PartName(chip) + " has no ID locations";
    }
    // One hex digit in each location, the highest first.
    std::vector<uint16_t> words;
    for (int shift = 12; shift >= 0; shift -= 4) {
        words.push_back(static_cast<uint16_t>((value >> shift) & 0xF));
    }
    ids_.assign(1, {at.line, chip.idAddress, std::move(words), at.file, at.fileLine, at.seq});
    return {};
}

TConfigWord& TFuses::WordAt(uint32_t address, uint16_t erased) {
    const auto it =
        std::lower_bound(words_.begin(), words_.end(), address,
                         [](const TConfigWord& w, uint32_t a) { return w.address < a; });
    if (it != words_.end() && it->address == address) {
        return *it;
    }
    return *words_.insert(it, TConfigWord{address, erased, {}});
}

void TFuses::Into(TAssembly& assembly) const {
    assembly.config = words_;
    assembly.ids = ids_;
}

} // namespace marnolt::pasm
