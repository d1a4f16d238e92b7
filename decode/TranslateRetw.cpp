// RETW: a table of literal returns, one RETLW per value and per character of a string.
#include "TForm1.h"

#include "Text.h"

#include <string_view>

namespace marnolt {

namespace {

constexpr size_t kNone = std::string_view::npos;

/// Reads an item's quotes: where a string of more than one character opens and closes
/// (kNone when there is none). False for an item the list cannot hold: an empty one, a
/// quote left open, an empty string, or a string beside other quoted characters.
bool ReadItem(std::string_view item, size_t& open, size_t& close) {
    open = close = kNone;
    size_t quoted = 0;
    for (size_t i = 0; i < item.size(); ++i) {
        if (item[i] != '\'') {
            continue;
        }
        const size_t end = item.find('\'', i + 1);
        if (end == kNone || end == i + 1) {
            return false; // no closing quote, or no character between the two
        }
        ++quoted;
        if (end - i > 2 && open == kNone) {
            open = i;
            close = end;
        }
        i = end;
    }
    return !item.empty() && (open == kNone || quoted == 1);
}

/// The texts an item is written with: the value of a line, and the value finished. Kept
/// from item to item, so that their room is.
struct TItemText {
    std::string value;
    std::string finished;
};

/// The RETLW lines of one item: a value as every operand is written, or a string of several
/// characters, one line per character, with the text in front of it on the first and the
/// text behind it on the last.
void WriteItem(TForm1& form, std::string_view item, bool& firstLine, TItemText& text) {
    const auto write = [&form, &firstLine, &text](std::string_view value) {
        text.finished.clear();
        if (value.find('/') == std::string_view::npos) {
            form.AppendFinishedOperand(value, text.finished);
        } else {
            form.AppendFinishedOperand(WithComplementMarks(value), text.finished);
        }
        form.AddFormattedLine({"RETLW ", text.finished}, firstLine ? 1 : 2);
        firstLine = false;
    };
    size_t open = kNone;
    size_t close = kNone;
    ReadItem(item, open, close);
    if (open == kNone) {
        write(item);
        return;
    }
    std::string& value = text.value;
    for (size_t k = open + 1; k < close; ++k) {
        value.assign(k == open + 1 ? item.substr(0, open) : std::string_view());
        value += '\'';
        value += item[k];
        value += '\'';
        if (k + 1 == close) {
            value.append(item.substr(close + 1));
        }
        write(value);
    }
}

/// Calls each with the items of a list, cut at the commas outside quotes, until it answers
/// false; false then.
template <typename Each> bool ForEachItem(std::string_view list, Each each) {
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] == '\'') {
            const size_t end = list.find('\'', i + 1);
            i = end == kNone ? list.size() - 1 : end;
        } else if (i == list.size() || list[i] == ',') {
            if (!each(list.substr(start, i - start))) {
                return false;
            }
            start = i + 1;
        }
    }
    return true;
}

} // namespace

int32_t TForm1::ExtractRETW() {
    const std::string_view list = PrepareOperandText(operandText_);
    // Every item is read before the first is written, so that a bad one leaves nothing.
    const bool readable = ForEachItem(list, [this](std::string_view item) {
        size_t open = kNone;
        size_t close = kNone;
        if (!ReadItem(item, open, close)) {
            FailReason =
                item.empty() ? "an empty item in the list" : "a string the list cannot hold";
            return false;
        }
        return RejectWorkingRegisterTerm(item);
    });
    if (!readable) {
        return 0;
    }
    bool firstLine = true;
    TItemText text;
    ForEachItem(list, [this, &firstLine, &text](std::string_view item) {
        WriteItem(*this, item, firstLine, text);
        return true;
    });
    return 1;
}

} // namespace marnolt
