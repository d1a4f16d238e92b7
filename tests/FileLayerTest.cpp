// The file layer under the converter: line splitting, the streamed save and the index
// of symbol names.
#include "Harness.h"
#include "NameIndex.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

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
    // Ends at every offset of the sixteen-byte blocks, in every mix, against the plain way.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomText(random, "ab; \t\r\n\x1A\x80", 80);
        ASSERT_EQ(Split(text), SplitSlowly(text)) << testing::PrintToString(text);
    }
}

TEST(FileLayer, LinesFoundBySearchAreTheLinesThatHoldAHit) {
    // Hits anywhere in a line, several in one, at its start and end, next to every kind of
    // line end: the lines given are exactly those of the plain split that hold one.
    const auto findSemicolon = [](const char* p, const char* end) {
        return std::find(p, end, ';');
    };
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(random, "ab; \t\r\n", 90);
        std::vector<std::string> expected;
        for (const std::string& line : SplitSlowly(text)) {
            if (line.find(';') != std::string::npos) {
                expected.push_back(line);
            }
        }
        std::vector<std::string> found;
        ForEachLineWith(text, findSemicolon,
                        [&](std::string_view line) { found.emplace_back(line); });
        ASSERT_EQ(found, expected) << testing::PrintToString(text);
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

TEST(FileLayer, StreamedSaveWritesEveryPieceInOrder) {
    TempDir dir;
    WriteFile(dir / "out.asm", "old");
    // Several pieces' worth, put in sizes that do not divide a piece.
    std::string expected;
    {
        TSaveStream save(dir / "out.asm");
        for (size_t i = 0; expected.size() < (size_t{13} << 20); ++i) {
            const std::string part(1 + (i * 7919) % 300001, static_cast<char>('a' + i % 26));
            save.Put(part);
            expected += part;
        }
        EXPECT_EQ(ReadFile(dir / "out.asm"), "old") << "in place only on Commit";
        save.Commit();
    }
    EXPECT_TRUE(ReadFile(dir / "out.asm") == expected);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.asm"});
}

TEST(FileLayer, StreamedSaveDroppedWithoutCommitLeavesNothing) {
    TempDir dir;
    WriteFile(dir / "out.asm", "old");
    {
        TSaveStream save(dir / "out.asm");
        save.Put(std::string(size_t{9} << 20, 'x'));
    }
    EXPECT_EQ(ReadFile(dir / "out.asm"), "old");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.asm"});
}

TEST(FileLayer, StreamedSaveReportsFailuresWithTheFileAndTheReason) {
    TempDir dir;
    fs::create_directory(dir / "out.asm");
    const std::string plain =
        "Cannot create file \"" + dir / "out.asm" + "\". " + std::strerror(EISDIR);
    TSaveStream save(dir / "out.asm");
    save.Put("text");
    try {
        save.Commit();
        ADD_FAILURE() << "Commit succeeded over a directory";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), plain);
    }
    EXPECT_TRUE(fs::is_directory(dir / "out.asm"));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.asm"});
}

TEST(FileLayer, KeptBlocksStayReadableWhileTheBufferGrows) {
    // A view handed to the writer must outlive every move of the buffer, small or mapped.
    TByteBuffer buffer;
    buffer.KeepOldBlocks(true);
    std::vector<std::pair<std::string_view, std::string>> views;
    for (int i = 0; buffer.size() < (size_t{20} << 20); ++i) {
        const std::string part(1 + static_cast<size_t>(i) * 997 % 70000,
                               static_cast<char>('a' + i % 26));
        const size_t at = buffer.size();
        buffer.append(part);
        views.emplace_back(buffer.view().substr(at), part);
    }
    for (const auto& [view, part] : views) {
        ASSERT_EQ(view, part);
    }
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
}

