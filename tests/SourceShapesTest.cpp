// Small programs in the shapes older sources take (capital or partial DEVICE lines, none at
// all, Microchip lines with Parallax operands, bit equates, DS variables): each converts,
// assembles with gpasm, and gives the words and addresses its listing shows.
#include "Harness.h"

#include <gtest/gtest.h>

#include <sstream>

namespace marnolt::test {
namespace {

const std::string kFixtures = std::string(MARNOLT_SOURCE_DIR) + "/tests/fixtures/";

struct Shape {
    const char* name;
    const char* processor; // for the command line; empty when the output names its own
    bool header;           // the header must be given, the output names no processor
};

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

struct Converted {
    Conversion conversion;
    Assembly assembly;
    std::string lst;
};

Converted ConvertAndAssemble(const Shape& shape) {
    Converted r;
    r.lst = ReadFile(kFixtures + shape.name + ".lst");
    r.conversion = Convert(ReadFile(kFixtures + shape.name + ".src"), r.lst.c_str());
    r.assembly = shape.header ? Assemble(r.conversion.asmText, shape.processor)
                              : AssembleAlone(r.conversion.asmText, shape.processor);
    return r;
}

class SourceShape : public ::testing::TestWithParam<Shape> {};

TEST_P(SourceShape, AssemblesToTheListedWords) {
    const Converted r = ConvertAndAssemble(GetParam());
    ASSERT_TRUE(r.conversion.saved);
    EXPECT_EQ(r.conversion.errorCount, 0) << r.conversion.asmText;
    ASSERT_EQ(r.assembly.status, 0) << r.assembly.messages << r.conversion.asmText;
    EXPECT_EQ(r.assembly.messages.find("Error"), std::string::npos) << r.assembly.messages;
    const size_t listed = ExpectListedWords(r.assembly, ListedWords(r.lst), r.conversion.asmText);
    EXPECT_GE(listed, 3u);
    // Nothing but the listed code, and the configuration word, went into program memory.
    size_t code = 0;
    for (const auto& [address, word] : r.assembly.words) {
        code += address < 0x2000 ? 1 : 0;
    }
    EXPECT_EQ(code, listed);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SourceShape,
    ::testing::Values(Shape{"device_caps", "", false}, Shape{"device_settings", "16f84", true},
                      Shape{"no_device", "16f84", false}, Shape{"microchip_lines", "", false},
                      Shape{"bit_equates", "", false}, Shape{"storage", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings reach the configuration word, by the names of the processor's header.
TEST(SourceShapes, DeviceSettingsProgramTheConfigurationWord) {
    const Converted caps = ConvertAndAssemble({"device_caps", "", false});
    EXPECT_EQ(caps.assembly.words.at(0x2007), 0x3FFD & 0x3FFB) << "_XT_OSC & _WDT_OFF";
    const Converted settings = ConvertAndAssemble({"device_settings", "16f84", true});
    EXPECT_EQ(settings.assembly.words.at(0x2007), 0x3FFD & 0x3FFF & 0x3FF7 & 0x000F)
        << "_XT_OSC & _WDT_ON & _PWRTE_ON & _CP_ON";
}

// Decimal numbers left as written keep their value, with or without a DEVICE line.
TEST(SourceShapes, DecimalNumbersKeepTheirValue) {
    const Converted r = ConvertAndAssemble({"no_device", "16f84", false});
    EXPECT_EQ(r.assembly.symbols.at("chargedelay"), "00000080");
    EXPECT_EQ(r.assembly.symbols.at("size"), "00000030");
    EXPECT_EQ(r.assembly.symbols.at("count"), "0000000C");
    EXPECT_EQ(r.assembly.words.at(0), 0x3080) << "MOVLW 128";
}

// Every DS variable has the address the listing gives it, though the code from 0 runs past
// the variables' addresses.
TEST(SourceShapes, StorageNamesTakeTheirListedAddresses) {
    const Converted r = ConvertAndAssemble({"storage", "", false});
    ASSERT_EQ(r.assembly.status, 0) << r.assembly.messages;
    std::istringstream in(r.lst);
    std::string line;
    int variables = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string address;
        std::string name;
        std::string directive;
        if (line.find(" ds ") == std::string::npos || !(words >> address >> name >> directive) ||
            directive != "ds") {
            continue;
        }
        ASSERT_TRUE(r.assembly.symbols.count(name)) << name;
        EXPECT_EQ(std::stoi(r.assembly.symbols.at(name), nullptr, 16),
                  std::stoi(address, nullptr, 16))
            << name;
        ++variables;
    }
    EXPECT_EQ(variables, 4);
    EXPECT_GT(r.assembly.words.rbegin()->first, 0x0C);
}

// The page breaks of an old DOS source: a form feed in front of a comment is a blank, which
// gpasm refuses as written; one in a comment stays.
TEST(SourceShapes, FormFeedsArePageBreaks) {
    const Conversion c = Convert("\tdevice pic16f84\r\nstart\tnop\r\n\f\r\n\f; page 2\f\r\n"
                                 "\tjmp\tstart\f\r\n\f\tnop\r\n",
                                 nullptr, true);
    EXPECT_EQ(c.errorCount, 0) << c.asmText;
    EXPECT_NE(c.asmText.find("; page 2\f"), std::string::npos) << c.asmText;
    const Assembly a = AssembleAlone(c.asmText);
    ASSERT_EQ(a.status, 0) << a.messages << c.asmText;
    EXPECT_EQ(a.words.at(0), 0x0000); // NOP
    EXPECT_EQ(a.words.at(1), 0x2800); // GOTO start
    EXPECT_EQ(a.words.at(2), 0x0000); // NOP
}

// A source for an SX processor is refused before anything is written.
TEST(SourceShapes, SxSourceIsRefused) {
    const auto c = Convert(ReadFile(kFixtures + "sx_device.src"),
                           ReadFile(kFixtures + "sx_device.lst").c_str());
    EXPECT_FALSE(c.saved);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].first, MessageKind::Error);
    EXPECT_EQ(c.messages[0].second, "Cannot convert. SX processors are not supported.");
    EXPECT_TRUE(c.body.empty());
}

} // namespace
} // namespace marnolt::test
