// The names of a program in the shapes where keeping them is hardest: names the header or
// MPASM has too, bits, names behind "!" and ":", short labels, cblock names, equates the
// listing does not print, the part's own settings, sources that tell case apart. Each is
// converted as a user converts it and assembled by gpasm, and its words checked; or the line
// that cannot be kept fails, with its reason.
#include "Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marnolt::test {
namespace {

struct NameShape {
    const char* name;
    const char* source;  // lines joined by "\n"
    const char* listing; // nullptr: converted without one
    /// Words at their addresses, with what they mean.
    std::vector<std::pair<int, int>> words;
    /// Lines the command must report on standard error, "p.src:" in front of each.
    std::vector<std::string> reports;
    /// The line that must fail, 0 for none.
    int failed = 0;
};

void PrintTo(const NameShape& shape, std::ostream* os) {
    *os << shape.name;
}

const std::vector<NameShape>& Shapes() {
    static const std::vector<NameShape> shapes = {
        // W and F restating the header's own values are comments; a W operand is the register.
        {"restated_w_f_status",
         "\tdevice pic16f84\nW equ 0\nF equ 1\nSTATUS equ 3\n\tmov w,#5\n\tclr w\n"
         "\tmov 0Ch,w\n\tsetb status.0\n\tmovf 0Ch,w\n\tmovwf 0Dh\n",
         nullptr,
         {{0, 0x3005}, {1, 0x0103}, {2, 0x008C}, {3, 0x1403}, {4, 0x080C}, {5, 0x008D}},
         {}},
        // A W of another value is renamed, and stays the source's only as a name.
        {"w_of_its_own",
         "\tdevice pic16f84\nW equ 5\n\tmov w,#W\n\tmov w,0Ch-w\n\tjmp pc+w\n\tclr wdt\n"
         "\tmov w,0Ch\n",
         nullptr,
         {{0, 0x3005}, {1, 0x020C}, {2, 0x0782}, {3, 0x0064}, {4, 0x080C}},
         {"p.src:2: note: 'W' is defined otherwise by the header of pic16f84, written as 'W_'"}},
        // Bits: one that restates the header's is a comment, others are renamed as #defines.
        {"bit_equates",
         "\tdevice pic16f84\nZ = status.2\nC = 20h.1\nend equ 20h.2\n\tsz\n\tsc\n\tsetb C\n"
         "\tsetb end\n\tsetb Z\n\tclc\n",
         nullptr,
         {{0, 0x1D03}, {1, 0x1C03}, {2, 0x14A0}, {3, 0x1520}, {4, 0x1503}, {5, 0x1003}},
         {"p.src:3: note: 'C' is defined otherwise by the header of pic16f84, written as 'C_'",
          "p.src:4: note: 'end' is reserved by MPASM, written as 'end_'"}},
        // A bit number behind "." is renamed with its definition.
        {"behind_dot",
         "\tdevice pic16f84\nb = 3\n\tsetb 20h.b\n\tmov w,#b\n",
         nullptr,
         {{0, 0x15A0}, {1, 0x3003}},
         {"p.src:2: note: 'b' is reserved by MPASM, written as 'b_'"}},
        // The source's #define of a name the header has: renamed, so that the converter's
        // own status,z keeps the header's z.
        {"define_of_a_header_name",
         "\tdevice pic16f84\n#define z 03,2\n\tsz\n\tbtfss z\n",
         nullptr,
         {{0, 0x1D03}, {1, 0x1D03}},
         {"p.src:2: note: 'z' is defined otherwise by the header of pic16f84, written as 'z_'"}},
        // A #define bit on a Parallax bit instruction is written by its name alone, which
        // gpasm expands; MPASM's byte operators keep the blank behind them.
        {"define_bit_operands",
         "\tdevice pic16f84\n#define lamp 06,3\n\tsetb lamp\n\tsnb lamp\n\tmovb lamp,/c\n"
         "\tjb lamp,tbl\n\tmov w,#low tbl\n\tmov w,#high tbl\ntbl\tnop\n",
         nullptr,
         {{0, 0x1586},
          {1, 0x1986},
          {2, 0x1803},
          {3, 0x1186},
          {4, 0x1C03},
          {5, 0x1586},
          {6, 0x1986},
          {7, 0x280A},
          {8, 0x300A},
          {9, 0x3000}},
         {}},
        // A name behind "!" is renamed; OPTION behind it is the instruction.
        {"behind_bang",
         "\tdevice pic16f84\npage = 6\n\tmov !page,w\n\tmov !option,w\n\tmov w,#page\n",
         nullptr,
         {{0, 0x0066}, {1, 0x0062}, {2, 0x3006}},
         {"p.src:2: note: 'page' is reserved by MPASM, written as 'page_'"}},
        // A local label keeps its routine's name, whatever global name it shares.
        {"local_labels",
         "\tdevice pic16f84\npage = 6\nmain\tnop\n:page\tnop\n\tjmp :page\n\tjmp main:page\n",
         nullptr,
         {{0, 0x0000}, {1, 0x0000}, {2, 0x2801}, {3, 0x2801}},
         {}},
        // A local label as a value, behind "#" or alone, takes its routine's scope as a
        // target does.
        {"local_labels_as_values",
         "\tdevice pic16f84\nmain\tmov w,#:buf\n\tretw :buf+1\n\tmov 20h,#:buf\n:buf\tnop\n"
         "next\tmov w,#:buf\n:buf\tnop\n\tcje 20h,#main:buf,:buf\n\tadd w,#:buf\n",
         nullptr,
         {{0, 0x3004},
          {1, 0x3405},
          {2, 0x3004},
          {3, 0x00A0},
          {5, 0x3006},
          {7, 0x3004},
          {8, 0x0220},
          {9, 0x1903},
          {10, 0x2806},
          {11, 0x3E06}},
         {}},
        // RD is EECON1's read bit on a part without port D, wherever a bit stands.
        {"rd_the_read_bit_of_a_part_without_port_d",
         "\tdevice pic16f84\n\tsetb rp0\n\tsetb rd\n\tclrb rp0\n\tmov w,eedata\n"
         "\tbsf eecon1,rd\n\tsetb eecon1.rd\n\tjnb rd,$\n\tmovb c,/rd\n",
         nullptr,
         {{0, 0x1683},
          {1, 0x1408},
          {2, 0x1283},
          {3, 0x0808},
          {4, 0x1408},
          {5, 0x1408},
          {6, 0x1C08},
          {7, 0x2806},
          {8, 0x1808},
          {9, 0x1003}},
         {}},
        // Elsewhere it fails, as does a name of port D or E, whose addresses are EEDATA's and
        // EEADR's there.
        {"rd_as_a_register_of_a_part_without_port_d",
         "\tdevice pic16f84\n\tnop\n\tmov rd,w\n",
         nullptr,
         {},
         {"p.src:3: cannot translate ('rd' is a bit of the pic16f84, which has no port D: it "
          "stands only where a bit does): \tmov rd,w"},
         3},
        {"port_e_of_a_part_without_it",
         "\tdevice pic16f84\n\tnop\n\tinc re\n",
         nullptr,
         {},
         {"p.src:3: cannot translate (the pic16f84 has no port E: 're' would be 9h, its EEADR): "
          "\tinc re"},
         3},
        {"port_d_equate_of_a_part_without_it",
         "\tdevice pic16f84\nOUT = portd\n\tmov OUT,w\n",
         nullptr,
         {},
         {"p.src:2: cannot translate (the pic16f84 has no port D: 'portd' would be 8h, its "
          "EEDATA): OUT = portd"},
         2},
        // A chain of bit equates, each a number beyond the last or the last itself.
        {"bit_equate_chain",
         "\tdevice pic16f84\nB1 = 20h.1\nB2 = B1+1\nB3 = B2+1\nB4 = B3-1\nB5 = B4\nB6 = B5\n"
         "\tsetb B3\n\tsetb B4\n\tclrb B6\n",
         nullptr,
         {{0, 0x14A2}, {1, 0x14A1}, {2, 0x10A1}},
         {}},
        // A label on a cblock line stands alone, names its address and opens its routine;
        // the cblock's names in column 1, and ENDC, open none.
        {"label_on_a_cblock_line",
         "\tdevice pic16f84\n\tnop\nvars\tcblock 0Ch\ncnt\nendc\n\tmov w,#vars\n\tinc cnt\n"
         ":x\tjmp :x\n\tjmp vars:x\n",
         nullptr,
         {{0, 0x0000}, {1, 0x3001}, {2, 0x0A8C}, {3, 0x2803}, {4, 0x2803}},
         {}},
        {"cblock_names_in_column_1",
         "\tdevice pic16f84\nmain\tnop\n\tcblock 0Ch\ncnt\nendc\n:x\tjmp :x\n\tjmp main:x\n"
         "\tinc cnt\n",
         nullptr,
         {{1, 0x2801}, {2, 0x2801}, {3, 0x0A8C}},
         {}},
        // A label of two characters alone on its line is renamed and opens its routine.
        {"short_label",
         "\tdevice pic16f84\nab\tnop\nAb\n:x\tnop\n\tjmp Ab\n\tjmp Ab:x\n\tjmp ab\n",
         nullptr,
         {{0, 0x0000}, {1, 0x0000}, {2, 0x2801}, {3, 0x2801}, {4, 0x2800}},
         {"p.src:3: note: 'Ab' differs from 'ab' only by case, written as 'Ab_'"}},
        // The names of a cblock, a size behind ":" among them.
        {"cblock_names",
         "\tdevice pic16f84\nsize = 2\n\tcblock 20h\n\tdata, len:size\n\tb\n\tendc\n"
         "\tinc data\n\tinc b\n\tinc len\n",
         nullptr,
         {{0, 0x0AA0}, {1, 0x0AA3}, {2, 0x0AA1}},
         {"p.src:4: note: 'data' is reserved by MPASM, written as 'data_'",
          "p.src:5: note: 'b' is reserved by MPASM, written as 'b_'"}},
        // Equates named as MPASM's directives or the header's address names.
        {"directive_names",
         "\tdevice pic16f84\ninclude = 1\ncblock = 2\n_config = 3\n"
         "\tmov w,#include+cblock+_config\n",
         nullptr,
         {{0, 0x3006}},
         {"p.src:2: note: 'include' is reserved by MPASM, written as 'include_'",
          "p.src:3: note: 'cblock' is reserved by MPASM, written as 'cblock_'",
          "p.src:4: note: '_config' is defined otherwise by the header of pic16f84, written as "
          "'_config_'"}},
        // With a listing, an equate it does not print (no comment on its line) is the source's.
        {"unlisted_equates",
         "\tdevice pic16f877\nWR equ re.1\nrtcc = 7\nflag = 20h ; listed\nmain\tsetb WR\n"
         "\tmov w,rtcc\n\tmov w,flag\n",
         "                    device pic16f877\r\n"
         " 0000 =0009         WR equ re.1\r\n"
         " 0000 =0007         rtcc = 7\r\n"
         " 0000 =0020         flag = 20h ; listed\r\n"
         "0000 1489      main setb WR\r\n"
         "0001 0807           mov w,rtcc\r\n"
         "0002 0820           mov w,flag\r\n",
         {{0, 0x1489}, {1, 0x0807}, {2, 0x0820}},
         {}},
        // The source's C, which the listing does not print, is no bit: the line fails as it
        // does without a listing, rather than setting the carry.
        {"unlisted_equate_no_bit",
         "\tdevice pic16f84\nC = 5\nmain\tsetb c\n",
         "                    device pic16f84\r\n"
         " 0000 =0005         C = 5\r\n"
         "0000 1683      main setb c\r\n",
         {},
         {},
         3},
        // The settings by the part's header: parts with two configuration words.
        {"two_config_words",
         "\tdevice pic16f1827,xt_osc,wdt_off\n\tnop\n",
         nullptr,
         {{0, 0x0000}, {0x8007, 0x3FF9 & 0x3FE7}},
         {}},
        {"second_config_word",
         "\tdevice pic16lf18313,xt_osc,wdt_off,pwrt_on\n\tnop\n",
         nullptr,
         {{0, 0x0000}, {0x8007, 0x3FF9}, {0x8008, 0x3FFD & 0x3FF3}},
         {}},
        {"dot_rc_as_the_header_spells_it",
         "\tdevice pic16f1827\n\t.osc rc\n\tnop\n",
         nullptr,
         {{0, 0x0000}, {0x8007, 0x3FFB}},
         {}},
        // The PIC14000 protects three areas apart: PROTECT_OFF leaves all three open.
        {"protect_off_of_three_areas",
         "\tdevice pic14000,hs_osc,wdt_off,pwrt_on,protect_off\n\tnop\n",
         nullptr,
         {{0, 0x0000}, {0x2007, 0x3FFE & 0x3FFB & 0x3FF7}},
         {}},
        {"setting_the_part_lacks",
         "\tdevice pic16f628,rc_osc\n\tnop\n",
         nullptr,
         {},
         {"p.src:1: note: 'rc_osc' is no setting of the header of pic16f628"},
         1},
        // An older bit name of a bit the part lacks (the 16C54 has no interrupts).
        {"bit_the_part_lacks", "\tdevice pic16c54\n\tnop\n\tclrb rtif\n", nullptr, {}, {}, 3},
        // Built-in bits the header spells otherwise: NOT_RBPU, and TMR0IF and TMR0IE on the
        // newer parts; on a 12-bit part with one page the page bits stand by their place.
        {"rbpu_as_not_rbpu",
         "\tdevice pic16f84\n\tclrb rbpu\n\tsetb rbpu\n\tsnb rbpu\n",
         nullptr,
         {{0, 0x1381}, {1, 0x1781}, {2, 0x1B81}},
         {}},
        {"timer_bits_of_the_newer_parts",
         "\tdevice pic16f88\n\tclrb t0if\n\tsetb t0ie\n\tsb rtif\n\tclrb rtie\n\tclrb rbpu\n",
         nullptr,
         {{0, 0x110B}, {1, 0x168B}, {2, 0x1D0B}, {3, 0x128B}, {4, 0x1381}},
         {}},
        {"page_bits_by_their_place",
         "\tdevice pic16c54\n\tsetb pa0\n\tclrb pa1\n\tsnb pa2\n",
         nullptr,
         {{0, 0x5A3}, {1, 0x4C3}, {2, 0x6E3}},
         {}},
        // OPTION is no file register of a 12-bit part: only the OPTION instruction writes it.
        {"option_register_of_a_12_bit_part",
         "\tdevice pic16c54\n\tmov !option,w\n\tmov option,w\n",
         nullptr,
         {},
         {"p.src:3: cannot translate (OPTION is no file register of pic16c54: 'mov !option,w' "
          "writes it): \tmov option,w"},
         3},
        {"option_bit_of_a_12_bit_part", "\tdevice pic16c54\n\tsetb option.7\n", nullptr, {}, {}, 2},
        {"option_read_on_a_12_bit_part", "\tdevice pic16c54\n\tmov w,option\n", nullptr, {}, {}, 2},
        // A part without a gputils header of its own: the names could only be guessed.
        {"part_without_a_header",
         "\tdevice pic16c52,xt_osc,wdt_off\n\tnop\n",
         nullptr,
         {},
         {"p.src:1: cannot translate (no gputils header p16c52.inc gives the names of "
          "pic16c52): \tdevice pic16c52,xt_osc,wdt_off"},
         1},
        // A source written for a case-sensitive assembler: rd is port D and wr EECON1's bit,
        // RD and WR its own pins.
        {"case_sensitive",
         "\tdevice pic16f877\nRD equ re.0\nWR equ re.1\nD4 = rb.4\nd4 = 20h\n\tmov w,rd\n"
         "\tmovwf rd\n\tclr rd\n\tbsf wr\n\tbtfsc wr\n\tsetb RD\n\tsetb WR\n\tsetb D4\n"
         "\tinc d4\n",
         nullptr,
         {{0, 0x0808},
          {1, 0x0088},
          {2, 0x0188},
          {3, 0x148C},
          {4, 0x188C},
          {5, 0x1409},
          {6, 0x1489},
          {7, 0x1606},
          {8, 0x0AA0}},
         {"p.src:2: note: 'RD' is defined otherwise by the header of pic16f877, written as 'RD_'",
          "p.src:3: note: 'WR' is defined otherwise by the header of pic16f877, written as 'WR_'",
          "p.src:5: note: 'd4' differs from 'D4' only by case, written as 'd4_'"}},
        // A local label's scoped name is none of the program's other names: not a label of
        // the source, not a name of the header, not another routine's local label; local
        // twins of one routine are told apart, and another spelling is the first twin's.
        {"local_label_beside_its_scoped_name",
         "\tdevice pic16f84\nmain\tnop\n:loop\tjmp :loop\nmain_loop\tnop\n\tjmp main_loop\n",
         nullptr,
         {{1, 0x2801}, {3, 0x2802}},
         {"p.src:3: note: 'main_loop' (':loop' of 'main') is also a name of the source, written "
          "as 'main_loop_'"}},
        {"local_label_beside_its_scoped_name_listed",
         "\tdevice pic16f84\nmain\tnop\n:loop\tjmp :loop\nmain_loop\tnop\n\tjmp main_loop\n",
         "                    device pic16f84\r\n"
         "0000- 0000          main    nop\r\n"
         "0001- 2801          :loop   jmp     :loop\r\n"
         "0002- 0000          main_loop       nop\r\n"
         "0003- 2802                  jmp     main_loop\r\n"
         "\r\n"
         "0000 =0000          main            ; symbol\r\n"
         "0002 =0002          main_loop       ; symbol\r\n",
         {{1, 0x2801}, {3, 0x2802}},
         {}},
        {"local_twins",
         "\tdevice pic16f84\nmain\n:Loop\tnop\n:loop\tjmp :Loop\n\tjmp :loop\n\tjmp :LOOP\n",
         nullptr,
         {{1, 0x2800}, {2, 0x2801}, {3, 0x2800}},
         {"p.src:4: note: ':loop' of 'main' differs from ':Loop' only by case, written as "
          "'main_loop_'"}},
        {"local_label_named_as_the_header",
         "\tdevice pic16f877\ni2c\tnop\n:start\tjmp :start\n:stop\tjmp :stop\n",
         nullptr,
         {{1, 0x2801}, {2, 0x2802}},
         {"p.src:3: note: 'i2c_start' (':start' of 'i2c') is defined otherwise by the header of "
          "pic16f877, written as 'i2c_start_'"}},
        {"local_labels_of_one_scoped_name",
         "\tdevice pic16f84\na_b\tnop\n:c\tjmp :c\na\tnop\n:b_c\tjmp :b_c\n\tjmp a_b:c\n"
         "\tjmp a:b_c\n",
         nullptr,
         {{1, 0x2801}, {3, 0x2803}, {4, 0x2801}, {5, 0x2803}},
         {"p.src:5: note: 'a_b_c' (':b_c' of 'a') is also the name of ':c' of 'a_b', written as "
          "'a_b_c_'"}},
        // Without case twins, a name is the source's in every spelling, as always.
        {"case_insensitive",
         "\tdevice pic16f877\nWR equ re.1\nRTCC = 20h\n\tsetb wr\n\tinc rtcc\n",
         nullptr,
         {{0, 0x1489}, {1, 0x0AA0}},
         {}},
    };
    return shapes;
}

class NameShapes : public ::testing::TestWithParam<NameShape> {};

TEST_P(NameShapes, AssembleToTheWordsTheSourceMeant) {
    const NameShape& shape = GetParam();
    TempDir dir;
    WriteFile(dir / "p.src", shape.source);
    std::vector<std::string> args;
    if (shape.listing != nullptr) {
        WriteFile(dir / "p.lst", shape.listing);
    } else {
        args.emplace_back("--without-listing");
    }
    args.emplace_back("p.src");
    const CommandResult r = RunCommand(dir.path(), args);
    for (const std::string& report : shape.reports) {
        EXPECT_NE(r.err.find(report + "\n"), std::string::npos) << report << "\n" << r.err;
    }
    const std::string asmText = ReadFile(dir / "p.asm");
    if (shape.failed != 0) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("p.src:" + std::to_string(shape.failed) + ": cannot translate"),
                  std::string::npos)
            << r.err;
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err << asmText;
    const Assembly a = AssembleAlone(asmText);
    ASSERT_EQ(a.status, 0) << a.messages << asmText;
    EXPECT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;
    for (const auto& [address, word] : shape.words) {
        const auto it = a.words.find(address);
        ASSERT_NE(it, a.words.end()) << "nothing at " << address << "\n" << asmText;
        EXPECT_EQ(it->second & 0x3FFF, word) << "at " << address << "\n" << asmText;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, NameShapes, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<NameShape>& info) {
                             return std::string(info.param.name);
                         });

// A renamed line keeps its comment as written, tabs and all.
TEST(NameShapesText, RenamedLineKeepsItsComment) {
    const Conversion c =
        Convert("\tdevice pic16f84\r\nC = 7\r\n\tmov w,#C\t;\tx\r\n", nullptr, true);
    ASSERT_TRUE(c.saved);
    EXPECT_NE(c.asmText.find("MOVLW C_"), std::string::npos) << c.asmText;
    EXPECT_NE(c.asmText.find(";\tx\r\n"), std::string::npos) << c.asmText;
}

// --processor refuses a part MPASM knows only by a name of its own.
TEST(NameShapesText, ProcessorGpasmKnowsOtherwiseIsRefused) {
    TempDir dir;
    WriteFile(dir / "p.src", "\tnop\r\n");
    const CommandResult r = RunCommand(dir.path(), {"-p", "mcv08a", "p.src"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "marnolt-convert: processor 'mcv08a' is no PIC part: gpasm knows no "
                     "'picmcv08a'\nTry 'marnolt-convert --help'.\n");
}

} // namespace
} // namespace marnolt::test
