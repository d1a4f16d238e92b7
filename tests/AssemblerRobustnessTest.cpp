// The assembler of the Parallax source on bytes that are no program: it ends, reports, and
// writes a listing, whatever it is given.
#include "Assembler.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

const std::string kRoot = MARNOLT_SOURCE_DIR;

/// Assembles text for a 14-bit and a 12-bit part and lists it; nothing may crash or hang.
void AssembleEveryWay(const std::string& text) {
    for (const std::string processor : {"", "16f877", "16c57"}) {
        TAssembleOptions options;
        options.processor = processor;
        const TAssembly a = AssembleText(text, options);
        const std::string listing = ListingText(a, text);
        for (const TLineWords& w : a.lines) {
            EXPECT_LE(w.address + w.words.size(), 0x10000u);
        }
        (void)listing;
    }
}

TEST(AssemblerRobustness, FuzzSeedsAndFixtures) {
    std::vector<std::string> texts;
    for (const std::string folder : {"/tests/fixtures/bad", "/tests/fixtures", "/tests/golden"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kRoot + folder)) {
            if (entry.is_regular_file()) {
                texts.push_back(test::ReadFile(entry.path().string()));
            }
        }
    }
    ASSERT_GT(texts.size(), 10u);
    for (const std::string& text : texts) {
        AssembleEveryWay(text);
    }
}

TEST(AssemblerRobustness, MutatedProgramsAndRandomBytes) {
    // Fixed seeds: the same inputs on every run.
    std::mt19937 random(20240611);
    const std::string blink = test::ReadFile(kRoot + "/examples/blink.src");
    const std::string pieces[] = {"'",
                                  "(",
                                  "[",
                                  ".",
                                  ",",
                                  "$",
                                  "%",
                                  "#",
                                  "!",
                                  "/",
                                  ":",
                                  "=",
                                  "<",
                                  ">",
                                  "-w",
                                  "++",
                                  "\t",
                                  "\r",
                                  "\n",
                                  ";",
                                  "0",
                                  "h",
                                  "include 'blink.src'",
                                  "org 0FFFFh",
                                  "ds 0FFFFh",
                                  "end",
                                  "device sx28",
                                  "device pic16c57",
                                  "retw 'ab"};
    for (int round = 0; round < 300; ++round) {
        std::string text = blink;
        for (int k = 0; k < 8; ++k) {
            const size_t at = random() % (text.size() + 1);
            if (random() % 2 == 0) {
                text.insert(at, pieces[random() % std::size(pieces)]);
            } else if (at < text.size()) {
                text.erase(at, 1 + random() % 8);
            }
        }
        AssembleEveryWay(text);
    }
    for (int round = 0; round < 100; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random() % 256);
        }
        AssembleEveryWay(bytes);
    }
    AssembleEveryWay(std::string(100000, '('));
    AssembleEveryWay("\tretw '" + std::string(70000, 'x') + "'\n");
    AssembleEveryWay("\torg 0FFFFh\n\tcja 1,#1,1\n\tnop\n");
}

} // namespace
} // namespace marnolt::pasm
