// The conversion loop: comments, short lines, labels and scopes, pass-through, errors.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

std::string Pad(std::string s, size_t width) {
    s.resize(std::max(width, s.size()), ' ');
    return s;
}

TEST(Loop, LinesThatAreCopied) {
    const std::vector<std::string> copied = {
        "",       ";comment", "ab",      "  ",          "   ",
        "\t\t\t", "  ; note", "org 10h", "count equ 5", "     end"};
    for (const auto& line : copied) {
        const auto body = Body({line});
        ASSERT_EQ(body.size(), 1u) << line;
        const bool converted = line.size() >= 3 && line.find(';') >= 3;
        std::string expected = line;
        if (converted) {
            std::replace(expected.begin(), expected.end(), '\t', ' ');
        }
        EXPECT_EQ(body[0], expected) << line;
    }
}

// A mnemonic alone is the instruction in column 1 as behind a tab, however short its line:
// copied, "sc" would be a label, and the skip lost.
TEST(Loop, AShortLineOfAMnemonicTranslatesInColumnOneToo) {
    EXPECT_EQ(Body({"sc"}), std::vector<std::string>{First("BTFSS status,c")});
    EXPECT_EQ(Body({"\tsc"}), std::vector<std::string>{First("BTFSS status,c")});
    EXPECT_EQ(Body({"ab"}), std::vector<std::string>{"ab"}); // a label
}

// A local label alone behind blanks names its place, in column 1 where MPASM reads it.
TEST(Loop, ALocalLabelAloneBehindBlanksNamesItsPlace) {
    EXPECT_EQ(Body({"main nop", "  :done ; here", "\tjmp :done"}),
              (std::vector<std::string>{First("NOP", "main"), "main_done ; here",
                                        First("GOTO main_done")}));
}

TEST(Loop, LabelColumnWidths) {
    const struct {
        std::string label;
        std::string expected;
    } rows[] = {
        {"abcdefghijkl", "abcdefghijkl NOP"},
        {"abcdefghijklm", "abcdefghijklm  NOP"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst  NOP"},
    };
    for (const auto& r : rows) {
        const auto body = Body({r.label + " nop ; c"});
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0], Pad(r.expected, 40) + "; c") << r.label;
    }
    // Label and text of exactly 40 characters: the comment follows without a blank.
    const std::string label33(33, 'L');
    EXPECT_EQ(Body({label33 + " sleep;x"})[0], label33 + "  SLEEP" + ";x");
    // Longer than 40: two blanks.
    const std::string label35(35, 'L');
    EXPECT_EQ(Body({label35 + " sleep;x"})[0], label35 + "  SLEEP  ;x");
}

TEST(Loop, ScopesOfLocalLabels) {
    const auto body = Body({"loop nop", ":again nop", "  call :again", "other nop", ":again nop"});
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[1], First("NOP", "loop_again"));
    EXPECT_EQ(body[2], First("CALL loop_again"));
    EXPECT_EQ(body[4], First("NOP", "other_again"));
    // Before any global label the scope is empty.
    EXPECT_EQ(Body({":first nop"})[0], First("NOP", "_first"));
}

TEST(Loop, LoneColonBeforeAMnemonicIsAnError) {
    const auto c = Convert(": nop ; x\r\n");
    ASSERT_EQ(c.body.size(), 2u);
    EXPECT_EQ(c.errorCount, 1);
    EXPECT_EQ(c.body[0], Next(kMarker));
    EXPECT_EQ(c.body[1], First(": nop ; x", "", "; x"));
    // Before a Microchip mnemonic and before storage too.
    ExpectRows({
        {":\tmovlw 5", Rejected(": movlw 5")},
        {": ds 2", Rejected(": ds 2")},
    });
}

TEST(Loop, LabelsAloneOnTheirLineOpenAScope) {
    const auto body =
        Body({"getResult", ":again\t; retry", "  call :again", "  count = 5", "lone2  "});
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[0], "getResult");
    EXPECT_EQ(body[1], "getResult_again ; retry");
    EXPECT_EQ(body[2], First("CALL getResult_again"));
    EXPECT_EQ(body[3], "count equ 5"); // an equate's name starts its line
    EXPECT_EQ(body[4], "lone2  ");
    // An indented word, an equate and a lone ":" do not change the scope.
    const auto more = Body({"first", "  second", "x=5", "  :", "  :y", ":z nop"});
    EXPECT_EQ(more[1], "  second");
    EXPECT_EQ(more[3], "  :");
    EXPECT_EQ(more[4], "first_y"); // named where MPASM reads a label
    EXPECT_EQ(more[5], First("NOP", "first_z"));
}

