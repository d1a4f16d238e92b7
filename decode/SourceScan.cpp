// What the source defines and names before any line is converted: the processor, however
// it is given; the settings of dot directives; the names MPASM cannot keep as written.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace marnolt {

namespace {

bool IsNameStart(char c) {
    return IsNameChar(c) && (c < '0' || c > '9');
}
bool IsName(std::string_view s) {
    return !s.empty() && IsNameStart(s[0]) && std::all_of(s.begin(), s.end(), IsNameChar);
}

/// The words of a line's code part (in front of its first ";"), blanks and tabs between.
struct TWords {
    std::array<std::string_view, 3> word{};
    std::string_view line;
    size_t firstEnd = 0;
    bool firstInColumn1 = false;
    /// The code behind the first word, trimmed.
    std::string_view AfterFirst() const {
        const size_t code = std::min(line.find(';', firstEnd), line.size());
        return TrimView(line.substr(firstEnd, code - firstEnd));
    }
};

TWords WordsOf(std::string_view line) {
    // One walk over the line that stops at its comment: most lines need only their first
    // words looked at.
    TWords w;
    w.firstInColumn1 = !line.empty() && !IsBlankOrControl(line[0]) && line[0] != ';';
    size_t at = 0;
    const size_t n = line.size();
    for (size_t k = 0; k < w.word.size(); ++k) {
        while (at < n && IsBlankOrControl(line[at])) {
            ++at;
        }
        const size_t start = at;
        while (at < n && !IsBlankOrControl(line[at]) && line[at] != ';') {
            ++at;
        }
        w.word[k] = line.substr(start, at - start);
        if (k == 0) {
            w.line = line;
            w.firstEnd = at;
        }
        if (at < n && line[at] == ';') {
            break;
        }
    }
    return w;
}

/// The Parallax assembler's directives, which a word in column 1 may be as well as a label.
constexpr std::array<std::string_view, 10> kParallaxDirectives = {
    "device", "org", "end", "include", "id", "reset", "eeorg", "eedata", "ds", "retw"};

bool IsParallaxDirective(std::string_view word) {
    return std::any_of(kParallaxDirectives.begin(), kParallaxDirectives.end(),
                       [word](std::string_view d) { return EqualsLower(word, d); });
}

/// A dot directive's setting and the configuration names that may stand for it, in the order
/// the headers of older and newer parts spell them.
struct TDotSetting {
    std::string_view directive;
    std::string_view value;
    std::array<std::string_view, 3> names;
};

constexpr std::array<TDotSetting, 14> kDotSettings = {{
    {".osc", "lp", {"_LP_OSC", "_FOSC_LP", ""}},
    {".osc", "xt", {"_XT_OSC", "_FOSC_XT", ""}},
    {".osc", "hs", {"_HS_OSC", "_FOSC_HS", ""}},
    {".osc", "rc", {"_RC_OSC", "_FOSC_RC", "_EXTRC_OSC"}},
    {".wdt", "on", {"_WDT_ON", "_WDTE_ON", ""}},
    {".wdt", "off", {"_WDT_OFF", "_WDTE_OFF", ""}},
    {".pwrt", "on", {"_PWRTE_ON", "", ""}},
    {".pwrt", "off", {"_PWRTE_OFF", "", ""}},
    {".protect", "on", {"_CP_ON", "_CP_ALL", ""}},
    {".protect", "off", {"_CP_OFF", "", ""}},
    {".bod", "on", {"_BODEN_ON", "_BOREN_ON", "_BOD_ON"}},
    {".bod", "off", {"_BODEN_OFF", "_BOREN_OFF", "_BOD_OFF"}},
    {".bor", "on", {"_BODEN_ON", "_BOREN_ON", "_BOD_ON"}},
    {".bor", "off", {"_BODEN_OFF", "_BOREN_OFF", "_BOD_OFF"}},
}};

bool IsDotDirective(std::string_view word) {
    return std::any_of(kDotSettings.begin(), kDotSettings.end(),
                       [word](const TDotSetting& s) { return EqualsLower(word, s.directive); });
}

/// The configuration name of a dot directive's setting for the chip (the first spelling the
/// chip's header has; without a chip, the first); empty when the setting is unknown.
std::string DotConfigName(std::string_view directive, std::string_view value,
                          const chips::TChip* chip) {
    for (const TDotSetting& s : kDotSettings) {
        if (!EqualsLower(directive, s.directive) || !EqualsLower(value, s.value)) {
            continue;
        }
        for (const std::string_view name : s.names) {
            if (!name.empty() && (chip == nullptr || chips::FindConfig(*chip, name) != nullptr)) {
                return std::string(name);
            }
        }
        return chip == nullptr ? std::string(s.names[0]) : std::string{};
    }
    return {};
}

/// The processor a file name of an include stands for ("16f84.h", "p16f877.h"), or nullptr.
const chips::TChip* ProcessorFile(std::string_view operand) {
    std::string_view file = TrimView(operand);
    if (file.size() >= 2 && (file[0] == '\'' || file[0] == '"' || file[0] == '<')) {
        file = file.substr(1, file.size() - 2);
    }
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    if (file.size() < 3 || !EqualsLower(file.substr(file.size() - 2), ".h")) {
        return nullptr;
    }
    return chips::FindChip(file.substr(0, file.size() - 2));
}

/// A number in a notation of the Parallax assembler ("81h", "$81", "129", "%1010",
/// "0x81"), or -1 when the text is no plain number.
int64_t PlainNumber(std::string_view s) {
    std::string digits;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && LowerChar(s[1]) == 'x') {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && (s[0] == '$' || s[0] == '%')) {
        base = s[0] == '$' ? 16 : 2;
        s.remove_prefix(1);
    } else if (s.size() > 1 && (LowerChar(s.back()) == 'h' || LowerChar(s.back()) == 'b') &&
               s[0] >= '0' && s[0] <= '9') {
        base = LowerChar(s.back()) == 'h' ? 16 : 2;
        s.remove_suffix(1);
    }
    int64_t value = 0;
    for (const char c : s) {
        if (c == '_') {
            continue;
        }
        const int d = HexValue(c);
        if (d < 0 || d >= base || value > (int64_t{1} << 40)) {
            return -1;
        }
        value = value * base + d;
    }
    return s.empty() ? -1 : value;
}

} // namespace

