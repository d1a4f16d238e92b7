// The data EEPROM: EEORG and EEDATA are read as the lines are converted, and their bytes are
// written once, at the end of the output, from the region's start (2100h) in address order.
//
// In the data EEPROM's region gpasm counts ORG and "$" in bytes of the hex file, two to each
// DE value, where MPASM counts words: "org 2110h" lands at EEPROM byte 08h under gpasm and
// 10h under MPASM. One "org 2100h" followed by the values in address order, each gap filled
// with the erased value, is read alike by both.
#include "TForm1.h"

#include "Chips.h"
#include "Text.h"

#include <algorithm>
#include <cstdio>

namespace marnolt {

namespace {

constexpr size_t kNone = std::string_view::npos;

/// The bytes of the data EEPROM region (2100h to 21FFh, F000h to F0FFh on the enhanced
/// parts): the bound of a part whose own data EEPROM size is not known.
constexpr uint32_t kEepromRegionBytes = 256;
/// What an erased data EEPROM byte holds.
constexpr std::string_view kErased = "0FFh";
/// The values a gap's DE line holds at most.
constexpr uint32_t kGapValuesPerLine = 16;
/// The addresses of any part's memory, program, configuration and data EEPROM: 0 to FFFFh.
constexpr int64_t kAddressSpace = 0x10000;
/// How deep an equate may name another before its value counts as unknown (a cycle).
constexpr int kMostEquateDepth = 16;

/// Where the quoted text opened at i closes, kNone when i opens none.
size_t QuoteClose(std::string_view s, size_t i) {
    return s[i] == '\'' || s[i] == '"' ? s.find(s[i], i + 1) : kNone;
}

/// The items of a list, cut at the commas outside quotes, each trimmed.
std::vector<std::string_view> SplitItems(std::string_view list) {
    std::vector<std::string_view> items;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size()) {
            if (const size_t close = QuoteClose(list, i); close != kNone) {
                i = close;
                continue;
            }
            if (list[i] != ',') {
                continue;
            }
        }
        items.push_back(TrimView(list.substr(start, i - start)));
        start = i + 1;
    }
    return items;
}

/// The characters of an item that is a quoted text of one or more characters, without the
/// quotes; empty when the item is none.
std::string_view TextOf(std::string_view item) {
    if (item.size() < 3 || (item.front() != '\'' && item.front() != '"') ||
        item.find(item.front(), 1) != item.size() - 1) {
        return {};
    }
    return item.substr(1, item.size() - 2);
}

/// Whether MPASM and gpasm read the byte alike inside a double-quoted text: gpasm reads "\"
/// as the start of an escape, '"' ends the text, and a control byte is better seen.
bool IsPlainTextByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F && c != '"' && c != '\\';
}

/// A byte's code as the output writes a character it does not quote ("0x5C").
std::string ByteCode(char c) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    return code;
}

/// Appends a text's characters as DE values: runs of plain characters in double quotes,
/// any other byte by its code.
void AppendText(std::string_view text, std::string& out) {
    bool open = false;
    bool first = true;
    for (const char c : text) {
        if (IsPlainTextByte(c)) {
            if (!open) {
                out.append(first ? "\"" : ",\"");
                open = true;
            }
            out += c;
        } else {
            out.append(open ? "\"," : first ? "" : ",").append(ByteCode(c));
            open = false;
        }
        first = false;
    }
    if (open) {
        out += '"';
    }
}

/// The operand of the line's directive as the line was read (tabs and names as written):
/// behind the word (and the label in front of it), up to the comment.
std::string_view OperandAsRead(std::string_view line, bool labelled) {
    size_t at = 0;
    for (int word = labelled ? 2 : 1; word > 0; --word) {
        while (at < line.size() && IsBlankOrControl(line[at])) {
            ++at;
        }
        while (at < line.size() && !IsBlankOrControl(line[at])) {
            ++at;
        }
    }
    size_t end = at;
    for (; end < line.size() && line[end] != ';'; ++end) {
        if (const size_t close = QuoteClose(line, end); close != kNone) {
            end = close;
        }
    }
    return TrimView(line.substr(at, end - at));
}

/// "10h", "0F000h": an address as messages and ORG give it.
std::string HexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(address));
    return text[0] >= 'A' ? "0" + std::string(text) : std::string(text);
}

} // namespace

