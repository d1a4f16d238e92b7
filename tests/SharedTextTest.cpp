// The text helpers every room shares: the two ways of cutting lines, folders and file names,
// the two trims, name bytes.
#include "SharedText.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

TEST(SharedText, LinesCutTwoWays) {
    struct Row {
        std::string_view text;
        std::vector<std::string_view> lines;  // SplitLines: CR LF, CR or LF
        std::vector<std::string_view> lfOnly; // SplitLfLines: LF, a CR before it dropped
    };
    const std::vector<Row> rows{
        {"", {}, {}},
        {"a", {"a"}, {"a"}},
        {"a\n", {"a"}, {"a"}},
        {"a\n\n", {"a", ""}, {"a", ""}},
        {"a\r\nb", {"a", "b"}, {"a", "b"}},
        {"a\rb\r", {"a", "b"}, {"a\rb"}},
        {"a\r\r\nb", {"a", "", "b"}, {"a\r", "b"}},
        {"\n", {""}, {""}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(text::SplitLines(r.text), r.lines) << r.text;
        const std::vector<std::string> lf = text::SplitLfLines(r.text);
        EXPECT_EQ(std::vector<std::string_view>(lf.begin(), lf.end()), r.lfOnly) << r.text;
    }
}

TEST(SharedText, FoldersAndFileNames) {
    EXPECT_EQ(text::FolderOf("prog.src"), ".");
    EXPECT_EQ(text::FolderOf("/prog.src"), "/");
    EXPECT_EQ(text::FolderOf("dir/sub/prog.src"), "dir/sub");
    EXPECT_EQ(text::FileNameOf("dir/sub/prog.src"), "prog.src");
    EXPECT_EQ(text::FileNameOf("prog.src"), "prog.src");
    EXPECT_EQ(text::FileNameStart("a/b"), 2u);
    // The assembler's include folder: none for a bare name.
    EXPECT_EQ(text::ParentFolder("prog.src"), "");
    EXPECT_EQ(text::ParentFolder("dir/sub/prog.src"), "dir/sub");
}

TEST(SharedText, CaseTrimsAndNameBytes) {
    EXPECT_EQ(text::LowerCase("MovLW \xC4Z"), "movlw \xC4z"); // bytes beyond ASCII stay
    EXPECT_EQ(text::UpperCase("btfss \xE4z"), "BTFSS \xE4Z");
    EXPECT_EQ(text::TrimView("\t a b\r\n"), "a b");
    EXPECT_EQ(text::TrimBlanksView("\t a b "), "\t a b");
    EXPECT_TRUE(text::EqualsLower("SKIP", "skip"));
    EXPECT_TRUE(text::StartsWithLower("LCALL x", "lcall"));
    for (const char c : std::string_view("azAZ09_")) {
        EXPECT_TRUE(text::IsNameChar(c)) << c;
    }
    for (const char c : std::string_view(":$.- \xE9")) {
        EXPECT_FALSE(text::IsNameChar(c)) << c;
    }
    EXPECT_EQ(text::HexValue('f'), 15);
    EXPECT_EQ(text::HexValue('G'), -1);
}

} // namespace
} // namespace marnolt::test