void TForm1::ScanSource() {
    definitions_.clear();
    defines_.clear();
    renamedExact_.clear();
    renamedFolded_.clear();
    restated_.clear();
    sourceProcessor_.clear();
    sourceProcessorLine_ = 0;
    sourceProcessorFile_ = 0;
    dotConfig_.clear();
    Chip = nullptr;

    struct TDot {
        std::string directive, value;
        size_t line;
    };
    std::vector<TDot> dots;
    bool inCblock = false;
    size_t number = 0;
    size_t file = 0;
    includedLineCount_ = 0;
    // The names and the processor of every file of the program, read as the assembler
    // reads them: each included file where its include stands.
    WalkProgram([&](std::string_view line, const TIncludeLine& include) {
        number = currentSourceLine_;
        file = currentFile_;
        includedLineCount_ += file != 0 ? 1 : 0;
        const TWords w = WordsOf(line);
        const std::string_view first = w.word[0];
        if (first.empty()) {
            return true;
        }
        if (inCblock) {
            if (EqualsLower(first, "endc")) {
                inCblock = false;
                return true;
            }
            // Each name of a cblock, "name" or "name:size", several to a line.
            std::string_view names = line.substr(0, std::min(line.find(';'), line.size()));
            while (!names.empty()) {
                const size_t comma = std::min(names.find(','), names.size());
                std::string_view name = TrimView(names.substr(0, comma));
                name = TrimView(name.substr(0, std::min(name.find(':'), name.size())));
                if (IsName(name)) {
                    definitions_.push_back({std::string(name), number, {}, false, false, file});
                }
                names.remove_prefix(std::min(comma + 1, names.size()));
            }
            return true;
        }
        // The directives this reading looks for begin with one of a few characters; most
        // lines begin with none of them.
        const char c0 = LowerChar(first[0]);
        if (c0 == 'c' || c0 == '#' || c0 == 'd' || c0 == 'i' || c0 == '.' ||
            (!w.word[1].empty() && LowerChar(w.word[1][0]) == 'd')) {
            if (EqualsLower(first, "cblock")) {
                inCblock = true;
                return true;
            }
            if (EqualsLower(first, "#define")) {
                if (IsName(w.word[1])) {
                    defines_.insert(LowerCase(w.word[1]));
                    definitions_.push_back(
                        {std::string(w.word[1]), number, {}, false, false, file});
                }
                return true;
            }
            const bool device = EqualsLower(first, "device") || EqualsLower(w.word[1], "device");
            if (device) {
                const std::string_view operand =
                    EqualsLower(first, "device") ? w.word[1] : w.word[2];
                const std::string_view part =
                    operand.substr(0, std::min(operand.find(','), operand.size()));
                if (sourceProcessor_.empty() && StartsWithLower(part, "pic")) {
                    sourceProcessor_ = LowerCase(part);
                    sourceProcessorLine_ = number;
                    sourceProcessorFile_ = file;
                }
                return true;
            }
            if (EqualsLower(first, "include") || EqualsLower(first, ".include")) {
                // Only an include that names no file of the program may name the processor.
                if (const chips::TChip* chip = ProcessorFile(w.AfterFirst());
                    chip != nullptr && sourceProcessor_.empty() &&
                    include.kind == TIncludeKind::Processor) {
                    sourceProcessor_ = "pic" + std::string(chip->name);
                    sourceProcessorLine_ = number;
                    sourceProcessorFile_ = file;
                }
                return true;
            }
            if (IsDotDirective(first)) {
                dots.push_back({std::string(first), std::string(w.word[1]), number});
                return true;
            }
        }
        // A name the line defines: an equate's, a storage's, or a label in column 1.
        const bool equate = w.word[1] == "=" || EqualsLower(w.word[1], "equ");
        const bool storage = EqualsLower(w.word[1], "ds");
        bool label = false;
        if (w.firstInColumn1 && !equate && !storage && !IsKnownMnemonic(first) &&
            !IsParallaxDirective(first)) {
            // A word MPASM reserves is a label only where a mnemonic follows it: alone, it may
            // be one of MPASM's own directives written in column 1.
            label = !chips::IsReservedByMpasm(first) || IsKnownMnemonic(w.word[1]);
        }
        if ((equate || storage || label) && IsName(first)) {
            TDefinition& d = definitions_.emplace_back(
                TDefinition{std::string(first), number, {}, equate, equate || label, file});
            if (equate) {
                for (const char c : w.AfterFirst().substr(w.word[1].size())) {
                    if (!IsBlankOrControl(c)) {
                        d.value += c;
                    }
                }
            }
        }
        return true;
    });

    // The processor: the one asked for, else the one the source names.
    const std::string& wanted = ProcessorOption.empty() ? sourceProcessor_ : ProcessorOption;
    Chip = wanted.empty() ? nullptr : chips::FindChip(wanted);
    if (Chip != nullptr) {
        ProcessorName = "pic" + std::string(Chip->name);
        TwelveBitPart = Chip->coreBits == 12;
    } else if (StartsWithLower(wanted, "pic")) {
        ProcessorName = LowerCase(wanted);
    }
    if (!ProcessorOption.empty() && !sourceProcessor_.empty() &&
        chips::FindChip(sourceProcessor_) != Chip) {
        Notes.push_back({sourceProcessorLine_,
                         "warning: the source names " + sourceProcessor_ + ", converted for " +
                             ProcessorName + " as --processor gives",
                         sourceProcessorFile_});
    }
    for (const TDot& dot : dots) {
        const std::string name = DotConfigName(dot.directive, dot.value, Chip);
        if (!name.empty() &&
            std::find(dotConfig_.begin(), dotConfig_.end(), name) == dotConfig_.end()) {
            dotConfig_.push_back(name);
        }
    }

    // The names MPASM cannot keep as written.
    std::unordered_map<std::string, size_t> first;
    first.reserve(definitions_.size());
    std::unordered_set<std::string> made;
    // A new name must be none the source defines anywhere: the names of later lines are
    // noted too, once, when the first new name is made.
    bool allNoted = false;
    const auto freeName = [this, &first, &made, &allNoted](std::string name) {
        if (!allNoted) {
            for (size_t j = 0; j < definitions_.size(); ++j) {
                first.emplace(LowerCase(definitions_[j].name), j);
            }
            allNoted = true;
        }
        do {
            name += '_';
        } while (first.count(LowerCase(name)) != 0 || made.count(LowerCase(name)) != 0);
        made.insert(LowerCase(name));
        return name;
    };
    for (size_t i = 0; i < definitions_.size(); ++i) {
        const TDefinition& d = definitions_[i];
        const std::string folded = LowerCase(d.name);
        // Each name's first definition, by its lower-case spelling.
        const TDefinition& earliest = definitions_[first.emplace(folded, i).first->second];
        if (&earliest != &d) {
            if (earliest.name != d.name && renamedExact_.count(d.name) == 0) {
                const std::string written = freeName(d.name);
                renamedExact_.emplace(d.name, written);
                Notes.push_back({d.line,
                                 "note: '" + d.name + "' differs from '" + earliest.name +
                                     "' only by case, written as '" + written + "'",
                                 d.file});
            }
            continue;
        }
        if (defines_.count(folded) != 0) {
            continue; // the assembler expands it before it reads any name
        }
        if (d.equate && d.value.find('.') != std::string::npos) {
            continue; // a bit equate, written as a #define, which may take any name
        }
        if (Chip != nullptr && d.equate && RestatesHeader(folded, d.value)) {
            restated_.insert(folded);
            // A Parallax name of the register is written as the header's (OPTION, RA ...).
            if (std::string header = ParallaxRegisterName(folded); !header.empty()) {
                renamedFolded_.emplace(folded, std::move(header));
            }
            continue;
        }
        std::string reason;
        if (chips::IsReservedByMpasm(folded)) {
            reason = "is reserved by MPASM";
        } else if (Chip != nullptr && (chips::FindRegister(*Chip, folded) != nullptr ||
                                       chips::FindBit(*Chip, folded) != nullptr ||
                                       chips::FindConfig(*Chip, folded) != nullptr ||
                                       folded == "w" || folded == "f")) {
            reason = "is defined otherwise by the header of " + ProcessorName;
        }
        if (!reason.empty()) {
            const std::string written = freeName(d.name);
            renamedFolded_.emplace(folded, written);
            Notes.push_back({d.line,
                             "note: '" + d.name + "' " + reason + ", written as '" + written + "'",
                             d.file});
        }
    }
    std::stable_sort(Notes.begin(), Notes.end(), [](const TNote& a, const TNote& b) {
        return a.file != b.file ? a.file < b.file : a.number < b.number;
    });
}

