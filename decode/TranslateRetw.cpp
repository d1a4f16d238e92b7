// RETW: a table of literal returns, one RETLW per value and per character of a string.
#include "TForm1.h"

#include "Text.h"

namespace marnolt {

namespace {

/// The working texts of one RETW list while it is read.
struct RetwReader {
    TForm1& form;
    std::string buffer; // collected since the last quote or element end
    std::string prefix; // in front of the opening quote
    std::string quoted; // between the quotes
    bool inside = false;
    bool firstLine = true;

    void Write(const std::string& text) {
        form.AddFormattedLine(text, firstLine ? 1 : 2);
        firstLine = false;
    }

    void Take(char c) {
        if (c != '\'') {
            buffer += c;
            return;
        }
        inside = !inside;
        (inside ? prefix : quoted) = std::move(buffer);
        buffer.clear();
    }

    /// Writes the element read so far and starts the next one.
    void EndElement() {
        prefix = Trim(prefix);
        buffer = Trim(buffer);
        if (!quoted.empty()) {
            WriteString(buffer);
        } else {
            WriteValue();
        }
        buffer.clear();
        prefix.clear();
        quoted.clear();
    }

    /// The prefix goes with the first character, the suffix with the last.
    void WriteString(const std::string& suffix) {
        const size_t n = quoted.size();
        for (size_t k = 0; k < n; ++k) {
            std::string line = "RETLW ";
            if (k == 0) {
                line += prefix;
            }
            line += '\'';
            line += quoted[k];
            line += '\'';
            if (k + 1 == n) {
                line += suffix;
            }
            Write(line);
        }
    }

    /// Only the operand right behind the first operator is rewritten; the one in front of
    /// it and everything from a second operator on keep their source notation.
    void WriteValue() {
        const int32_t e = form.TestForMathExpr(buffer, 1);
        if (e == 0) {
            Write("RETLW " + form.FormatNumber(buffer));
            return;
        }
        const std::string left = Copy(buffer, 1, e);
        const std::string right = CopyFrom(buffer, e + 1);
        const int32_t f = form.TestForMathExpr(right, 1);
        if (f == 0) {
            Write("RETLW " + left + form.FormatNumber(right));
        } else {
            Write("RETLW " + left + form.FormatNumber(Copy(right, 1, f - 1)) + CopyFrom(right, f));
        }
    }
};

} // namespace

int32_t TForm1::ExtractRETW() {
    const int32_t count = CodeLength - OperandStart + 1;
    if (count <= 0 || OperandStart < 1 || static_cast<size_t>(OperandStart) > CurrentLine.size()) {
        return 1;
    }
    const std::string_view t =
        TrimView(std::string_view(CurrentLine)
                     .substr(static_cast<size_t>(OperandStart) - 1, static_cast<size_t>(count)));
    RetwReader reader{*this, {}, {}, {}, false, true};
    for (size_t k = 0; k < t.size(); ++k) {
        const bool last = k + 1 == t.size();
        // A comma inside quotes is a character of the string; a final comma stays on
        // the last element.
        if (t[k] == ',' && !reader.inside && !last) {
            reader.EndElement();
            continue;
        }
        reader.Take(t[k]);
        if (last) {
            reader.EndElement();
        }
    }
    return 1;
}

} // namespace marnolt
