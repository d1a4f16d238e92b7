// The configuration words and the ID words of the output against the source's.
#pragma once

#include "Diagnostic.h"
#include "Verify.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace marnolt::verify {

/// What the comparison of the words beyond the program memory found: the counts, and each
/// difference at the source line that set the word.
struct TFuseComparison {
    size_t configCompared = 0;
    size_t configDiffering = 0;
    size_t idCompared = 0;
    size_t idDiffering = 0;
    std::vector<std::pair<TPlace, std::string>> differences;
};

/// Compares the configuration and ID words of gpasm's output (every word it wrote, by
/// address) with those the request expects. A word that neither sets is not counted; one
/// that only one sets is compared with the erased value.
TFuseComparison CompareFuses(const TVerifyRequest& request, const chips::TChip& chip,
                             const std::map<uint32_t, uint16_t>& output);

/// The header's names of the parts of a configuration word that the bits fall in ("WDT",
/// "FOSC"), joined by ", "; the bits no name covers in hex.
std::string ConfigBitNames(const chips::TChip& chip, uint16_t bits);

} // namespace marnolt::verify
