// The later lines of a very long source, converted on a second thread while the run
// converts the earlier ones, and joined to them.
#include "TForm1.h"

#include <algorithm>

namespace marnolt {

namespace {

/// A scope no line can open: names never hold a line end.
constexpr std::string_view kNoScope = "\n";

/// How far back the scope of the first later line is looked for before the two-part
/// conversion is given up as not worth it.
constexpr size_t kScopeSearch = 100000;

} // namespace

std::unique_ptr<TForm1::TTail> TForm1::ConvertTail(size_t from, const TLoopStart& start) const {
    auto tail = std::make_unique<TTail>();
    TForm1& t = tail->form;
    t.tables_ = this; // read only, by both threads
    t.LongCursor = start.longCursor;
    t.SkipCursor = start.skipCursor;

    // The cursors in the long-branch and skip groups at line from: only lines that name a
    // long branch or a skip move them, each as the run itself will move them.
    // One sweep over the text of the earlier lines finds the places where a keyword may
    // start; only the lines holding one are looked at, and only in front of any ";",
    // where the mnemonic stands.
    t.cursorsOnly_ = true;
    const char* const textEnd = SourceLines[from - 1].data() + SourceLines[from - 1].size();
    size_t i = 0;
    for (const char* p = FindLongKeywordStart(SourceLines[0].data(), textEnd); p < textEnd;) {
        while (SourceLines[i].data() + SourceLines[i].size() <= p) {
            ++i;
        }
        const std::string_view line = SourceLines[i];
        if (p >= line.data() && HoldsLongKeyword(line.substr(0, line.find(';')))) {
            t.ConvertLineText(line);
            t.OutputLines.clear();
        }
        p = FindLongKeywordStart(std::max(p + 1, line.data() + line.size()), textEnd);
    }
    t.cursorsOnly_ = false;
    const int32_t longCursor = t.LongCursor;
    const int32_t skipCursor = t.SkipCursor;

    // The scope at line from is the one the nearest line before it opens, or the run's
    // first (none) when no line does. Whether and what a line opens depends on that line
    // alone, so each is tried with a scope no line can open.
    std::string scope = start.scope;
    for (size_t j = from; j-- > 0;) {
        if (from - j > kScopeSearch) {
            return nullptr;
        }
        t.ScopeLabel = kNoScope;
        t.ConvertLineText(SourceLines[j]);
        t.OutputLines.clear();
        t.LongCursor = longCursor;
        t.SkipCursor = skipCursor;
        if (t.ScopeLabel != kNoScope) {
            scope = t.ScopeLabel;
            break;
        }
    }
    t.ScopeLabel = scope;
    t.ErrorCount = 0;

    const size_t count = SourceLines.size();
    const size_t bytes = SourceText.size() / count * (count - from);
    ReserveOutput(t.OutputLines, count - from, bytes);
    for (size_t i = from; i < count; ++i) {
        t.ConvertLineText(SourceLines[i]);
    }
    return tail;
}

void TForm1::TakeTail(std::unique_ptr<TTail> done) {
    TForm1& tail = done->form;
    // The tail's lines join OutputLines where they are, and go to the output file from there.
    OutputLines.Adopt(std::move(tail.OutputLines));
    FeedSave();
    ErrorCount += tail.ErrorCount;
    ScopeLabel = std::move(tail.ScopeLabel);
    LongCursor = tail.LongCursor;
    SkipCursor = tail.SkipCursor;
    // The fields of the last line, as the run would have left them.
    CurrentLine = std::move(tail.CurrentLine);
    LabelField = std::move(tail.LabelField);
    Operand1 = std::move(tail.Operand1);
    Operand2 = std::move(tail.Operand2);
    Operand3 = std::move(tail.Operand3);
    CommentField = std::move(tail.CommentField);
    BitRegister = std::move(tail.BitRegister);
    BitIndex = std::move(tail.BitIndex);
    CodeLength = tail.CodeLength;
    OperandStart = tail.OperandStart;
    CommentPos = tail.CommentPos;
    MicrochipLine = tail.MicrochipLine;
    ImmediateFlag = tail.ImmediateFlag;
}

} // namespace marnolt