/// Reads an EEORG address (or ORG's, or DS's size): numbers in the Parallax notations,
/// quoted characters, the source's equates, "%" (the data EEPROM origin), + - * / and
/// parentheses.
class TForm1::TEepromAddressReader {
public:
    TEepromAddressReader(TForm1& form, std::string_view text, int depth)
        : form_(form), text_(text), depth_(depth) {}

    bool Read(int64_t& value) {
        value = Sum();
        Skip();
        return ok_ && at_ == text_.size();
    }

private:
    TForm1& form_;
    std::string_view text_;
    size_t at_ = 0;
    int depth_;
    bool ok_ = true;
    int nesting_ = 0;
    static constexpr int kMostNesting = 64;
    static constexpr int64_t kBound = int64_t{1} << 40; // far past any address

    void Skip() {
        while (at_ < text_.size() && IsBlankOrControl(text_[at_])) {
            ++at_;
        }
    }
    bool Take(char c) {
        Skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    int64_t Checked(int64_t v) {
        ok_ = ok_ && v > -kBound && v < kBound;
        return ok_ ? v : 0;
    }
    int64_t Sum() {
        int64_t v = Product();
        while (ok_) {
            if (Take('+')) {
                v = Checked(v + Product());
            } else if (Take('-')) {
                v = Checked(v - Product());
            } else {
                break;
            }
        }
        return v;
    }
    int64_t Product() {
        int64_t v = Unary();
        while (ok_) {
            if (Take('*')) {
                v = Checked(v * Unary());
            } else if (Take('/')) {
                const int64_t d = Unary();
                ok_ = ok_ && d != 0;
                v = ok_ ? v / d : 0;
            } else {
                break;
            }
        }
        return v;
    }
    int64_t Unary() {
        // Parentheses and signs nest only so deep: a line of them must not exhaust the stack.
        if (!ok_ || ++nesting_ > kMostNesting) {
            ok_ = false;
            return 0;
        }
        int64_t v = 0;
        if (Take('-')) {
            v = -Unary();
        } else if (Take('(')) {
            v = Sum();
            ok_ = ok_ && Take(')');
        } else {
            Skip();
            v = Term();
        }
        --nesting_;
        return v;
    }
    int64_t Term();
    static bool Digits(std::string_view digits, int radix, int64_t& value);
};

bool TForm1::ReadPlainValue(std::string_view text, int64_t& value) {
    return TEepromAddressReader(*this, text, 0).Read(value);
}

bool TForm1::TEepromAddressReader::Digits(std::string_view digits, int radix, int64_t& value) {
    value = 0;
    bool any = false;
    for (const char c : digits) {
        if (c == '_') {
            continue;
        }
        const int d = IsHexDigit(c) ? HexValue(c) : 99;
        if (d >= radix || value > kBound) {
            return false;
        }
        value = value * radix + d;
        any = true;
    }
    return any;
}

int64_t TForm1::TEepromAddressReader::Term() {
    if (at_ >= text_.size()) {
        ok_ = false;
        return 0;
    }
    const char c = text_[at_];
    if (c == '\'' && at_ + 2 < text_.size() && text_[at_ + 2] == '\'') {
        at_ += 3;
        return static_cast<unsigned char>(text_[at_ - 2]);
    }
    size_t end = at_ + ((c == '$' || c == '%') ? 1 : 0);
    while (end < text_.size() && IsNameChar(text_[end])) {
        ++end;
    }
    const std::string_view word = text_.substr(at_, end - at_);
    at_ = end;
    int64_t value = 0;
    if (word == "%") {
        return form_.eepromOrigin_;
    }
    if (c == '$' || c == '%') {
        ok_ = ok_ && Digits(word.substr(1), c == '$' ? 16 : 2, value);
        return value;
    }
    if (word.empty() || !IsNameChar(c)) {
        ok_ = false;
        return 0;
    }
    if (c >= '0' && c <= '9') {
        const char last = LowerChar(word.back());
        const std::string_view body = word.substr(0, word.size() - 1);
        ok_ = ok_ && (word.size() > 2 && LowerChar(word[1]) == 'x' && word[0] == '0'
                          ? Digits(word.substr(2), 16, value)
                      : last == 'h' ? Digits(body, 16, value)
                      : last == 'b' ? Digits(body, 2, value)
                                    : Digits(word, 10, value));
        return value;
    }
    const std::string* equate = form_.EepromEquate(word);
    ok_ = ok_ && equate != nullptr && depth_ < kMostEquateDepth &&
          TEepromAddressReader(form_, *equate, depth_ + 1).Read(value);
    return value;
}

const std::string* TForm1::EepromEquate(std::string_view name) {
    if (!eepromEquatesRead_) {
        // The first definition of a name stands, as everywhere.
        for (const TDefinition& d : definitions_) {
            if (d.equate) {
                eepromEquates_.emplace(LowerCase(d.name), d.value);
            }
        }
        eepromEquatesRead_ = true;
    }
    const auto it = eepromEquates_.find(LowerCase(name));
    return it == eepromEquates_.end() ? nullptr : &it->second;
}

void TForm1::StartEeprom() {
    eepromData_.clear();
    eepromAt_.clear();
    eepromOrigin_ = 0;
    eepromDollars_ = 0;
    eepromEquates_.clear();
    eepromEquatesRead_ = false;
    mainIncludeLine_ = 0;
}

bool TForm1::TakeEepromLine(std::string_view label, bool eeorg, std::string_view operand,
                            TLineOutcome& outcome) {
    const std::string_view asRead = OperandAsRead(LineAsRead, !label.empty());
    std::string originName;
    const bool taken =
        eeorg ? TakeEepromOrigin(asRead) : TakeEepromData(operand, asRead, originName);
    if (!taken) {
        LabelField.clear(); // the line behind the marker holds its label already
        outcome = TLineOutcome::Failed;
        return true;
    }
    // The line stays where it stood as a comment, as DEVICE does; a label names the
    // program's origin, as every label does.
    if (!label.empty()) {
        AddOutputLine(label);
    }
    LabelField.clear();
    if (!originName.empty()) {
        AddOutputLine(originName + " SET $"); // a variable's name, in the first column
    }
    AddOutputLine("; " + CurrentLine);
    return true;
}

bool TForm1::TakeEepromOrigin(std::string_view asRead) {
    int64_t value = 0;
    if (!TEepromAddressReader(*this, asRead, 0).Read(value) || value < 0) {
        FailReason = "EEORG needs an address of numbers and equates: '" + std::string(asRead) +
                     "' is none the converter can work out";
        return false;
    }
    eepromOrigin_ = static_cast<uint32_t>(std::min<int64_t>(value, UINT32_MAX));
    return true;
}

bool TForm1::RejectFarOrigin(bool labelled, bool size) {
    const std::string_view asRead = OperandAsRead(LineAsRead, labelled);
    int64_t value = 0;
    if (!TEepromAddressReader(*this, asRead, 0).Read(value)) {
        return true; // names or "$": left to the assembler
    }
    if (value >= 0 && value <= (size ? kAddressSpace : kAddressSpace - 1)) {
        return true;
    }
    FailReason = size ? "DS " + std::string(asRead) + " takes the origin beyond the part's memory"
                      : "ORG " + std::string(asRead) + ": an address beyond the part's memory";
    return false;
}

/// The size of the data EEPROM that EEDATA may fill: the part's, else the whole region's.
uint32_t TForm1::EepromBytes() const {
    return Chip != nullptr && Chip->eepromBytes != 0 ? Chip->eepromBytes : kEepromRegionBytes;
}

bool TForm1::TakeEepromData(std::string_view operand, std::string_view asRead,
                            std::string& originName) {
    const std::vector<std::string_view> items = SplitItems(operand);
    const std::vector<std::string_view> read = SplitItems(asRead);
    std::string values;
    uint32_t bytes = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        const std::string_view item = items[k];
        if (item.empty() || item == "''" || std::count(item.begin(), item.end(), '\'') % 2 != 0) {
            // gpasm takes none of them.
            FailReason = item.empty()   ? "an empty item in the list"
                         : item == "''" ? "an empty string in the list"
                                        : "a quote left open";
            return false;
        }
        // A text's bytes as the line was read: a tab in the quotes is a blank by now.
        std::string_view text = TextOf(item);
        if (const std::string_view original = read.size() == items.size() ? TextOf(read[k]) : "";
            original.size() == text.size()) {
            text = original;
        }
        values.append(k == 0 ? "" : ",");
        if (text.size() > 1 || (text.size() == 1 && !IsPlainTextByte(text[0]))) {
            AppendText(text, values);
        } else {
            values.append(MpasmValue(item));
        }
        bytes += static_cast<uint32_t>(std::max<size_t>(text.size(), 1));
    }
    if (!CheckEepromBytes(bytes)) {
        return false;
    }
    // "$" is the program's origin at the line, which the end of the output is not: the line
    // keeps it in a name of its own.
    std::string name = "_code_at" + std::to_string(eepromDollars_ + 1);
    if (std::string written = OriginWritten(values, name); written != values) {
        ++eepromDollars_;
        originName = std::move(name);
        values = std::move(written);
    }
    eepromAt_.emplace(eepromOrigin_, eepromData_.size());
    eepromData_.push_back({eepromOrigin_, bytes, std::move(values), CommentField,
                           currentFile_ == 0 ? currentSourceLine_ : mainIncludeLine_,
                           currentSourceLine_, currentFile_});
    eepromOrigin_ += bytes;
    return true;
}

