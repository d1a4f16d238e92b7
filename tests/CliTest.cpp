// The headless command: arguments, messages on the right stream, exit status.
#include "Harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace marnolt::test {
namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

Result RunConvert(const TempDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && '" MARNOLT_CONVERT "' " +
                                args + " > cli.out 2> cli.err < /dev/null";
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / "cli.out");
    r.err = ReadFile(dir / "cli.err");
    return r;
}

TEST(Cli, HelpVersionAndBadArguments) {
    TempDir dir;
    const auto help = RunConvert(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: marnolt-convert FILE.src"), std::string::npos);
    const auto version = RunConvert(dir, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("marnolt-convert ", 0), 0u);
    for (const char* bad : {"", "--frobnicate x.src", "''"}) {
        const auto r = RunConvert(dir, bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_FALSE(r.err.empty()) << bad;
        EXPECT_TRUE(r.out.empty()) << bad;
    }
}

TEST(Cli, ExitStatusAndMessages) {
    TempDir dir;
    WriteFile(dir / "good.src", "  nop\r\n");
    WriteFile(dir / "good.lst", "\r\n");
    WriteFile(dir / "bad.src", "  call #1\r\n");
    WriteFile(dir / "bad.lst", "\r\n");
    WriteFile(dir / "nolist.src", "  nop\r\n");

    const auto good = RunConvert(dir, "good.src");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "0 error(s) were detected during conversion.\n");
    EXPECT_EQ(good.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "good.asm"));

    const auto bad = RunConvert(dir, "bad.src");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "1 error(s) were detected during conversion.\n");

    const auto missing = RunConvert(dir, "nolist.src");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Cannot convert. List file missing.\n");
    EXPECT_EQ(missing.out, "");

    // A source for an SX processor is not converted.
    WriteFile(dir / "sx.src", "  device SX28AC\r\n  nop\r\n");
    WriteFile(dir / "sx.lst", "\r\n");
    const auto sx = RunConvert(dir, "sx.src");
    EXPECT_EQ(sx.status, 2);
    EXPECT_EQ(sx.err, "Cannot convert. SX processors are not supported.\n");
    EXPECT_EQ(sx.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "sx.asm"));

    const auto absent = RunConvert(dir, "absent.src");
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.err, "Cannot convert. List file missing.\n");

    // Several files: each is converted, the worst status counts.
    const auto all = RunConvert(dir, "good.src nolist.src bad.src -- --odd.src");
    EXPECT_EQ(all.status, 2);
    EXPECT_EQ(all.out, "0 error(s) were detected during conversion.\n"
                       "1 error(s) were detected during conversion.\n");
}

} // namespace
} // namespace marnolt::test
