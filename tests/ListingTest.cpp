// The long-branch table read from the listing, and the decoding of listing words.
#include "Harness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace marnolt::test {
namespace {

/// Runs the listing scan over lst and gives the table it built.
struct Scan {
    RecordingServices services;
    TempDir dir;
    TForm1 form{services};
    bool result = false;

    explicit Scan(const std::string& lst, bool write = true) {
        form.SourceFileName = dir / "prog.src";
        if (write) {
            WriteFile(dir / "prog.lst", lst);
        }
        result = form.FindLInstructs();
    }
};

using Table = TStringList;

/// The symbol table and the long-branch table that reading the listing text fills.
std::pair<Table, Table> ListingTables(const std::string& text) {
    TempDir dir;
    WriteFile(dir / "prog.lst", text);
    TNullWindowServices services;
    TForm1 form(services);
    form.SourceFileName = dir / "prog.src";
    EXPECT_TRUE(form.ReadListing(true, true));
    return {form.SymbolTable, form.LongTable};
}

TEST(ListingScan, ExampleLines) {
    const struct {
        const char* line;
        Table entries;
    } rows[] = {
        {"0012- 158A 2034  LCALL FarSub", {"LCall", "158a", "ldummy"}},
        {"0012- 158A 160A 2034  LCALL FarSub", {"LCall", "158a", "160a"}},
        {"0012- 118A 160A  LJMP FarAway", {"LJmp", "118a", "160a"}},
        {"0012- 118A 2834  LJMP FarAway", {"LJmp", "118a", "ldummy"}},
        {"0040- 05A3  LSET Page1", {"LSet", "05a3", "ldummy"}},
        // A page set has no jump word: a second word starting with "2" is taken.
        {"0040- 05A3 2034  LSET Page1", {"LSet", "05a3", "2034"}},
        {"0050- 1D03  SKIP", {"skip", "1d03", "ldummy"}},
        {"0050- 1D03 1C03  SKIP", {"skip", "1d03", "ldummy"}},
        {"0060- 2034  CALL X ; LCALL Y", {}},
        {"0061- 158A 160A  LCALL Sub2 ; far - away", {"LCall", "158a", "160a"}},
        {"LCALL Sub3", {}},
        {"0070- 120A 2840  LJMP lcall_x", {}},
        // Tabs count as blanks; case does not matter.
        {"0012-\t158A\t160A\tlcall\tFarSub", {"LCall", "158a", "160a"}},
        {"0050-\t1C02\tSkip", {"skip", "1c02", "ldummy"}},
        // The keyword at the very end: only a skip is still found.
        {"0012- 158A 2034  LCALL", {}},
        {"0040- 05A3  LSET", {}},
        {"0050- 1C02  SKIP", {"skip", "1c02", "ldummy"}},
        {"0050- 1C02  ; SKIP", {}},
        {"0050- 1C02  SKIPPED", {}},
        {"0050  1C02  SKIP", {}},
        // A line with "lcall" or "ljmp" anywhere in its code is only ever a long call or jump
        // line, and one with "lset" but no " lset " is not tried as a skip. The words in a
        // comment do not count: the skip keeps its group, and the skips behind it theirs.
        {"0050- 1C02  SKIP ; see lcall", {"skip", "1c02", "ldummy"}},
        {"0050- 1C02  SKIP ; see ljmp", {"skip", "1c02", "ldummy"}},
        {"0050- 1C02  SKIP do_lcall", {}},
        {"0050- 1C02  lsetx SKIP", {}},
        // A page-set line passes what is left behind its first word on to the skip test.
        {"0040- 158A 160A  LSET x - 1C02 SKIP", {"LSet", "158a", "160a", "skip", "1c02", "ldummy"}},
        // Nothing behind the marker, or behind the first word.
        {"  lcall far ; 0012- ", {"LCall", "ldummy", "ldummy"}},
        {"  ljmp far 0012- 158A", {"LJmp", "158a", "ldummy"}},
        {"  lset far 0012-\t158A\t", {"LSet", "158a", "ldummy"}},
        {"  skip 0050-", {"skip", "ldummy", "ldummy"}},
        {"", {}},
    };
    for (const auto& r : rows) {
        Scan s(std::string(r.line) + "\r\n");
        EXPECT_TRUE(s.result);
        EXPECT_EQ(s.form.LongTable, r.entries) << r.line;
    }
}

TEST(ListingScan, GroupsInListingOrderWithTheirStarts) {
    // CR LF, LF and CR line ends all split lines.
    Scan s("0000- 1C02  SKIP\r\n"
           "0001- 158A 2000  LCALL a\n"
           "0003- 1802  SKIP\r"
           "0004- 118A 2800  LJMP b\r\n"
           "0006- 120A  LSET c\r\n"
           "0007- 158A 2000  LCALL d\r\n"
           "0009- 1C02  SKIP");
    ASSERT_TRUE(s.result);
    EXPECT_EQ(s.form.LongTable,
              (Table{"skip",   "1c02",   "ldummy", "LCall",  "158a",   "ldummy", "skip",
                     "1802",   "ldummy", "LJmp",   "118a",   "ldummy", "LSet",   "120a",
                     "ldummy", "LCall",  "158a",   "ldummy", "skip",   "1c02",   "ldummy"}));
    EXPECT_EQ(s.form.LCallGroups, (std::vector<int32_t>{3, 15}));
    EXPECT_EQ(s.form.LJmpGroups, (std::vector<int32_t>{9}));
    EXPECT_EQ(s.form.LSetGroups, (std::vector<int32_t>{12}));
    EXPECT_EQ(s.form.SkipGroups, (std::vector<int32_t>{0, 6, 18}));

    // A second scan starts afresh, cursors included.
    s.form.LongCursor = 7;
    s.form.SkipCursor = 2;
    WriteFile(s.dir / "prog.lst", "0000- 158A  LJMP x\r\n");
    ASSERT_TRUE(s.form.FindLInstructs());
    EXPECT_EQ(s.form.LongTable, (Table{"LJmp", "158a", "ldummy"}));
    EXPECT_EQ(s.form.LongCursor, 0);
    EXPECT_EQ(s.form.SkipCursor, 0);
    EXPECT_TRUE(s.form.LCallGroups.empty());
    EXPECT_TRUE(s.form.LSetGroups.empty());
    EXPECT_TRUE(s.form.SkipGroups.empty());
    EXPECT_EQ(s.form.LJmpGroups, (std::vector<int32_t>{0}));
}

TEST(ListingScan, LinesFoundWhereverTheyStandInTheText) {
    // The lines of interest are found by their "=" or keyword wherever that falls in the
    // text: a line of every length in front moves them across every alignment, and the
    // keywords stand at the start, the middle and the end of their lines.
    const std::string lines = "0000 =000C   count0\tequ\t12\t; skip if clear\r\n"
                              "0050- 1C02  SKIP\r"
                              "0051- 1C02  \t\t\t\t\t\t\t\t\t\t  skip\n"
                              "0052- 158A 2000  LCALL far\r\n"
                              "0054- 1C02  skip ; lonely\r\n"
                              "0000 =0005   led   =   ra.2   ; lamp";
    for (size_t pad = 0; pad < 80; ++pad) {
        for (const std::string_view end : {"\n", "\r\n", "\r"}) {
            const std::string text = std::string(pad, pad % 3 == 0 ? 'l' : 's') + std::string(end) +
                                     lines + std::string(end);
            const auto [symbols, branches] = ListingTables(text);
            EXPECT_EQ(branches, (Table{"skip", "1c02", "ldummy", "skip", "1c02", "ldummy", "LCall",
                                       "158a", "ldummy", "skip", "1c02", "ldummy"}))
                << pad;
            EXPECT_EQ(symbols, (Table{"count0", "000c", "led", "ra.2"})) << pad;
        }
    }
}

TEST(ListingScan, MarksAcrossTheEdgeOfAWindow) {
    // The marks are worked out for 4096 bytes at a time: the "L" of the LCALL and then the
    // "=" of the symbol line stand at every place around the window's edge, "LC" across it.
    const std::string lines = "0052- 158A 2000  LCALL far\r\n"
                              "0000 =0005   led   =   ra.2   ; lamp\r\n";
    for (size_t at = 4050; at < 4100; ++at) {
        // The LCALL's "L" stands 17 bytes into its line.
        const std::string text = std::string(at - 17 - 2, 'x') + "\r\n" + lines;
        ASSERT_EQ(text.find("LCALL"), at);
        const auto [symbols, branches] = ListingTables(text);
        EXPECT_EQ(branches, (Table{"LCall", "158a", "ldummy"})) << at;
        EXPECT_EQ(symbols, (Table{"led", "ra.2"})) << at;
    }
}

TEST(ListingScan, LinesCutAsTheLineWalkCutsThem) {
    // Random listings of symbol, branch and other lines with every kind of line end, a few
    // lines longer than a block of the reader: read as they are and with every line end made
    // an LF, they must give the same tables.
    const std::vector<std::string> parts = {"0000 =000C   count0\tequ\t12\t; skip it",
                                            "0050- 1C02  SKIP",
                                            "0052- 158A 2000  LCALL far",
                                            "0040- 05A3  LSET Page1",
                                            "0000 =0005   led   =   ra.2   ; lamp",
                                            " ; lj ls sk",
                                            "== ;",
                                            "l",
                                            std::string(kReadBlock + 100, 's')};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    std::mt19937 random(29);
    for (int round = 0; round < 12; ++round) {
        std::string text;
        std::string lf;
        for (int k = 0; k < 300; ++k) {
            const std::string& part = parts[random() % (round % 3 == 0 ? parts.size() : 8)];
            text += part + ends[random() % ends.size()];
            lf += part + "\n";
        }
        const auto [symbols, branches] = ListingTables(lf);
        EXPECT_FALSE(branches.empty());
        EXPECT_EQ(ListingTables(text), std::make_pair(symbols, branches)) << "round " << round;
    }
}

TEST(ListingScan, MissingAndEmptyListing) {
    Scan missing("", false);
    EXPECT_FALSE(missing.result);
    EXPECT_TRUE(missing.form.LongTable.empty());
    ASSERT_EQ(missing.services.messages.size(), 1u);
    EXPECT_EQ(missing.services.messages[0].first, MessageKind::Error);
    EXPECT_EQ(missing.services.messages[0].second, "Cannot convert. List file missing.");

    Scan empty("");
    EXPECT_TRUE(empty.result);
    EXPECT_TRUE(empty.form.LongTable.empty());
    EXPECT_TRUE(empty.services.messages.empty());
}

TEST(ListingScan, LineOfSeveralMegabytes) {
    // Blanks and tabs between the marker and the words, and a long comment behind.
    std::string line = "0012-";
    for (int k = 0; k < 500000; ++k) {
        line += " \t";
    }
    line += "158A\t\t160A  LCALL far ; ";
    line += std::string(3000000, '-');
    line += " skip - ";
    Scan s(line + "\r\n0050- 1C02 SKIP\r\n");
    EXPECT_EQ(s.form.LongTable, (Table{"LCall", "158a", "160a", "skip", "1c02", "ldummy"}));
}

TEST(ListingWords, Decoding) {
    const std::pair<const char*, const char*> rows[] = {
        {"118a", "BCF 0x0A, 3h"},
        {"120a", "BCF 0x0A, 4h"},
        {"158a", "BSF 0x0A, 3h"},
        {"160a", "BSF 0x0A, 4h"},
        {"1283", "BCF 0x03, 5h"},
        {"1683", "BSF 0x03, 5h"},
        {"17ff", "BSF 0x7F, 7h"},
        {"04a3", "BCF 0x03, 5h"},
        {"05a3", "BSF 0x03, 5h"},
        {"04c3", "BCF 0x03, 6h"},
        {"05ff", "BSF 0x1F, 7h"},
        {"2034", ""},
        {"0934", ""},
        {"ldummy", ""},
        {"118A", "BCF 0x0A, 3h"},
        {"05A3", "BSF 0x03, 5h"},
        {"188a", "BCF 0x0A, 1h"},
        {"1c0a", "BSF 0x0A, 0h"},
        {"1000", "BCF 0x00, 0h"},
        {"0400", "BCF 0x00, 0h"},
        {"118", ""},
        {"118a0", ""},
        {"", ""},
        {"lxyz", ""},
        {"1g8a", ""},
        {"11ga", ""},
        {"118g", ""},
        {"04g3", ""},
        {"04ag", ""},
        {"0634", ""},
    };
    RecordingServices services;
    TForm1 form(services);
    for (const auto& [word, text] : rows) {
        EXPECT_EQ(form.ExtractLHexCode(word), text) << word;
    }
}

TEST(ListingWords, BinaryHelpers) {
    RecordingServices services;
    TForm1 form(services);
    EXPECT_EQ(form.HexToBin('0'), "0000");
    EXPECT_EQ(form.HexToBin('9'), "1001");
    EXPECT_EQ(form.HexToBin('A'), "1010");
    EXPECT_EQ(form.HexToBin('c'), "1100");
    EXPECT_EQ(form.HexToBin('F'), "1111");
    EXPECT_EQ(form.HexToBin('g'), "");
    EXPECT_EQ(form.HexToBin(' '), "");

    const struct {
        const char* digits;
        int32_t form;
        const char* hex;
    } rows[] = {
        {"111", 0, "7h"},
        {"111", 1, "0x07"},
        {"01010", 1, "0x0A"},
        {"1111111", 1, "0x7F"},
        {"", 0, "0h"},
        {"", 1, "0x00"},
        {"0000", 0, "0h"},
        {"10000", 0, "10h"},
        {"1x1", 0, "5h"},
        {"111111111", 1, "0x1FF"},
        {"1111111111111111111111111111111111111111", 0, "FFFFFFFFFFh"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(form.BinToHex(r.digits, r.form), r.hex) << r.digits;
    }

    // The register and bit fields of the 12-bit layout bbbf ffff.
    EXPECT_EQ(form.ExtractFile("05ff"), "0x1F");
    EXPECT_EQ(form.ExtractFile("04a3"), "0x03");
    EXPECT_EQ(form.ExtractBits("05ff"), "7h");
    EXPECT_EQ(form.ExtractBits("04a"), "5h");
    EXPECT_EQ(form.ExtractFile("04a"), "");
    EXPECT_EQ(form.ExtractFile("04ag"), "");
    EXPECT_EQ(form.ExtractBits("04"), "");
}

} // namespace
} // namespace marnolt::test