bool TForm1::CheckEepromBytes(uint32_t bytes) {
    const uint64_t end = uint64_t{eepromOrigin_} + bytes;
    if (end > EepromBytes()) {
        FailReason = "EEDATA writes past the end of the " +
                     (Chip != nullptr && Chip->eepromBytes != 0
                          ? text::UpperCase(Chip->name) + "'s " + std::to_string(EepromBytes()) +
                                " bytes of data EEPROM"
                          : std::to_string(EepromBytes()) + " bytes of the data EEPROM's region") +
                     " (byte " + HexAddress(static_cast<uint32_t>(end - 1)) + ")";
        return false;
    }
    // The runs written so far that could hold a byte of this one: the last that starts at
    // or before the origin, and the first behind it.
    auto it = eepromAt_.upper_bound(eepromOrigin_);
    const TEepromData* twice = nullptr;
    uint32_t at = 0;
    if (it != eepromAt_.begin()) {
        const TEepromData& before = eepromData_[std::prev(it)->second];
        if (before.address + before.bytes > eepromOrigin_) {
            twice = &before;
            at = eepromOrigin_;
        }
    }
    if (twice == nullptr && it != eepromAt_.end() && it->first < end) {
        twice = &eepromData_[it->second];
        at = it->first;
    }
    if (twice != nullptr) {
        // The lines behind keep the addresses the source gives them.
        eepromOrigin_ = static_cast<uint32_t>(end);
        FailReason = "EEDATA writes data EEPROM byte " + HexAddress(at) + ", which line " +
                     std::to_string(twice->line) +
                     (twice->file != currentFile_ ? " of " + ProgramFileName(twice->file) : "") +
                     " writes already";
        return false;
    }
    return true;
}

