// Real programs keep their meaning: each fixture of tests/fixtures/meaning is converted as
// a user converts it, assembled by gpasm, and the words that carry its meaning checked.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

struct MeaningCase {
    const char* fixture;
    std::vector<std::string> args; // besides the source
    /// Words at their addresses, with what they mean.
    std::vector<std::pair<int, int>> words;
    /// Texts the command must report on standard error, each on a line of its own.
    std::vector<std::string> reports;
};

const std::vector<MeaningCase>& Cases() {
    static const std::vector<MeaningCase> cases = {
        // "$" is the address of the line's first word, also in a later word of the line.
        {"dollar",
         {"--without-listing"},
         {{0, 0x1C0C},  // jnb flag,$: BTFSS 0Ch,0
          {1, 0x2800},  //             GOTO 0, back to the test
          {2, 0x0B8D},  // djnz cnt,$: DECFSZ 0Dh,1
          {3, 0x2802},  //             GOTO 2
          {7, 0x280A}}, // cjb cnt,#5,$+6: GOTO 4+6
         {}},
        // A PAGESEL of two words in front of the GOTO or CALL, with a label or without.
        {"dollar_pages",
         {"--without-listing"},
         {{2, 0x2803},  // start ljmp $+3: GOTO 0+3 behind BCF, BCF
          {5, 0x2806},  //       ljmp $+3: GOTO 3+3
          {8, 0x200A}}, // lbl lcall $+4: CALL 6+4
         {}},
        // On a part of one page PAGESEL writes no word: "$" stays as written.
        {"dollar_one_page", {"--without-listing"}, {{0, 0x2803}, {1, 0x2804}, {2, 0x2006}}, {}},
        // The program's own names win over the built-in ones; bits by the processor.
        {"own_names",
         {"--without-listing"},
         {{0, 0x1489},  // setb WR with WR equ re.1: BSF 09h,1
          {1, 0x0088},  // mov SD,w with SD equ rd: MOVWF 08h
          {2, 0x130C},  // clrb ADIF on the 16F877: BCF PIR1,6
          {3, 0x1D03},  // btfss z with the source's #define z 03,2
          {4, 0x3007}}, // mov w,#C with the source's C = 7
         {"own_names.src:5: note: 'C' is defined otherwise by the header of pic16f877, "
          "written as 'C_'"}},
        {"adc71",
         {"--without-listing"},
         {{0, 0x1088},  // clrb ADIF on the 16C71: BCF ADCON0,1
          {1, 0x170B},  // setb ADIE with ADIE = INTCON.6
          {2, 0x0801},  // mov w,rtcc: MOVF TMR0,W
          {3, 0x0080}}, // mov indirect,w: MOVWF INDF
         {}},
        // Names MPASM reserves and names that differ only by case keep their own meaning.
        {"reserved",
         {"--without-listing"},
         {{0, 0x0A8C},  // inc data: INCF 0Ch,1, the variable
          {1, 0x1606},  // setb D4 with D4 = rb.4: BSF 06h,4
          {2, 0x0A8D},  // inc d4: INCF 0Dh,1, the other variable
          {3, 0x0081},  // movwf OPTION with OPTION = 81h: the register, not the mnemonic
          {4, 0x080C},  // movf data,w
          {5, 0x3030},  // movlw 0011_0000b
          {6, 0x0086}}, // movwf rb
         {"reserved.src:7: note: 'data' is reserved by MPASM, written as 'data_'",
          "reserved.src:8: note: 'd4' differs from 'D4' only by case, written as 'd4_'"}},
        // The processor named by including its file; the dot settings and the ID.
        {"dot_settings", {"--without-listing"}, {{0, 0x130C}}, {}},
        // Settings alone in DEVICE: the processor comes from the command line.
        {"settings_only", {"--without-listing", "--processor=PIC16C71"}, {{0, 0x1088}}, {}},
        // High and low marks where they stand, nested indexes, RETW's numbers as any operand's.
        {"marks",
         {"--without-listing"},
         {{0, 0x3004},  // mov w,#1+<tbl with tbl = 301h: 1 + 03h
          {1, 0x3004},  // mov w,#<tbl+1: 03h + 1
          {2, 0x3002},  // mov w,#2*>tbl
          {3, 0x0814},  // mov w,buf[idx[1]]: MOVF buf+(idx+1),w with buf = 10h, idx = 3
          {4, 0x0094},  // mov buf[idx[1]],w
          {5, 0x3E04},  // add w,#>tbl+<tbl
          {6, 0x3411},  // retw $10+1,...
          {7, 0x3404},  //   %11+1
          {8, 0x3403},  //   <tbl
          {9, 0x3402}}, //   1+>tbl
         {}},
        // A word that starts with a letter is a name, also one of hex digits and an "h"; ORG,
        // DS, equates and EEDATA read every notation and mark that operands read.
        {"numbers",
         {"--without-listing"},
         {{0, 0x3001},       // mov AH,#1 with AH at 0Dh
          {1, 0x008D},       //   MOVWF 0Dh, not PCLATH
          {2, 0x0A8D},       // inc AH
          {3, 0x300E},       // mov w,#ch: the address of ch
          {4, 0x158D},       // setb LED with LED = AH.3
          {5, 0x3001},       // mov w,#hi with hi = <300
          {6, 0x302C},       // mov w,#lo with lo = >300
          {7, 0x3410},       // retw deh,...: deh at 0Ch + 1 + 1 + 10b
          {9, 0x3400},       //   <$: the high byte of 7, not that byte less 2
          {16, 0x2810},      // jmp $ behind org 1_0000b
          {0x2100, 0x0001},  // eedata <300,
          {0x2101, 0x002C},  //   >300,
          {0x2102, 0x0010}}, //   deh
         {}},
        // Expressions that gpasm would read otherwise than C, which the source means.
        {"operators",
         {"--without-listing"},
         {{0, 0x3003},       // mov w,#3|4&1: 3|(4&1)
          {1, 0x3006},       // mov w,#M with M = 4|6&3
          {2, 0x3001},       // movlw 1|2^3
          {0x2100, 0x0003},  // eedata 3|4&1,
          {0x2101, 0x0003},  //   1^3&2,
          {0x2102, 0x0001},  //   1|2^3
          {3, 0x3000},       // mov w,#high buf[1] with buf = 20h: High (buf+1)
          {4, 0x3000},       // movlw high buf[1]
          {0x2103, 0x0000},  // eedata high buf[1]
          {5, 0x30FA},       // mov w,#2*-3&0FFh: 2*(-3)&0FFh
          {6, 0x3000},       // mov w,#~-1
          {7, 0x3002},       // mov w,#-~1
          {0x2104, 0x0003},  // eedata 3*+1
          {8, 0x304B},       // mov w,#>SIG with SIG = 'OK', 4F4Bh
          {9, 0x304F},       // mov w,#<'OK'
          {0x2105, 0x004F},  // eedata <'OK',
          {0x2106, 0x004F},  //   'OK', a text of two bytes
          {0x2107, 0x004B},  //
          {10, 0x3000},      // mov w,#/-1: ~(-1)
          {11, 0x30FF},      // mov w,#high -1: High (-1)
          {12, 0x34FF},      // retw high -1,
          {13, 0x34FE},      //   low ~1
          {14, 0x3008},      // mov w,#7--1: 7-(-1), no decrement
          {15, 0x30FF},      // mov w,#<-1
          {16, 0x3002},      // mov w,#/-1+2: (~(-1))+2
          {17, 0x3001},      // mov w,#--1: - (-1), no decrement
          {0x2108, 0x00FF},  // eedata high -1,
          {0x2109, 0x0008}}, //   7--1
         {}},
        // One page: a long call, jump and page set are a plain CALL, GOTO and nothing.
        {"one_page", {}, {{0, 0x2004}, {1, 0x2804}, {2, 0x0000}, {3, 0x2800}, {4, 0x0008}}, {}},
        // A page set on a part of one page makes no word, and the listing shows none: it
        // stays a comment, and its label names the address.
        {"lset_one_page", {}, {{0, 0x2800}}, {}},
        // "lcall" in a comment makes no line a long call: each skip and long jump keeps its
        // own words from the listing.
        {"keyword_comments",
         {},
         {{1, 0x1B8A},
          {3, 0x158A},
          {4, 0x120A},
          {5, 0x2900},
          {6, 0x1B8A},
          {8, 0x158A},
          {9, 0x120A},
          {10, 0x2900}},
         {}},
    };
    return cases;
}