bool TForm1::RestatesHeader(std::string_view name, std::string_view value) const {
    if (Chip == nullptr) {
        return false;
    }
    const int64_t number = PlainNumber(value);
    if (number < 0) {
        return false;
    }
    std::string header = ParallaxRegisterName(LowerCase(name));
    if (header.empty()) {
        header = name;
    }
    if (const chips::TChipRegister* reg = chips::FindRegister(*Chip, header)) {
        return reg->address == number;
    }
    if (const chips::TChipBit* bit = chips::FindBit(*Chip, header)) {
        return bit->bit == number;
    }
    return false;
}

void TForm1::AddProcessorHeader() {
    if (ProcessorName.empty()) {
        return;
    }
    AddFormattedLine("LIST P = " + ProcessorName, 2);
    AddFormattedLine("#include <p" + ProcessorName.substr(3) + ".inc>", 2);
    if (!dotConfig_.empty()) {
        std::string config = "__CONFIG ";
        for (size_t i = 0; i < dotConfig_.size(); ++i) {
            config += (i == 0 ? "" : " & ") + dotConfig_[i];
        }
        AddFormattedLine(config, 2);
    }
}

std::string_view TForm1::WrittenName(std::string_view name) const {
    if (!renamedExact_.empty()) {
        if (const auto it = renamedExact_.find(std::string(name)); it != renamedExact_.end()) {
            return it->second;
        }
    }
    if (!renamedFolded_.empty()) {
        if (const auto it = renamedFolded_.find(LowerCase(name)); it != renamedFolded_.end()) {
            return it->second;
        }
    }
    return name;
}

