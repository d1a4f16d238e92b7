// Operand splitting, number notation, high/low operators, operators and bit operands.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

class Operands : public ::testing::Test {
protected:
    TNullWindowServices services;
    TForm1 form{services};

    /// Sets the line up as recognition leaves it: operands start right behind "op".
    void SetLine(const std::string& operands) {
        form.CurrentLine = "op " + operands;
        form.OperandStart = 3;
        form.CodeLength = static_cast<int32_t>(form.CurrentLine.size());
        form.ImmediateFlag = false;
    }
};

TEST_F(Operands, FormatNumber) {
    const std::pair<const char*, const char*> rows[] = {
        {"10", "d'10'"},
        {"007", "d'007'"},
        {"3", "d'3'"},
        {"101b", "b'00000101'"},
        {"0b", "b'00000000'"},
        {"11111111b", "b'11111111'"},
        {"b", "b"},
        {"102b", "102b"},
        {"FFh", "FFh"}, // a name: a number starts with a digit
        {"Fh", "Fh"},
        {"ah", "ah"},
        {"deh", "deh"},
        {"ah+1", "ah+1"},
        {"0ffh", "0x00ff"},
        {"0FFH", "0x00FF"},
        {"1234h", "0x1234"},
        {"12345h", "0x12345"},
        {"h", "h"},
        {"each", "each"},
        {"0x1F", "0x1F"},
        {"12h+1", "12h+1"},
        {"'A'", "'A'"},
        {"ra", "porta"},
        {"RB", "portb"},
        {"porte", "porte"},
        {"PORTa", "porta"},
        {"PORTA", "PORTA"},
        {"rf", "rf"},
        {"status", "status"},
        {"w", "w"},
        {"", ""},
        {"101010101b", "b'101010101'"},
        {"<10", "<10"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
    }
}

TEST_F(Operands, NumberNotationsOfTheParallaxAssembler) {
    // Each value in every notation, then the texts that only look like one.
    const std::pair<const char*, const char*> rows[] = {
        {"$FF", "0xFF"},
        {"$ff", "0xff"},
        {"$F", "0x0F"},
        {"$0FF", "0x00FF"},
        {"$FF_FF", "0xFFFF"},
        {"%1010", "b'00001010'"},
        {"%1010_1010", "b'10101010'"},
        {"%101010101", "b'101010101'"},
        {"0011_1111b", "b'00111111'"},
        {"0011_1111B", "b'00111111'"},
        {"1_000", "d'1000'"},
        {"1_2_3", "d'123'"},
        {"0F_FFh", "0x0FFF"},
        {"0A_BCH", "0x0ABC"},
        // "$" alone is the current address, "%" alone the data EEPROM's, which MPASM has
        // no mark for: its number (0 before any EEORG).
        {"$", "$"},
        {"%", "0x00"},
        {"%+1", "0x00+1"},
        {"$+2", "$+2"},
        {"$-1", "$-1"},
        {"$G", "$G"},
        {"$FFh", "$FFh"},
        {"%102", "%102"},
        // A "_" separates digits only between two of them; a name stays a name.
        {"_1000", "_1000"},
        {"1000_", "1000_"},
        {"1__000", "1__000"},
        {"1_0x", "1_0x"},
        {"12_3b", "12_3b"},
        {"0G_1h", "0G_1h"},
        {"ab_ch", "ab_ch"},
        {"wdt_off", "wdt_off"},
        {"count_1", "count_1"},
        // Inside an expression each such number is rewritten; the old notations stay.
        {"$0F+1", "0x0F+1"},
        {"x&%1111_0000", "x&b'11110000'"},
        {"tbl+1_000", "tbl+d'1000'"},
        {"12h+$10", "12h+0x10"},
        {"a$10", "a$10"},
        {"'$'", "'$'"},
        {"'%'+%1", "'%'+b'00000001'"},
        // Two characters are the number of their codes, as the Parallax assembler reads
        // them; MPASM's quoted numbers stay as written.
        {"'OK'", "0x4F4B"},
        {"'ab'+1", "0x6162+1"},
        {"<'OK'", "<0x4F4B"},
        {"'a\"'", "0x6122"},
        {"'\xE9\x01'", "0xE901"},
        {"d'10'", "d'10'"},
        {"h'FF'+b'01'", "h'FF'+b'01'"},
        {"'A'", "'A'"},
        {"'abc'", "'abc'"},
        {"''", "''"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
    }
}

// gpasm reads "&", "|" and "^" at one precedence from left to right: where a chain mixes
// them, C's grouping is written out; a chain of one kind, and "&&", "||", stay as written.
TEST_F(Operands, MixedBitwiseOperatorsAreGroupedAsCReadsThem) {
    const std::pair<const char*, const char*> rows[] = {
        {"3|4&1", "3|(4&1)"},         {"1^3&2", "1^(3&2)"},
        {"1|2^3", "1|(2^3)"},         {"1&2|3", "1&2|3"},
        {"1&2^3|4", "1&2^3|4"},       {"1|2&3^4&5|6", "1|(2&3^(4&5))|6"},
        {"(1|2&3)+1", "(1|(2&3))+1"}, {"1|(2&3)&4", "1|((2&3)&4)"},
        {"1+2|3*4&5", "1+2|(3*4&5)"}, {"a|b==c&d", "a|(b==c&d)"},
        {"1|2&&3&4", "1|2&&3&4"},     {"1|2&3||4", "1|(2&3)||4"},
        {"'|'|1&'&'", "'|'|(1&'&')"}, {"$F0|buf[1]&3", "0xF0|((buf+1)&3)"},
        {"1|2|3", "1|2|3"},           {"a&b&c", "a&b&c"},
        {"1|2)&3", "1|2)&3"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
        EXPECT_EQ(form.MpasmValue(in), out) << in;
    }
    EXPECT_EQ(form.MpasmValue("3 | 4 & 1"), "3 | (4 & 1)");
    EXPECT_EQ(form.MpasmValue("<tbl|1&>tbl"), "High tbl|(1&Low tbl)");
}

// gpasm reads "*-" and "*+" as words of their own, and takes no unary operator behind
// another: such a sign is parenthesized with its operand. Any other stays as written.
TEST_F(Operands, SignsThatGpasmRefusesWhereTheyStandAreParenthesized) {
    const std::pair<const char*, const char*> rows[] = {
        {"2*-3", "2*(-3)"},
        {"3*+1", "3*(+1)"},
        {"2*-3&0FFh", "2*(-3)&0FFh"},
        {"~-1", "~(-1)"},
        {"-~1", "-(~1)"},
        {"~~1", "~(~1)"},
        {"-~-1", "-(~(-1))"},
        {"2*-(a+1)", "2*(-(a+1))"},
        {"2*-buf[1]", "2*(-(buf+1))"},
        {"-~$10+1", "-(~0x10)+1"},
        {"~-'A'", "~(-'A')"},
        {"2*-~d'3'", "2*(-(~d'3'))"},
        {"- -1", "- (-1)"},
        {"(~-1)*2", "(~(-1))*2"},
        // gpasm reads a closed-up "--" or "++" as a decrement or increment, and takes no
        // sign behind HIGH, LOW, UPPER or a byte mark.
        {"7--1", "7-(-1)"},
        {"7++1", "7+(+1)"},
        {"7--tbl", "7-(-tbl)"},
        {"7--(1)", "7-(-(1))"},
        {"7--1--1", "7-(-1)-(-1)"},
        {"a[1]--1", "a+1-(-1)"},
        {"high -1", "high (-1)"},
        {"LOW ~1", "LOW (~1)"},
        {"upper -tbl+1", "upper (-tbl)+1"},
        {"high -(1)", "high (-(1))"},
        // Signs gpasm takes, and the marks of "--" and "++" that begin an operand.
        {"2*~1", "2*~1"},
        {"2+-1", "2+-1"},
        {"2&-1", "2&-1"},
        {"2* -3", "2* -3"},
        {"7 - -1", "7 - -1"},
        {"-1", "-1"},
        {"++fr", "++fr"},
        {"--fr", "--fr"},
        {"high tbl", "high tbl"},
        {"xhigh-1", "xhigh-1"},
        {"7-~1", "7-~1"},
        {"2*-", "2*-"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
        EXPECT_EQ(form.MpasmValue(in), out) << in;
    }
    // The byte marks become MPASM's operators in the value.
    EXPECT_EQ(form.FormatNumber("<-1"), "<(-1)");
    EXPECT_EQ(form.MpasmValue("<-1"), "High (-1)");
    EXPECT_EQ(form.MpasmValue(">~1+1"), "Low (~1)+1");
}

// A literal's complement, "#/k", is MPASM's "~", behind which gpasm takes no sign; a blank
// between a byte operator and its signed operand is kept, and a blank between two signs.
TEST_F(Operands, LiteralsWithSignsBehindAnOperatorAreParenthesized) {
    const std::pair<const char*, const char*> rows[] = {
        {"w,#/-1", "~(-1)"},        {"w,#/-1+2", "~(-1)+2"},   {"w,#/~1", "~(~1)"},
        {"w,#/+1", "~(+1)"},        {"w,#/1", "~d'1'"},        {"w,#high -1", "high (-1)"},
        {"w,#low  -1", "low (-1)"}, {"w,#high - 1", "high-1"}, {"w,#7 - -1", "7- -1"},
        {"w,#7--1", "7-(-1)"},      {"w,#--1", "- (-1)"},      {"w,#++tbl", "+ (+tbl)"},
        {"w,--fr", "--fr"},
    };
    for (const auto& [in, out] : rows) {
        SetLine(in);
        ASSERT_EQ(form.ExtractDualParameters(), 3) << in;
        EXPECT_EQ(form.Operand2, out) << in;
    }
}

TEST_F(Operands, ParallaxRegisterNames) {
    const std::pair<const char*, const char*> rows[] = {
        {"rtcc", "tmr0"}, {"RTCC", "tmr0"},     {"Indirect", "indf"}, {"indirect", "indf"},
        {"tmr0", "tmr0"}, {"rtcc+1", "tmr0+1"}, {"rtccx", "rtccx"},   {"indir", "indir"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
    }
}

// A port the processor lacks is written as its address, as the Parallax assembler had it;
// the ports are the processor's of the moment, also when the form changes processor.
TEST_F(Operands, PortsFollowTheProcessor) {
    const struct {
        const char* chip; // nullptr: no processor
        const char* in;
        const char* out;
    } rows[] = {
        {nullptr, "rc", "portc"},  {nullptr, "porte", "porte"}, {"16f84", "ra", "porta"},
        {"16f84", "RB", "portb"},  {"16f84", "rc", "7h"},       {"16f84", "portd", "8h"},
        {"16f84", "re+1", "9h+1"}, {"16f877", "rc", "portc"},   {"16f877", "re", "porte"},
        {"16f84", "rc", "7h"},     {nullptr, "rd", "portd"},    {"16f877", "portd", "portd"},
    };
    for (const auto& r : rows) {
        form.Chip = r.chip == nullptr ? nullptr : chips::FindChip(r.chip);
        ASSERT_TRUE(r.chip == nullptr || form.Chip != nullptr) << r.chip;
        EXPECT_EQ(form.FormatNumber(r.in), r.out) << (r.chip ? r.chip : "-") << " " << r.in;
        SetLine(std::string("w,") + r.in);
        ASSERT_EQ(form.ExtractDualParameters(), 3) << r.in;
        EXPECT_EQ(form.Operand2, r.out) << (r.chip ? r.chip : "-") << " " << r.in;
    }
}

TEST_F(Operands, IndexedOperands) {
    const std::pair<const char*, const char*> rows[] = {
        {"buf[2]", "buf+2"},
        {"buf[0Ch]", "buf+0Ch"},
        {"buf[$0F]", "buf+0x0F"},
        {"buf[i]", "buf+i"},
        {"buf['A']", "buf+'A'"},
        // An index of more than one term is grouped, and so is the sum where a neighbour
        // binds tighter than "+" or is a minus.
        {"buf[i+1]", "buf+(i+1)"},
        {"buf[a|1]", "buf+(a|1)"},
        {"buf[-1]", "buf+(-1)"},
        {"buf[2]*2", "(buf+2)*2"},
        {"x-buf[2]", "x-(buf+2)"},
        {"x+buf[2]", "x+buf+2"},
        {"buf[2]+1", "buf+2+1"},
        {"<buf[2]", "<(buf+2)"},
        {"buf[2]>", "(buf+2)>"},
        {"++buf[2]", "++buf+2"},
        {"buf[1].3", "buf+1.3"},
        {"a[1]+b[2]", "a+1+b+2"},
        // MPASM's byte operators bind as tightly as a minus; a name ending so is none.
        {"high buf[1]", "high (buf+1)"},
        {"LOW  buf[1]+1", "LOW  (buf+1)+1"},
        {"1+upper buf[i]", "1+upper (buf+i)"},
        {"xhigh buf[1]", "xhigh buf+1"},
        {"high(buf[1])", "high(buf+1)"},
        // Only a name can be indexed, by something; a bracket inside quotes is a character.
        {"[2]", "[2]"},
        {"buf[]", "buf[]"},
        {"buf[2", "buf[2"},
        {"buf]", "buf]"},
        {"'['", "'['"},
        {"buf[']']", "buf+']'"},
        // Nested indexes keep their meaning, however deep.
        {"a[b[1]]", "a+(b+1)"},
        {"a[b[c[2]]]", "a+(b+(c+2))"},
        {"a[b[1]+2]*3", "(a+(b+1+2))*3"},
        {"a[b[1]][2", "a+(b+1)[2"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
    }
}

TEST_F(Operands, TestForHiLoOperator) {
    const std::pair<const char*, const char*> rows[] = {
        {"<label", "High label"},
        // Each mark stays where it stands: MPASM's High and Low bind as tightly.
        {"a+<b", "a+High b"},
        {"1+<tbl", "1+High tbl"},
        {"<tbl+1", "High tbl+1"},
        {"<a+>b", "High a+Low b"},
        {"(<a)*2", "(High a)*2"},
        {"a<<2", "a<<2"},
        // A mark behind a name is no operator: kept apart, MPASM refuses it.
        {"lbl>", "lbl Low "},
        {"<a>", "High a Low "},
        {"x<>y<z", "x<>y High z"},
        {"<", "High "},
        {"plain", "plain"},
        {"", ""},
        // A quoted "<" or ">" is a character.
        {"'<'", "'<'"},
        {"'>'", "'>'"},
        {"<'>'", "High '>'"},
        {"'<'+>x", "'<'+Low x"},
        {"'<", "'High "},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.TestForHiLoOperator(in), out) << in;
    }
}

TEST_F(Operands, TestForMathExpr) {
    const struct {
        const char* text;
        int32_t start;
        int32_t result;
    } rows[] = {
        {"a+b", 1, 2},  {"a+b", 3, 0}, {"-1", 1, 1},  {"a<<2", 1, 2},  {"a<2", 1, 0},
        {"x>>1", 1, 2}, {"x>", 1, 0},  {"abc", 4, 0}, {"a|b&c", 1, 2}, {"", 1, 0},
        {"a*b", 1, 2},  {"a/b", 1, 2}, {"a^b", 1, 2}, {"a&b", 1, 2},   {"a.b+1", 3, 4},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(form.TestForMathExpr(r.text, r.start), r.result) << r.text << " from " << r.start;
    }
}

TEST_F(Operands, Splitters) {
    // "-" marks a field the splitter does not touch: it keeps the sentinel.
    const struct {
        char kind;
        const char* text;
        const char* op1;
        const char* op2;
        const char* op3;
        bool flag;
        int32_t result;
    } rows[] = {
        {'s', "#10", "#10", "-", "-", false, 0},
        {'s', "a b", "ab", "-", "-", false, 1},
        {'s', "a,b", "a,b", "-", "-", false, 0},
        {'s', "<10", "High 10", "-", "-", false, 1},
        {'s', "10", "d'10'", "-", "-", false, 1},
        {'s', "   ", "", "-", "-", false, 0},
        {'d', "w, #10", "w", "d'10'", "-", true, 3},
        {'d', "#5,w", "#5", "", "-", false, 0},
        {'d', "fsr,x,y", "fsr", "", "-", false, 0},
        {'d', "x,#", "x", "", "-", true, 1},
        {'d', "x,", "x", "", "-", false, 1},
        {'d', "x", "x", "", "-", false, 1},
        {'d', "", "", "", "-", false, 0},
        {'d', "x,a#b", "x", "a#b", "-", false, 3},
        {'t', "a,#5,lbl", "a", "d'5'", "lbl", true, 7},
        {'t', "a,5,lbl", "a", "d'5'", "lbl", false, 7},
        {'t', "a,b,#c", "a", "b", "#c", false, 3},
        {'t', "a,b", "a", "b", "", false, 3},
        {'t', "a,b,c,d", "a", "b", "", false, 0},
        {'t', "a,,c", "a", "", "", false, 1},
        {'t', "a,#", "a", "", "", true, 1},
        // Quoted characters are kept whole: their blanks and commas are theirs.
        {'d', "w,#' '", "w", "' '", "-", true, 3},
        {'d', "w , # ' '", "w", "' '", "-", true, 3},
        {'d', "w,#','", "w", "','", "-", true, 3},
        {'d', "w,#'<'", "w", "'<'", "-", true, 3},
        {'d', "w,#'>'", "w", "'>'", "-", true, 3},
        {'d', "w,#' '+1", "w", "' '+1", "-", true, 3},
        {'d', "' ',w", "' '", "w", "-", false, 3},
        {'t', "x,#',',lbl", "x", "','", "lbl", true, 7},
        {'t', "x,#' ',lbl", "x", "' '", "lbl", true, 7},
        {'s', "' '", "' '", "-", "-", false, 1},
        // A quote without a partner quotes nothing.
        {'d', "w,#' x", "w", "'x", "-", true, 3},
        {'d', "a',b", "a'", "b", "-", false, 3},
    };
    for (const auto& r : rows) {
        SetLine(r.text);
        form.Operand1 = form.Operand2 = form.Operand3 = "-";
        int32_t result = 0;
        if (r.kind == 's') {
            result = form.ExtractSingleParameter() ? 1 : 0;
        } else if (r.kind == 'd') {
            result = form.ExtractDualParameters();
        } else {
            result = form.ExtractTripleParameters();
        }
        EXPECT_EQ(result, r.result) << r.kind << " " << r.text;
        EXPECT_EQ(form.Operand1, r.op1) << r.text;
        EXPECT_EQ(form.Operand2, r.op2) << r.text;
        EXPECT_EQ(form.Operand3, r.op3) << r.text;
        EXPECT_EQ(form.ImmediateFlag, r.flag) << r.text;
    }
}

// The splitters finish the commonest operands (plain names, decimal and hex numbers) in
// place; every operand must come out exactly as FinishOperand writes it.
TEST_F(Operands, SplitOperandsAreFinishedAsFinishOperandFinishesThem) {
    const char* const operands[] = {
        "count",   "w",        "W",          "x1",     "abc12",        "lamb",
        "flagsh",  "temp_1",   "_x",         "ra",     "rb",           "re",
        "rf",      "porta",    "PORTB",      "porte",  "portf",        "rtcc",
        "RTCC",    "indirect", "0",          "7",      "10",           "255",
        "0007",    "1234567",  "0h",         "Fh",     "fH",           "0Fh",
        "3Ch",     "0F9h",     "ACh",        "beh",    "1234h",        "12345h",
        "h",       "1h2",      "0x1F",       "101b",   "102b",         "b",
        "$FF",     "%1010",    "1_000",      "12_h",   "buf[2]",       "total3-1",
        "count+1", "<Send1",   ">Send1",     "'A'",    "' '",          "ab'",
        "a.b",     "status.0", "10.2",       ":next",  "Update2:exit", "a:b",
        ":",       "ptr12",    "temp1",      "portA",  "Porta",        "rA",
        "Rb",      ":rb",      "01110001b",  "0b",     "12b",          "1A",
        "0C6h",    "<<rb",     "<>index711", "++ptr1", "/ra",          "'<'",
        "1+<tbl",  "rb.3",     "3.rb",       "Count_", "rb_",          "ra_1",
        "_next",   "a_b:c",    "rb:x_1",     "x_:rb",  "RTCC_",        "1_0h"};
    for (const char* const x : operands) {
        const std::string expected = form.FinishOperand(x);
        SetLine(x);
        ASSERT_TRUE(form.ExtractSingleParameter()) << x;
        EXPECT_EQ(form.Operand1, expected) << x;
        SetLine(std::string("w,") + x);
        ASSERT_EQ(form.ExtractDualParameters(), 3) << x;
        EXPECT_EQ(form.Operand2, expected) << x;
        if (std::string_view(x).find('\'') != std::string_view::npos) {
            continue; // two lone quotes in one line would quote the comma between them
        }
        SetLine(std::string("y,") + x + "," + x);
        ASSERT_EQ(form.ExtractTripleParameters(), 7) << x;
        EXPECT_EQ(form.Operand2, expected) << x;
        EXPECT_EQ(form.Operand3, expected) << x;
    }
}

TEST_F(Operands, OperandTextEndsAtTheComment) {
    form.CurrentLine = " mov a , b ; c,d";
    form.OperandStart = 5;
    form.CodeLength = 11;
    EXPECT_EQ(form.ExtractDualParameters(), 3);
    EXPECT_EQ(form.Operand1, "a");
    EXPECT_EQ(form.Operand2, "b");
}

TEST_F(Operands, ExtractBitData) {
    form.SeedSymbolTable();
    const struct {
        const char* operand;
        const char* reg;
        const char* bit;
        bool result;
    } rows[] = {
        {"c", "status", "c", true},
        {"C", "status", "c", true},
        {"ra0", "porta", "ra0", true},
        {"rb.3", "portb", "d'3'", true},
        {"status.0", "status", "d'0'", true},
        {"03h.5", "0x03", "d'5'", true},
        {"a.b.c", "a", "b.c", true},
        {"flags", "unchanged", "unchanged", false},
        {".3", "", "d'3'", true},
        {"", "unchanged", "unchanged", false},
        {"adif", "pir1", "adif", true},
        {"go_done", "adcon0", "go_done", true},
        {"rtif", "intcon", "t0if", true},
        {"RTIE", "intcon", "t0ie", true},
        {"rtcc.1", "tmr0", "d'1'", true},
        {"indirect.7", "indf", "d'7'", true},
        {"buf+1.3", "buf+1", "d'3'", true},
        {"rtcc", "unchanged", "unchanged", false},
    };
    for (const auto& r : rows) {
        form.BitRegister = form.BitIndex = "unchanged";
        EXPECT_EQ(form.ExtractBitData(r.operand), r.result) << r.operand;
        EXPECT_EQ(form.BitRegister, r.reg) << r.operand;
        EXPECT_EQ(form.BitIndex, r.bit) << r.operand;
    }
}

TEST_F(Operands, BitDataFromASymbolWithoutDotIsRejected) {
    form.AddSymbol("flags", "000c");
    form.BitRegister = form.BitIndex = "kept";
    EXPECT_FALSE(form.ExtractBitData("flags"));
    EXPECT_EQ(form.BitRegister, "kept");
}

} // namespace
} // namespace marnolt::test

namespace marnolt::test {
namespace {

// Quoted characters, the Parallax assembler's register names, every number notation and
// indexed operands in one program: it must assemble to the words its listing shows.
TEST(RealOperandsProgram, AssemblesToTheWordsOfItsListing) {
    const std::string base = std::string(MARNOLT_SOURCE_DIR) + "/tests/fixtures/real_operands";
    const std::string lst = ReadFile(base + ".lst");
    const auto c = Convert(ReadFile(base + ".src"), lst.c_str());
    ASSERT_TRUE(c.saved);
    EXPECT_EQ(c.errorCount, 0) << c.asmText;
    const auto a = Assemble(c.asmText);
    ASSERT_EQ(a.status, 0) << a.messages << c.asmText;
    EXPECT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;
    const auto listed = ListedWords(lst);
    ASSERT_EQ(listed.size(), 24u);
    ExpectListedWords(a, listed, c.asmText);
    // The last line, one word at 1Eh, ends the program: nothing more was assembled.
    EXPECT_EQ(a.words.size(), 0x1Fu);
}

} // namespace
} // namespace marnolt::test
