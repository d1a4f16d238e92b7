// LCALL, LJMP, LSET and SKIP: the words of the listing, taken in order and decoded.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

std::string Listing(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(LongBranch, PageBitsThenTheTransfer) {
    const struct {
        std::vector<std::string> src;
        std::string lst;
        std::vector<std::string> body;
    } rows[] = {
        {{"  lcall sub"},
         "0012- 158A 120A 2034  LCALL sub",
         {First("BSF 0x0A, 3h"), Next("BCF 0x0A, 4h"), Next("CALL sub")}},
        {{"  lcall sub"}, "0012- 158A 2034  LCALL sub", {First("BSF 0x0A, 3h"), Next("CALL sub")}},
        {{"main nop", "  ljmp :next"},
         "0012- 158A  LJMP :next",
         {First("NOP", "main"), First("BSF 0x0A, 3h"), Next("GOTO main_next")}},
        // A page set selects the page and goes on with the next instruction.
        {{"  lset far"},
         "0040- 120A 158A  LSET far",
         {First("BCF 0x0A, 4h"), Next("BSF 0x0A, 3h")}},
        {{"  lset far"}, "0040- 05A3  LSET far", {First("BSF 0x03, 5h")}},
        {{"go lcall x:y ; far"},
         "0012- 118A 160A 2034  go LCALL x:y ; far",
         {First("BCF 0x0A, 3h", "go", "; far"), Next("BSF 0x0A, 4h"), Next("CALL x_y")}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Body(r.src, Listing({r.lst})), r.body) << r.lst;
    }
}

TEST(LongBranch, EachTakesTheNextGroupOfItsKind) {
    const std::vector<std::string> src = {"  lcall a", "  ljmp b", "  lcall s3"};
    EXPECT_EQ(
        Body(src, Listing({"0000- 158A 2000 LCALL a", "0002- 118A 2800 LJMP b",
                           "0004- 120A 2000 LCALL s3"})),
        (std::vector<std::string>{First("BSF 0x0A, 3h"), Next("CALL a"), First("BCF 0x0A, 3h"),
                                  Next("GOTO b"), First("BCF 0x0A, 4h"), Next("CALL s3")}));
    // The first lcall passes over the LJmp group, which is then lost to the ljmp; the
    // failed search moves nothing, so the second lcall still finds the third group.
    EXPECT_EQ(Body(src, Listing({"0000- 118A 2800 LJMP b", "0002- 158A 2000 LCALL a",
                                 "0004- 120A 2000 LCALL s3"})),
              Join({{First("BSF 0x0A, 3h"), Next("CALL a")},
                    Rejected("  ljmp b"),
                    {First("BCF 0x0A, 4h"), Next("CALL s3")}}));
}

TEST(LongBranch, FailuresAndTheCursor) {
    const std::string two = Listing({"0000- 158A 2000 LCALL a", "0002- 120A 2000 LCALL b"});
    // Operand errors and a kind without groups leave both groups for the last lcall
    // lines; a third lcall finds nothing more.
    EXPECT_EQ(Body({"  lcall", "  lcall #5", "  ljmp x", "  lset y", "  lcall a", "  lcall b",
                    "  lcall s3"},
                   two),
              Join({Rejected("  lcall"),
                    Rejected("  lcall #5"),
                    Rejected("  ljmp x"),
                    Rejected("  lset y"),
                    {First("BSF 0x0A, 3h"), Next("CALL a"), First("BCF 0x0A, 4h"), Next("CALL b")},
                    Rejected("  lcall s3")}));
    // A group whose first word is no bit instruction is used up all the same.
    EXPECT_EQ(Body({"  lcall a", "  lcall b"},
                   Listing({"0000- 3400 LCALL a", "0001- 120A 2000 LCALL b"})),
              Join({Rejected("  lcall a"), {First("BCF 0x0A, 4h"), Next("CALL b")}}));
    // A part with one page: the listing shows the CALL alone, and so does the output.
    EXPECT_EQ(Body({"  lcall a", "  ljmp a"}, Listing({"0000- 2004 LCALL a", "0001- 2804 LJMP a"})),
              (std::vector<std::string>{First("CALL a"), First("GOTO a")}));
    // A second word that is no bit instruction writes nothing.
    EXPECT_EQ(Body({"  ljmp a"}, Listing({"0000- 158A 3400 LJMP a"})),
              (std::vector<std::string>{First("BSF 0x0A, 3h"), Next("GOTO a")}));
    // Empty listing table.
    EXPECT_EQ(Body({"  lset a"}, Listing({"no branches here"})), Rejected("  lset a"));
}

TEST(LongBranch, AListingLineOfAnotherTargetIsNotTaken) {
    // The listing line shows the source line it was made of: a group is this line's only
    // where it names the same target, in any case and spacing. Else the words belong to
    // another source (a listing left from before the source changed), and the line fails.
    const struct {
        std::string src;
        std::string lst;
        bool taken;
    } rows[] = {
        {"  lcall far2", "0000- 158A 120A 2000  LCALL far", false},
        {"  ljmp far", "0000- 158A 120A 2800  LJMP far2", false},
        {"  lset :a", "0000- 158A 120A  LSET :b", false},
        {"  lcall far+1", "0000- 158A 120A 2000  LCALL far", false},
        {"  lcall  Far + 1 ; far", "0000- 158A 120A 2001  lcall far+1", true},
        {"\tlcall\tfar\t; x", "0000- 158A 120A 2000          lcall   far     ; y", true},
        // The listing prints a name as the source spells it, before MPASM's renaming.
        {"  lcall data\r\ndata nop", "0000- 158A 120A 2000  lcall data", true},
        // A listing line whose words stand behind its text names no target to hold against.
        {"  lcall far2", "  lcall far 0000- 158A 120A", true},
    };
    for (const auto& r : rows) {
        const auto c = Convert(r.src + "\r\n", (r.lst + "\r\n").c_str());
        EXPECT_EQ(c.errorCount, r.taken ? 0 : 1) << r.src;
        EXPECT_EQ(c.asmText.find("BSF 0x0A, 3h") != std::string::npos, r.taken) << r.src;
    }
}

TEST(LongBranch, PageBitsOfAnotherPageThanTheSourcePlacesTheTargetOnAreRefused) {
    // A listing made before the target moved names the same target with the old page's
    // bits. Where the source tells the target's address, the bits must select its page.
    const std::string moved = "the listing selects the page of 0800h for 'far', which the source "
                              "places at 1800h: it is not the listing of this source";
    const struct {
        const char* what;
        std::vector<std::string> src; // behind the DEVICE line
        std::string lst;
        std::string reason; // empty: converted
    } rows[] = {
        {"moved",
         {"  org 0", "  lcall far", "  org 1800h", "far ret"},
         "0000- 158A 120A 2000  lcall far",
         moved},
        {"the listing of this source",
         {"  org 0", "  lcall far", "  org 1800h", "far ret"},
         "0000- 158A 160A 2000  lcall far",
         ""},
        {"lines that make no word between",
         {"  org 0", "  lcall far", "  org 1800h", "; far", "", "n = 5", "far", "  ret"},
         "0000- 158A 120A 2000  lcall far",
         moved},
        {"ORG in column 1, the jump before it",
         {"  ljmp far", "org 1800h", "far ret"},
         "0000- 158A 120A 2800  ljmp far",
         moved},
        {"a page set",
         {"  lset far", "  jmp far", "  org 1800h", "far ret"},
         "0000- 158A 120A  lset far",
         moved},
        {"an instruction between: the address is not told",
         {"  lcall far", "  org 1800h", "  nop", "far ret"},
         "0000- 158A 120A 2000  lcall far",
         ""},
        {"an ORG of a name: not told",
         {"where = 1800h", "  lcall far", "  org where", "far ret"},
         "0000- 158A 120A 2000  lcall far",
         ""},
        {"a label twice: not told",
         {"  lcall far", "  org 1800h", "far ret", "FAR ret"},
         "0000- 158A 120A 2000  lcall far",
         ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::string src = "  device pic16f877\r\n";
        for (const std::string& line : r.src) {
            src += line + "\r\n";
        }
        const auto c = Convert(src, (r.lst + "\r\n").c_str());
        if (r.reason.empty()) {
            EXPECT_TRUE(c.reasons.empty()) << c.reasons.front();
        } else {
            EXPECT_EQ(c.reasons, std::vector<std::string>{r.reason});
        }
    }
    // The 12-bit parts select the page by STATUS bits 5 and 6: page 1 for a target on page 3.
    const auto c12 = Convert("  device pic16c57\r\n  lcall far\r\n  org 600h\r\nfar ret\r\n",
                             "0000- 05A3 04C3 0900  lcall far\r\n");
    EXPECT_EQ(c12.reasons, std::vector<std::string>{
                               "the listing selects the page of 0200h for 'far', which the source "
                               "places at 0600h: it is not the listing of this source"});
    const auto good12 = Convert("  device pic16c57\r\n  lcall far\r\n  org 600h\r\nfar ret\r\n",
                                "0000- 05A3 05C3 0900  lcall far\r\n");
    EXPECT_EQ(good12.errorCount, 0);
}

TEST(LongBranch, ALineWithoutUsableWordsSaysWhy) {
    // Words of the other core, and lines the listing has no words for: a line with its
    // address and no words is one of none too.
    const auto c = Convert("  device pic16f877\r\n  lcall a\r\n  skip\r\n  ljmp b\r\n  skip\r\n"
                           "  lcall s3\r\n  skip\r\n",
                           "0000- 05A3 04C3 0900  lcall a\r\n0003- 07E4  skip\r\n"
                           "0004-         lcall s3\r\n0004-         skip\r\n");
    EXPECT_EQ(
        c.reasons,
        (std::vector<std::string>{
            "the listing's words 05A3 04C3 for this LCALL select no page of this processor: "
            "it is not the listing of this source",
            "the listing's word 07E4 for this SKIP is no bit test of this processor: it is "
            "not the listing of this source",
            "the listing shows no words for this LJMP", "the listing shows no words for this SKIP",
            "the listing shows no words for this LCALL",
            "the listing shows no words for this SKIP"}));
}

TEST(LongBranch, EverySkipTakesItsOwnWord) {
    const std::string lst =
        Listing({"0006- 1C02  SKIP", "0007- 158A 2000  LCALL a", "0009- 1802  skip ; odd",
                 "000A- 1C02  SKIP", "000B- 0704  SKIP", "000C- 1C0G  SKIP", "000D- 1D03  SKIP"});
    // A SKIP with an operand fails, and takes its word all the same.
    const auto c = Convert(Listing({"  skip", "  lcall a", "x skip ; odd", "  skip 5", "  skip",
                                    "  skip", "  skip", "  skip"}),
                           lst.c_str());
    EXPECT_EQ(c.body, Join({{First("BTFSS 0x02, 0h"), First("BSF 0x0A, 3h"), Next("CALL a"),
                             First("BTFSC 0x02, 0h", "x", "; odd")},
                            Rejected("  skip 5"),
                            {First("BTFSS fsr,7h")},
                            Rejected("  skip"),
                            {First("BTFSS 0x03, 2h")},
                            Rejected("  skip")}));
    EXPECT_EQ(c.errorCount, 3);
    // Skips neither read nor move the long-branch cursor: an lcall after them still
    // finds the group that stands between the skip groups.
    EXPECT_EQ(Body({"  skip", "  skip", "  lcall a"},
                   Listing({"0000- 1C02 SKIP", "0001- 158A 2000 LCALL a", "0003- 1C02 SKIP"})),
              (std::vector<std::string>{First("BTFSS 0x02, 0h"), First("BTFSS 0x02, 0h"),
                                        First("BSF 0x0A, 3h"), Next("CALL a")}));
    // A listing without skips, and a skip line with nothing behind its marker.
    EXPECT_EQ(Body({"  skip"}, Listing({"0000- 0000 NOP"})), Rejected("  skip"));
    EXPECT_EQ(Body({"  skip", "  skip"}, Listing({"   skip  0050-", "0051- 1802 SKIP"})),
              Join({Rejected("  skip"), {First("BTFSC 0x02, 0h")}}));
}

TEST(LongBranch, TheProcessorsCoreReadsTheWords) {
    // Without a processor a word is read by the core whose layout it fits; with one, by
    // that processor's core alone: a 12-bit page select in the listing of a 14-bit part
    // is no page select there.
    const std::string lst = Listing({"0000- 05A3  LSET far", "0001- 1C02  SKIP"});
    EXPECT_EQ(Body({"  lset far", "  skip"}, lst),
              (std::vector<std::string>{First("BSF 0x03, 5h"), First("BTFSS 0x02, 0h")}));
    const auto c14 = Convert(Listing({"  device pic16c84", "  lset far", "  skip"}), lst.c_str());
    EXPECT_EQ(c14.errorCount, 1);
    EXPECT_NE(c14.asmText.find("BTFSS 0x02, 0h"), std::string::npos);
    const auto c12 = Convert(Listing({"  device pic16c57", "  lset far", "  skip"}), lst.c_str());
    EXPECT_EQ(c12.errorCount, 1);
    EXPECT_NE(c12.asmText.find("BSF 0x03, 5h"), std::string::npos);
}

TEST(LongBranch, ProgramAcrossPagesAssemblesToTheListedWords) {
    const std::string dir = std::string(MARNOLT_SOURCE_DIR) + "/tests/fixtures/";
    const std::string src = ReadFile(dir + "long_branch.src");
    const std::string lst = ReadFile(dir + "long_branch.lst");
    ASSERT_FALSE(src.empty());
    const auto c = Convert(src, lst.c_str());
    ASSERT_TRUE(c.saved);
    EXPECT_EQ(c.errorCount, 0) << c.asmText;

    const auto a = Assemble(c.asmText, "16f877");
    ASSERT_EQ(a.status, 0) << a.messages << c.asmText;
    const auto listed = ListedWords(lst);
    ASSERT_EQ(listed.size(), 19u);
    // Nothing was assembled besides the listed words.
    EXPECT_EQ(a.words.size(), ExpectListedWords(a, listed, c.asmText));
}

} // namespace
} // namespace marnolt::test
