// The file layer under the converter: line splitting, the atomic save, the output list and
// the index of symbol names.
#include "Harness.h"
#include "TForm1.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

/// Line splitting the plain way, one byte at a time.
std::vector<std::string> SplitSlowly(std::string_view text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') {
            ++j;
        }
        lines.emplace_back(text.substr(i, j - i));
        if (j + 1 < text.size() && text[j] == '\r' && text[j + 1] == '\n') {
            ++j;
        }
        i = j + 1;
    }
    return lines;
}

/// A text of fewer than maxLength bytes, each one of bytes.
std::string RandomText(std::mt19937& random, std::string_view bytes, size_t maxLength) {
    std::string text(random() % maxLength, ' ');
    for (char& c : text) {
        c = bytes[random() % bytes.size()];
    }
    return text;
}

/// The text with an LF put behind every CR that has none: CR LF and LF ends only.
std::string WithPairedReturns(std::string_view text) {
    std::string paired;
    for (size_t i = 0; i < text.size(); ++i) {
        paired += text[i];
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            paired += '\n';
        }
    }
    return paired;
}

std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(FileLayer, LinesEndAtCrLfCrOrLfWhereverTheyFall) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\rb\nc\r\n\n\r", {"a", "b", "c", "", ""}},
        {"\n\r", {"", ""}},
        {"0123456789abcdef\r\n", {"0123456789abcdef"}},
        {"0123456789abcde\r\nx", {"0123456789abcde", "x"}},
        {std::string(40, 'x') + "\r", {std::string(40, 'x')}},
        {std::string(15, 'x') + "\r" + "\n" + std::string(16, 'y'),
         {std::string(15, 'x'), std::string(16, 'y')}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(Split(text), lines) << testing::PrintToString(text);
    }
    // Every mix of line ends and odd bytes, against the plain way; and the same texts with
    // CR LF and LF ends only, which are split another way.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomText(random, "ab; \t\r\n\x1A\x80", 80);
        ASSERT_EQ(Split(text), SplitSlowly(text)) << testing::PrintToString(text);
        const std::string paired = WithPairedReturns(text);
        ASSERT_EQ(Split(paired), SplitSlowly(paired)) << testing::PrintToString(paired);
    }
}

TEST(FileLayer, FileReadBlockByBlockGivesTheLinesOfTheWholeText) {
    // Texts longer than a block of the reader, with a line end on each side of every block
    // boundary (a CR LF cut in two among them), long lines that span blocks, and Ctrl-Z
    // marks at the end: the lines must be those of the whole text.
    constexpr size_t kBlock = kReadBlock;
    std::mt19937 random(13);
    TempDir dir;
    const std::string name = dir / "listing.lst";
    for (int round = 0; round < 40; ++round) {
        std::string text = RandomText(random, "ab; \t\r\n\x1A", 3 * kBlock + 500);
        for (size_t boundary = kBlock; boundary + 1 < text.size(); boundary += kBlock) {
            text[boundary - 1 + round % 3] = '\r'; // before, at and after the boundary
            text[boundary + round % 3] = '\n';
        }
        if (round % 4 == 0) {
            text.append(static_cast<size_t>(round % 3), '\x1A');
        }
        if (round % 5 == 0) {
            text.insert(text.size() / 2, kBlock + 17, 'x'); // a line longer than a block
        }
        if (round % 2 == 1) {
            text = WithPairedReturns(text); // CR LF and LF ends only
        }
        WriteFile(name, text);
        std::vector<std::string> lines;
        ForEachFileLine(name, [&](std::string_view line) { lines.emplace_back(line); });
        ASSERT_EQ(lines, SplitSlowly(WithoutEndMarks(text))) << "round " << round;
        EXPECT_EQ(CountFileLines(name), lines.size()) << "round " << round;
    }
    // Short files: the counter's first and last bytes are the whole file.
    std::mt19937 shortRandom(17);
    for (int round = 0; round < 500; ++round) {
        const std::string text = RandomText(shortRandom, "a\r\n\x1A", 8);
        WriteFile(name, text);
        EXPECT_EQ(CountFileLines(name), Split(WithoutEndMarks(text)).size())
            << testing::PrintToString(text);
    }
}

