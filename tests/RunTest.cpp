// The conversion run: file names, the listing gate, the banner, messages and saving.
#include "Harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

struct RunOf {
    RecordingServices services;
    TForm1 form{services};
    explicit RunOf(const std::string& file) {
        services.file = file;
        form.StartButtClick();
    }
    std::string LastMessage() const {
        return services.messages.empty() ? "" : services.messages.back().second;
    }
};

TEST(Run, OutputNameAndListingName) {
    const std::pair<const char*, const char*> rows[] = {
        {"prog.src", "prog"}, {"my.file.src", "my.file"}, {"prog", "prog"}, {"a b.SRC", "a b"}};
    for (const auto& [src, base] : rows) {
        TempDir dir;
        WriteFile(dir / src, "nop\r\n");
        WriteFile(dir / (std::string(base) + ".lst"), "\r\n");
        RunOf run(dir / src);
        EXPECT_TRUE(run.form.OutputSaved()) << src;
        EXPECT_TRUE(fs::exists(dir / (std::string(base) + ".asm"))) << src;
        // The summary, then the note that the source named no processor.
        ASSERT_EQ(run.services.messages.size(), 2u) << src;
        EXPECT_EQ(run.services.messages[0].second, "0 error(s) were detected during conversion.");
        EXPECT_EQ(run.services.messages[1].first, MessageKind::Information);
        EXPECT_EQ(run.LastMessage(), "no processor named: give one with --processor");
    }
}

TEST(Run, ListingWithTheExtensionInAnotherCase) {
    TempDir dir;
    WriteFile(dir / "PROG.SRC", "nop\r\n");
    WriteFile(dir / "PROG.LST", "0012 =0012   start   ; entry\r\n");
    RunOf run(dir / "PROG.SRC");
    EXPECT_TRUE(run.form.OutputSaved());
    EXPECT_EQ(run.form.TestIfLabelExists("start") >= 0, true);
    EXPECT_TRUE(fs::exists(dir / "PROG.asm"));
}

TEST(Run, RefusalsWriteNothing) {
    const struct {
        const char* name;
        const char* listing; // nullptr: none
        const char* message;
    } rows[] = {
        {"prog.src", nullptr, "Cannot convert. List file missing."},
        {"prog.src", "", "Cannot convert. List file empty."},
        {"prog.asm", "\r\n", "Cannot convert. The source file already has the extension .asm."},
        {"prog.ASM", "\r\n", "Cannot convert. The source file already has the extension .asm."},
    };
    for (const auto& r : rows) {
        TempDir dir;
        WriteFile(dir / r.name, "nop\r\n");
        if (r.listing != nullptr) {
            WriteFile(dir / "prog.lst", r.listing);
        }
        RunOf run(dir / r.name);
        EXPECT_FALSE(run.form.OutputSaved()) << r.name;
        ASSERT_EQ(run.services.messages.size(), 1u) << r.name;
        EXPECT_EQ(run.services.messages[0].first, MessageKind::Error);
        EXPECT_EQ(run.services.messages[0].second, r.message);
        EXPECT_EQ(ReadFile(dir / r.name), "nop\r\n") << "source untouched";
        if (std::string(r.name) == "prog.src") {
            EXPECT_FALSE(fs::exists(dir / "prog.asm"));
        }
        EXPECT_TRUE(run.form.OutputLines.empty());
    }
}

TEST(Run, ListingThatIsADirectoryIsNoListing) {
    TempDir dir;
    WriteFile(dir / "prog.src", "nop\r\n");
    fs::create_directory(dir / "prog.lst");
    RunOf run(dir / "prog.src");
    EXPECT_EQ(run.LastMessage(), "Cannot convert. List file is a directory.");
}

