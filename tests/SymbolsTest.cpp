// The symbol table: default bit names, listing labels and equates, lookups, scoping.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

class Symbols : public ::testing::Test {
protected:
    TNullWindowServices services;
    TForm1 form{services};
    void SetUp() override { form.SeedSymbolTable(); }
    std::string ValueOf(const std::string& name) {
        const int32_t at = form.TestIfLabelExists(name);
        return at < 0 ? "<none>" : form.SymbolTable[static_cast<size_t>(at) + 1];
    }
};

TEST_F(Symbols, SeedingGivesTheDefaultPairsInOrder) {
    EXPECT_EQ(form.SymbolTable.size(), 356u);
    EXPECT_EQ(form.TestIfLabelExists("c"), 0);
    EXPECT_EQ(form.TestIfLabelExists("C"), 0);
    EXPECT_EQ(form.SymbolTable[1], "status.c");
    EXPECT_EQ(form.TestIfLabelExists("status.c"), -1); // a value, not a name
    EXPECT_EQ(ValueOf("adif"), "pir1.adif");
    EXPECT_EQ(ValueOf("go_done"), "adcon0.go_done");
    EXPECT_EQ(ValueOf("vren"), "vrcon.vren");
    EXPECT_EQ(ValueOf("s"), "sspstat.s");
    EXPECT_EQ(form.TestIfLabelExists("stat"), -1); // short names match whole names only
    EXPECT_EQ(form.SymbolTable[346], "vren");
    // RD is the Parallax assembler's port D, not the EEPROM read bit of the 16F87x table.
    EXPECT_EQ(ValueOf("rd"), "<none>");
    EXPECT_EQ(ValueOf("wr"), "eecon1.wr");
    // The Parallax assembler's older names of the timer interrupt bits come last.
    EXPECT_EQ(ValueOf("rtif"), "intcon.t0if");
    EXPECT_EQ(ValueOf("RTIE"), "intcon.t0ie");
    EXPECT_EQ(ValueOf("rtcc"), "<none>"); // a register, rewritten where registers stand
    // The headers call the power-down and time-out bits NOT_PD and NOT_TO.
    EXPECT_EQ(form.SymbolTable[352], "pd");
    EXPECT_EQ(form.SymbolTable[353], "status.not_pd");
}

/// Listing lines and the pair each adds (empty: none), applied in order: later rows may
/// refer to earlier ones.
const std::pair<const char*, const char*> kListingRows[] = {
    {"0000 =000C   count   =   12   ; loop counter", "count=000c"},
    {"0000 =0005   led   =   ra.2   ; lamp", "led=ra.2"},
    {"0000 =0005   lamp   equ   led   ; alias", "lamp=ra.2"},
    {"0000 =0006   mask   =   led+1   ; next pin", "mask=ra+1.2"},
    // A chain of bit equates a number apart: each link is its register and bit, whatever
    // the links before it.
    {"0000 =0007   mask2   =   mask+1   ; chained", "mask2=ra+2.2"},
    {"0000 =0008   mask3   =   mask2+1   ; chained", "mask3=ra+3.2"},
    {"0000 =0005   mask4   =   mask3-3   ; chained", "mask4=ra.2"},
    {"0000 =0004   mask5   =   mask4-1   ; chained", "mask5=ra-1.2"},
    {"0000 =0010   mask6   =   mask2+0Eh   ; chained", "mask6=ra+16.2"},
    {"0012 =0012   start   ; entry", "start=0012"},
    {"0000 =000C   cnt2   =   12", ""},
    {"=000C   cnt3   =   12   ; x", ""},
    {"0000 =0003   flag0   =   status.0+1   ; moved", "flag0=status+1.0"},
    {"0000 =0004   half   EQU   .5   ; dot first", "half=0004"},
    {"0000 =0004   half2   =   5.   ; dot last", "half2=0004"},
    {"0000 =0004   off   =   count+1   ; plain", "off=000c+1"},
    // A chain of equates: a link whose value is an expression stays a name, so that the
    // values do not grow with the chain.
    {"0000 =0005   off2   =   off+1   ; chained", "off2=off+1"},
    {"0000 =0006   off3   =   off2+1   ; chained", "off3=off2+1"},
    {"0000 =0004   neg   =   nothere-1   ; unknown", "neg=-1"},
    {"0000 =0004   other   =   nothere   ; unknown", "other=0004"},
    {"0000 =00AB   Mixed   = 1   ; name lowered", "mixed=00ab"},
    {"0000 =00ABx   bad   = 1   ; no blank after digits", ""},
    {"0000 =00A   short   ; three digits", ""},
    {"0000 =00", ""},
    {"0000 ==00AB   eq   ; double", ""},
    {"\t0000 =0020\tTabbed\t=\t32\t; tabs", "tabbed=0020"},
    {"0000 =0007   c   =   7   ; shadows a default", "c=0007"},
    {"0000 =0002   tick   =   rtif   ; an older name", "tick=intcon.t0if"},
    {"0012   late   ; x = 1", ""},
    {"0000 =0009   spare ; = 9", "spare=0009"},
};

