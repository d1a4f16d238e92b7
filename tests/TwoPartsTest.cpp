// A very long source is converted in two parts at once; whatever line the second part
// starts at, the output file, the error count and the state the run ends in must be
// those of the conversion in one part.
#include "Harness.h"

#ifdef MARNOLT_HAVE_GENERATOR
#include "Generator.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace marnolt::test {
namespace {

/// What a run leaves behind, as far as the output and the carried state go.
struct Outcome {
    std::string asmText;
    int32_t errors = 0;
    std::vector<std::string> lines;
    std::string scope;
    int32_t longCursor = 0;
    int32_t skipCursor = 0;
    std::vector<int> progress;

    bool operator==(const Outcome& o) const {
        return asmText == o.asmText && errors == o.errors && lines == o.lines && scope == o.scope &&
               longCursor == o.longCursor && skipCursor == o.skipCursor;
    }
};

/// Services whose event processing, done once per line of the first part, takes a while.
class SlowServices : public RecordingServices {
public:
    std::chrono::microseconds delay{};
    void ProcessMessages() override {
        RecordingServices::ProcessMessages();
        if (delay.count() > 0) {
            std::this_thread::sleep_for(delay);
        }
    }
};

class Program {
public:
    Program(const std::string& src, const std::string& lst) {
        WriteFile(dir_ / "prog.src", src);
        WriteFile(dir_ / "prog.lst", lst);
    }

    /// splitAt 0: in one part. With a delay, the first part waits that long on every line
    /// and the second takes lines over from it while at least takeFrom are left.
    Outcome Convert(size_t splitAt, size_t takeFrom = 16384,
                    std::chrono::microseconds delay = {}) const {
        SlowServices services;
        services.delay = delay;
        services.file = dir_ / "prog.src";
        TForm1 form(services);
        if (splitAt > 0) {
            form.SetTwoParts(2, splitAt, takeFrom);
        }
        form.StartButtClick();
        EXPECT_TRUE(form.OutputSaved());
        Outcome o;
        o.asmText = ReadFile(dir_ / "prog.asm");
        o.errors = form.ErrorCount;
        o.lines = form.OutputLines.Lines();
        o.scope = form.ScopeLabel;
        o.longCursor = form.LongCursor;
        o.skipCursor = form.SkipCursor;
        o.progress = services.progress;
        return o;
    }