TEST(Run, CancelledDialogDoesNothingAndALaterRunWorks) {
    TempDir dir;
    WriteFile(dir / "prog.src", "nop\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    RecordingServices services;
    services.cancel = true;
    services.file = dir / "prog.src";
    TForm1 form(services);
    form.StartButtClick();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(fs::exists(dir / "prog.asm"));
    services.cancel = false;
    form.StartButtClick();
    EXPECT_TRUE(fs::exists(dir / "prog.asm"));
}

TEST(Run, BannerAndSecondRunStartsClean) {
    TempDir dir;
    WriteFile(dir / "a.src", "main nop\r\n  call #1\r\n");
    WriteFile(dir / "a.lst", "\r\n");
    WriteFile(dir / "b.src", ":x nop\r\n");
    WriteFile(dir / "b.lst", "\r\n");
    RecordingServices services;
    TForm1 form(services);
    services.file = dir / "a.src";
    form.StartButtClick();
    EXPECT_EQ(form.ErrorCount, 1);
    services.file = dir / "b.src";
    form.StartButtClick();
    EXPECT_EQ(form.ErrorCount, 0);
    EXPECT_EQ(form.OutputLines.size(), 11u);
    EXPECT_EQ(form.OutputLines[7].substr(0, 3), "_x ") << "scope cleared between runs";
    const auto lines = SplitCrLf(ReadFile(dir / "b.asm"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], ";");
    EXPECT_EQ(lines[1], "; " + std::string(75, '*'));
    EXPECT_EQ(lines[2],
              "; ***  Hollin Software Parallax to PIC Source Converter.                  ***");
    EXPECT_EQ(lines[3].substr(0, 7), "; ***  ");
    EXPECT_EQ(lines[3].substr(72), "  ***");
    EXPECT_NE(lines[3].find("email: "), std::string::npos);
    EXPECT_EQ(lines[4], lines[1]);
    EXPECT_EQ(lines[5], ";");
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)].size(), 77u) << i;
    }
}

TEST(Run, SourceThatCannotBeReadEndsTheRunWithItsError) {
    TempDir dir;
    fs::create_directory(dir / "prog.src");
    WriteFile(dir / "prog.lst", "\r\n");
    WriteFile(dir / "prog.asm", "previous");
    RunOf run(dir / "prog.src");
    EXPECT_FALSE(run.form.OutputSaved());
    ASSERT_EQ(run.services.messages.size(), 1u) << "no summary";
    EXPECT_EQ(run.services.messages[0].first, MessageKind::Error);
    EXPECT_NE(run.LastMessage().find("prog.src"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "prog.asm"), "previous");
    // The output file begun for the run is gone again.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 3);
    // The source is read for its names before any line is written: nothing was.
    EXPECT_TRUE(run.form.OutputLines.empty());
}

TEST(Run, OutputThatCannotBeWrittenKeepsTheOldFile) {
    TempDir dir;
    WriteFile(dir / "prog.src", "nop\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    fs::create_directory(dir / "prog.asm");
    RunOf run(dir / "prog.src");
    EXPECT_FALSE(run.form.OutputSaved());
    ASSERT_EQ(run.services.messages.size(), 3u);
    // The summary does not read as if all went well.
    EXPECT_EQ(run.services.messages[0].second,
              "0 error(s) were detected during conversion; nothing was written.");
    EXPECT_EQ(run.services.messages[1].second, "no processor named: give one with --processor");
    EXPECT_EQ(run.services.messages[2].first, MessageKind::Error);
    EXPECT_TRUE(fs::is_directory(dir / "prog.asm"));
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 3);
}

TEST(Run, ReplacesAnExistingOutputAndKeepsItsMode) {
    TempDir dir;
    WriteFile(dir / "prog.src", "nop\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    WriteFile(dir / "prog.asm", "old");
    chmod((dir / "prog.asm").c_str(), 0640);
    RunOf run(dir / "prog.src");
    EXPECT_TRUE(run.form.OutputSaved());
    EXPECT_NE(ReadFile(dir / "prog.asm"), "old");
    struct stat st {};
    ASSERT_EQ(stat((dir / "prog.asm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Run, HelpToggle) {
    TNullWindowServices services;
    TForm1 form(services);
    form.HelpButtClick();
    EXPECT_EQ(services.ClientHeight(), 207);
    form.HelpButtClick();
    EXPECT_EQ(services.ClientHeight(), 77);
}

} // namespace
} // namespace marnolt::test