TEST(Loop, MicrochipLinesPassThrough) {
    const auto body = Body({"start  movwf  portb ; out", "  clrw", "\tgoto\tmain"});
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0], First(" movwf  portb ", "start", "; out <Microchip instruction>"));
    EXPECT_EQ(body[1], First("  clrw", "", "; <Microchip instruction>"));
    EXPECT_EQ(body[2], First(" goto main", "", "; <Microchip instruction>"));
    // A local label on a Microchip line is scoped too.
    const auto scoped = Body({"main nop", ":l decfsz x"});
    EXPECT_EQ(scoped[1], First("decfsz x", "main_l", "; <Microchip instruction>"));
}

// A Microchip line keeps its text, but a local target takes its scoped name and a bit
// instruction's one Parallax bit operand the register and bit that SETB would write.
TEST(Loop, MicrochipLinesTakeParallaxOperands) {
    const std::string lst = "0000 =0006   red = RB.6 ; pin\r\n0000 =000C   BUF = 0Ch ; reg\r\n";
    const auto chip = [](const std::string& text, const std::string& comment = "") {
        return First(text, "",
                     comment.empty() ? "; <Microchip instruction>"
                                     : comment + " <Microchip instruction>");
    };
    const struct {
        std::string line;
        std::string expected; // the second output line, under the scope main
    } rows[] = {
        {"  goto :done", chip("  goto main_done")},
        {"  BZ   :loop ; again", chip("  BZ   main_loop ", "; again")},
        {"  movlw :a , :b", chip("  movlw main_a , main_b")},
        {"main2 goto :done", First("goto main2_done", "main2", "; <Microchip instruction>")},
        {"  goto main", chip("  goto main")},
        // Another routine's local label, and one inside an expression.
        {"  goto a:b", chip("  goto a_b")},
        {"  movlw high :tbl", chip("  movlw high main_tbl")},
        {"  movlw low main:tbl+1", chip("  movlw low main_tbl+1")},
        {"  goto :", chip("  goto :")},
        {"  bsf rp0", chip("  bsf status,rp0")},
        {"  BSF  RP0 ; bank 1", chip("  BSF  status,rp0 ", "; bank 1")},
        {"  bcf gie", chip("  bcf intcon,gie")},
        {"  btfss STATUS.2", chip("  btfss STATUS,d'2'")},
        {"  btfsc BUF.1", chip("  btfsc BUF,d'1'")},
        {"  bsf red", chip("  bsf portb,d'6'")},
        {"  bcf rb.7", chip("  bcf portb,d'7'")},
        // Two operands, a name that is no bit, and instructions that take no bit stay.
        {"  bsf STATUS,2", chip("  bsf STATUS,2")},
        {"  bsf BUF", chip("  bsf BUF")},
        {"  bsf", chip("  bsf")},
        {"  movwf BUF", chip("  movwf BUF")},
        {"  btfss :x", chip("  btfss main_x")},
    };
    for (const auto& r : rows) {
        const auto body = Body({"main nop", r.line}, lst);
        ASSERT_EQ(body.size(), 2u) << r.line;
        EXPECT_EQ(body[1], r.expected) << r.line;
    }
    // A bit where a file register or an address stands fails: MPASM's header makes RP0 5,
    // PORTA, and a bit equate's #define pastes its bit into the destination.
    for (const std::string line : {"  movwf rp0", "  incf red", "  goto z"}) {
        EXPECT_EQ(Body({line}, lst), Rejected(line)) << line;
    }
}