void TForm1::WriteEepromContents() {
    if (eepromData_.empty()) {
        return;
    }
    LabelField.clear();
    CommentField.clear();
    currentSourceLine_ = 0;
    // The region starts at 2100h on the mid-range parts, at F000h on the enhanced ones.
    const uint32_t region = Chip != nullptr && Chip->eepromAddress != 0 ? Chip->eepromAddress
                            : Chip != nullptr && Chip->enhanced         ? 0xF000
                                                                        : 0x2100;
    AddFormattedLine("org " + HexAddress(region), 2);
    NoteOutputLines();
    uint32_t at = 0;
    for (const auto& [address, index] : eepromAt_) {
        // A gap holds the erased value, which is what the part holds where nothing is written.
        std::string gap;
        for (; at < address; ++at) {
            gap.append(gap.empty() ? "DE " : ",").append(kErased);
            if ((at + 1) % kGapValuesPerLine == 0 || at + 1 == address) {
                AddFormattedLine(gap, 2);
                gap.clear();
            }
        }
        NoteOutputLines();
        const TEepromData& d = eepromData_[index];
        WriteTailLine("DE " + d.values, d.comment, d.sourceLine);
        at = d.address + d.bytes;
    }
}

void TForm1::WriteTailLine(const std::string& text, const std::string& comment,
                           uint32_t sourceLine) {
    // The line stands for the source line that gave it, with that line's comment.
    CommentField = comment;
    currentSourceLine_ = sourceLine;
    AddFormattedLine(text, 1);
    NoteOutputLines();
    CommentField.clear();
    currentSourceLine_ = 0;
}

void TForm1::WriteIdCharacters() {
    if (idCharacters_.values.empty()) {
        return;
    }
    LabelField.clear();
    CommentField.clear();
    currentSourceLine_ = 0;
    AddFormattedLine("errorlevel -220", 2);
    AddFormattedLine("org " + HexAddress(Chip->idAddress), 2);
    NoteOutputLines();
    WriteTailLine("DW " + idCharacters_.values, idCharacters_.comment, idCharacters_.sourceLine);
    AddFormattedLine("errorlevel +220", 2);
    NoteOutputLines();
}

} // namespace marnolt
