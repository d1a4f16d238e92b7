// The configuration words and the ID words a Parallax source sets: DEVICE's settings, the
// other assembler's dot settings, ID, and the Microchip __CONFIG and __IDLOCS lines, each
// worked out to the bits the part's header gives its settings.
#pragma once

#include "Assembler.h"
#include "Chips.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::pasm {

/// Whether the word (lower case) is a setting DEVICE knows on some part ("xt_osc").
bool IsDeviceSetting(std::string_view setting);

/// The configuration and ID words of one pass over the source. Each call takes one line's
/// setting and returns the error that refuses it, empty when it is taken.
class TFuses {
public:
    /// The line a setting stands in.
    struct TAt {
        size_t line;      // of the main file (an included file's: its INCLUDE)
        std::string file; // the included file as found; empty for the main file
        size_t fileLine;
        size_t seq;
    };

    void Clear();
    /// A DEVICE setting as spelled ("XT_OSC").
    std::string Setting(const chips::TChip& chip, std::string_view spelled, const TAt& at);
    /// A dot setting (".osc", "xt").
    std::string Dot(const chips::TChip& chip, std::string_view directive, std::string_view value,
                    const TAt& at);
    /// __CONFIG: the whole word at address, or at the part's first one when address < 0.
    std::string Word(const chips::TChip& chip, int64_t address, int64_t value, const TAt& at);
    /// ID with a quoted text (its characters, quotes taken off).
    std::string IdText(const chips::TChip& chip, std::string_view text, const TAt& at);
    /// ID with a value, and __IDLOCS: a word, one hex digit in each ID location.
    std::string IdValue(const chips::TChip& chip, int64_t value, const TAt& at);
    /// The words set, into the assembly.
    void Into(TAssembly& assembly) const;

private:
    struct TTaken {
        uint32_t address;
        int field;
        uint16_t bits;            // the field's bits as the setting left them
        std::string_view setting; // as DEVICE spells it, lower case
    };
    std::string Choose(const chips::TChip& chip, size_t choice, std::string_view spelled,
                       const TAt& at);
    TConfigWord& WordAt(uint32_t address, uint16_t erased);
    std::vector<TConfigWord> words_;
    std::vector<TTaken> taken_;
    std::vector<TLineWords> ids_;
};

} // namespace marnolt::pasm