// A second word "=" or "equ" makes an equate whatever the first word is; an equate
// whose value is a bit operand becomes a #define of the register and bit.
TEST(Loop, EquatesComeFirst) {
    const std::string lst = "0000 =0006   red = RB.6 ; pin\r\n"
                            "0000 =0006   lamp = red ; alias\r\n"
                            "0000 =0020   flag1 = status.0+1 ; odd\r\n"
                            "0000 =0005   rp0 = status.5 ; again\r\n"
                            "0000 =000C   ready = flags.0 ; mine\r\n"
                            "0000 =000D   next = ready+1 ; beside it\r\n"
                            "0000 =0005   c = 5 ; not the carry\r\n";
    const auto copied = [](const std::string& line) { return std::vector<std::string>{line}; };
    const auto define = [](const std::string& text, const std::string& comment = "") {
        return std::vector<std::string>{First("#define " + text, "", comment)};
    };
    ExpectRows(
        {
            {"OPTION = 81h", copied("OPTION_ equ 81h")},
            // Names MPASM reserves are written with a trailing "_".
            // An equate's name starts the line, where MPASM reads a name.
            {"\ttris\tEQU\t86h\t; bank 1", copied("tris_ EQU 86h ; bank 1")},
            {"mov equ 5", copied("mov equ 5")},
            {"Nop = 3", copied("Nop_ equ 3")},
            {"count = 0Ch", copied("count equ 0Ch")},
            // An "=" without blanks around it is the equate's all the same.
            {"x =5", copied("x equ 5")},
            {"x=5 ; five", copied("x equ 5 ; five")},
            {"lamp2=RB.5", define("lamp2 portb,d'5'")},
            {"x = .5", copied("x equ .5"), "the assembler of the source reads no MPASM decimal"},
            {"x = 5.", copied("x equ 5."), "a number of neither assembler: copied for the user"},
            {"dot = '.'", copied("dot equ '.'")},
            // An equate the listing does not print takes the source's value.
            {"mask = red+1", define("mask portb+1,d'6'")},
            {"red = RB.6", define("red portb,d'6'")},
            {"red\tequ\tRB.6\t; pin", define("red portb,d'6'", "; pin")},
            {"ready = flags.0 ; mine", define("ready flags,d'0'", "; mine")},
            {"lamp = red", define("lamp portb,d'6'")},
            // The listing's own c (= 5) wins over the carry bit.
            {"carry EQU c", copied("carry EQU c")},
            // Written as SETB writes a use of the name: the listing's value counts.
            {"flag1 = status.0+1", define("flag1 status+1,d'0'")},
            {"rp0 = status.5", define("rp0 status,d'5'")},
            // An expression the listing gave a register and a bit is a bit equate too; a
            // default bit name given a number is not.
            {"next = ready+1", define("next flags+1,d'0'")},
            {"c = 5", copied("c equ 5"),
             "with no processor named, the header's C cannot be known to be another name"},
        },
        lst);
    // A name defined again keeps MPASM's "=", which may be set again, as EQU may not.
    EXPECT_EQ(Body({"x = 1", "x = 2", "y = 3"}),
              (std::vector<std::string>{"x = 1", "x = 2", "y equ 3"}));
    // A chain of names each standing for the next one further down is the bit at its end,
    // found in one walk from the bottom up.
    EXPECT_EQ(Body({"A1 = B1", "B1 = C1", "C1 = 0Ch.1", "  setb A1"}).back(),
              First("BSF 0x0c,d'1'"));
    // So does one valued from a name further down, and EQU becomes "=" there.
    EXPECT_EQ(Body({"n = m+1", "k equ m", "j EQU n", "m = 5"}),
              (std::vector<std::string>{"n = m+1", "k = m", "j EQU n", "m equ 5"}));
    // An equate neither opens a scope nor is translated.
    EXPECT_EQ(Body({"main nop", "OPTION = 81h", ":x nop"}),
              (std::vector<std::string>{First("NOP", "main"), "OPTION_ equ 81h",
                                        First("NOP", "main_x")}));
    // A use of a bit equate's name is written as before.
    EXPECT_EQ(Body({"  setb red"}, lst), std::vector<std::string>{First("BSF portb,d'6'")});
}

// INCLUDE, EEORG, EEDATA and RESET in MPASM's words; other directives are copied.
TEST(Loop, DirectivesOfTheParallaxAssembler) {
    const auto copied = [](const std::string& line) { return std::vector<std::string>{line}; };
    ExpectRows({
        // An include of a file that is not there fails its line.
        {"\tINCLUDE\t'defs.inc'", Rejected("INCLUDE\t'defs.inc'")},
        {"include 'a b.inc' ; x", Rejected("include 'a b.inc'", "", "; x")},
        {"  Include defs.inc", Rejected("Include defs.inc")},
        // A processor's header that MPASM brings itself stays as it is.
        {"  include 'p16f84.inc'", copied("  #include \"p16f84.inc\""),
         "the assembler of the source reads no MPASM header"},
        // The data EEPROM's lines stay as comments; their bytes follow at the end of the
        // output, from the region's start (EepromTest reads them back from gpasm).
        {"  EEORG 10h", copied(";   EEORG 10h")},
        {"eeorg 0 ; data", copied("; eeorg 0 ; data")},
        {"  EEDATA 1,2,'AB'   ; table",
         {";   EEDATA 1,2,'AB'   ; table", Next("org 2100h"),
          First("DE 1,2,\"AB\"", "", "; table")}},
        {"table eedata $10", {"table", "; table eedata $10", Next("org 2100h"), First("DE 0x10")}},
        {"  include", copied("  include"), "no file named"},
        {"  eedata ; none", copied("  eedata ; none"), "no data"},
        {"  org 10h", copied("  org 10h")},
        // MPASM's ID locations take hex digits: another text stays as a comment.
        {"  id 'MARN'", copied(";   id 'MARN'")},
        {"  id '1967'", {First("__IDLOCS 0x1967")}},
        {"  ID 1234h", {First("__IDLOCS 0x1234")}},
        // RESET is the 12-bit parts' own: without a processor it is copied.
        {"  reset main", copied("  reset main"), "no processor named"},
    });
}

