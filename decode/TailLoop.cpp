// The later lines of a very long source, converted on a second thread while the run
// converts the earlier ones, and joined to them.
#include "TForm1.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace marnolt {

namespace {

/// A scope no line can open: names never hold a line end.
constexpr std::string_view kNoScope = "\n";

/// How far back the scope of the second part's first line is looked for before that part
/// is given up as not worth it.
constexpr size_t kScopeSearch = 100000;

/// The cursors after the given line, where the cursor pass saw them move.
struct TCursorMark {
    size_t line;
    int32_t longCursor;
    int32_t skipCursor;
};

/// Sets the scope of form to the one in force at the given line: the one the nearest line
/// before it opens, or first when no line does. Whether and what a line opens depends on
/// that line alone, so each is tried with a scope no line can open. False when the search
/// would have to go back more than farthest lines.
bool SetScopeAt(TForm1& form, const TLineViews& lines, size_t line, const std::string& first,
                size_t farthest) {
    const int32_t longCursor = form.LongCursor;
    const int32_t skipCursor = form.SkipCursor;
    std::string scope = first;
    bool found = true;
    for (size_t j = line; j-- > 0;) {
        if (line - j > farthest) {
            found = false;
            break;
        }
        form.ScopeLabel = kNoScope;
        form.ConvertLineText(lines[j]);
        form.OutputLines.clear();
        form.LongCursor = longCursor;
        form.SkipCursor = skipCursor;
        if (form.ScopeLabel != kNoScope) {
            scope = form.ScopeLabel;
            break;
        }
    }
    form.ScopeLabel = scope;
    form.ErrorCount = 0;
    return found;
}

} // namespace

std::unique_ptr<TForm1::TTail> TForm1::ConvertTail(size_t from, const TLoopStart& start,
                                                   TFirstPart& first) const {
    auto tail = std::make_unique<TTail>();
    TForm1& t = tail->form;
    t.tables_ = this; // read only, by both threads
    t.LongCursor = start.longCursor;
    t.SkipCursor = start.skipCursor;

    // The cursors in the long-branch and skip groups at line from: only lines that name a
    // long branch or a skip move them, each as the run itself will move them.
    // One sweep over the text of the earlier lines finds the places where a keyword may
    // start; only the lines holding one are looked at, and only in front of any ";",
    // where the mnemonic stands. Where they moved is kept for the lines taken over later.
    t.cursorsOnly_ = true;
    std::vector<TCursorMark> marks;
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
            marks.push_back({i, t.LongCursor, t.SkipCursor});
        }
        p = FindLongKeywordStart(std::max(p + 1, line.data() + line.size()), textEnd);
    }
    t.cursorsOnly_ = false;
    if (!SetScopeAt(t, SourceLines, from, start.scope, kScopeSearch)) {
        return nullptr;
    }

    const size_t count = SourceLines.size();
    const auto convert = [this, count](TForm1& form, size_t begin, size_t end) {
        ReserveOutput(form.OutputLines, end - begin, SourceText.size() / count * (end - begin));
        for (size_t k = begin; k < end; ++k) {
            form.ConvertLineText(SourceLines[k]);
        }
    };
    convert(t, from, count);

    // Then the last two fifths of what the first part has still to do, for as long as that
    // is worth it; the first part stops where the piece starts. A piece is slower to make
    // than the first part's own lines (fresh memory, its scope to find), and the first part
    // done early has nothing to take back, so the piece is less than half.
    for (;;) {
        size_t begin = 0;
        size_t end = 0;
        {
            const std::lock_guard lock(first.mutex);
            if (first.limit - first.claimed < takeOverFrom_) {
                break;
            }
            end = first.limit;
            begin = end - std::max<size_t>((end - first.claimed) * 2 / 5, 1);
        }
        auto piece = std::make_unique<TTail>();
        TForm1& f = piece->form;
        f.tables_ = this;
        const auto mark = std::partition_point(
            marks.begin(), marks.end(), [begin](const TCursorMark& m) { return m.line < begin; });
        f.LongCursor = mark == marks.begin() ? start.longCursor : std::prev(mark)->longCursor;
        f.SkipCursor = mark == marks.begin() ? start.skipCursor : std::prev(mark)->skipCursor;
        // A piece whose scope lies further back than half its length is not worth it.
        if (!SetScopeAt(f, SourceLines, begin, start.scope, (end - begin) / 2)) {
            break;
        }
        {
            const std::lock_guard lock(first.mutex);
            if (first.claimed > begin) {
                continue; // the first part got there meanwhile: look again
            }
            first.limit = begin;
        }
        convert(f, begin, end);
        tail->takenOver.push_back(std::move(piece));
    }
    return tail;
}

void TForm1::TakeTail(std::unique_ptr<TTail> done) {
    TForm1& tail = done->form;
    // The lines taken over from the first part, then the tail's own, join OutputLines where
    // they are, and go to the output file from there.
    for (auto piece = done->takenOver.rbegin(); piece != done->takenOver.rend(); ++piece) {
        OutputLines.Adopt(std::move((*piece)->form.OutputLines));
        ErrorCount += (*piece)->form.ErrorCount;
    }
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
