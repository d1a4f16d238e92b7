// The configuration words and the ID words of the output against the source's: each word
// where the part keeps it (2007h, or the last program word + 1 on the 12-bit parts ...), an
// erased word where one program writes none.
#include "ConfigWords.h"

#include "SharedText.h"

#include <algorithm>
#include <set>

namespace marnolt::verify {

namespace {

std::string Hex4(uint16_t word) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (size_t i = 4; i-- > 0; word = static_cast<uint16_t>(word >> 4)) {
        s[i] = kDigits[word & 0xF];
    }
    return s;
}

uint16_t Erased(const chips::TChip& chip) {
    return chip.coreBits == 12 ? 0x0FFF : 0x3FFF;
}

/// The addresses of the part's configuration words: its header's _CONFIGn, else the one.
std::vector<uint32_t> ConfigAddresses(const chips::TChip& chip) {
    std::set<uint32_t> addresses;
    for (const chips::TChipAddress& a : chip.addresses) {
        if (text::StartsWithLower(a.name, "_config")) {
            addresses.insert(a.address);
        }
    }
    if (addresses.empty() && chip.configAddress != 0) {
        addresses.insert(chip.configAddress);
    }
    return {addresses.begin(), addresses.end()};
}

/// The word a listing shows at an address, when it shows one there.
const uint16_t* ListedWord(const TVerifyRequest& request, uint32_t address) {
    if (!request.fromListing) {
        return nullptr;
    }
    for (const TExpectedLine& line : request.expected) {
        if (address >= line.address && address - line.address < line.words.size()) {
            return &line.words[address - line.address];
        }
    }
    return nullptr;
}

/// Where a difference of bits is reported: the last line that set any of them, else the
/// first line that set the word, else the source.
TPlace Setter(const TVerifyRequest& request, const TExpectedConfig* config, uint16_t bits) {
    if (config == nullptr || config->setters.empty()) {
        return {request.sourceName};
    }
    const TExpectedConfig::TSetter* at = &config->setters.front();
    for (const TExpectedConfig::TSetter& s : config->setters) {
        if ((s.bits & bits) != 0) {
            at = &s;
        }
    }
    return {at->file.empty() ? request.sourceName : at->file, at->line};
}

void CompareConfig(const TVerifyRequest& request, const chips::TChip& chip,
                   const std::map<uint32_t, uint16_t>& output, TFuseComparison& found) {
    const uint16_t erased = Erased(chip);
    const std::vector<uint32_t> addresses = ConfigAddresses(chip);
    for (const uint32_t address : addresses) {
        const auto set = std::find_if(request.config.begin(), request.config.end(),
                                      [address](const auto& c) { return c.address == address; });
        const TExpectedConfig* config = set == request.config.end() ? nullptr : &*set;
        const uint16_t* listed = ListedWord(request, address);
        const auto out = output.find(address);
        if (config == nullptr && listed == nullptr && out == output.end()) {
            continue;
        }
        ++found.configCompared;
        const auto expected = static_cast<uint16_t>((listed != nullptr   ? *listed
                                                     : config != nullptr ? config->value
                                                                         : erased) &
                                                    erased);
        const auto has = static_cast<uint16_t>(out == output.end() ? erased : out->second & erased);
        if (expected == has) {
            continue;
        }
        ++found.configDiffering;
        const auto bits = static_cast<uint16_t>(expected ^ has);
        const std::string what = addresses.size() > 1
                                     ? "configuration word at " + Hex4(address) + "h"
                                     : std::string("configuration word");
        found.differences.emplace_back(
            Setter(request, config, bits),
            what + ": expected " + Hex4(expected) +
                (config == nullptr && listed == nullptr ? " (erased: the source sets none)" : "") +
                ", output has " +
                (out == output.end() ? "none (" + Hex4(erased) + ", erased)" : Hex4(has)) + " (" +
                ConfigBitNames(chip, bits) + ")");
    }
}

void CompareIds(const TVerifyRequest& request, const chips::TChip& chip,
                const std::map<uint32_t, uint16_t>& output, TFuseComparison& found) {
    if (chip.idAddress == 0) {
        return;
    }
    const uint16_t erased = Erased(chip);
    const TExpectedLine* line = request.ids.empty() ? nullptr : &request.ids.back();
    std::string expectedText;
    std::string outputText;
    size_t differing = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t address = chip.idAddress + i;
        const uint16_t* listed = ListedWord(request, address);
        const bool set = line != nullptr && address >= line->address &&
                         address - line->address < line->words.size();
        const auto out = output.find(address);
        const auto expected = static_cast<uint16_t>((listed != nullptr ? *listed
                                                     : set ? line->words[address - line->address]
                                                           : erased) &
                                                    erased);
        const auto has = static_cast<uint16_t>(out == output.end() ? erased : out->second & erased);
        if (listed != nullptr || set || out != output.end()) {
            ++found.idCompared;
            differing += expected != has ? 1 : 0;
        }
        expectedText += (i == 0 ? "" : " ") + Hex4(expected);
        outputText += (i == 0 ? "" : " ") + Hex4(has);
    }
    if (differing == 0) {
        return;
    }
    found.idDiffering += differing;
    const TPlace where =
        line == nullptr ? TPlace{request.sourceName}
                        : TPlace{line->file.empty() ? request.sourceName : line->file, line->line};
    found.differences.emplace_back(where,
                                   "ID words: expected " + expectedText +
                                       (line == nullptr ? " (erased: the source sets none)" : "") +
                                       ", output has " + outputText);
}