class Meaning : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(Meaning, AssemblesToTheWordsTheSourceMeant) {
    const MeaningCase& c = GetParam();
    TempDir dir;
    const fs::path fixtures = fs::path(MARNOLT_SOURCE_DIR) / "tests/fixtures/meaning";
    const std::string name = c.fixture;
    fs::copy_file(fixtures / (name + ".src"), dir / (name + ".src"));
    if (fs::exists(fixtures / (name + ".lst"))) {
        fs::copy_file(fixtures / (name + ".lst"), dir / (name + ".lst"));
    }
    std::vector<std::string> args = c.args;
    args.push_back(name + ".src");
    const CommandResult r = RunCommand(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& report : c.reports) {
        EXPECT_NE(r.err.find(report + "\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("no processor named"), std::string::npos) << r.err;

    const std::string asmText = ReadFile(dir / (name + ".asm"));
    const Assembly a = AssembleAlone(asmText);
    ASSERT_EQ(a.status, 0) << a.messages << asmText;
    for (const auto& [address, word] : c.words) {
        const auto it = a.words.find(address);
        ASSERT_NE(it, a.words.end()) << "nothing at " << address << "\n" << asmText;
        EXPECT_EQ(it->second, word) << "at " << address << "\n" << asmText;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Meaning, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MeaningCase>& info) {
                             return std::string(info.param.fixture);
                         });

/// The processor's header and settings come before any line of the source, so that the
/// program's own #define names cannot break the header.
TEST(MeaningLayout, ProcessorHeaderComesRightAfterTheRadixLine) {
    TempDir dir;
    WriteFile(dir / "prog.src", "#define status 3\r\n\tdevice pic16f84,xt_osc\r\n"
                                "\t.wdt off\r\n\tnop\r\n");
    ASSERT_EQ(RunCommand(dir.path(), {"--without-listing", "prog.src"}).status, 0);
    const std::vector<std::string> lines = SplitCrLf(ReadFile(dir / "prog.asm"));
    const auto radix = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("LIST R = DEC") != std::string::npos;
    });
    ASSERT_NE(radix, lines.end());
    ASSERT_GE(lines.end() - radix, 4);
    EXPECT_EQ(radix[1], "             LIST P = pic16f84");
    EXPECT_EQ(radix[2], "             #include <p16f84.inc>");
    // With the DEVICE line's settings: one configuration word.
    EXPECT_EQ(radix[3], "             __CONFIG _WDT_OFF & _XT_OSC");
}

/// Without a processor the run still converts, and says what is missing.
TEST(MeaningLayout, NoProcessorIsReported) {
    TempDir dir;
    WriteFile(dir / "prog.src", "\tclrb ADIF\r\n");
    const CommandResult r = RunCommand(dir.path(), {"--without-listing", "prog.src"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("prog.src: no processor named: give one with --processor\n"),
              std::string::npos)
        << r.err;
    // A bit name the processor lacks fails the line rather than naming another register.
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n\tclrb ADIF\r\n");
    const CommandResult lacking = RunCommand(dir.path(), {"--without-listing", "prog.src"});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_NE(lacking.err.find("prog.src:2: cannot translate"), std::string::npos) << lacking.err;
}

/// --processor takes a part in any spelling, refuses one nobody has, and reports a DEVICE
/// that names another.
TEST(MeaningLayout, ProcessorOption) {
    TempDir dir;
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n\tnop\r\n");
    const CommandResult other =
        RunCommand(dir.path(), {"--without-listing", "-p", "16F877", "prog.src"});
    EXPECT_EQ(other.status, 0);
    EXPECT_NE(other.err.find("prog.src:1: warning: the source names pic16f84, converted for "
                             "pic16f877 as --processor gives"),
              std::string::npos)
        << other.err;
    EXPECT_NE(ReadFile(dir / "prog.asm").find("LIST P = pic16f877"), std::string::npos);
    const CommandResult unknown = RunCommand(dir.path(), {"--processor=16x99", "prog.src"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "marnolt-convert: unknown processor '16x99'\nTry 'marnolt-convert --help'.\n");
}

// W and the watchdog stand only where the Parallax assembler has a form for them: elsewhere
// MPASM would read W as register 0, INDF (and F, which the source does not define, as 1),
// and the line fails with its reason. The forms
// that have W keep their words; a line for another tool is a comment, an unknown word is
// warned of.
TEST(MeaningWorkingRegister, FormsWithoutWFailTheirLineAndTheOthersKeepTheirWords) {
    TempDir dir;
    const std::string name = "working_register.src";
    fs::copy_file(fs::path(MARNOLT_SOURCE_DIR) / "tests/fixtures" / name, dir / name);
    const CommandResult r = RunCommand(dir.path(), {"--without-listing", name});
    EXPECT_EQ(r.status, 1) << r.err;
    const auto failed = [&name](int line, const std::string& reason, const std::string& text) {
        return name + ":" + std::to_string(line) + ": cannot translate" +
               (reason.empty() ? "" : " (" + reason + ")") + ": " + text + "\n";
    };
    const std::string w = "W is no file register here";
    EXPECT_EQ(r.err,
              name + ":5: note: 'XTAL' is no MPASM directive, kept as a comment\n" + name +
                  ":32: warning: 'frob' is no instruction or directive; copied as it stands\n" +
                  failed(19, w, "\tmov\tw,w") + failed(20, w, "\tinc\tw") +
                  failed(21, w, "\tsub\tw,#5") + failed(22, w, "\tsub\tw,count") +
                  failed(23, w, "\tadd\tw,w") + failed(24, w, "\tcje\tw,#5,start") +
                  failed(25, w, "\tcjne\tcount,w,start") +
                  failed(26, "WDT is no file register here", "\tnot\twdt") +
                  failed(27, w, "\tdjnz\tw,start") + failed(28, w, "\tsetb\tw.0") +
                  failed(29, "W is no value here", "\tmov\tw,#w") +
                  failed(30, "the mark reads into W only", "\tmov\tcount,++flags") +
                  failed(31, "a local label without a name", ":\tmovlw\t5") +
                  // In a sum too, and F likewise, which MPASM's header makes 1.
                  failed(34, w, "\tmov\tcount,w+1") + failed(35, w, "\tinc\tw+3") +
                  failed(36, "F is no file register here", "\tclr\tf") +
                  failed(37, "F is no file register here", "\tadd\tcount,f+1") +
                  failed(38, "F is no file register here", "\tclrb\tf.2") +
                  failed(39, "F is no value here", "\tmov\tw,#f") +
                  // A bit is no register nor value: MPASM's header makes C 0 (INDF), and a
                  // bit equate's #define pastes its bit into the destination.
                  failed(40, "'c' is a bit, not a file register", "\tinc\tc") +
                  failed(41, "'rp0' is a bit, not a file register", "\tmov\tw,rp0") +
                  failed(43, "'F0' is a bit, not a file register", "\tinc\tF0") +
                  failed(44, "'z' is a bit, not a value", "\tmov\tw,#z") +
                  // An alias of a bit defined further down is that bit too.
                  failed(46, "'A1' is a bit, not a file register", "\tinc\tA1"));

    // The output without the failed lines and the copied word, which gpasm refuses.
    std::string asmText;
    const std::vector<std::string> lines = SplitCrLf(ReadFile(dir / "working_register.asm"));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(kMarker) != std::string::npos) {
            ++i;
        } else if (lines[i].find("frob") == std::string::npos) {
            asmText += lines[i] + "\r\n";
        }
    }
    EXPECT_NE(asmText.find(";  XTAL .3546875 ; the simulator's clock"), std::string::npos)
        << asmText;
    const Assembly a = AssembleAlone(asmText);
    ASSERT_EQ(a.status, 0) << a.messages << asmText;
    const std::map<int, int> expected = {
        {0, 0x080C},  // mov w,count: MOVF 0Ch,0
        {1, 0x008C},  // mov count,w: MOVWF 0Ch
        {2, 0x078C},  // add count,w: ADDWF 0Ch,1
        {3, 0x070C},  // add w,count: ADDWF 0Ch,0
        {4, 0x028C},  // sub count,w: SUBWF 0Ch,1
        {5, 0x020C},  // mov w,count-w: SUBWF 0Ch,0
        {6, 0x3AFF},  // not w: XORLW 0FFh
        {7, 0x3800},  // test w: IORLW 0
        {8, 0x0103},  // clr w: CLRW
        {9, 0x0064},  // clr wdt: CLRWDT
        {10, 0x3C05}, // mov w,#5-w: SUBLW 5
        {11, 0x0782}, // jmp pc+w: ADDWF PCL,1
        {12, 0x2800}, // jmp start
        {13, 0x148D}, // setb A1: BSF flags,1, the bit of the alias defined further down
    };
    std::map<int, int> program = a.words;
    program.erase(program.lower_bound(0x2000), program.end());
    EXPECT_EQ(program, expected) << asmText;
}

// A simulator's directive in the first column is the directive, not a label: a comment in
// the output, noted once, and no word for either assembler.
TEST(MeaningOtherTools, ADirectiveInTheFirstColumnIsNoLabel) {
    TempDir dir;
    WriteFile(dir / "clock.src", "\tdevice pic16f84\r\nXTAL 4000000\r\n\tnop\r\n");
    const CommandResult r = RunCommand(dir.path(), {"--without-listing", "--verify", "clock.src"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "clock.src:2: note: 'XTAL' is no MPASM directive, kept as a comment\n");
    EXPECT_NE(r.out.find("clock.src: verified: 1 of 1 program words"), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(dir / "clock.asm").find("; XTAL 4000000"), std::string::npos);
}

// Lines whose words MPASM would take otherwise than the Parallax assembler: each fails with
// its reason, or converts and is proven word by word.
TEST(MeaningParts, FormsThePartHasNotFailAndTheRestAreProven) {
    const struct {
        const char* what;
        const char* source;
        int status;          // the command's exit status
        const char* message; // a line the command must print on standard error, or ""
    } rows[] = {
        {"TRIS of port D", "\tdevice pic16f877\n\tmov !rd,#0\n", 1,
         "p.src:2: cannot translate (TRIS takes the ports at 5 to 7 only): \tmov !rd,#0"},
        {"TRIS of INDF", "\tdevice pic16f877\n\tmov !indf,w\n", 1,
         "p.src:2: cannot translate (TRIS takes the ports at 5 to 7 only): \tmov !indf,w"},
        {"TRIS of port C", "\tdevice pic16f877\n\tmov !rc,w\n\tmov !7,w\n", 0, ""},
        // An equate is its value: gpasm made TRIS 0Ch a CLRWDT on the 16C57.
        {"TRIS of an equate outside the ports", "\tdevice pic16c57\ndir = 0Ch\n\tmov !dir,w\n", 1,
         "p.src:3: cannot translate (TRIS takes the ports at 5 to 7 only): \tmov !dir,w"},
        {"TRIS of a port's own name given another value",
         "\tdevice pic16c57\nra = 0Ch\n\tmov !ra,w\n", 1,
         "p.src:3: cannot translate (TRIS takes the ports at 5 to 7 only): \tmov !ra,w"},
        {"ADDLW on a 12-bit part", "\tdevice pic16c54\n\tadd w,#1\n", 1,
         "p.src:2: cannot translate (ADDLW is no instruction of the 12-bit parts): \tadd w,#1"},
        {"SUBLW on a 12-bit part", "\tdevice pic16c54\n\tmov w,#5-w\n", 1,
         "p.src:2: cannot translate (SUBLW is no instruction of the 12-bit parts): \tmov w,#5-w"},
        {"RETFIE on a 12-bit part", "\tdevice pic16c54\n\treti\n", 1,
         "p.src:2: cannot translate (RETFIE is no instruction of the 12-bit parts): \treti"},
        {"a quoted semicolon", "\tdevice pic16f84\n\tmov w,#';'\t; x\n\tretw ';',1\n", 0, ""},
        {"the 12C50x's own oscillators", "\tDEVICE PIC12C508,INTRC_OSC,WDT_OFF\n\tnop\n", 0, ""},
        {"an external RC on a 12C509", "\tdevice pic12c509,extrc_osc,protect_off\n\tnop\n", 0, ""},
        {"a minus sign behind a minus", "\tdevice pic16f84\n\tmov w,#7 - -1\n\tcje 20h,#0 - -2,$\n",
         0, ""},
        {"an operand RET does not take", "\tdevice pic16f84\n\tret\t1\n", 1,
         "p.src:2: cannot translate (an operand RET does not take: '1'): \tret\t1"},
        {"an operand NOP does not take", "\tdevice pic16f84\n\tnop 5\n", 1,
         "p.src:2: cannot translate (an operand NOP does not take: '5'): \tnop 5"},
        {"a third operand of a compare", "\tdevice pic16f84\n\tcsbe 0Ch,#1,0\n", 1,
         "p.src:2: cannot translate (an operand CSBE does not take: '0'): \tcsbe 0Ch,#1,0"},
        {"a fourth operand of a compare and jump", "\tdevice pic16f84\nl\tcje 0Ch,#1,l,2\n", 1,
         "p.src:2: cannot translate (an operand CJE does not take: '2'): l\tcje 0Ch,#1,l,2"},
        {"a second operand of a jump", "\tdevice pic16f84\nl\tjmp l,1\n", 1,
         "p.src:2: cannot translate (an operand JMP does not take: '1'): l\tjmp l,1"},
        {"commas in quotes and in DEVICE",
         "\tdevice pic16f84,xt_osc\n\tmov w,#','\n\tcje 0ch,#',',$\n\tretw ',',1\n", 0, ""},
        {"a sign behind a product or a sign",
         "\tdevice pic16f84\nN = 3*-~1\n\tmov w,#N\n\tmov w,#- -1\n\tmovlw 2*-(1+1)\n"
         "\tcje 20h,#~~2,$\n",
         0, ""},
        {"a bit equate's bit in parentheses", "\tdevice pic16f84\nLED = rb.(1+2)\n\tsetb LED\n", 0,
         ""},
        {"a register named set", "\tdevice pic16f84\nset = 12h\n\tclr set\n\tinc set\n", 0, ""},
        {"labels in front of ID, INCLUDE and a dot setting",
         "\tdevice pic16f84\nlbl\tid\t1234h\nl2\tinclude \"p16f84.inc\"\nl3\t.wdt\toff\n"
         "\tjmp lbl\n\tjmp l2\n\tjmp l3\n",
         0, ""},
        {"tabs inside quotes",
         "\tdevice pic16f84\nT = '\t'\n\tmov\tw,#'\t'\t; tab\n\tretw\t'a\tb',1\n"
         "\tcje\t0ch,#'\t',$\n\tmov w,#T\n",
         0, ""},
        {"a register named equ", "\tdevice pic16f84\nequ = 0ch\n\tinc equ\n\tclr equ\n", 0, ""},
        {"brown-out and half protection", "\tdevice pic16c74a,xt_osc,bor_on,protect_half\n\tnop\n",
         0, ""},
        {"complemented literals",
         "\tdevice pic16f84\nmask = 0fh\n\tmov w,#/1\n\tand 0ch,#/mask\n\tcje 0ch,#/5,$\n"
         "\tcsa 0ch,#/5\n\tmov 0ch,#/3+1\n",
         0, ""},
        {"a quote and a backslash as characters",
         "\tdevice pic16f84\n\tmov w,#'\"'\n\tretw '\"','\\',1\n\tcje 0ch,#'\\',$\n", 0, ""},
        {"labels spelled like instructions without operands",
         "\tdevice pic16f84\n\tjmp Option\n\tcall Sleep\nOption\tnop\nSleep\tret\n", 0, ""},
        {"$ in MPASM's two-word branches", "\tdevice pic16f877\n\torg 7feh\n\tbnz $\n\tbc $+3\n", 0,
         ""},
        {"RESET to its own origin", "\tdevice pic16c54\n\torg 5\n\tnop\n\treset $\n", 0, ""},
        {"EEDATA on a part without a data EEPROM", "\tdevice pic16c71\n\tnop\n\teedata 1,2\n", 1,
         "p.src:3: cannot translate (the 16C71 has no data EEPROM that EEDATA can fill): \teedata "
         "1,2"},
        {"a bit the part lacks", "\tdevice pic16c54\n\tsetb rp0\n", 1,
         "p.src:2: cannot translate ('rp0' is no bit of the pic16c54: a bit is written "
         "register.bit or named by an equate): \tsetb rp0"},
        {"RESET on a 14-bit part", "\tdevice pic16c84\n\treset st\nst\tnop\n", 1,
         "p.src:2: cannot translate (RESET belongs to the 12-bit parts): \treset st"},
        {"a DOS end of file", "\tdevice pic16f84\r\n\tnop\r\n\x1a", 0, ""},
        {"a hexadecimal radix", "\tdevice pic16f84\n\tradix hex\nlim = 10\n\tmov w,#10\n", 1,
         "p.src:2: cannot translate (a radix other than decimal: the output reads plain numbers "
         "as decimal; mark each number's radix instead (10h, 1010b)): \tradix hex"},
        {"an octal radix by LIST", "\tdevice pic16f84\n\tlist p=16f84, r = OCT\n\tmov w,#10\n", 1,
         "p.src:2: cannot translate (a radix other than decimal: the output reads plain numbers "
         "as decimal; mark each number's radix instead (10h, 1010b)): \tlist p=16f84, r = OCT"},
        {"the decimal radix", "\tdevice pic16f84\n\tradix decimal\n\tlist r=dec\n\tmov w,#10\n", 0,
         ""},
        {"cblock names", "\tdevice pic16f84\n\tcblock 0x0c\n\tcnt\n\ttmp:2\n\tendc\n\tinc cnt\n", 0,
         ""},
        {"semicolons in texts", "\tdevice pic16f84\n\tretw 'a;b'\n\teedata 'x;y'\t; data\n", 0, ""},
        {"equates without blanks", "\tdevice pic16f84\nLED=rb.3\nX= 5\n\tsetb LED\n\tmov w,#X\n", 0,
         ""},
        {"MPASM's header in angle brackets", "\tinclude <p16f84.inc>\n\tsetb rp0\n", 0, ""},
        {"the processor of LIST P", "\tLIST P=16F84\n\tsetb rp0\n", 0, ""},
        {"the processor of PROCESSOR", "\tprocessor 16f628\n\tsetb rp0\n\tmov w,cmcon\n", 0, ""},
        {"notes behind END", "\tdevice pic16f84\n\tnop\n\tEND\nWritten in 1996.\n\tsetb nothing\n",
         0, ""},
        {"END behind a label, then names and an include the assembler never reads",
         "\tdevice pic16f84\nloop\tnop\n\tjmp loop\ndone end\nLOOP = 5\nloop nop\n"
         "\tinclude \"missing.src\"\n:x nop\n",
         0, ""},
        {"local labels behind the labels of directives and storage",
         "\tdevice pic16f877\nfirst\tnop\n:x\tjmp :x\nsecond\tbanksel TRISB\n:x\tjmp :x\n"
         "third\tdt 1,2\n:x\tjmp :x\nfourth\tpagesel first\n:x\tjmp :x\nfifth\tres 1\n"
         ":x\tjmp :x\nbuf\tds 1\n:x\tjmp :x\n",
         0, ""},
        {"labels written with a colon, local labels behind them",
         "\tdevice pic16f84\nstart:\tnop\n:x\tjmp :x\ndata:\tnop\n:x\tjmp :x\nbuf: ds 1\n"
         ":x\tjmp buf:x\ntbl:\tdt 1\n:x\tjmp :x\n\tjmp start\n\tjmp data\n",
         0, ""},
        {"local labels inside expressions, in PAGESEL and in another routine's name",
         "\tdevice pic16f877\n\torg 0\nmain\tmovlw high :tbl\n\tmovlw low :tbl+1\n"
         "\tpagesel :tbl\n\tgoto main:tbl\n\torg 300h\n:tbl\tretlw 0\n",
         0, ""},
        {"another routine's local label in EEDATA",
         "\tdevice pic16f84\nmain\tnop\n:t\tnop\n\teedata main:t\n", 0, ""},
        {"a DEVICE line that sets the oscillator again",
         "\tdevice pic16f84,xt_osc\n\tdevice hs_osc,wdt_off\n\tnop\n", 1,
         "p.src:2: cannot translate ('HS_OSC' sets the oscillator again: an earlier line sets "
         "_XT_OSC, and the configuration word holds one setting of each): \tdevice hs_osc,wdt_off"},
        {"DS beyond the part's memory", "\tdevice pic16f84\nbuf\tds 4294967295\n", 1,
         "p.src:2: cannot translate (DS 4294967295 takes the origin beyond the part's memory): "
         "buf\tds 4294967295"},
        {"ORG beyond the part's memory", "\tdevice pic16f84\n\torg 0FFFFFFFFh\n\tnop\n", 1,
         "p.src:2: cannot translate (ORG 0FFFFFFFFh: an address beyond the part's memory): "
         "\torg 0FFFFFFFFh"},
        {"a negative ORG", "\tdevice pic16f84\n\torg -1\n", 1,
         "p.src:2: cannot translate (ORG -1: an address beyond the part's memory): \torg -1"},
        {"the last address and DS up to it",
         "\tdevice pic16f84\n\torg 0FFFFh\nbuf\tds 1\n\torg 0\nb2\tds 10000h\n\torg 0\n"
         "\tnop\n",
         0, ""},
        {"an equate's parentheses not closed", "\tdevice pic16f84\nX = ((((1\n", 1,
         "p.src:2: cannot translate (unbalanced parentheses: 4 '(' not closed): X = ((((1"},
        {"a parenthesis that closes none", "\tdevice pic16f84\n\tmov w,#1)\n", 1,
         "p.src:2: cannot translate (unbalanced parentheses: a ')' closes none): \tmov w,#1)"},
        {"an ORG's parenthesis not closed", "\tdevice pic16f84\n\torg (1\n", 1,
         "p.src:2: cannot translate (unbalanced parentheses: 1 '(' not closed): \torg (1"},
        {"parentheses in quotes and in a define",
         "\tdevice pic16f84\n#define OPEN (1\n\tmov w,#'('\n\tretw ')',(1)\n", 0, ""},
        {"a dot setting restated", "\tdevice pic16f84\n\t.wdt off\n\t.osc xt\n\t.wdt off\n\tnop\n",
         0, ""},
        {"an equate used above its line (a table's length behind the table)",
         "\tdevice pic16f84\ncnt = 0Ch\n\tmov cnt,#len\nmsg\tretw 'Hi!'\nlen = $-msg\n", 0, ""},
        // gpasm fixes an EQU's value in its first pass: one valued from labels further down
        // is MPASM's "=", whichever word the source gives it.
        {"equates valued from labels further down",
         "\tdevice pic16f84\nlen = tend-msg\nlen2 equ tend-msg+1\n\tmov w,#len\n"
         "\tmov w,#len2\nmsg\tretw 'Hi'\ntend\n",
         0, ""},
        {"a DEVICE line that sets the oscillator twice", "\tdevice pic16f84,xt_osc,hs_osc\n\tnop\n",
         1,
         "p.src:1: cannot translate ('HS_OSC' sets the oscillator again: this line sets "
         "_XT_OSC, and the configuration word holds one setting of each): "
         "\tdevice pic16f84,xt_osc,hs_osc"},
        {"dot settings that set the oscillator twice",
         "\tinclude 16f84.h\n\t.osc xt\n\t.OSC hs\n\tnop\n", 1,
         "p.src:3: cannot translate ('.OSC hs' sets the oscillator again: an earlier line sets "
         "_XT_OSC, and the configuration word holds one setting of each): \t.OSC hs"},
        // A line refused for its operands or settings says why on its line.
        {"DJNZ without operands", "\tdevice pic16f84\n\tdjnz\n\tnop\n", 1,
         "p.src:2: cannot translate (DJNZ takes a register and an address): \tdjnz"},
        {"a compare and jump without its target", "\tdevice pic16f84\n\tcjne 0Ch,#1\n", 1,
         "p.src:2: cannot translate (CJNE takes a register, a register or a literal, and an "
         "address): \tcjne 0Ch,#1"},
        {"a bit operation given a register", "\tdevice pic16f84\n\tmovb 0Ch.1,0Dh\n", 1,
         "p.src:2: cannot translate (MOVB takes two bits): \tmovb 0Ch.1,0Dh"},
        {"a misspelt DEVICE setting", "\tdevice pic16f84,xt_osc,wdt_of\n\tnop\n", 1,
         "p.src:1: cannot translate ('WDT_OF' is no setting of the pic16f84): "
         "\tdevice pic16f84,xt_osc,wdt_of"},
        {"a dot setting of no value of its directive", "\tdevice pic16f84\n\t.wdt maybe\n", 1,
         "p.src:2: cannot translate (.WDT takes ON or OFF): \t.wdt maybe"},
        {"a dot setting the part lacks", "\tdevice pic16f84\n\t.osc intrc\n\tnop\n", 1,
         "p.src:2: cannot translate ('.OSC INTRC' is no setting of the pic16f84): \t.osc intrc"},
        {"a local label without a name", "\tdevice pic16f84\n:\tnop\n", 1,
         "p.src:2: cannot translate (a local label without a name): :\tnop"},
        // The part is the first line's; another named later is warned of.
        {"a second DEVICE that names another part",
         "\tdevice pic16c84,xt_osc\n\tdevice pic16f84,wdt_off\n\torg 0\n\tnop\n", 0,
         "p.src:2: warning: the source names pic16f84 here and pic16c84 at line 1: converted "
         "for pic16c84"},
        // A pasted __CONFIG of a word that DEVICE or a dot setting sets would write over it.
        {"DEVICE settings and a __CONFIG of their word",
         "\tdevice pic16f84,xt_osc,wdt_off\n\t__config _HS_OSC & _WDT_ON\n\tnop\n", 1,
         "p.src:2: cannot translate (the DEVICE of line 1 sets this configuration word: a "
         "second __CONFIG would write over it): \t__config _HS_OSC & _WDT_ON"},
        {"a dot setting and a __CONFIG at the word's address",
         "\tdevice pic16f84\n\t.wdt off\n\t__config 2007h, _XT_OSC\n\tnop\n", 1,
         "p.src:3: cannot translate (the .WDT of line 2 sets this configuration word: a second "
         "__CONFIG would write over it): \t__config 2007h, _XT_OSC"},
        {"a __CONFIG without DEVICE settings", "\tdevice pic16f84\n\t__config _XT_OSC\n\tnop\n", 0,
         ""},
        {"a __CONFIG of the word DEVICE leaves",
         "\tdevice pic16f88,xt_osc\n\t__config _CONFIG2, _IESO_OFF\n\tnop\n", 0, ""},
        {"a CBLOCK in the Parallax notations",
         "\tdevice pic16f84\n\tcblock $20\n\tcnt\n"
         "\tbuf:%10, last\n\tendc\n\tmov buf[1],#2\n\tinc last\n",
         0, ""},
        // "/" as the complement where a value begins, in every value: MPASM's "~".
        {"the complement further on and in values",
         "\tdevice pic16f84\nQ = /1\n\tretw /1\n\tmov w,#7-/1\n\tmov w,#Q\n\teedata /2\n"
         "\tmov w,#8/2\n",
         0, ""},
        // A sign in front of a byte operator is parenthesized with it: gpasm refuses
        // "-high".
        {"a sign in front of high or a byte mark",
         "\tdevice pic16f84\n\tmov w,#-high 300h\n\tmov w,#~<300h\nX = -low 1234h\n"
         "\tmov w,#X\n\tmov w,#1-high 300h\n",
         0, ""},
        // A bit is no place to go to: gpasm would take the header's bit number.
        {"a bit as a jump's target", "\tdevice pic16f84\n\tdjnz 0Ch,rp0\n", 1,
         "p.src:2: cannot translate ('rp0' is a bit, not a place to go to): \tdjnz 0Ch,rp0"},
        {"a bit as a long call's target", "\tdevice pic16f877\n\tlcall z\n", 1,
         "p.src:2: cannot translate ('z' is a bit, not a place to go to): \tlcall z"},
        {"a label spelled like LIST in front of a mnemonic",
         "\tdevice pic16f84\n\tjmp list\nlist\tnop\n", 0, ""},
        {"labels spelled like instructions with operands",
         "\tdevice pic16f84\n\tcall test\n\tcall sub\n\tjmp $\ntest\tmov w,#1\n\tret\n"
         "sub\tnop\n\tret\n",
         0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        WriteFile(dir / "p.src", row.source);
        const CommandResult r = RunCommand(dir.path(), {"--without-listing", "--verify", "p.src"});
        EXPECT_EQ(r.status, row.status) << r.out << r.err;
        if (*row.message != '\0') {
            EXPECT_NE(r.err.find(std::string(row.message) + "\n"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err.find("cannot translate"), std::string::npos) << r.err;
            EXPECT_NE(r.out.find("p.src: verified: "), std::string::npos) << r.out;
        }
    }
}

// What stands behind END is kept as comments, blank lines as they are; a name defined
// there is none of the program's.
TEST(MeaningParts, LinesBehindEndAreComments) {
    TempDir dir;
    WriteFile(dir / "p.src", "\tdevice pic16f84\nstart\tnop\n\tend\n\nStart = 3\n\tjmp start\n");
    const CommandResult r = RunCommand(dir.path(), {"--without-listing", "p.src"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;
    const std::string out = ReadFile(dir / "p.asm");
    EXPECT_NE(out.find(" end\r\n\r\n;Start = 3\r\n;\tjmp start\r\n"), std::string::npos) << out;
}

// A directive the output cannot keep is copied behind the marker as written, once: its word
// is no label to stand in the label's column too. A label keeps that column, as on any
// failed line.
TEST(MeaningParts, ARefusedDirectiveIsCopiedOnceBehindTheMarker) {
    const struct {
        const char* source;
        const char* copy; // the line behind the marker
    } rows[] = {
        {"\tdevice pic16f84\n\treset start\nstart nop\n", "              reset start"},
        {"\tdevice pic16f84\nRESET start\nstart nop\n", "             RESET start"},
        {"\tdevice pic16f84\n\tradix hex\n", "              radix hex"},
        {"\tdevice pic16c54\n\teeorg 5\n", "              eeorg 5"},
        {"\tdevice pic16c54\ntbl\teedata 1\n", "tbl          tbl eedata 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        TempDir dir;
        WriteFile(dir / "p.src", row.source);
        EXPECT_EQ(RunCommand(dir.path(), {"--without-listing", "p.src"}).status, 1);
        const std::vector<std::string> lines = SplitCrLf(ReadFile(dir / "p.asm"));
        const auto marker = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(kMarker) != std::string::npos;
        });
        ASSERT_LT(marker + 1, lines.end());
        const std::string copy = marker[1].substr(0, marker[1].find_last_not_of(' ') + 1);
        EXPECT_EQ(copy, row.copy);
    }
}

// Several lines that set the configuration (DEVICE lines, dot directives) make one word,
// the one a single DEVICE line of all their settings makes.
TEST(MeaningParts, SeveralLinesThatSetTheConfigurationMakeOneWord) {
    const struct {
        const char* source;
        const char* single; // one DEVICE line of the same settings
    } rows[] = {
        {"\tdevice pic16f84,xt_osc\n\tdevice wdt_off\n", "\tdevice pic16f84,xt_osc,wdt_off\n"},
        {"\tdevice pic16f84,hs_osc\n\t.wdt off\n\t.pwrt on\n",
         "\tdevice pic16f84,hs_osc,wdt_off,pwrt_on\n"},
        {"\tdevice pic16f877,xt_osc,wdt_off\n\tdevice xt_osc, bor_on\n",
         "\tdevice pic16f877,xt_osc,wdt_off,bor_on\n"},
        {"\tdevice pic16f88,hs_osc\n\tdevice wdt_off\n", "\tdevice pic16f88,hs_osc,wdt_off\n"},
    };
    const auto configuration = [](const std::string& source) {
        TempDir dir;
        WriteFile(dir / "p.src", source + "\tnop\n");
        const CommandResult r = RunCommand(dir.path(), {"--without-listing", "p.src"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string asmText = ReadFile(dir / "p.asm");
        const Assembly a = AssembleAlone(asmText);
        EXPECT_EQ(a.status, 0) << a.messages << asmText;
        std::map<int, int> words = a.words;
        words.erase(words.begin(), words.lower_bound(0x2000));
        return words;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        const std::map<int, int> merged = configuration(row.source);
        EXPECT_FALSE(merged.empty());
        EXPECT_EQ(merged, configuration(row.single));
    }
}

// A local label that stands twice in its routine, alone and before an instruction, keeps its
// name: it is the same label, not a twin to be renamed.
TEST(MeaningParts, ALocalLabelWrittenTwiceKeepsItsName) {
    TempDir dir;
    WriteFile(dir / "p.src",
              "\tdevice pic16f84\nInit1\tnop\n:wait\t\t; c\n:wait\tnop\n\tjmp :wait\n");
    const CommandResult r = RunCommand(dir.path(), {"--without-listing", "p.src"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;
    EXPECT_NE(ReadFile(dir / "p.asm").find("GOTO Init1_wait "), std::string::npos);
}

} // namespace
} // namespace marnolt::test