TEST_F(Symbols, ListingLines) {
    for (const auto& [line, pair] : kListingRows) {
        const size_t before = form.SymbolTable.size();
        form.ExtractLabelOrEquate(line);
        if (*pair == '\0') {
            EXPECT_EQ(form.SymbolTable.size(), before) << line;
        } else {
            ASSERT_EQ(form.SymbolTable.size(), before + 2) << line;
            EXPECT_EQ(form.SymbolTable[before] + "=" + form.SymbolTable[before + 1], pair) << line;
        }
    }
    // The source's own names take over from the built-in ones.
    EXPECT_EQ(ValueOf("c"), "0007");
}

TEST_F(Symbols, ListingLinesReadFromTheListingGiveTheSameTable) {
    // The read of the listing passes over lines that cannot hold a symbol: it must pass
    // over no line that adds one.
    std::string listing;
    for (const auto& [line, pair] : kListingRows) {
        listing.append(line).append("\r\n");
        form.ExtractLabelOrEquate(line);
    }
    TempDir dir;
    WriteFile(dir / "prog.lst", listing);
    TNullWindowServices readServices;
    TForm1 read(readServices);
    read.SourceFileName = dir / "prog.src";
    read.SeedSymbolTable();
    ASSERT_TRUE(read.ExtractLabelsAndEquates());
    EXPECT_EQ(read.SymbolTable, form.SymbolTable);
}

TEST_F(Symbols, LocalLoop) {
    form.ScopeLabel = "main";
    EXPECT_EQ(form.LocalLoop(":loop"), "main_loop");
    EXPECT_EQ(form.LocalLoop("a:b"), "a_b");
    EXPECT_EQ(form.LocalLoop("a:b:c"), "a_b:c");
    EXPECT_EQ(form.LocalLoop("sub"), "sub");
    form.ScopeLabel.clear();
    EXPECT_EQ(form.LocalLoop(":loop"), "_loop");
}

TEST(SymbolsRun, DefinitionsAndDirectivesBehindABlankAreRead) {
    // The reading of the source for its names passes over most lines behind a blank by their
    // first bytes; these are the ones it must still read, beside instructions it must not.
    const struct {
        const char* source;
        const char* written; // a line the output holds, or "" for none of page_
    } rows[] = {
        {"\tpage equ 5\r\n\tmov w,#page\r\n", "page_ equ 5"},
        {"\tpage = 5\r\n\tmov w,#page\r\n", "page_ equ 5"},
        {"\tpage ds 1\r\n\tmov w,page\r\n", "MOVF page_,w"},
        {"\t#define page 5\r\n\tmov w,#page\r\n", "#define page_ 5"},
        {"\tcblock 20h\r\n\tpage\r\n\tendc\r\n\tmov w,page\r\n", "MOVF page_,w"},
        {"\tdevice pic16f84\r\n", "LIST P = pic16f84"},
        {"\tfoo device pic16f84\r\n", "LIST P = pic16f84"},
        {"\tinclude '16f84.h'\r\n", "LIST P = pic16f84"},
        {"\t.osc hs\r\n\tdevice pic16f84\r\n", "__CONFIG _HS_OSC"},
        {"\tmov page,w\r\n\tdjnz page,$\r\n\tcall page\r\n", ""},
    };
    for (const auto& r : rows) {
        const Conversion c = Convert(r.source);
        if (*r.written == '\0') {
            EXPECT_EQ(c.asmText.find("page_"), std::string::npos) << r.source;
        } else {
            EXPECT_NE(c.asmText.find(r.written), std::string::npos) << r.source << c.asmText;
        }
    }
}

TEST(SymbolsRun, LocalTargetBeforeAnyGlobalLabel) {
    const auto body = Body({"  call :x"}, "0000 =0005   led   =   ra.2   ; lamp\r\n");
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0], "             CALL _x                    ");
}

} // namespace
} // namespace marnolt::test
