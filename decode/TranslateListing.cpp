// Long calls, long jumps, page sets and skips: the page-select and bit-test words that
// SPASM chose for them, taken from the listing and decoded back into instructions.
#include "TForm1.h"

#include "Text.h"

#include <algorithm>

namespace marnolt {

namespace {

/// One listing-resolved branch: the groups it takes its words from, and the transfer
/// written behind the page bits (none for a page set, which selects a page and stays).
struct LongForm {
    std::vector<int32_t> TForm1::*groups;
    std::string_view transfer; // empty for none
    std::string_view name;     // the mnemonic, as reasons name it
    std::string_view keyword;  // the mnemonic in lower case, one blank on each side
};

/// Whether the form's line may be translated: a long call's CALL must reach its target.
bool CallReaches(TForm1& form, const LongForm& f) {
    return form.RejectBitTarget(form.Operand1) &&
           (f.transfer != "CALL " || form.RejectUpperHalfCall(f.keyword));
}

/// Without a listing the assembler selects the target's page itself: PAGESEL writes
/// exactly the page bits of the page the target lies on.
int32_t TranslateLongByAssembler(TForm1& form, const LongForm& f) {
    if (!form.ExtractSingleParameter() || !CallReaches(form, f)) {
        return 0;
    }
    form.ScopeLocalLabel(form.Operand1);
    form.AddFormattedLine({"PAGESEL ", form.Operand1}, 1, form.PageSelectWords());
    if (!f.transfer.empty()) {
        form.AddFormattedLine({f.transfer, form.Operand1}, 2);
    }
    return 1;
}

/// Whether the text is a word as a listing prints it: four hex digits.
bool IsListedWord(std::string_view w) {
    return w.size() == 4 &&
           std::all_of(w.begin(), w.end(), [](char c) { return HexValue(c) >= 0; });
}

/// Whether a listed word is the CALL or GOTO of a long branch without page words, or, for a
/// page set, no word at all.
bool IsTransferWord(const std::string& w, bool transfer, bool twelveBit) {
    if (!transfer) {
        return w.empty() || w[0] == 'l';
    }
    if (!IsListedWord(w)) {
        return false;
    }
    const auto word = static_cast<uint16_t>(std::stoi(w, nullptr, 16));
    const auto d = isa::Decode(word, twelveBit ? isa::TCore::Twelve : isa::TCore::Fourteen);
    return d && (d->instruction->mnemonic == "call" || d->instruction->mnemonic == "goto");
}

constexpr LongForm kLCallForm{&TForm1::LCallGroups, "CALL ", "LCALL", " lcall "};
constexpr LongForm kLJmpForm{&TForm1::LJmpGroups, "GOTO ", "LJMP", " ljmp "};
constexpr LongForm kLSetForm{&TForm1::LSetGroups, "", "LSET", " lset "};

/// The reason of a line whose listing line shows words of no page selection of the part.
std::string NoPageWords(const LongForm& f, std::string_view first, std::string_view second) {
    if (!IsListedWord(first)) {
        return "the listing shows no words for this " + std::string(f.name);
    }
    std::string words = text::UpperCase(first);
    if (IsListedWord(second)) {
        words += ' ';
        words += text::UpperCase(second);
    }
    return "the listing's words " + words + " for this " + std::string(f.name) +
           " select no page of this processor: it is not the listing of this source";
}

/// A page set that makes no word: its line stays as a comment, behind its label, which
/// names the address on a line of its own.
void KeepAsComment(TForm1& form) {
    if (!form.LabelField.empty()) {
        form.AddOutputLine(form.LabelField);
    }
    form.AddOutputLine("; " + form.CurrentLine);
}

/// Takes the next group of the form's kind at or after LongCursor. Groups of other kinds
/// that it passes are left behind the cursor for good; a search that finds nothing
/// moves nothing.
int32_t TranslateLong(TForm1& form, const LongForm& f) {
    if (form.FromSourceAlone) {
        return TranslateLongByAssembler(form, f);
    }
    // A CALL that cannot reach its target is refused by the assembler, which lists no
    // words for it.
    if (!form.ExtractSingleParameter() || !CallReaches(form, f)) {
        return 0;
    }
    const std::vector<int32_t>& groups = form.*f.groups;
    const auto next = std::lower_bound(groups.begin(), groups.end(), form.LongCursor);
    if (next == groups.end() || static_cast<size_t>(*next) + 2 >= form.LongTable.size()) {
        // A part with a single page has no page bits: a page set makes no word there, and
        // its listing line shows none.
        if (f.transfer.empty() && form.Chip != nullptr &&
            form.Chip->programWords <= form.Chip->pageWords) {
            KeepAsComment(form);
            return 1;
        }
        form.FailReason = "the listing shows no words for this " + std::string(f.name);
        return 0;
    }
    const auto i = static_cast<size_t>(*next);
    // The group counts as used even when its first word turns out not to decode, or its
    // listing line turns out to be of another line.
    form.LongCursor = *next + 2;
    if (std::string foreign = form.ForeignListingLine(i); !foreign.empty()) {
        form.FailReason = std::move(foreign);
        return 0;
    }
    const std::string& word = form.LongTable[i + 1];
    const std::string first = form.ExtractLHexCode(word);
    if (first.empty()) {
        // A part with a single page has no page bits: the listing shows the transfer alone
        // (a page set, nothing), and the line is a plain CALL or GOTO.
        if (!IsTransferWord(word, !f.transfer.empty(), form.TwelveBitPart)) {
            form.FailReason = NoPageWords(f, word, form.LongTable[i + 2]);
            return 0;
        }
        form.ScopeLocalLabel(form.Operand1);
        if (!f.transfer.empty()) {
            form.AddFormattedLine({f.transfer, form.Operand1}, 1);
        } else {
            KeepAsComment(form);
        }
        return 1;
    }
    form.AddFormattedLine(first, 1);
    if (const std::string second = form.ExtractLHexCode(form.LongTable[i + 2]); !second.empty()) {
        form.AddFormattedLine(second, 2);
    }
    form.ScopeLocalLabel(form.Operand1);
    if (!f.transfer.empty()) {
        form.AddFormattedLine({f.transfer, form.Operand1}, 2);
    }
    return 1;
}

} // namespace

int32_t TForm1::ExtractLCALL() {
    return TranslateLong(*this, kLCallForm);
}
int32_t TForm1::ExtractLJMP() {
    return TranslateLong(*this, kLJmpForm);
}
int32_t TForm1::ExtractLSET() {
    return TranslateLong(*this, kLSetForm);
}

int32_t TForm1::ExtractSKIP() {
    if (FromSourceAlone) {
        if (!RejectAnyOperand()) {
            return 0;
        }
        // A bit that always reads the same skips the next word wherever the SKIP lies:
        // bit 7 of PCLATH is unimplemented and reads 0 on the 14-bit parts, bit 7 of FSR
        // reads 1 on the 12-bit ones.
        AddFormattedLine(TwelveBitPart ? "BTFSS FSR,7" : "BTFSC PCLATH,7", 1);
        return 1;
    }
    // SPASM picks the test for each SKIP by its address, so every SKIP has a word of its
    // own, taken in listing order.
    if (SkipCursor < 0 || static_cast<size_t>(SkipCursor) >= SkipGroups.size()) {
        FailReason = "the listing shows no words for this SKIP";
        return 0;
    }
    const auto g = static_cast<size_t>(SkipGroups[static_cast<size_t>(SkipCursor)]);
    ++SkipCursor;
    // A SKIP that fails still takes its word, which is not the next SKIP's.
    if ((!RejectAnyOperand()) || g + 1 >= LongTable.size()) {
        return 0;
    }
    const std::string& w = LongTable[g + 1];
    // A word of 12 bits is the 12-bit assembler's one skip, BTFSS FSR,7, whose bit 7 reads 1,
    // on any part; a 14-bit word is a test of a PCLATH bit.
    const std::string test = w.size() != 4        ? std::string()
                             : IsTwelveBitWord(w) ? std::string("BTFSS fsr,7h")
                                                  : DecodeBitWord(w, "BTFSC ", "BTFSS ");
    if (test.empty() && !IsListedWord(w)) {
        FailReason = "the listing shows no words for this SKIP";
        return 0;
    }
    if (test.empty()) {
        FailReason = "the listing's word " + text::UpperCase(w) +
                     " for this SKIP is no bit test of this processor: it is not the listing "
                     "of this source";
        return 0;
    }
    AddFormattedLine(test, 1);
    return 1;
}

} // namespace marnolt
