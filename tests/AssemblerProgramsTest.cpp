// Whole programs of the shapes real sources have, read by the assembler of the source: MPASM
// lines and a simulator's line among the Parallax ones, a name never defined, names told
// apart by case; and what --verify and --write-listing make of them.
#include "Assembler.h"
#include "Expression.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(MARNOLT_SOURCE_DIR) / "tests" / "fixtures" / "pasm";

std::map<int, int> WordsOf(const TAssembly& a) {
    std::map<int, int> words;
    for (const TLineWords& line : a.lines) {
        for (size_t k = 0; k < line.words.size(); ++k) {
            words[static_cast<int>(line.address + k)] = line.words[k];
        }
    }
    return words;
}

std::string Messages(const std::vector<TMessage>& messages) {
    std::string s;
    for (const TMessage& m : messages) {
        s += std::to_string(m.line) + ": " + m.text + "\n";
    }
    return s;
}

/// The program text without the lines that hold word (any case) in an instruction's place:
/// lines that gpasm would refuse and that make no code.
std::string WithoutLinesOf(const std::string& text, const std::string& word) {
    std::string out;
    for (const std::string& line : test::SplitCrLf(text)) {
        const std::string code = Lower(Trim(CodePart(line)));
        if (code.rfind(word + " ", 0) == 0 || code.rfind(word + "\t", 0) == 0) {
            continue;
        }
        out += line + "\r\n";
    }
    return out;
}

TEST(AssemblerPrograms, MpasmLinesAndASimulatorsLineMakeTheWordsGpasmMakesOfTheConversion) {
    const TAssembly ours = AssembleFile((kFixtures / "mixed.src").string(), {});
    EXPECT_EQ(Messages(ours.errors), "");
    EXPECT_EQ(Messages(ours.notes), "3: 'XTAL' is no MPASM directive, kept as a comment\n");
    ASSERT_NE(ours.chip, nullptr);

    test::TempDir dir;
    const test::CommandResult r =
        test::RunCommand(kFixtures, {"--without-listing", "-o", dir / "mixed.asm", "mixed.src"});
    ASSERT_EQ(r.status, 0) << r.err;
    // However the conversion keeps the simulator's line, it makes no code.
    const std::string converted = WithoutLinesOf(test::ReadFile(dir / "mixed.asm"), "xtal");
    const test::Assembly theirs = test::AssembleAlone(converted);
    ASSERT_EQ(theirs.status, 0) << theirs.messages;
    std::map<int, int> program;
    for (const auto& [address, word] : theirs.words) {
        if (address < static_cast<int>(ours.chip->programWords)) {
            program.emplace(address, word);
        }
    }
    EXPECT_EQ(WordsOf(ours), program);
    EXPECT_EQ(WordsOf(ours).size(), 22u); // every line's words: none was left out

    // The verification passes over the simulator's line with the same note, and refuses
    // no line.
    test::WriteFile(dir / "mixed.src", test::ReadFile(kFixtures / "mixed.src"));
    const test::CommandResult v =
        test::RunCommand(dir.path(), {"--verify", "--without-listing", "mixed.src"});
    EXPECT_NE(v.err.find("mixed.src:3: note: 'XTAL' is no MPASM directive, kept as a comment\n"),
              std::string::npos)
        << v.err;
    EXPECT_EQ(v.err.find(": assembler: "), std::string::npos) << v.err;
}

TEST(AssemblerPrograms, AnUndefinedNameFailsItsLinesAndTheRestIsCompared) {
    const TAssembly a = AssembleFile((kFixtures / "undefined_name.src").string(), {});
    EXPECT_EQ(Messages(a.errors), "6: undefined name 'tune_len'\n"
                                  "8: undefined name 'tune_len'\n"
                                  "10: undefined name 'tune_len'\n");
    // The lines in error keep their room (a CJAE its four words): "step" stays at 9.
    const std::map<int, int> words = WordsOf(a);
    EXPECT_EQ(words.count(0), 0u);
    EXPECT_EQ(words.count(2), 0u);
    EXPECT_EQ(words.at(6), 0x2009); // call step
    EXPECT_EQ(words.at(9), 0x0A8C); // step: inc note

    test::TempDir dir;
    test::WriteFile(dir / "tune.src", test::ReadFile(kFixtures / "undefined_name.src"));
    const test::CommandResult r =
        test::RunCommand(dir.path(), {"--verify", "--without-listing", "tune.src"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tune.src: not verified: 3 lines the Parallax assembler would refuse "
                         "(first at line 6: undefined name 'tune_len'); the other 5 words are "
                         "as it made them\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("tune.src:8: assembler: undefined name 'tune_len'\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(": verify: "), std::string::npos) << r.err;

    // The listing is written all the same, each error in front of its line.
    const test::CommandResult l =
        test::RunCommand(dir.path(), {"--without-listing", "--write-listing=tune.lst", "tune.src"});
    EXPECT_EQ(l.status, 1) << l.err;
    EXPECT_NE(l.err.find("tune.lst: Written with 3 error(s) of the assembler of the source, "
                         "each marked at its line."),
              std::string::npos)
        << l.err;
    const std::string listing = test::ReadFile(dir / "tune.lst");
    EXPECT_NE(listing.find(";*** error: undefined name 'tune_len'\r\n"
                           "                    play            mov     w,#tune_len\r\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("0006- 2009"), std::string::npos) << listing;
}

TEST(AssemblerPrograms, InASourceWithCaseTwinsABuiltinNameInAnotherSpellingStaysTheBuiltin) {
    const std::string source = test::ReadFile(kFixtures / "case_twins.src");
    const TAssembly a = AssembleText(source, {});
    EXPECT_EQ(Messages(a.errors), "");
    const std::vector<int> expected = {
        0x1606, // setb D4: the pin, rb.4
        0x0AA0, // inc d4: the variable at 20h
        0x0808, // mov w,rd: port D
        0x0188, // clr rd
        0x1409, // setb RD: the source's re.0
        0x148C, // bsf wr: EECON1 (18Ch) bit 1
        0x188C, // btfsc wr
        0x1089, // clrb WR: the source's re.1
    };
    std::vector<int> words;
    for (const auto& [address, word] : WordsOf(a)) {
        words.push_back(word);
    }
    EXPECT_EQ(words, expected);

    // Without the twins the source is read as before: rd and wr are the source's RD and WR.
    std::string untwinned;
    for (const std::string& line : test::SplitCrLf(source)) {
        if (line.rfind("D4", 0) != 0 && line.rfind("d4", 0) != 0 &&
            line.find("D4") == std::string::npos && line.find("d4") == std::string::npos) {
            untwinned += line + "\n";
        }
    }
    const TAssembly b = AssembleText(untwinned, {});
    EXPECT_EQ(Messages(b.errors), "");
    std::vector<int> before;
    for (const auto& [address, word] : WordsOf(b)) {
        before.push_back(word);
    }
    EXPECT_EQ(before, (std::vector<int>{0x0809, 0x0189, 0x1409, 0x1489, 0x1889, 0x1089}));
}

} // namespace
} // namespace marnolt::pasm