/// The name of a part of the configuration word, from its settings' names: what most of
/// them share in front ("_FOSC_XT": FOSC) or behind ("_XT_OSC": OSC), else each front part,
/// a longer spelling of one already named left out (WDTE beside WDT).
std::string PartName(const std::vector<std::string_view>& settings) {
    std::vector<std::string_view> fronts;
    std::vector<std::string_view> backs;
    for (std::string_view name : settings) {
        name.remove_prefix(name.starts_with('_') ? 1 : 0);
        const size_t last = name.rfind('_');
        fronts.push_back(name.substr(0, last));
        if (last != std::string_view::npos) {
            backs.push_back(name.substr(last + 1));
        }
    }
    const auto shared = [](const std::vector<std::string_view>& tags, bool all) {
        std::vector<std::string_view> kept;
        for (const std::string_view t : tags) {
            if ((all || std::count(tags.begin(), tags.end(), t) > 1) &&
                std::find(kept.begin(), kept.end(), t) == kept.end() &&
                !text::EqualsLower(t, "on") && !text::EqualsLower(t, "off")) {
                kept.push_back(t);
            }
        }
        return kept;
    };
    std::vector<std::string_view> tags = shared(fronts, false);
    if (tags.empty()) {
        tags = shared(backs, false);
    }
    if (tags.empty()) {
        tags = shared(fronts, true);
    }
    std::string name;
    for (const std::string_view t : tags) {
        const bool longer = std::any_of(tags.begin(), tags.end(), [t](std::string_view o) {
            return o.size() < t.size() && t.starts_with(o);
        });
        if (!longer) {
            name += (name.empty() ? "" : "/") + text::UpperCase(t);
        }
    }
    return name;
}

} // namespace

TFuseComparison CompareFuses(const TVerifyRequest& request, const chips::TChip& chip,
                             const std::map<uint32_t, uint16_t>& output) {
    TFuseComparison found;
    CompareConfig(request, chip, output, found);
    CompareIds(request, chip, output, found);
    return found;
}

std::string ConfigBitNames(const chips::TChip& chip, uint16_t bits) {
    // The parts of the word, as the header's names show them: names whose settings clear
    // bits in common belong to one part (the oscillator's LP, XT and HS ...).
    struct TPart {
        uint16_t mask;
        std::vector<std::string_view> names;
    };
    std::vector<TPart> parts;
    for (const chips::TChipConfig& c : chip.configs) {
        TPart part{static_cast<uint16_t>(~c.value & Erased(chip)), {c.name}};
        if (part.mask == 0) {
            continue;
        }
        for (auto it = parts.begin(); it != parts.end();) {
            if ((it->mask & part.mask) != 0) {
                part.mask |= it->mask;
                part.names.insert(part.names.end(), it->names.begin(), it->names.end());
                it = parts.erase(it);
            } else {
                ++it;
            }
        }
        parts.push_back(std::move(part));
    }
    std::sort(parts.begin(), parts.end(),
              [](const TPart& a, const TPart& b) { return a.mask < b.mask; });
    std::string names;
    uint16_t named = 0;
    for (const TPart& part : parts) {
        if ((part.mask & bits) != 0) {
            names += (names.empty() ? "" : ", ") + PartName(part.names);
            named |= part.mask;
        }
    }
    if ((bits & ~named) != 0) {
        names += (names.empty() ? "bits " : ", bits ") + Hex4(static_cast<uint16_t>(bits & ~named));
    }
    return names;
}

} // namespace marnolt::verify
