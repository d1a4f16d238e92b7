// The assembler of the Parallax source against the listings that came with the fixtures: every
// word a listing prints must be the word assembled at its address.
#include "Assembler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

const std::string kRoot = MARNOLT_SOURCE_DIR;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsWord(std::string_view s) {
    if (s.size() != 4) {
        return false;
    }
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

/// The words a listing prints, by address: "0008- 3004 020E   cjb ...", the words each one
/// blank after the other.
std::map<uint32_t, uint16_t> ListedWords(const std::string& lst) {
    std::map<uint32_t, uint16_t> words;
    std::istringstream in(lst);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 11 || !IsWord(line.substr(0, 4)) || line.substr(4, 2) != "- ") {
            continue;
        }
        auto address = static_cast<uint32_t>(std::stoul(line.substr(0, 4), nullptr, 16));
        for (size_t at = 6; at + 4 <= line.size() && IsWord(line.substr(at, 4)); at += 5) {
            if (at + 4 < line.size() && line[at + 4] != ' ' && line[at + 4] != '\r') {
                break;
            }
            words[address++] = static_cast<uint16_t>(std::stoul(line.substr(at, 4), nullptr, 16));
            if (at + 5 < line.size() && line[at + 5] == ' ') {
                break; // two blanks: the source line starts
            }
        }
    }
    return words;
}

/// The symbols a listing prints: "0003 =0003   main  ; symbol", "0000 =000C   count = 0Ch",
/// names in lower case.
std::map<std::string, int> ListedSymbols(const std::string& lst) {
    std::map<std::string, int> symbols;
    std::istringstream in(lst);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 12 || !IsWord(line.substr(0, 4)) || line.substr(4, 2) != " =" ||
            !IsWord(line.substr(6, 4))) {
            continue;
        }
        std::istringstream rest(line.substr(10));
        std::string name;
        rest >> name;
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        symbols[name] = std::stoi(line.substr(6, 4), nullptr, 16);
    }
    return symbols;
}

/// Where the listed symbols and the assembled ones disagree.
std::vector<std::string> SymbolDifferences(const std::map<std::string, int>& listed,
                                           const TAssembly& a) {
    std::vector<std::string> out;
    for (const auto& [name, value] : listed) {
        std::string ours = "undefined";
        for (const TSymbol& s : a.symbols) {
            std::string lower = s.name;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (lower == name) {
                ours = std::to_string(s.value);
            }
        }
        if (ours != std::to_string(value)) {
            out.push_back(name + ": listed " + std::to_string(value) + " assembled " + ours);
        }
    }
    return out;
}

std::map<uint32_t, uint16_t> AssembledWords(const TAssembly& a) {
    std::map<uint32_t, uint16_t> words;
    for (const TLineWords& line : a.lines) {
        for (size_t k = 0; k < line.words.size(); ++k) {
            words[line.address + static_cast<uint32_t>(k)] = line.words[k];
        }
    }
    return words;
}

std::string Hex4(int v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", v & 0xFFFF);
    return buffer;
}

/// Where the listing and the assembly disagree: "address: listed <word> assembled <word>".
std::vector<std::string> Differences(const std::map<uint32_t, uint16_t>& listed,
                                     const std::map<uint32_t, uint16_t>& assembled) {
    std::vector<std::string> out;
    for (const auto& [address, word] : listed) {
        const auto it = assembled.find(address);
        const std::string ours = it == assembled.end() ? "none" : Hex4(it->second);
        if (ours != Hex4(word)) {
            out.push_back(Hex4(static_cast<int>(address)) + ": listed " + Hex4(word) +
                          " assembled " + ours);
        }
    }
    return out;
}

struct TFixture {
    std::string source; // from the repository root, without ".src"
    std::string processor;
    /// Words the listing prints otherwise than the Parallax assembler makes them, and why.
    std::vector<std::string> knownDifferences;
    bool clean; // no error expected
    /// Set for a listing written by hand for the converter, whose words its source does not
    /// make: why it is not compared.
    std::string notCompared = {};
    /// Symbols the listing gives otherwise than its source defines them.
    std::vector<std::string> knownSymbolDifferences = {};
};

// The hand-made listings print SKIP as a test of PCL bit 0 that depends on the address
// (1C02 at an even address, 1802 at an odd one); the Parallax assembler makes one fixed
// word, BTFSC 10,7 (1B8A) on the 14-bit parts.
const std::vector<TFixture> kFixtures = {
    {"examples/blink", "", {}, true},
    {"tests/fixtures/bit_equates", "", {}, true},
    {"tests/fixtures/device_caps", "", {}, true},
    {"tests/fixtures/device_settings", "", {}, true},
    {"tests/fixtures/microchip_lines", "", {}, true},
    {"tests/fixtures/no_device", "", {}, true},
    {"tests/fixtures/real_operands", "", {}, true},
    {"tests/fixtures/storage", "", {}, true},
    {"tests/fixtures/compare_jump", "", {}, false},
    // Its listing gives a symbol that the source never defines, for the converter to read.
    {"tests/fixtures/failing_lines", "", {}, false, "", {"count: listed 33 assembled undefined"}},
    {"tests/fixtures/sx_device", "", {}, false},
    {"tests/fixtures/long_branch",
     "16f877",
     {"0006: listed 1C02 assembled 1B8A", "0800: listed 1C02 assembled 1B8A",
      "0803: listed 1802 assembled 1B8A", "1801: listed 1802 assembled 1B8A"},
     true},
    // Listings written by hand for the converter's reading of long branches and skips: the
    // 16F84 program prints two page bits where its part has one page, and both sources leave
    // the targets ("far") undefined, so that no words can be made there.
    {"tests/fixtures/conversion", "", {}, false, "hand-made page bits of an undefined target"},
    {"tests/golden/families", "", {}, false, "hand-made page bits of an undefined target"},
    {"tests/golden/layout", "", {}, false},
};

std::string Errors(const TAssembly& a) {
    std::string s;
    for (const TMessage& m : a.errors) {
        s += std::to_string(m.line) + ": " + m.text + "\n";
    }
    return s;
}

TEST(AssemblerFixtures, EveryListedWordIsTheWordAssembledAtItsAddress) {
    for (const TFixture& f : kFixtures) {
        SCOPED_TRACE(f.source);
        TAssembleOptions options;
        options.processor = f.processor;
        const TAssembly a = AssembleFile(kRoot + "/" + f.source + ".src", options);
        const std::string lst = ReadText(kRoot + "/" + f.source + ".lst");
        const std::map<uint32_t, uint16_t> listed = ListedWords(lst);
        const std::map<std::string, int> symbols = ListedSymbols(lst);
        if (f.notCompared.empty()) {
            EXPECT_FALSE(listed.empty() && symbols.empty());
            EXPECT_EQ(Differences(listed, AssembledWords(a)), f.knownDifferences) << Errors(a);
            EXPECT_EQ(SymbolDifferences(symbols, a), f.knownSymbolDifferences);
        }
        if (f.clean) {
            EXPECT_EQ(Errors(a), "");
        }
    }
}

} // namespace
} // namespace marnolt::pasm