int32_t TForm1::RenameNames(std::string& text, size_t from, size_t to) const {
    if (renamedExact_.empty() && renamedFolded_.empty()) {
        return 0;
    }
    to = std::min(to, text.size());
    std::string out;
    out.reserve(to - std::min(from, to) + 8);
    size_t i = std::min(from, to);
    while (i < to) {
        const char c = text[i];
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            const size_t end = close == std::string::npos || close >= to ? to : close + 1;
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        if (!IsNameChar(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < to && IsNameChar(text[end])) {
            ++end;
        }
        const std::string_view word(text.data() + i, end - i);
        // A number, a name behind "!" (a port's direction), "$" or "%" stays as written.
        const char before = i > 0 ? text[i - 1] : ' ';
        if (IsNameStart(c) && before != '!' && before != '$' && before != '%') {
            out.append(WrittenName(word));
        } else {
            out.append(word);
        }
        i = end;
    }
    const auto change =
        static_cast<int32_t>(out.size()) - static_cast<int32_t>(to - std::min(from, to));
    text.replace(std::min(from, to), to - std::min(from, to), out);
    return change;
}

bool TForm1::RenameLineNames(int32_t index) {
    if (renamedExact_.empty() && renamedFolded_.empty()) {
        return false;
    }
    // An equate may take a mnemonic's name (NOP = 3): every name of it, the first too.
    // Otherwise the label and the operands, not the mnemonic between them.
    const size_t operands =
        index >= 0 ? static_cast<size_t>(std::max(OperandStart, 1)) - 1 : FirstWordEnd;
    const bool equate = IsEquateLine();
    int32_t change = RenameNames(CurrentLine, equate ? 0 : operands,
                                 static_cast<size_t>(std::max(CodeLength, 0)));
    if (!equate && !LabelField.empty() && LabelField[0] != ':' && IsName(LabelField)) {
        const size_t at = CurrentLine.find_first_not_of(' ');
        if (at != std::string::npos &&
            CurrentLine.compare(at, LabelField.size(), LabelField) == 0) {
            change += RenameNames(CurrentLine, at, at + LabelField.size());
        }
    }
    if (change == 0) {
        return false;
    }
    CodeLength += change;
    if (CommentPos > 0) {
        CommentPos += change;
        CommentField.assign(CurrentLine, static_cast<size_t>(CodeLength));
    }
    return true;
}

int32_t TForm1::ConvertOwnDirective() {
    const TWords w =
        WordsOf(std::string_view(CurrentLine).substr(0, static_cast<size_t>(CodeLength)));
    const std::string_view first = w.word[0];
    const auto asComment = [this] {
        OutputLines.push_back("; " + CurrentLine);
        return 1;
    };
    if (IsDotDirective(first)) {
        // The settings are joined into the __CONFIG under the processor's header.
        return DotConfigName(first, w.word[1], Chip).empty() || !w.word[2].empty() ? 0
                                                                                   : asComment();
    }
    if ((EqualsLower(first, "include") || EqualsLower(first, ".include")) &&
        ProcessorFile(w.AfterFirst()) != nullptr) {
        return asComment(); // the processor's header is included at the top instead
    }
    if (EqualsLower(first, ".include")) {
        CurrentLine.erase(CurrentLine.find('.'), 1);
        --CodeLength;
        CommentPos -= CommentPos > 0 ? 1 : 0;
        return -2;
    }
    if (!EqualsLower(first, "id") || w.AfterFirst().empty()) {
        return -2;
    }
    // The ID locations hold one hex digit each as MPASM writes them: a text is read as those
    // digits, a number as the value whose digits they are.
    std::string_view value = w.AfterFirst();
    std::string idlocs;
    if (value.size() >= 3 && value.front() == '\'' && value.back() == '\'') {
        value = value.substr(1, value.size() - 2);
        if (value.empty() || value.size() > 4 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return HexValue(c) >= 0; })) {
            // The ID locations hold no program word: the line is kept as a comment, and said.
            Notes.push_back(
                {currentSourceLine_, "note: MPASM's ID locations take hex digits, not '" +
                                         std::string(value) + "': the ID is written as a comment"});
            return asComment();
        }
        idlocs = "0x" + std::string(value);
    } else {
        idlocs = FinishOperand(value);
    }
    LabelField.clear();
    AddFormattedLine("__IDLOCS " + idlocs, 1);
    return 1;
}

} // namespace marnolt