// The name takes the origin and the origin moves on; lines the rule does not take, or
// that hold nothing but a comment behind the directive, are copied as they stand.
TEST(Loop, StorageDirective) {
    const auto storage = [](const std::string& name, const std::string& size,
                            const std::string& comment = "") {
        return name.empty() ? std::vector<std::string>{First("ORG $ + " + size, "", comment)}
                            : std::vector<std::string>{First("EQU $", name, comment),
                                                       Next("ORG $ + " + size)};
    };
    const auto copied = [](const std::string& line) { return std::vector<std::string>{line}; };
    std::vector<Row> rows = {
        {"buffer ds 4", storage("buffer", "4")},
        {"BUF DS 2 ; two bytes", storage("BUF", "2", "; two bytes")},
        {"\tBuf\tDs\t2", storage("Buf", "2"),
         "the assembler of the source reads a label behind a blank as a mnemonic"},
        {"seconds ds 1", storage("seconds", "1")},
        {"dsp ds 3", storage("dsp", "3")},
        {"  ds 2 ; a gap", storage("", "2", "; a gap")},
        {"ds 1", storage("", "1"),
         "the assembler of the source reads a directive in the first column as a label"},
        // A size that is not a single name or number keeps its meaning beside "$ +".
        {"buf ds 0Ch", storage("buf", "0Ch")},
        {"buf ds size", storage("buf", "size")},
        {"buf ds 2*size", storage("buf", "(2*size)")},
        {"buf ds size - 1 ; x", storage("buf", "(size - 1)", "; x")},
        {"buf ds n<<1", storage("buf", "(n<<1)")},
        {"a_long_label_for_the_buffer ds 4", storage("a_long_label_for_the_buffer", "4")},
        {"a_long_label_for_the_buffer_ DS 4", storage("a_long_label_for_the_buffer_", "4")},
        // Neither assembler reads the next lines: they are copied for the user to mend.
        {"buf ds ; only a comment", copied("buf ds ; only a comment"), "no size"},
        {"buf ds", copied("buf ds"), "no size"},
        {"buf ds   ", copied("buf ds   "), "no size"},
        {"buf ds;2", copied("buf ds;2"), "no size"},
        {"seconds 1", copied("seconds 1"), "no instruction"},
        {"x = 5 ; two ds here", copied("x equ 5 ; two ds here")},
        {"a_long_label_for_the_seconds 1 ; ds 5", copied("a_long_label_for_the_seconds 1 ; ds 5"),
         "no instruction"},
        {"a_long_label_for_the_bufferds 4", copied("a_long_label_for_the_bufferds 4"),
         "no instruction"},
    };
    // The directive behind labels of every length, and the same letters ending a word.
    for (size_t width = 0; width <= 40; width += 8) {
        const std::string label = "lbl" + std::string(width, '_');
        rows.push_back({label + " ds 4 ; note", storage(label, "4", "; note")});
        rows.push_back({label + "ds 4 ; note", copied(label + "ds 4 ; note"), "no instruction"});
    }
    ExpectRows(rows);
    // The letters in a text or an operand are no directive: the line is its instruction's.
    for (const char* line :
         {"msg retw 'a ds b'", "  dt \"x ds 1\"", "  mov w, ds + 1", "lp add count, ds + 2"}) {
        for (const std::string& out : Body({line})) {
            EXPECT_EQ(out.find("ORG $"), std::string::npos) << line << ": " << out;
        }
    }
    // A local name is scoped as a local label before an instruction is.
    EXPECT_EQ(Body({"main nop", ":tmp ds 2"}),
              (std::vector<std::string>{First("NOP", "main"), First("EQU $", "main_tmp"),
                                        Next("ORG $ + 2")}));
}

