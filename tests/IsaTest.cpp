// The instruction set's table: patterns read at compile time, every row's words read back
// on every core it has, the enhanced core's own words, the assembler's special words.
#include "Isa.h"
#include "Verify.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace marnolt::test {
namespace {

using isa::TCore;

// The masks and values come out of the pattern text while compiling.
static_assert(isa::TPattern("01 00bb bfff ffff").mask == 0x3C00);
static_assert(isa::TPattern("01 00bb bfff ffff").value == 0x1000);
static_assert(isa::TPattern("00 0001 0OOO OOII").mask == 0x3F80);
static_assert(isa::TPattern("00 0001 0OOO OOII").written == 0x0003);
static_assert(isa::TPattern("101k kkkk kkkk").bits == 12);
static_assert(isa::TPattern("").bits == 0);

/// The largest value every field of a pattern holds (TRIS: its highest port).
isa::TFields LargestFields(std::string_view pattern) {
    const auto most = [pattern](char letter) {
        return (int64_t{1} << isa::FieldBits(pattern, letter)) - 1;
    };
    return {most('f'), most('d'), most('b'), most('k'), most('n'), most('m')};
}

TEST(Isa, EveryRowReadsBackOnEveryCoreItHas) {
    for (const isa::TInstruction& row : isa::AllInstructions()) {
        for (const TCore core : {TCore::Twelve, TCore::Fourteen, TCore::Enhanced}) {
            if (!row.Has(core)) {
                continue;
            }
            const std::string_view pattern = row.On(core).text;
            for (const isa::TFields& fields : {isa::TFields{}, LargestFields(pattern)}) {
                if (row.operands == isa::TOperands::Port && fields.f == 0) {
                    continue; // TRIS takes the ports 5 to 7 only
                }
                const uint16_t word = isa::Encode(pattern, fields);
                const auto d = isa::Decode(word, core);
                ASSERT_TRUE(d) << row.mnemonic << ' ' << pattern;
                EXPECT_EQ(d->instruction, &row) << row.mnemonic << ' ' << std::hex << word;
                EXPECT_EQ(d->fields.f, fields.f) << row.mnemonic;
                EXPECT_EQ(d->fields.k, fields.k) << row.mnemonic;
            }
        }
    }
}

/// A word read back the long way: the first row whose pattern matches it, each field read
/// bit by bit from the pattern's text.
std::optional<isa::TDecoded> DecodeByEveryRow(uint16_t word, TCore core) {
    const auto field = [word](std::string_view pattern, char letter) {
        int64_t value = 0;
        int at = isa::TPattern(pattern.data()).bits;
        for (const char c : pattern) {
            at -= c == ' ' ? 0 : 1;
            if (c == letter) {
                value = value << 1 | ((word >> at) & 1);
            }
        }
        return value;
    };
    for (const isa::TInstruction& row : isa::AllInstructions()) {
        const isa::TPattern& p = row.On(core);
        if (!p.Matches(word)) {
            continue;
        }
        const isa::TFields fields{field(p.text, 'f'), field(p.text, 'd'), field(p.text, 'b'),
                                  field(p.text, 'k'), field(p.text, 'n'), field(p.text, 'm')};
        if (row.operands == isa::TOperands::Port && fields.f < 5) {
            continue;
        }
        return isa::TDecoded{&row, fields};
    }
    return std::nullopt;
}

TEST(Isa, EveryWordReadsAsTheFirstRowThatMatchesIt) {
    // Decode looks a word's rows up by its top bits: it must find what a walk over every row
    // finds, for every word of every core and a few too wide for it.
    for (const TCore core : {TCore::Twelve, TCore::Fourteen, TCore::Enhanced}) {
        for (uint32_t word = 0; word < 0x4400; ++word) {
            const auto expected = DecodeByEveryRow(static_cast<uint16_t>(word), core);
            const auto d = isa::Decode(static_cast<uint16_t>(word), core);
            ASSERT_EQ(d.has_value(), expected.has_value()) << std::hex << word;
            if (!d) {
                continue;
            }
            ASSERT_EQ(d->instruction, expected->instruction) << std::hex << word;
            const isa::TFields& a = d->fields;
            const isa::TFields& b = expected->fields;
            ASSERT_EQ(std::tie(a.f, a.d, a.b, a.k, a.n, a.m),
                      std::tie(b.f, b.d, b.b, b.k, b.n, b.m))
                << std::hex << word;
        }
    }
}

TEST(Isa, WordsOfEachCore) {
    const std::vector<std::tuple<uint16_t, TCore, std::string_view>> rows{
        // The enhanced core's own, and what the same words are on the 14-bit core; each text
        // assembles back to its word with gpasm.
        {0x0021, TCore::Enhanced, "MOVLB 01h"},
        {0x0020, TCore::Fourteen, "NOP"},
        {0x3185, TCore::Enhanced, "MOVLP 05h"},
        {0x3185, TCore::Fourteen, "MOVLW 85h"},
        {0x3201, TCore::Enhanced, "BRA $+02h"},
        {0x33FF, TCore::Enhanced, "BRA $+00h"},
        {0x33FD, TCore::Enhanced, "BRA $-02h"},
        {0x000B, TCore::Enhanced, "BRW"},
        {0x000A, TCore::Enhanced, "CALLW"},
        {0x000A, TCore::Fourteen, "DW 000Ah"},
        {0x0001, TCore::Enhanced, "RESET"},
        {0x0012, TCore::Enhanced, "MOVIW FSR0++"},
        {0x001D, TCore::Enhanced, "MOVWI --FSR1"},
        {0x3F41, TCore::Enhanced, "MOVIW 01h[FSR1]"},
        {0x3FBF, TCore::Enhanced, "MOVWI -01h[FSR0]"},
        {0x3160, TCore::Enhanced, "ADDFSR FSR1,-20h"},
        {0x3503, TCore::Enhanced, "LSLF 03h,W"},
        {0x3503, TCore::Fourteen, "RETLW 03h"},
        {0x3DFF, TCore::Enhanced, "ADDWFC 7Fh,F"},
        {0x3EFF, TCore::Enhanced, "ADDLW 0FFh"},
        {0x3FFF, TCore::Fourteen, "ADDLW 0FFh"},
        {0x0103, TCore::Enhanced, "CLRW"},
        {0x0166, TCore::Fourteen, "CLRW"},
        {0x0066, TCore::Enhanced, "TRIS 06h"},
        {0x0040, TCore::Enhanced, "DW 0040h"},
        {0x0040, TCore::Fourteen, "NOP"},
    };
    for (const auto& [word, core, text] : rows) {
        EXPECT_EQ(verify::Disassemble(word, core), text) << std::hex << word;
    }
}

TEST(Isa, TheWordsAnAssemblerWritesForIgnoredBits) {
    // gpasm writes CLRW as 0103h and the literal operations with their ignored bits clear.
    const auto word = [](std::string_view mnemonic, TCore core, const isa::TFields& fields) {
        return isa::Encode(isa::FindInstruction(mnemonic)->On(core).text, fields);
    };
    EXPECT_EQ(word("clrw", TCore::Fourteen, {}), 0x0103);
    EXPECT_EQ(word("movlw", TCore::Fourteen, {.k = 0x3F}), 0x303F);
    EXPECT_EQ(word("addlw", TCore::Fourteen, {.k = 1}), 0x3E01);
    EXPECT_EQ(word("nop", TCore::Fourteen, {}), 0x0000);
    EXPECT_EQ(word("goto", TCore::Twelve, {.k = 0x1FF}), 0x0BFF);
    EXPECT_FALSE(isa::FindInstruction("addlw")->Has(TCore::Twelve));
    EXPECT_FALSE(isa::FindInstruction("movlb")->Has(TCore::Fourteen));
    // A word wider than the core holds no instruction of it.
    EXPECT_FALSE(isa::Decode(0x1000, TCore::Twelve));
    EXPECT_FALSE(isa::Decode(0x4000, TCore::Fourteen));
}

} // namespace
} // namespace marnolt::test