TEST(FileLayer, GrowingKeepsTheBytesAcrossEverySize) {
    // From the heap to mapped memory and on through remapping, every byte stays.
    TByteBuffer buffer;
    std::string expected;
    for (int i = 0; expected.size() < (size_t{40} << 20); ++i) {
        const std::string part(static_cast<size_t>(i) * 131 % 250000 + 1, static_cast<char>(i));
        buffer.append(part);
        expected += part;
    }
    EXPECT_TRUE(buffer.view() == expected);
    // Taken over as the output's memory, it starts empty and grows on from there.
    TOutputList output;
    output.Recycle(std::move(buffer));
    EXPECT_TRUE(output.empty());
    output.push_back("first");
    for (int i = 0; i < 100000; ++i) {
        output.push_back(std::string(600, 'x'));
    }
    EXPECT_EQ(output[0], "first");
    EXPECT_EQ(output.size(), 100001u);
    EXPECT_EQ(output.back(), std::string(600, 'x'));
}

TEST(FileLayer, AdoptedLinesReadAsOneListWithTheirTextInPlace) {
    // Lists of lines taken over with their memory, one of them itself made of two blocks;
    // an empty list taken over changes nothing.
    const auto makeList = [](int from, int count) {
        TOutputList list;
        for (int i = from; i < from + count; ++i) {
            list.push_back("line " + std::to_string(i));
        }
        return list;
    };
    TOutputList output = makeList(0, 3);
    output.KeepText(true);
    TOutputList second = makeList(3, 2);
    second.Adopt(makeList(5, 4));
    const std::string_view adoptedText = second.TextFrom(0).back();
    output.Adopt(std::move(second));
    output.Adopt(TOutputList());
    EXPECT_TRUE(second.empty());
    // Lines go on being appended to the last block, which keeps its old text as it grows.
    for (int i = 9; i < 5000; ++i) {
        output.push_back("line " + std::to_string(i));
    }
    EXPECT_EQ(adoptedText, "line 5\r\nline 6\r\nline 7\r\nline 8\r\n");

    std::string whole;
    ASSERT_EQ(output.size(), 5000u);
    for (size_t i = 0; i < output.size(); ++i) {
        ASSERT_EQ(output[i], "line " + std::to_string(i));
        whole += "line " + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(output.TextSize(), whole.size());
    // The text from any place on, in pieces that join to the rest of the whole.
    for (size_t from = 0; from <= whole.size(); from += 7) {
        std::string joined;
        for (const std::string_view piece : output.TextFrom(from)) {
            joined += piece;
        }
        ASSERT_EQ(joined, whole.substr(from)) << from;
    }
    output.clear();
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(output.TextSize(), 0u);
    output.push_back("again");
    EXPECT_EQ(output[0], "again");
}
TEST(FileLayer, StreamedSaveWritesViewsAndCopiesInOrder) {
    TempDir dir;
    // Large enough that the written bytes are sent on to the disk while the file is made.
    const std::string kept(size_t{20} << 20, 'k');
    {
        TSaveStream save(dir / "out.asm");
        save.Put("head ");
        save.PutView(kept);
        save.Put(" tail");
        save.Commit();
    }
    EXPECT_TRUE(ReadFile(dir / "out.asm") == "head " + kept + " tail");
}

TEST(FileLayer, NameIndexKeepsTheFirstPositionOfEachName) {
    TStringList table;
    TNameIndex index;
    const auto add = [&](const std::string& name) {
        const auto at = static_cast<int32_t>(table.size());
        table.push_back(name);
        index.Add(table.back(), at, table);
    };
    // Enough names to grow the index several times; every third one comes twice.
    for (int i = 0; i < 20000; ++i) {
        add("name" + std::to_string(i));
        if (i % 3 == 0) {
            add("name" + std::to_string(i));
        }
    }
    int32_t expected = 0;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(index.Find("name" + std::to_string(i), table), expected) << i;
        expected += i % 3 == 0 ? 2 : 1;
    }
    EXPECT_EQ(index.Find("name20000", table), -1);
    EXPECT_EQ(index.Find("", table), -1);
    index.clear();
    EXPECT_EQ(index.Find("name0", table), -1);
}

} // namespace
} // namespace marnolt::test