    size_t SourceLines() const {
        RecordingServices services;
        services.file = dir_ / "prog.src";
        TForm1 form(services);
        form.StartButtClick();
        return form.SourceLines.size();
    }

private:
    TempDir dir_;
};

/// Every place the second part can start at, or every step-th one.
void ExpectEveryStartGivesTheWhole(const std::string& src, const std::string& lst,
                                   const std::string& name, size_t step = 1) {
    const Program program(src, lst);
    const Outcome whole = program.Convert(0);
    const size_t count = program.SourceLines();
    ASSERT_GE(count, 2u) << name;
    for (size_t at = 1; at < count; at += step) {
        const Outcome parts = program.Convert(at);
        ASSERT_TRUE(parts == whole) << name << ": second part from line " << at;
    }
}

std::string Fixture(const std::string& path) {
    return ReadFile(std::string(MARNOLT_SOURCE_DIR) + "/" + path);
}

TEST(TwoParts, EveryStartOfTheSecondPartGivesTheWholeOutput) {
    const std::pair<const char*, const char*> programs[] = {
        {"tests/golden/families.src", "tests/golden/families.lst"},
        {"tests/golden/layout.src", "tests/golden/layout.lst"},
        {"tests/fixtures/long_branch.src", "tests/fixtures/long_branch.lst"},
        {"tests/fixtures/compare_jump.src", "tests/fixtures/compare_jump.lst"},
        {"tests/fixtures/arith_move.src", nullptr},
        {"examples/blink.src", "examples/blink.lst"},
    };
    for (const auto& [src, lst] : programs) {
        ExpectEveryStartGivesTheWhole(Fixture(src), lst != nullptr ? Fixture(lst) : "\r\n", src);
    }
}

TEST(TwoParts, ScopesCursorsAndErrorsCarryAcrossTheStart) {
    // Scopes opened by labels with and without an instruction, local labels and local
    // jump targets on both sides, long calls and skips whose groups are found, passed over
    // or missing, rejected lines, and lines that only mention a keyword in a comment.
    const std::string src = "main  nop\r\n"
                            ":loop  djnz count,:loop ; skip this\r\n"
                            "  lcall far\r\n"
                            "  skip\r\n"
                            "lone\r\n"
                            ":x  jmp :x\r\n"
                            "  ljmp far\r\n"
                            "  call #5\r\n"
                            "  skip\r\n"
                            "next  mov w,#1 ; lcall in a comment\r\n"
                            ":y  lcall :y\r\n"
                            "  lset far\r\n"
                            "  skip\r\n"
                            "  lcall nowhere\r\n"
                            ":z  jnb ra.0,:z\r\n"
                            "  nop\r\n";
    const std::string lst = "0000- 158A 2005      lcall  far\r\n"
                            "0002- 1C02           skip\r\n"
                            "0003- 158A 2805      ljmp   far\r\n"
                            "0005- 1802           skip\r\n"
                            "0006- 118A 2000      lcall  :y\r\n"
                            "0008- 158A           lset   far\r\n"
                            "0009- 1D03           skip\r\n";
    ExpectEveryStartGivesTheWhole(src, lst, "scopes and cursors");
}

TEST(TwoParts, LinesTakenOverFromASlowFirstPartGiveTheWholeOutput) {
    // The second part, done long before the first, takes over the last two fifths of what
    // is left again and again, each piece with the scope and cursors of its own first line.
    std::string src;
    std::string lst;
    for (int i = 0; i < 40; ++i) {
        src += "main" + std::to_string(i) +
               "  nop\r\n"
               ":loop  djnz count,:loop\r\n"
               "  lcall far\r\n"
               "  skip\r\n"
               ":x  jmp :x\r\n"
               "  ljmp far\r\n"
               "  mov w,#1 ; lcall in a comment\r\n"
               "  lset far\r\n"
               "  skip\r\n"
               "  lcall nowhere\r\n";
        lst += "0000- 158A 2005      lcall  far\r\n"
               "0002- 1C02           skip\r\n"
               "0003- 158A 2805      ljmp   far\r\n"
               "0008- 158A           lset   far\r\n"
               "0009- 1D03           skip\r\n";
    }
    const Program program(src, lst);
    const Outcome whole = program.Convert(0);
    const size_t count = program.SourceLines();
    for (const size_t at : {count / 2, count - 7, size_t{150}}) {
        const Outcome parts = program.Convert(at, 2, std::chrono::milliseconds(1));
        EXPECT_TRUE(parts == whole) << "second part from line " << at;
        // The first part stopped well before the second part's start.
        ASSERT_FALSE(parts.progress.empty());
        const int furthest = *std::max_element(parts.progress.begin(), parts.progress.end());
        EXPECT_LT(furthest, static_cast<int>((at - 1) * 100 / count) - 5) << at;
    }
}

TEST(TwoParts, ALongSourceWithoutScopesIsDoneInOnePartAndStillRight) {
    // The second part's scope is searched for only so far back; beyond that the run goes
    // on in one part.
    std::string src;
    for (int i = 0; i < 200000; ++i) {
        src += "  nop\r\n";
    }
    src += ":end  jmp :end\r\n";
    const Program program(src, "\r\n");
    const Outcome whole = program.Convert(0);
    EXPECT_TRUE(program.Convert(180000) == whole);
    EXPECT_TRUE(program.Convert(1000) == whole);
}

TEST(TwoParts, ProgressStaysInRangeAndEndsAtZero) {
    std::string src;
    for (int i = 0; i < 1000; ++i) {
        src += "  nop\r\n";
    }
    const Outcome parts = Program(src, "\r\n").Convert(600);
    ASSERT_FALSE(parts.progress.empty());
    for (const int p : parts.progress) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    EXPECT_EQ(parts.progress.back(), 0);
}

#ifdef MARNOLT_HAVE_GENERATOR
TEST(TwoParts, GeneratedProgramsOfEveryKindGiveTheWholeOutput) {
    using bench::ProgramKind;
    const std::pair<ProgramKind, int64_t> kinds[] = {
        {ProgramKind::Realistic, 3000},
        {ProgramKind::Labels, 400},
        {ProgramKind::LongCalls, 400},
        {ProgramKind::Skips, 400},
    };
    for (const auto& [kind, size] : kinds) {
        const bench::ProgramText program = bench::GenerateProgram(kind, size, 3);
        ExpectEveryStartGivesTheWhole(program.source, program.listing,
                                      std::string(bench::ProgramKindName(kind)), 97);
    }
}
#endif

} // namespace
} // namespace marnolt::test