TEST(Loop, RejectedLineGivesTheErrorBlock) {
    const auto c = Convert("lp  call  ; keep\r\n  call #5\r\n");
    EXPECT_EQ(c.errorCount, 2);
    ASSERT_EQ(c.body.size(), 4u);
    EXPECT_EQ(c.body[0], Next(kMarker));
    EXPECT_EQ(c.body[1], First("lp  call  ; keep", "lp", "; keep"));
    EXPECT_EQ(c.body[3], First("  call #5"));
    // The summary, then the note that the source named no processor.
    ASSERT_GE(c.messages.size(), 2u);
    EXPECT_EQ(c.messages[c.messages.size() - 2].second,
              "2 error(s) were detected during conversion.");
    EXPECT_EQ(c.messages.back().first, MessageKind::Information);
    EXPECT_EQ(c.messages.back().second, "no processor named: give one with --processor");
}

TEST(Loop, EmptySourceGivesOnlyTheClosingLines) {
    const auto c = Convert("");
    ASSERT_TRUE(c.saved);
    const auto lines = SplitCrLf(c.asmText);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[6], kRadix) << "numbers are decimal even without a DEVICE line";
    EXPECT_EQ(lines[7], std::string(13, ' '));
    EXPECT_EQ(lines[8], std::string(13, ' '));
    EXPECT_EQ(lines[9], std::string(13, ' ') + "end");
    EXPECT_EQ(c.asmText.substr(c.asmText.size() - 2), "\r\n");
}

// The source is read and the output saved a block at a time: a program of many blocks
// converts line for line as its parts do, whatever line of a part a block boundary cuts.
TEST(Loop, ProgramOfManyBlocksConvertsAsItsParts) {
    const std::string part = "start\tmov\tw,#12\t; load the count\r\n"
                             ":loop\tdjnz\tcount,:loop\r\n"
                             "\tcja\ttemp,#3,start\r\n"
                             "; a comment line of some length to move the block boundaries on\r\n"
                             "  jmp\r\n" // fails: no target
                             "\tmovb\tflags.2,/status.0\n"
                             "\tsetb\tflags.1\r";
    const Conversion one = Convert(part);
    ASSERT_TRUE(one.saved);
    ASSERT_EQ(one.errorCount, 1);
    constexpr int kCopies = 12345; // about 2 MB of source, more of output
    std::string source;
    std::vector<std::string> expected;
    for (int k = 0; k < kCopies; ++k) {
        source += part;
        expected.insert(expected.end(), one.body.begin(), one.body.end());
    }
    const Conversion many = Convert(source);
    ASSERT_TRUE(many.saved);
    EXPECT_EQ(many.errorCount, kCopies);
    EXPECT_EQ(many.body.size(), expected.size());
    EXPECT_TRUE(many.body == expected) << "the body is not the parts' bodies in turn";
}

TEST(Loop, ProgressPerLineAndEventsProcessed) {
    TempDir dir;
    WriteFile(dir / "p.src", "nop\r\nnop\r\nnop\r\n");
    WriteFile(dir / "p.lst", "\r\n");
    RecordingServices services;
    services.file = dir / "p.src";
    TForm1 form(services);
    form.StartButtClick();
    EXPECT_EQ(services.progress, (std::vector<int>{0, 33, 66, 0}));
    EXPECT_EQ(services.processed, 3);
}

TEST(Loop, ProgressTakesEveryValueOfLineTimesHundredByCount) {
    // 30,000 lines are read in several blocks.
    for (const int n : {1, 2, 7, 101, 250, 1000, 1234, 30000}) {
        TempDir dir;
        std::string source;
        for (int i = 0; i < n; ++i) {
            source += "nop\r\n";
        }
        WriteFile(dir / "p.src", source);
        WriteFile(dir / "p.lst", "\r\n");
        RecordingServices services;
        services.file = dir / "p.src";
        TForm1 form(services);
        form.StartButtClick();
        // Each value is shown at the line that first gives it, after that line's events.
        std::vector<int> expected;
        std::vector<int> expectedAt;
        for (int i = 0; i < n; ++i) {
            const int position = static_cast<int>(int64_t{i} * 100 / n);
            if (expected.empty() || expected.back() != position) {
                expected.push_back(position);
                expectedAt.push_back(i + 1);
            }
        }
        if (expected.back() != 0) {
            expected.push_back(0); // the bar goes back once the run is through
            expectedAt.push_back(n);
        }
        EXPECT_EQ(services.progress, expected) << n << " lines";
        EXPECT_EQ(services.progressAt, expectedAt) << n << " lines";
        EXPECT_EQ(services.processed, n);
    }
}

TEST(Loop, LineEndingsOfTheSourceAllCount) {
    const auto body = Convert("nop\rsleep\nclc\r\nstc").body;
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(body[3], First("BSF status,c"));
}

} // namespace
} // namespace marnolt::test
