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
        "",       ";comment",  "sc",      "  ",        "   ",
        "\t\t\t", "  ; note",  "org 10h", "count = 5", "x = 5 ; two ds here",
        "buf ds", "buf ds   ", "     end"};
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

TEST(Loop, ShortLineIsCopiedButTheSameBehindATabTranslates) {
    EXPECT_EQ(Body({"sc"}), std::vector<std::string>{"sc"});
    EXPECT_EQ(Body({"\tsc"}), std::vector<std::string>{Pad("             BTFSS status,c", 40)});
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
    EXPECT_EQ(body[1], Pad("loop_again   NOP", 40));
    EXPECT_EQ(body[2], Pad("             CALL loop_again", 40));
    EXPECT_EQ(body[4], Pad("other_again  NOP", 40));
    // Before any global label the scope is empty.
    EXPECT_EQ(Body({":first nop"})[0], Pad("_first       NOP", 40));
}

TEST(Loop, LoneColonBeforeAMnemonicIsAnError) {
    const auto c = Convert(": nop ; x\r\n");
    ASSERT_EQ(c.body.size(), 2u);
    EXPECT_EQ(c.errorCount, 1);
    EXPECT_EQ(c.body[0], Next(kMarker));
    EXPECT_EQ(c.body[1], Pad("             : nop ; x", 40) + "; x");
}

TEST(Loop, LabelsAloneOnTheirLineOpenAScope) {
    const auto body =
        Body({"getResult", ":again\t; retry", "  call :again", "  count = 5", "lone2  "});
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[0], "getResult");
    EXPECT_EQ(body[1], "getResult_again ; retry");
    EXPECT_EQ(body[2], Pad("             CALL getResult_again", 40));
    EXPECT_EQ(body[3], "  count = 5");
    EXPECT_EQ(body[4], "lone2  ");
    // An indented word, an equate and a lone ":" do not change the scope.
    const auto more = Body({"first", "  second", "x=5", "  :", "  :y", ":z nop"});
    EXPECT_EQ(more[1], "  second");
    EXPECT_EQ(more[3], "  :");
    EXPECT_EQ(more[4], "  :y");
    EXPECT_EQ(more[5], Pad("first_z      NOP", 40));
}

TEST(Loop, MicrochipLinesPassThrough) {
    const auto body = Body({"start  movwf  portb ; out", "  clrw", "\tgoto\tmain"});
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0], Pad("start         movwf  portb ", 40) + "; out <Microchip instruction>");
    EXPECT_EQ(body[1], Pad("               clrw", 40) + "; <Microchip instruction>");
    EXPECT_EQ(body[2], Pad("              goto main", 40) + "; <Microchip instruction>");
    // A local label on a Microchip line is scoped too.
    const auto scoped = Body({"main nop", ":l decfsz x"});
    EXPECT_EQ(scoped[1], Pad("main_l       decfsz x", 40) + "; <Microchip instruction>");
}

TEST(Loop, StorageDirective) {
    const std::pair<const char*, const char*> rows[] = {
        {"buffer ds 4", "buffer Res 4"},
        {"BUF DS 2 ; two bytes", "BUF Res 2 ; two bytes"},
        {"\tBuf\tDs\t2", " Buf Res 2"},
        {"seconds ds 1", "seconds Res 1"},
        {"seconds 1", "seconds 1"},
        {"x = 5 ; two ds here", "x = 5 ; two ds here"},
        {"buf ds", "buf ds"},
        {"dsp ds 3", "dsp Res 3"},
        {"buf ds ; only a comment", "buf Res ; only a comment"},
        {"buf ds;2", "buf ds;2"},
        // Past the first sixteen characters, and a word that merely ends in "ds".
        {"a_long_label_for_the_buffer ds 4", "a_long_label_for_the_buffer Res 4"},
        {"a_long_label_for_the_buffer DS 4", "a_long_label_for_the_buffer Res 4"},
        {"a_long_label_for_the_seconds 1 ; ds 5", "a_long_label_for_the_seconds 1 ; ds 5"},
        {"a_long_label_for_the_bufferds 4", "a_long_label_for_the_bufferds 4"},
        {"a_long_label_for_the_buffer ds", "a_long_label_for_the_buffer ds"},
        {"a_long_label_for_the_buffer_ ds 4", "a_long_label_for_the_buffer_ Res 4"},
    };
    for (const auto& [in, out] : rows) {
        const auto body = Body({in});
        ASSERT_EQ(body.size(), 1u) << in;
        EXPECT_EQ(body[0], out) << in;
    }
    // The directive at every place up to past the second block of sixteen, with and
    // without a comment behind it, and the same letters ending a longer word.
    for (size_t width = 0; width <= 40; ++width) {
        const std::string label = "lbl" + std::string(width, '_');
        for (const std::string comment : {"", " ; note"}) {
            const auto body = Body({label + " ds 4" + comment, label + "ds 4" + comment});
            ASSERT_EQ(body.size(), 2u) << width;
            EXPECT_EQ(body[0], label + " Res 4" + comment) << width;
            EXPECT_EQ(body[1], label + "ds 4" + comment) << width;
        }
    }
}

TEST(Loop, RejectedLineGivesTheErrorBlock) {
    const auto c = Convert("lp  call  ; keep\r\n  call #5\r\n");
    EXPECT_EQ(c.errorCount, 2);
    ASSERT_EQ(c.body.size(), 4u);
    EXPECT_EQ(c.body[0], Next(kMarker));
    EXPECT_EQ(c.body[1], Pad("lp           lp  call  ; keep", 40) + "; keep");
    EXPECT_EQ(c.body[3], Pad("               call #5", 40));
    EXPECT_EQ(c.messages.back().second, "2 error(s) were detected during conversion.");
}

TEST(Loop, EmptySourceGivesOnlyTheClosingLines) {
    const auto c = Convert("");
    ASSERT_TRUE(c.saved);
    const auto lines = SplitCrLf(c.asmText);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], std::string(13, ' '));
    EXPECT_EQ(lines[7], std::string(13, ' '));
    EXPECT_EQ(lines[8], std::string(13, ' ') + "end");
    EXPECT_EQ(c.asmText.substr(c.asmText.size() - 2), "\r\n");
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
    for (const int n : {1, 2, 7, 101, 250, 1000}) {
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
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            const int position = static_cast<int>(int64_t{i} * 100 / n);
            if (expected.empty() || expected.back() != position) {
                expected.push_back(position);
            }
        }
        if (expected.back() != 0) {
            expected.push_back(0); // the bar goes back once the run is through
        }
        EXPECT_EQ(services.progress, expected) << n << " lines";
        EXPECT_EQ(services.processed, n);
    }
}

TEST(Loop, LineEndingsOfTheSourceAllCount) {
    const auto body = Convert("nop\rsleep\nclc\r\nstc").body;
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(body[3], Pad("             BSF status,c", 40));
}

} // namespace
} // namespace marnolt::test