/// Names in a directory.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileLayer, SaveReplacesTheFileOnlyWhenAllIsWritten) {
    struct Case {
        const char* what;
        bool targetIsDirectory;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"small text over an old file", false, "new\r\n"},
        {"empty text", false, ""},
        {"text of several megabytes", false, std::string(size_t{13} << 20, 'x')},
        {"a directory in the file's place", true, "text"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string target = dir / "out.asm";
        if (c.targetIsDirectory) {
            fs::create_directory(target);
            try {
                SaveText(target, c.text);
                ADD_FAILURE() << c.what << ": the save over a directory succeeded";
            } catch (const EFileError& e) {
                EXPECT_EQ(e.what(),
                          "Cannot create file \"" + target + "\". " + std::strerror(EISDIR))
                    << c.what;
            }
            EXPECT_TRUE(fs::is_directory(target)) << c.what;
        } else {
            WriteFile(target, "old");
            SaveText(target, c.text);
            EXPECT_TRUE(ReadFile(target) == c.text) << c.what;
        }
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.asm"}) << c.what;
    }
}

// A save through a link replaces the file the link names and keeps the link; a pipe is
// written into as it is. Neither becomes a plain file in its place.
TEST(FileLayer, SaveKeepsLinksAndPipes) {
    TempDir dir;
    WriteFile(dir / "real.asm", "old");
    fs::create_symlink("real.asm", dir / "link.asm");
    SaveText(dir / "link.asm", "new\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.asm"));
    EXPECT_EQ(ReadFile(dir / "real.asm"), "new\r\n");

    // A link to no file yet makes the file where it points.
    fs::create_symlink("later.asm", dir / "dangling.asm");
    SaveText(dir / "dangling.asm", "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.asm"));
    EXPECT_EQ(ReadFile(dir / "later.asm"), "made");

    // The reading end is opened first, without waiting, so that the save can open its end.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    SaveText(fifo, "through the pipe");
    char got[64] = {};
    const ssize_t n = read(reader, got, sizeof got);
    close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"dangling.asm", "later.asm",
                                                             "link.asm", "pipe", "real.asm"}));
}

TEST(FileLayer, OutputListHoldsEachLineWithCrLf) {
    TOutputList output;
    output.push_back("first");
    const auto lay = [&output](std::string_view text, size_t size) {
        char* const line = output.OpenLine(size);
        std::fill(std::copy(text.begin(), text.end(), line), line + size, ' ');
        output.CloseLine();
    };
    // A line written in place where a dropped line stood.
    lay("dropped", 10);
    output.Truncate(1);
    lay("built", 12);
    output.push_back("");
    EXPECT_EQ(output.Text(), "first\r\nbuilt       \r\n\r\n");
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[0], "first");
    EXPECT_EQ(output[1], "built       ");
    EXPECT_EQ(output.back(), "");
    output.clear();
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(output.Text(), "");
    // Many lines: the buffer grows under them.
    for (int i = 0; i < 1000; ++i) {
        lay("x", 40);
    }
    EXPECT_EQ(output.Text().size(), 42000u);
    EXPECT_EQ(output[999], "x" + std::string(39, ' '));
}

TEST(FileLayer, SymbolLookupKeepsTheEarliestEntryOfEachName) {
    TNullWindowServices services;
    TForm1 form(services);
    // Enough names to make the index grow many times; every third one comes twice.
    for (int i = 0; i < 20000; ++i) {
        form.AddSymbol("name" + std::to_string(i), "first");
        if (i % 3 == 0) {
            form.AddSymbol("name" + std::to_string(i), "second");
        }
    }
    for (int i = 0; i < 20000; i += 7) {
        const int32_t at = form.TestIfLabelExists("NAME" + std::to_string(i));
        ASSERT_GE(at, 0) << i;
        EXPECT_EQ(form.SymbolTable[static_cast<size_t>(at) + 1], "first") << i;
    }
    EXPECT_EQ(form.TestIfLabelExists("name20000"), -1);
    EXPECT_EQ(form.TestIfLabelExists(""), -1);
    // The next run of a batch starts from an empty table in the memory of this one.
    form.SymbolTable.clear();
    form.SymbolIndex.clear();
    form.AddSymbol("name6", "again");
    EXPECT_EQ(form.TestIfLabelExists("name5"), -1);
    ASSERT_EQ(form.TestIfLabelExists("name6"), 0);
    EXPECT_EQ(form.SymbolTable[1], "again");
}

} // namespace
} // namespace marnolt::test
