// What the source defines and names before any line is converted: the processor, however
// it is given; the settings of dot directives; the names MPASM cannot keep as written.
#include "TForm1.h"

#include "IncludeFile.h"
#include "LineWords.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace marnolt {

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

namespace {

/// Whether MPASM reserves the word (chips::IsReservedByMpasm), the words' table searched only
/// for a word whose folded hash one of them has: most names have none.
bool IsReservedWord(std::string_view word) {
    static const std::vector<bool> bits = [] {
        std::vector<bool> marked(1024);
        for (const std::string_view reserved : chips::MpasmReservedWords()) {
            marked[FoldedHash(reserved) & (marked.size() - 1)] = true;
        }
        return marked;
    }();
    return bits[FoldedHash(word) & (bits.size() - 1)] && chips::IsReservedByMpasm(word);
}

/// Whether a and b are the same but for the case of ASCII letters.
bool SameFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerChar(x) == LowerChar(y);
           });
}

/// Appends the bytes of text but its blanks and control bytes.
void AppendUnblanked(std::string& to, std::string_view text) {
    for (const char c : text) {
        if (!IsBlankOrControl(c)) {
            to += c;
        }
    }
}

/// Whether the word behind a name makes it a SET's or a MACRO's, no label.
bool NamesSetOrMacro(std::string_view next) {
    return (next.size() == 3 && EqualsLower(next, "set")) ||
           (next.size() == 5 && EqualsLower(next, "macro"));
}
/// Whether a name in column 1 with a word that is no mnemonic behind it (a directive,
/// "ds", another tool's word) is a label that opens a routine: the assembler gives every
/// label an address. A directive of either assembler written in column 1 is none, nor is
/// the name of a SET or a MACRO.
bool OpensRoutineBefore(std::string_view label, std::string_view next) {
    return !NamesSetOrMacro(next) && IsName(label) && !IsParallaxDirective(label) &&
           !IsReservedWord(label);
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

/// The bytes of a word of a line's code part: all but the blanks, the control bytes and ";",
/// which ends the code. One look in this table per byte, where most lines' first words
/// are read.
constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> word{};
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<char>(static_cast<unsigned char>(i));
        word[i] = i > 32 && c != ';'; // IsBlankOrControl: a code of 32 or less
    }
    return word;
}();

bool IsWordByte(char c) {
    return kWordBytes[static_cast<unsigned char>(c)];
}

/// The first word of the line's code part, and in end where it ends; empty for a line that
/// holds no code (a blank line, a comment). The few words most lines need, without the
/// record of WordsOf.
std::string_view FirstWord(std::string_view line, size_t& end) {
    size_t at = 0;
    const size_t n = line.size();
    while (at < n && IsBlankOrControl(line[at])) {
        ++at;
    }
    end = at;
    while (end < n && IsWordByte(line[end])) {
        ++end;
    }
    return line.substr(at, end - at);
}

/// The first count words (at most three) of the line's code part, the first already found
/// (first, which ends at firstEnd).
TWords WordsBehind(std::string_view line, std::string_view first, size_t firstEnd,
                   size_t count = 3) {
    // One walk over the line that stops at its comment or at the last word asked for: most
    // lines need only their first words looked at.
    TWords w;
    w.firstInColumn1 = !line.empty() && !IsBlankOrControl(line[0]) && line[0] != ';';
    w.word[0] = first;
    w.line = line;
    w.firstEnd = firstEnd;
    size_t at = firstEnd;
    const size_t n = line.size();
    for (size_t k = 1; k < std::min(count, w.word.size()); ++k) {
        if (at < n && line[at] == ';') {
            break;
        }
        while (at < n && IsBlankOrControl(line[at])) {
            ++at;
        }
        const size_t start = at;
        while (at < n && IsWordByte(line[at])) {
            ++at;
        }
        w.word[k] = line.substr(start, at - start);
    }
    return w;
}

/// The first count words (at most three) of the line's code part.
TWords WordsOf(std::string_view line, size_t count = 3) {
    size_t firstEnd = 0;
    const std::string_view first = FirstWord(line, firstEnd);
    return WordsBehind(line, first, firstEnd, count);
}

/// The first byte of the word at or behind at in the line's code part; 0 when there is none.
char WordByteAt(std::string_view line, size_t at) {
    while (at < line.size() && IsBlankOrControl(line[at])) {
        ++at;
    }
    return at < line.size() && line[at] != ';' ? line[at] : '\0';
}

/// Whether a line that begins with a blank may matter to the reading for names, told from
/// its first word and the first byte of the next (0 for none): only a few directives do, and
/// the definitions whose second word is "=", "equ" or "ds", or a DEVICE behind any word.
/// Most lines are instructions, which this tells apart without reading their operands.
bool MayDefineBehindBlank(std::string_view first, char next) {
    const char c = LowerChar(next);
    if (c == '=' || c == 'e' || c == 'd' || first[0] == '#' || first[0] == '.') {
        return true;
    }
    // The directives' first letters: most mnemonics begin otherwise.
    switch (LowerChar(first[0])) {
    case 'c':
        return EqualsLower(first, "cblock");
    case 'd':
        return EqualsLower(first, "device");
    case 'e':
        return EqualsLower(first, "end");
    case 'i':
        return EqualsLower(first, "include");
    case 'l':
        return EqualsLower(first, "list");
    case 'o':
        return EqualsLower(first, "org");
    case 'p':
        return EqualsLower(first, "processor");
    default:
        return false;
    }
}

/// Whether a line may matter to the reading for names: in a cblock every line with a word
/// does; elsewhere one with a word in column 1, and one behind a blank as
/// MayDefineBehindBlank tells. Most lines are comments and instructions, which it passes by.
bool MayMatterToScan(std::string_view line, bool inCblock) {
    size_t headEnd = 0;
    const std::string_view head = FirstWord(line, headEnd);
    return !head.empty() && (inCblock || head.data() == line.data() ||
                             MayDefineBehindBlank(head, WordByteAt(line, headEnd)));
}

/// Whether the line holds a word in its code part: no blank line or comment.
bool HoldsCode(std::string_view line) {
    size_t end = 0;
    return !FirstWord(line, end).empty();
}

/// A dot directive's setting and the configuration names that may stand for it, in the order
/// the headers of older and newer parts spell them.
struct TDotSetting {
    std::string_view directive;
    std::string_view value;
    std::array<std::string_view, 11> names;
};

/// Every spelling of the gputils headers, older parts' first. An RC oscillator is the one
/// with its clock out on OSC2, as on the parts the Parallax assembler knew.
constexpr std::array<TDotSetting, 18> kDotSettings = {{
    {".osc", "lp", {"_LP_OSC", "_FOSC_LP", "_FOSC_LP_OSC", "_FEXTOSC_LP", "_OSC_LP"}},
    {".osc", "xt", {"_XT_OSC", "_FOSC_XT", "_FOSC_XT_OSC", "_FEXTOSC_XT", "_OSC_XT"}},
    {".osc", "hs", {"_HS_OSC", "_FOSC_HS", "_FOSC_HS_OSC", "_FEXTOSC_HS", "_OSC_HS"}},
    {".osc",
     "rc",
     {"_RC_OSC", "_FOSC_RC", "_EXTRC_OSC", "_FOSC_EXTRC", "_EXTRC_CLKOUT", "_EXTRC_OSC_CLKOUT",
      "_ExtRC_OSC_CLKOUT", "_FOSC_EXTRC_CLKOUT", "_FOSC_EXTRCCLK", "_FOSC_ExtRC_CLKOUT", "_EXTRC"}},
    {".wdt", "on", {"_WDT_ON", "_WDTE_ON"}},
    {".wdt", "off", {"_WDT_OFF", "_WDTE_OFF"}},
    {".pwrt", "on", {"_PWRTE_ON"}},
    {".pwrt", "off", {"_PWRTE_OFF"}},
    {".protect", "on", {"_CP_ON", "_CP_ALL", "_CP_All", "_CPC_ON & _CPU_ON & _CPP_ON"}},
    {".protect", "off", {"_CP_OFF", "_CPC_OFF & _CPU_OFF & _CPP_OFF"}},
    {".bod", "on", {"_BODEN_ON", "_BOREN_ON", "_BOD_ON"}},
    {".bod", "off", {"_BODEN_OFF", "_BOREN_OFF", "_BOD_OFF"}},
    {".bor", "on", {"_BODEN_ON", "_BOREN_ON", "_BOD_ON"}},
    {".bor", "off", {"_BODEN_OFF", "_BOREN_OFF", "_BOD_OFF"}},
    {".protect", "half", {"_CP_50", "_CP_HALF"}},
    {".protect", "3_qtr", {"_CP_75", "_CP_3_QTR"}},
    // The 12C50x parts' own oscillators.
    {".osc", "intrc", {"_IntRC_OSC", "_OSC_IntRC", "_INTRC_OSC", "_FOSC_INTRC"}},
    {".osc", "extrc", {"_ExtRC_OSC", "_OSC_ExtRC", "_EXTRC_OSC", "_FOSC_EXTRC"}},
}};

/// The settings of DEVICE and the dot directive and value each stands for.
struct TDeviceSetting {
    std::string_view setting, directive, value;
};
constexpr std::array<TDeviceSetting, 16> kDeviceSettings = {{
    {"xt_osc", ".osc", "xt"},
    {"hs_osc", ".osc", "hs"},
    {"lp_osc", ".osc", "lp"},
    {"rc_osc", ".osc", "rc"},
    {"wdt_on", ".wdt", "on"},
    {"wdt_off", ".wdt", "off"},
    {"pwrt_on", ".pwrt", "on"},
    {"pwrt_off", ".pwrt", "off"},
    {"protect_on", ".protect", "on"},
    {"protect_off", ".protect", "off"},
    {"protect_half", ".protect", "half"},
    {"protect_3_qtr", ".protect", "3_qtr"},
    {"bor_on", ".bor", "on"},
    {"bor_off", ".bor", "off"},
    {"intrc_osc", ".osc", "intrc"},
    {"extrc_osc", ".osc", "extrc"},
}};

/// The part of the configuration word a DEVICE setting or dot directive sets, in words.
std::string_view ConfigPart(std::string_view directive) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kParts = {{
        {".osc", "the oscillator"},
        {".wdt", "the watchdog"},
        {".pwrt", "the power-up timer"},
        {".protect", "the code protection"},
        {".bor", "the brown-out reset"},
        {".bod", "the brown-out reset"},
    }};
    for (const auto& [dot, part] : kParts) {
        if (dot == directive) {
            return part;
        }
    }
    return {};
}

/// Why a setting fails its line: it sets a part of the configuration word that another
/// setting (earlier is where) sets otherwise. The word holds one of each: both together
/// would make another setting (XT and HS: LP).
std::string SetAgain(std::string_view setting, std::string_view part, std::string_view earlier,
                     std::string_view where) {
    return "'" + std::string(setting) + "' sets " + std::string(part) +
           " again: " + std::string(where) + " sets " + std::string(earlier) +
           ", and the configuration word holds one setting of each";
}

/// Whether the chip's header has the configuration name, or each of the names joined by
/// " & " (the PIC14000 protects three areas apart).
bool HeaderHasConfig(const chips::TChip& chip, std::string_view names) {
    for (size_t at = 0;;) {
        const size_t amp = std::min(names.find(" & ", at), names.size());
        if (chips::FindConfig(chip, names.substr(at, amp - at)) == nullptr) {
            return false;
        }
        if (amp == names.size()) {
            return true;
        }
        at = amp + 3;
    }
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
            if (!name.empty() && (chip == nullptr || HeaderHasConfig(*chip, name))) {
                return std::string(name);
            }
        }
        return chip == nullptr ? std::string(s.names[0]) : std::string{};
    }
    return {};
}

/// Why a dot setting has no configuration name: a value the directive does not take
/// (".WDT takes ON or OFF"), or one the part's header lacks.
std::string DotSettingRefusal(std::string_view directive, std::string_view value,
                              std::string_view extra, const std::string& processor) {
    std::vector<std::string_view> values;
    bool known = false;
    for (const TDotSetting& s : kDotSettings) {
        if (EqualsLower(directive, s.directive) &&
            std::find(values.begin(), values.end(), s.value) == values.end()) {
            values.push_back(s.value);
            known = known || EqualsLower(value, s.value);
        }
    }
    if (known && extra.empty()) {
        return "'" + text::UpperCase(directive) + " " + text::UpperCase(value) +
               "' is no setting of the " + processor;
    }
    std::string reason = text::UpperCase(directive) + " takes ";
    for (size_t i = 0; i < values.size(); ++i) {
        reason += i == 0 ? "" : i + 1 == values.size() ? " or " : ", ";
        reason += text::UpperCase(values[i]);
    }
    return reason;
}

/// The processor a file name of an include stands for ("16f84.h", "p16f877.h", and with
/// mpasm MPASM's "p16f84.inc" too), or nullptr.
const chips::TChip* ProcessorFile(std::string_view operand, bool mpasm = false) {
    std::string_view file = text::IncludeOperandName(operand);
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    if (mpasm && file.size() > 5 && LowerChar(file[0]) == 'p' &&
        EqualsLower(file.substr(file.size() - 4), ".inc")) {
        return chips::FindChip(file.substr(1, file.size() - 5));
    }
    if (file.size() < 3 || !EqualsLower(file.substr(file.size() - 2), ".h")) {
        return nullptr;
    }
    return chips::FindChip(file.substr(0, file.size() - 2));
}

/// The processor MPASM's "LIST P=16F84" or "PROCESSOR 16F84" names (first: the directive,
/// operands: what follows it), or nullptr.
const chips::TChip* ListedProcessor(std::string_view first, std::string_view operands) {
    std::string_view part;
    if (EqualsLower(first, "processor")) {
        part = TrimView(operands.substr(0, std::min(operands.find(';'), operands.size())));
    } else {
        // LIST's options, "p=16f84" among them, in any order.
        while (!operands.empty() && part.empty()) {
            const size_t comma = std::min(operands.find(','), operands.size());
            const std::string_view option = TrimView(operands.substr(0, comma));
            if (option.size() > 1 && LowerChar(option[0]) == 'p' &&
                TrimView(option.substr(1)).starts_with('=')) {
                part = TrimView(TrimView(option.substr(1)).substr(1));
            }
            operands.remove_prefix(std::min(comma + 1, operands.size()));
        }
    }
    if (StartsWithLower(part, "pic")) {
        part.remove_prefix(3);
    }
    return part.empty() ? nullptr : chips::FindChip(part);
}

/// Whether a line that defines no name by "=", "equ" or "ds" is the program's END, from its
/// first two words: END as its word, or behind a label in column 1. In column 1 a word is a
/// label where a mnemonic follows it.
bool IsEndLine(std::string_view first, std::string_view second, bool firstInColumn1) {
    if (EqualsLower(first, "end")) {
        return !firstInColumn1 || !IsKnownMnemonic(second);
    }
    // "retw end" is a RETW of a name end, as the conversion reads a mnemonic in column 1.
    return firstInColumn1 && EqualsLower(second, "end") && !IsKnownMnemonic(first);
}

/// What the first word of a line is to the reading for names: the name it may define,
/// whether it is one, and whether it is a label, in front of a mnemonic or not.
struct TFirstWord {
    std::string_view name;
    bool named = false;
    bool label = false;
    bool beforeMnemonic = false;
};

TFirstWord FirstWordOf(const TWords& w, bool equate, bool storage) {
    // In column 1 a word is a label unless it is a mnemonic; a mnemonic with a mnemonic
    // behind it that is no operand of it is one too (Sleep ret, test mov w,#1).
    const auto isLabelWord = [&w](std::string_view word) {
        const TLineWord* const row = FindLineWord(word);
        return row == nullptr || row->kind == TWordKind::Word ||
               IsLabelBeforeMnemonic(row, w.word[1], w.word[2]);
    };
    // Only a name is a label: a local label (":loop") is none of the source's names.
    // "start:" is the label start, as both assemblers read it.
    TFirstWord f;
    f.name = w.firstInColumn1 && !equate ? RoutineName(w.word[0]) : w.word[0];
    f.named = IsName(f.name);
    if (f.named && w.firstInColumn1 && !equate && !storage && isLabelWord(f.name) &&
        !IsParallaxDirective(f.name)) {
        // A word MPASM reserves is a label only where a mnemonic follows it: alone, it may
        // be one of MPASM's own directives written in column 1. The mnemonic is looked
        // for first, in the table of line words: most labels have one behind them.
        f.beforeMnemonic = IsKnownMnemonic(w.word[1]);
        f.label = f.beforeMnemonic || !IsReservedWord(f.name);
    }
    return f;
}

} // namespace

/// What the reading for names carries from line to line.
struct TForm1::TScanState {
    struct TDot {
        std::string directive, value;
        size_t line, file;
    };
    std::vector<TDot> dots;
    /// Each DEVICE line's settings (the processor left out), where it stands.
    struct TDevice {
        size_t file, line;
        std::vector<std::string> settings;
    };
    std::vector<TDevice> devices;
    std::string scope; // the routine open, as the conversion opens them: by a label
    /// The origin while no line since the last ORG of a plain number may have made a word,
    /// else -1: a label there lies at the ORG's address.
    int64_t origin = -1;
    bool inCblock = false;
    bool ended = false; // behind the program's END
    size_t endFile = 0; // the file of the program that holds it
    size_t number = 0;  // the line being read, and its file
    size_t file = 0;
    size_t lines = 0;
    /// A definition that repeats an earlier one of the same name and kind (equate, label,
    /// other) changes nothing that is decided from them, and is not kept. A small table by
    /// hash holds the latest definition kept in each slot: it finds at once the repeats of a
    /// name defined again and again, and costs a program of many names one look per name.
    struct TLatest {
        size_t hash = 0; // of the name, so that a different name is told apart here
        int32_t at = -1; // in definitions_; -1: none yet
    };
    std::vector<TLatest> latest = std::vector<TLatest>(4096);

    /// Enters a definition of the line being read; nullptr when it repeats the latest one.
    TDefinition* Define(TForm1& form, std::string_view name, bool equate, bool listed) {
        const size_t kind = equate ? 0 : listed ? 1 : 2;
        const size_t hash = std::hash<std::string_view>{}(name);
        TLatest& slot = latest[(hash * 3 + kind) % latest.size()];
        if (slot.at >= 0 && slot.hash == hash) {
            TDefinition& d = form.definitions_[static_cast<size_t>(slot.at)];
            if (d.name == name && d.equate == equate && d.listed == listed) {
                d.address = -1; // a label twice has no one address
                d.again = true;
                return nullptr;
            }
        }
        slot = {hash, static_cast<int32_t>(form.definitions_.size())};
        return &form.definitions_.emplace_back(
            TDefinition{std::string(name), number, {}, equate, listed, file});
    }
};

void TForm1::ForgetScannedSource() {
    definitions_.clear();
    defines_.clear();
    renamedExact_.clear();
    renamedFolded_.clear();
    renameSlots_.clear();
    localLabels_.clear();
    labelAddresses_.clear();
    renamedLocal_.clear();
    renamedLocalFolded_.clear();
    renamedLocalBits_.assign(kRenamedLocalBits, false);
    restated_.clear();
    codeBehindIncludedEnd_ = false;
    definedAgain_.clear();
    valuedFromBelow_.clear();
    caseSensitive_ = false;
    cblockOpen_ = false;
    sourceHasCblock_ = false;
    sourceProcessor_.clear();
    sourceProcessorLine_ = 0;
    sourceProcessorFile_ = 0;
    dotConfig_.clear();
    configMerged_ = false;
    mergedConfig_.clear();
    configRefusals_.clear();
    configSetters_.clear();
    Chip = nullptr;
    includedLineCount_ = 0;
    scannedSource_.clear();
    programEnded_ = false;
}

void TForm1::ScanSource() {
    ForgetScannedSource();
    ReserveDefinitions();
    // The names and the processor of every file of the program, read as the assembler
    // reads them: each included file where its include stands.
    TScanState scan;
    WalkProgram([&](std::string_view line, const TIncludeLine& include) {
        includedLineCount_ += currentFile_ != 0 ? 1 : 0;
        ++scan.lines;
        // The assembler reads nothing behind END: what stands there defines nothing.
        if (!MayMatterToScan(line, scan.inCblock) || scan.ended) {
            // An instruction moves the origin on by words this reading does not count.
            if (scan.origin >= 0 && HoldsCode(line)) {
                scan.origin = -1;
            }
            // Code behind an END of an included file is lost to both assemblers.
            codeBehindIncludedEnd_ =
                codeBehindIncludedEnd_ || (scan.ended && scan.endFile != 0 && HoldsCode(line));
            return true;
        }
        // Only a name in column 1 may be an equate written without blanks around its "=";
        // such a line matters either way.
        if (!IsNameStart(line[0])) {
            ScanLine(scan, line, include);
            return true;
        }
        const std::string spaced = SpacedEquate(line);
        ScanLine(scan, spaced.empty() ? line : std::string_view(spaced), include);
        return true;
    });
    ChooseProcessor(scan);
    MergeConfigSettings(scan);
    NoteConfigSetters(scan);
    scannedLineCount_ = scan.lines;
    scannedSource_ = SourceFileName;
    DecideWrittenNames();
    std::stable_sort(Notes.begin(), Notes.end(),
                     [](const TNote& a, const TNote& b) { return a.number < b.number; });
}

void TForm1::ReserveDefinitions() {
    const size_t entries = TableRoomFor(SourceFileName);
    definitions_.reserve(entries);
    localLabels_.reserve(entries);
}

void TForm1::ScanLine(TScanState& scan, std::string_view line, const TIncludeLine& include) {
    scan.number = currentSourceLine_;
    scan.file = currentFile_;
    size_t headEnd = 0;
    const std::string_view head = FirstWord(line, headEnd);
    // A line that may make a word leaves the origin unknown; the lines that make none
    // give it back.
    const int64_t origin = std::exchange(scan.origin, -1);
    if (scan.inCblock) {
        ScanCblockLine(scan, line);
        scan.origin = origin;
        return;
    }
    const TWords w = WordsBehind(line, head, headEnd);
    const std::string_view first = w.word[0];
    // An equate may take the name of a directive (include = 1, cblock = 1).
    const bool equate = w.word[1] == "=" || EqualsLower(w.word[1], "equ");
    if (!equate && first.size() == 3 && EqualsLower(first, "org")) {
        scan.origin = PlainNumber(w.AfterFirst());
        return;
    }
    // The directives this reading looks for begin with one of a few characters; most
    // lines begin with none of them.
    const char c0 = LowerChar(first[0]);
    if (!equate &&
        (c0 == 'c' || c0 == '#' || c0 == 'd' || c0 == 'i' || c0 == '.' || c0 == 'l' || c0 == 'p' ||
         (!w.word[1].empty() && LowerChar(w.word[1][0]) == 'd')) &&
        ScanDirectiveLine(scan, line, include)) {
        scan.origin = origin;
        return;
    }
    // A name the line defines: an equate's, a storage's, or a label in column 1.
    const bool storage = EqualsLower(w.word[1], "ds");
    // Only END ends the program: most lines hold no word of its size.
    scan.ended = (first.size() == 3 || w.word[1].size() == 3) && !equate && !storage &&
                 IsEndLine(first, w.word[1], w.firstInColumn1);
    programEnded_ = scan.ended; // the walk reads no include behind END
    scan.endFile = scan.ended ? currentFile_ : 0;
    const TFirstWord f = FirstWordOf(w, equate, storage);
    const bool local = w.firstInColumn1 && !equate && first.size() > 1 && first[0] == ':';
    // As the conversion opens them: every label the assembler gives an address, in front
    // of a directive or a storage too.
    if (f.label ? f.beforeMnemonic || !NamesSetOrMacro(w.word[1])
                : storage && f.named && w.firstInColumn1 && OpensRoutineBefore(f.name, w.word[1])) {
        scan.scope = f.name;
    } else if (local) {
        localLabels_.push_back({scan.scope, std::string(first.substr(1)), scan.number, scan.file});
    }
    // A label alone or in front of an instruction lies at the origin; alone, it makes no
    // word, and neither does an equate.
    const bool alone = (f.label || local) && w.word[1].empty();
    if ((equate || storage || f.label) && f.named) {
        TDefinition* d = scan.Define(*this, f.name, equate, equate || f.label);
        if (d != nullptr && equate) {
            AppendUnblanked(d->value, w.AfterFirst().substr(w.word[1].size()));
        }
        if (d != nullptr && f.label && (alone || f.beforeMnemonic)) {
            d->address = origin;
        }
    }
    if (w.firstInColumn1 && !equate && EqualsLower(w.word[1], "cblock")) {
        scan.inCblock = true; // behind a label
        sourceHasCblock_ = true;
    }
    if (equate || alone) {
        scan.origin = origin;
    }
}

void TForm1::PlaceLabels(const std::vector<std::string>& folded,
                         const std::vector<int32_t>& earliestOf) {
    // A name defined twice, in any case and of any kind, has no one address.
    for (size_t i = 0; i < definitions_.size(); ++i) {
        if (earliestOf[i] != static_cast<int32_t>(i)) {
            definitions_[static_cast<size_t>(earliestOf[i])].address = -1;
        }
    }
    for (size_t i = 0; i < definitions_.size(); ++i) {
        const int64_t address = definitions_[i].address;
        if (address >= 0 && address <= int64_t{UINT32_MAX}) {
            labelAddresses_.emplace(folded[i], static_cast<uint32_t>(address));
        }
    }
}

std::optional<uint32_t> TForm1::LabelAddress(std::string_view target) const {
    if (labelAddresses_.empty()) {
        return std::nullopt; // most programs: no label stands behind an ORG
    }
    const auto at = labelAddresses_.find(LowerCase(target));
    return at == labelAddresses_.end() ? std::nullopt : std::optional<uint32_t>(at->second);
}

void TForm1::ScanCblockLine(TScanState& scan, std::string_view line) {
    if (EqualsLower(WordsOf(line, 1).word[0], "endc")) {
        scan.inCblock = false;
        return;
    }
    // Each name of a cblock, "name" or "name:size", several to a line.
    std::string_view names = line.substr(0, std::min(line.find(';'), line.size()));
    while (!names.empty()) {
        const size_t comma = std::min(names.find(','), names.size());
        std::string_view name = TrimView(names.substr(0, comma));
        name = TrimView(name.substr(0, std::min(name.find(':'), name.size())));
        if (IsName(name)) {
            scan.Define(*this, name, false, false);
        }
        names.remove_prefix(std::min(comma + 1, names.size()));
    }
}

bool TForm1::ScanDirectiveLine(TScanState& scan, std::string_view line,
                               const TIncludeLine& include) {
    const TWords w = WordsOf(line, 2);
    const std::string_view first = w.word[0];
    const auto names = [&](const chips::TChip* chip, std::string part) {
        if (sourceProcessor_.empty() && (chip != nullptr || !part.empty())) {
            sourceProcessor_ = chip != nullptr ? "pic" + std::string(chip->name) : part;
            sourceProcessorLine_ = scan.number;
            sourceProcessorFile_ = scan.file;
        }
    };
    if (EqualsLower(first, "cblock")) {
        scan.inCblock = true;
        sourceHasCblock_ = true;
    } else if (EqualsLower(first, "#define")) {
        if (IsName(w.word[1])) {
            defines_.insert(LowerCase(w.word[1]));
            scan.Define(*this, w.word[1], false, false);
        }
    } else if (EqualsLower(first, "device") || EqualsLower(w.word[1], "device")) {
        const std::string_view operand =
            EqualsLower(first, "device") ? w.word[1] : WordsOf(line).word[2];
        const std::string_view part =
            operand.substr(0, std::min(operand.find(','), operand.size()));
        if (StartsWithLower(part, "pic")) {
            names(nullptr, LowerCase(part));
        }
        ScanDeviceSettings(scan, EqualsLower(first, "device")
                                     ? w.AfterFirst()
                                     : TrimView(w.AfterFirst().substr(w.word[1].size())));
    } else if (EqualsLower(first, "include") || EqualsLower(first, ".include") ||
               EqualsLower(first, "#include")) {
        // Only an include that names no file of the program may name the processor: a
        // processor's header, MPASM's own or another assembler's.
        if (first[0] == '#' || include.kind == TIncludeKind::Processor ||
            include.kind == TIncludeKind::Kept) {
            names(ProcessorFile(w.AfterFirst(), true), {});
        }
    } else if (EqualsLower(first, "list") || EqualsLower(first, "processor")) {
        // In column 1 in front of a mnemonic the word is a label (list inc x), which MPASM
        // reserves and the reading of the line's names renames.
        if (w.firstInColumn1 && IsKnownMnemonic(w.word[1])) {
            return false;
        }
        names(ListedProcessor(first, w.AfterFirst()), {});
    } else if (IsDotDirective(first) || IsDotDirective(w.word[1])) {
        // Behind a label too: "l3 .wdt off" sets the watchdog all the same.
        const bool labelled = !IsDotDirective(first);
        scan.dots.push_back({std::string(labelled ? w.word[1] : first),
                             std::string(labelled ? WordsOf(line).word[2] : w.word[1]), scan.number,
                             scan.file});
    } else {
        return false;
    }
    return true;
}

void TForm1::ChooseProcessor(const TScanState& scan) {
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
        Notes.push_back({sourceProcessorLine_, TSeverity::Warning,
                         "the source names " + sourceProcessor_ + ", converted for " +
                             ProcessorName + " as --processor gives",
                         sourceProcessorFile_});
    }
    // The dot settings join into one word; one that sets a part an earlier one set
    // otherwise fails its line.
    std::vector<std::pair<std::string_view, std::string>> taken; // part, name
    for (const TScanState::TDot& dot : scan.dots) {
        std::string name = DotConfigName(dot.directive, dot.value, Chip);
        const std::string_view part = ConfigPart(LowerCase(dot.directive));
        const auto earlier = std::find_if(taken.begin(), taken.end(),
                                          [part](const auto& t) { return t.first == part; });
        if (name.empty()) {
            continue;
        }
        if (earlier != taken.end() && earlier->second != name) {
            configRefusals_.push_back({dot.file, dot.line,
                                       SetAgain(dot.directive + " " + dot.value, part,
                                                earlier->second, "an earlier line")});
            continue;
        }
        if (std::find(dotConfig_.begin(), dotConfig_.end(), name) == dotConfig_.end()) {
            dotConfig_.push_back(name);
        }
        taken.emplace_back(part, std::move(name));
    }
}

bool IsMpasmReservedWord(std::string_view word) {
    return IsReservedWord(word);
}

bool TForm1::HeaderDefines(std::string_view folded) const {
    return Chip != nullptr &&
           (folded == "w" || folded == "f" || chips::FindRegister(*Chip, folded) != nullptr ||
            chips::FindBit(*Chip, folded) != nullptr ||
            chips::FindConfig(*Chip, folded) != nullptr ||
            chips::FindAddress(*Chip, folded) != nullptr);
}

bool TForm1::IsParallaxName(std::string_view folded) const {
    if (Chip == nullptr &&
        std::find(Defaultmemo.begin(), Defaultmemo.end(), folded) != Defaultmemo.end()) {
        return true;
    }
    return !ParallaxRegisterName(folded).empty() ||
           std::any_of(ParallaxBits.begin(), ParallaxBits.end(),
                       [folded](const TNameAlias& bit) { return bit.parallax == folded; }) ||
           (Chip != nullptr && std::any_of(ParallaxBitSpellings.begin(), ParallaxBitSpellings.end(),
                                           [folded, this](const TBitSpelling& bit) {
                                               return bit.parallax == folded &&
                                                      bit.coreBits == Chip->coreBits;
                                           }));
}

std::string TForm1::RenameReason(std::string_view folded, bool& exact) const {
    // A reserved word is a word in every spelling; in a source that tells case apart, a
    // name of the header or of the Parallax assembler is the built-in one in every other
    // spelling.
    exact = false;
    if (IsReservedWord(folded)) {
        return "is reserved by MPASM";
    }
    if (HeaderDefines(folded)) {
        exact = caseSensitive_;
        return "is defined otherwise by the header of " + ProcessorName;
    }
    if (caseSensitive_ && IsParallaxName(folded)) {
        exact = true;
        return "is also a built-in name of a register or bit";
    }
    return {};
}

std::vector<int32_t> TForm1::FirstDefinitions(std::vector<std::string>& folded,
                                              TSymbolIndex& firstOf) {
    // The lower-case spellings stand beside the definitions, and an index of them finds the
    // first of each: one vector of slots, no node per name.
    folded.reserve(definitions_.size());
    caseSensitive_ = false;
    std::vector<int32_t> earliestOf(definitions_.size());
    for (size_t j = 0; j < definitions_.size(); ++j) {
        folded.push_back(LowerCase(definitions_[j].name));
        const auto entry = static_cast<int32_t>(j);
        earliestOf[j] = firstOf.Insert(entry, folded) ? entry : firstOf.Find(folded[j], folded);
        caseSensitive_ = caseSensitive_ || definitions_[static_cast<size_t>(earliestOf[j])].name !=
                                               definitions_[j].name;
    }
    return earliestOf;
}

void TForm1::DecideBuiltinName(const TDefinition& d, const std::string& lower,
                               const std::function<std::string(std::string)>& freeName) {
    if (Chip != nullptr && d.equate && RestatesHeader(lower, d.value)) {
        restated_.insert(lower);
        // A Parallax name of the register is written as the header's (OPTION, RA ...).
        if (std::string header = ParallaxRegisterName(lower); !header.empty()) {
            renamedFolded_.emplace(lower, std::move(header));
        }
        return;
    }
    bool exact = false;
    if (const std::string reason = RenameReason(lower, exact); !reason.empty()) {
        const std::string written = freeName(d.name);
        (exact ? renamedExact_.emplace(d.name, written) : renamedFolded_.emplace(lower, written));
        Notes.push_back({d.line, TSeverity::Note,
                         "'" + d.name + "' " + reason + ", written as '" + written + "'", d.file});
    }
}

void TForm1::DecideWrittenNames() {
    // Each name's first definition, by its lower-case spelling. A source that defines two
    // names that differ only by case was written for an assembler that tells them apart: in
    // it a name is the source's only as spelled there, and another spelling of a built-in
    // name stays the built-in one.
    std::vector<std::string> folded;
    TSymbolIndex firstOf;
    const std::vector<int32_t> earliestOf = FirstDefinitions(folded, firstOf);
    caseSensitive_ = caseSensitive_ || HasLocalTwins();
    PlaceLabels(folded, earliestOf);
    // A new name must be none the source defines anywhere.
    std::unordered_set<std::string> made;
    const auto taken = [&firstOf, &folded, &made](std::string_view lower) {
        return firstOf.Find(lower, folded) >= 0 ||
               (!made.empty() && made.count(std::string(lower)) != 0);
    };
    // Most names are no built-in name: their bit is clear, and they need no reason looked for
    // (nor a restated value: only a built-in name restates the header).
    const std::vector<bool> builtin = BuiltinNameBits();
    const std::function<std::string(std::string)> freeName = [&taken, &made](std::string name) {
        do {
            name += '_';
        } while (taken(LowerCase(name)));
        made.insert(LowerCase(name));
        return name;
    };
    for (size_t i = 0; i < definitions_.size(); ++i) {
        const TDefinition& d = definitions_[i];
        const TDefinition& earliest = definitions_[static_cast<size_t>(earliestOf[i])];
        if (&earliest != &d) {
            if (earliest.name != d.name && renamedExact_.count(d.name) == 0) {
                const std::string written = freeName(d.name);
                renamedExact_.emplace(d.name, written);
                Notes.push_back({d.line, TSeverity::Note,
                                 "'" + d.name + "' differs from '" + earliest.name +
                                     "' only by case, written as '" + written + "'",
                                 d.file});
            }
            continue;
        }
        if (builtin[FoldedHash(folded[i]) & (kRenamedLocalBits - 1)]) {
            DecideBuiltinName(d, folded[i], freeName);
        }
    }
    NoteVariableEquates(folded, firstOf, earliestOf);
    DecideLocalNames(taken, made);
    // The local labels are decided: the conversion looks up only the ones written otherwise.
    localLabels_ = std::vector<TLocalLabel>();
    std::stable_sort(Notes.begin(), Notes.end(), [](const TNote& a, const TNote& b) {
        return a.file != b.file ? a.file < b.file : a.number < b.number;
    });
}

namespace {

/// Calls f(name) for each name the value (blanks taken out) names: no number, no bit behind
/// ".", nothing quoted, no local label.
template <typename F> void ForEachNameIn(std::string_view value, F&& f) {
    for (size_t i = 0; i < value.size();) {
        if (const size_t q = QuoteEnd(value, i); q != std::string_view::npos) {
            i = q + 1;
            continue;
        }
        if (!IsNameChar(value[i]) && value[i] != ':') {
            ++i;
            continue;
        }
        size_t end = i;
        bool local = false;
        while (end < value.size() && (IsNameChar(value[end]) || value[end] == ':')) {
            local = local || value[end] == ':';
            ++end;
        }
        const bool number =
            text::IsDigit(value[i]) ||
            (i > 0 && (value[i - 1] == '$' || value[i - 1] == '%' || value[i - 1] == '.'));
        if (!number && !local) {
            f(value.substr(i, end - i));
        }
        i = end;
    }
}

} // namespace

void TForm1::NoteVariableEquates(const std::vector<std::string>& folded,
                                 const TSymbolIndex& firstOf,
                                 const std::vector<int32_t>& earliestOf) {
    definedAgain_.clear();
    valuedFromBelow_.clear();
    const auto note = [this, &folded, &earliestOf](TNameSet& set, size_t i) {
        set.Add(folded[i]);
        set.Add(LowerCase(WrittenName(definitions_[i].name)));
        const TDefinition& first = definitions_[static_cast<size_t>(earliestOf[i])];
        set.Add(LowerCase(WrittenName(first.name)));
    };
    for (size_t i = 0; i < definitions_.size(); ++i) {
        const TDefinition& d = definitions_[i];
        if (d.again || earliestOf[i] != static_cast<int32_t>(i)) {
            note(definedAgain_, i);
        }
        if (!d.equate) {
            continue;
        }
        // The definitions stand in the order the assembler reads them, the included files'
        // where they are included.
        bool below = false;
        ForEachNameIn(d.value, [&](std::string_view name) {
            below = below || firstOf.FindFolded(name, folded) > static_cast<int32_t>(i);
        });
        if (below) {
            note(valuedFromBelow_, i);
        }
    }
}

bool TForm1::HasLocalTwins() const {
    // Local labels of one routine that differ only by case: each label is looked up among
    // the first of each routine and folded name, in a table of their places by hash.
    size_t size = 16;
    while (size < 2 * localLabels_.size()) {
        size *= 2;
    }
    std::vector<int32_t> firstOf(size, -1);
    for (size_t k = 0; k < localLabels_.size(); ++k) {
        const TLocalLabel& l = localLabels_[k];
        const size_t hash = std::hash<std::string_view>{}(l.scope) ^ FoldedHash(l.name);
        size_t at = hash & (size - 1);
        while (firstOf[at] >= 0) {
            const TLocalLabel& first = localLabels_[static_cast<size_t>(firstOf[at])];
            if (first.scope == l.scope && SameFolded(first.name, l.name)) {
                if (first.name != l.name) {
                    return true;
                }
                break;
            }
            at = (at + 1) & (size - 1);
        }
        if (firstOf[at] < 0) {
            firstOf[at] = static_cast<int32_t>(k);
        }
    }
    return false;
}

std::vector<bool> TForm1::BuiltinNameBits() const {
    // Every name RenameReason may find, by the folded hash of its spelling.
    std::vector<bool> bits(kRenamedLocalBits);
    const auto mark = [&bits](std::string_view name) {
        bits[FoldedHash(name) & (kRenamedLocalBits - 1)] = true;
    };
    for (const std::string_view word : chips::MpasmReservedWords()) {
        mark(word);
    }
    for (const std::string_view name : Defaultmemo) {
        mark(name);
    }
    for (const TNameAlias& alias : ParallaxRegisters) {
        mark(alias.parallax);
    }
    for (const TNameAlias& alias : ParallaxBits) {
        mark(alias.parallax);
    }
    for (const TBitSpelling& bit : ParallaxBitSpellings) {
        mark(bit.parallax);
    }
    // The ports, which the Parallax assembler names either way (ra, portb).
    for (const std::string_view port : {"ra", "rb", "rc", "rd", "re"}) {
        mark(port);
    }
    for (const std::string_view port : {"porta", "portb", "portc", "portd", "porte"}) {
        mark(port);
    }
    if (Chip != nullptr) {
        mark("w");
        mark("f");
        for (const chips::TChipRegister& r : Chip->registers) {
            mark(r.name);
        }
        for (const chips::TChipBit& b : Chip->bits) {
            mark(b.name);
        }
        for (const chips::TChipConfig& c : Chip->configs) {
            mark(c.name);
        }
        for (const chips::TChipAddress& a : Chip->addresses) {
            mark(a.name);
        }
    }
    return bits;
}

void TForm1::DecideLocalNames(const std::function<bool(std::string_view)>& taken,
                              std::unordered_set<std::string>& made) {
    // A local label is written as its routine's name, "_" and its own: a name that must be
    // none of the program's others, which gpasm -i reads without regard to case. The first
    // definition of a scoped name keeps it; a later one, and one that another name of the
    // source or of the header has, takes a new name.
    TWrittenLocals writtenAs; // by the written name in lower case
    writtenAs.names.reserve(localLabels_.size());
    writtenAs.owners.reserve(localLabels_.size());
    std::unordered_set<std::string> groups; // a source that tells case apart: the folded keys
    std::string scoped;
    std::string lower;
    // Most scoped names are no built-in name: their bit in the table of built-in names is
    // clear, and they need no reason looked for.
    const std::vector<bool> builtin =
        localLabels_.empty() ? std::vector<bool>() : BuiltinNameBits();
    for (const TLocalLabel& l : localLabels_) {
        const std::string_view scope = WrittenName(l.scope);
        if (!renamedLocal_.empty() && renamedLocalBits_[RenamedLocalBit(scope, l.name)] &&
            renamedLocal_.count(LocalKey(scope, l.name, caseSensitive_)) != 0) {
            continue; // defined again, and written otherwise already
        }
        const std::string folded = caseSensitive_ ? LocalKey(scope, l.name, false) : "";
        const bool first = caseSensitive_ && groups.insert(folded).second;
        scoped.assign(scope).append("_").append(l.name);
        lower.assign(scoped);
        std::transform(lower.begin(), lower.end(), lower.begin(), LowerChar);
        const TLocalLabel* const holder = writtenAs.Holder(lower);
        std::string reason;
        bool exact = false;
        if (holder != nullptr) {
            const TLocalLabel& other = *holder;
            const std::string_view otherScope = WrittenName(other.scope);
            const bool same = caseSensitive_ ? otherScope == scope && other.name == l.name
                                             : LocalKey(otherScope, other.name, false) ==
                                                   LocalKey(scope, l.name, false);
            if (same) {
                continue; // defined again
            }
            reason = LocalKey(other.scope, other.name, false) == LocalKey(l.scope, l.name, false)
                         ? "differs from ':" + other.name + "' only by case"
                         : "is also the name of ':" + other.name + "' of '" +
                               std::string(otherScope) + "'";
        } else if (taken(lower)) {
            reason = "is also a name of the source";
        } else if (builtin[FoldedHash(lower) & (kRenamedLocalBits - 1)]) {
            reason = RenameReason(lower, exact);
        }
        if (reason.empty()) {
            writtenAs.Add(lower, &l); // the first to be written so
            continue;
        }
        std::string written = scoped;
        do {
            written += '_';
        } while (taken(LowerCase(written)) || writtenAs.Holder(LowerCase(written)) != nullptr);
        made.insert(LowerCase(written));
        writtenAs.Add(LowerCase(written), &l);
        renamedLocal_.emplace(LocalKey(scope, l.name, caseSensitive_), written);
        renamedLocalBits_[RenamedLocalBit(scope, l.name)] = true;
        if (first && caseSensitive_) {
            renamedLocalFolded_.emplace(folded, written);
        }
        const std::string local = "':" + l.name + "' of '" + std::string(scope) + "'";
        Notes.push_back(
            {l.line, TSeverity::Note,
             (reason.starts_with("differs") ? local + " " : "'" + scoped + "' (" + local + ") ") +
                 reason + ", written as '" + written + "'",
             l.file});
    }
}

std::string TForm1::LocalKey(std::string_view scope, std::string_view local, bool exact) const {
    std::string key;
    key.reserve(scope.size() + 1 + local.size());
    key.append(scope).append(1, ':').append(local);
    if (!exact) {
        std::transform(key.begin(), key.end(), key.begin(), LowerChar);
    }
    return key;
}

std::string TForm1::ScopedName(std::string_view local) const {
    return ScopedName(ScopeLabel, local);
}

size_t TForm1::RenamedLocalBit(std::string_view scope, std::string_view local) {
    return MixedHash(FoldedHashFrom(FoldedHashFrom(FoldedHash(scope), ":"), local)) &
           (kRenamedLocalBits - 1);
}

std::string TForm1::ScopedName(std::string_view scope, std::string_view local) const {
    if (!renamedLocal_.empty() && renamedLocalBits_[RenamedLocalBit(scope, local)]) {
        if (const auto it = renamedLocal_.find(LocalKey(scope, local, caseSensitive_));
            it != renamedLocal_.end()) {
            return it->second;
        }
        // A spelling that no definition has is the first definition's, in any case.
        if (const auto it = renamedLocalFolded_.find(LocalKey(scope, local, false));
            caseSensitive_ && it != renamedLocalFolded_.end()) {
            return it->second;
        }
    }
    std::string scoped;
    scoped.reserve(scope.size() + 1 + local.size());
    scoped.append(scope).append(1, '_').append(local);
    return scoped;
}

bool TForm1::RestatesHeader(std::string_view name, std::string_view value) const {
    if (Chip == nullptr) {
        return false;
    }
    std::string header = ParallaxRegisterName(LowerCase(name));
    if (header.empty()) {
        header = name;
    }
    if (const size_t dot = value.find('.'); dot != std::string_view::npos) {
        // A bit: the header's bit of that name, in the register the header lists it under,
        // named or by its address.
        const chips::TChipBit* bit = chips::FindBit(*Chip, header);
        if (bit == nullptr || PlainNumber(value.substr(dot + 1)) != bit->bit) {
            return false;
        }
        const std::string_view reg = value.substr(0, dot);
        std::string regName = ParallaxRegisterName(LowerCase(reg));
        if (regName.empty()) {
            regName = LowerCase(reg);
        }
        const chips::TChipRegister* listed = chips::FindRegister(*Chip, bit->reg);
        return regName == bit->reg ||
               (listed != nullptr && PlainNumber(reg) == int64_t{listed->address});
    }
    const int64_t number = PlainNumber(value);
    if (number < 0) {
        return false;
    }
    if (header == "w" || header == "f") {
        return number == (header == "w" ? 0 : 1); // the header's destinations
    }
    if (const chips::TChipRegister* reg = chips::FindRegister(*Chip, header)) {
        return reg->address == number;
    }
    if (const chips::TChipBit* bit = chips::FindBit(*Chip, header)) {
        return bit->bit == number;
    }
    return false;
}

std::string TForm1::ConfigName(std::string_view setting) const {
    for (const TDeviceSetting& d : kDeviceSettings) {
        if (!EqualsLower(setting, d.setting)) {
            continue;
        }
        // Without the part's header, the parts whose full protection is spelled otherwise.
        if (Chip == nullptr && d.setting == kProtectOn &&
            std::find(CpAllProcessors.begin(), CpAllProcessors.end(),
                      std::string_view(ProcessorName)
                          .substr(std::min<size_t>(3, ProcessorName.size()))) !=
                CpAllProcessors.end()) {
            return std::string(kCpAll);
        }
        return DotConfigName(d.directive, d.value, Chip);
    }
    return {};
}

void TForm1::ScanDeviceSettings(TScanState& scan, std::string_view operand) {
    TScanState::TDevice device{scan.file, scan.number, {}};
    for (size_t at = 0; at <= operand.size();) {
        const size_t comma = std::min(operand.find(',', at), operand.size());
        const std::string_view field = TrimView(operand.substr(at, comma - at));
        if (!field.empty() && !(at == 0 && StartsWithLower(field, "pic"))) {
            device.settings.emplace_back(field);
        }
        at = comma + 1;
    }
    if (!device.settings.empty()) {
        scan.devices.push_back(std::move(device));
    }
}

void TForm1::MergeConfigSettings(const TScanState& scan) {
    // Several lines set the one configuration word: their settings together make it,
    // written once. A line that sets a part of it again, otherwise, fails; so does a line
    // that sets one part twice itself (XT_OSC, HS_OSC).
    configMerged_ = scan.devices.size() + (dotConfig_.empty() ? 0 : 1) > 1;
    mergedConfig_ = dotConfig_;
    std::vector<std::pair<std::string_view, std::string>> taken; // part, name
    for (const std::string& name : dotConfig_) {
        const auto dot = std::find_if(scan.dots.begin(), scan.dots.end(), [&](const auto& d) {
            return DotConfigName(d.directive, d.value, Chip) == name;
        });
        taken.emplace_back(ConfigPart(LowerCase(dot->directive)), name);
    }
    configInHeader_ = !dotConfig_.empty();
    if (!scan.devices.empty()) {
        configAt_ = {scan.devices[0].file, scan.devices[0].line};
    }
    for (const TScanState::TDevice& device : scan.devices) {
        std::vector<std::pair<std::string_view, std::string>> own;
        std::string refusal;
        for (const std::string& setting : device.settings) {
            const auto d =
                std::find_if(kDeviceSettings.begin(), kDeviceSettings.end(),
                             [&](const auto& r) { return EqualsLower(setting, r.setting); });
            const std::string name = ConfigName(setting);
            if (d == kDeviceSettings.end() || name.empty()) {
                continue; // no setting MPASM knows: the line fails as it is converted
            }
            const std::string_view part = ConfigPart(d->directive);
            for (const auto* list : {&taken, &own}) {
                for (const auto& [earlier, earlierName] : *list) {
                    if (earlier == part && earlierName != name && refusal.empty()) {
                        refusal = SetAgain(text::UpperCase(setting), part, earlierName,
                                           list == &own ? "this line" : "an earlier line");
                    }
                }
            }
            own.emplace_back(part, name);
        }
        if (!refusal.empty()) {
            configRefusals_.push_back({device.file, device.line, std::move(refusal)});
            continue;
        }
        for (auto& [part, name] : own) {
            if (std::find(mergedConfig_.begin(), mergedConfig_.end(), name) ==
                mergedConfig_.end()) {
                mergedConfig_.push_back(name);
            }
            taken.emplace_back(part, std::move(name));
        }
    }
}

uint32_t TForm1::ConfigNameAddress(std::string_view names) const {
    const chips::TChipConfig* config =
        chips::FindConfig(*Chip, names.substr(0, std::min(names.find(" & "), names.size())));
    const chips::TChipAddress* word = config == nullptr || config->word.empty()
                                          ? nullptr
                                          : chips::FindAddress(*Chip, config->word);
    return word != nullptr ? word->address : Chip->configAddress;
}

void TForm1::NoteConfigSetters(const TScanState& scan) {
    if (Chip == nullptr) {
        return; // a DEVICE of a part without a header writes no configuration
    }
    const auto note = [this](const std::string& name, size_t file, size_t line,
                             std::string_view directive) {
        const uint32_t address = ConfigNameAddress(name);
        if (!name.empty() &&
            std::none_of(configSetters_.begin(), configSetters_.end(),
                         [address](const TConfigSetter& s) { return s.address == address; })) {
            configSetters_.push_back({address, file, line, text::UpperCase(directive)});
        }
    };
    for (const TScanState::TDevice& device : scan.devices) {
        for (const std::string& setting : device.settings) {
            note(ConfigName(setting), device.file, device.line, "DEVICE");
        }
    }
    for (const TScanState::TDot& dot : scan.dots) {
        note(DotConfigName(dot.directive, dot.value, Chip), dot.file, dot.line, dot.directive);
    }
}

bool TForm1::TakeConfigDirective(TLineOutcome& outcome) {
    if (configSetters_.empty()) {
        return false; // only with a part, whose settings some line sets
    }
    // The word: the part's first without an address, else the address's name or number.
    const std::string_view operand = DirectiveOperand();
    const size_t comma = operand.find(',');
    uint32_t address = Chip->configAddress;
    if (comma != std::string_view::npos) {
        const std::string_view name = TrimView(operand.substr(0, comma));
        const chips::TChipAddress* named = chips::FindAddress(*Chip, name);
        const int64_t number = named != nullptr ? named->address : PlainNumber(name);
        if (number < 0) {
            return false;
        }
        address = static_cast<uint32_t>(number);
    }
    const auto setter =
        std::find_if(configSetters_.begin(), configSetters_.end(),
                     [address](const TConfigSetter& s) { return s.address == address; });
    if (setter == configSetters_.end()) {
        return false;
    }
    FailReason = "the " + setter->directive + " of line " + std::to_string(setter->line) +
                 (setter->file != currentFile_ ? " of " + ProgramFileName(setter->file) : "") +
                 " sets this configuration word: a second __CONFIG would write over it";
    outcome = TLineOutcome::Failed;
    return true;
}

int32_t TForm1::ExtractDeviceLine() {
    const int32_t written = ExtractDEVICE();
    for (const TConfigRefusal& refusal : configRefusals_) {
        if (written == 1 && refusal.file == currentFile_ && refusal.line == currentSourceLine_) {
            FailReason = refusal.reason;
            return 0;
        }
    }
    return written;
}

std::vector<std::string> TForm1::ConfigLines(const std::vector<std::string>& names) const {
    if (!configMerged_) {
        return ConfigWordLines(names);
    }
    // The settings of every line make one word, written where the first DEVICE stands
    // (or under the header, with the dot directives'); the other lines write none.
    const bool here = !configInHeader_ && currentFile_ == configAt_.first &&
                      currentSourceLine_ == configAt_.second;
    return here ? ConfigWordLines(mergedConfig_) : std::vector<std::string>{};
}

std::vector<std::string> TForm1::ConfigWordLines(const std::vector<std::string>& names) const {
    // On a part with several configuration words, each word takes its own settings at its
    // address; with one, the settings are one word without its address, as MPASM has it.
    const bool several = Chip != nullptr && chips::FindAddress(*Chip, "_CONFIG2") != nullptr;
    std::vector<std::pair<std::string_view, std::string>> words;
    for (const std::string& name : names) {
        const chips::TChipConfig* config = several ? chips::FindConfig(*Chip, name) : nullptr;
        const std::string_view word = config == nullptr ? std::string_view() : config->word;
        auto it = std::find_if(words.begin(), words.end(),
                               [word](const auto& w) { return w.first == word; });
        if (it == words.end()) {
            it = words.insert(
                std::upper_bound(words.begin(), words.end(), word,
                                 [](std::string_view a, const auto& w) { return a < w.first; }),
                {word, std::string()});
        }
        it->second += (it->second.empty() ? "" : " & ") + name;
    }
    std::vector<std::string> lines;
    for (const auto& [word, settings] : words) {
        lines.push_back("__CONFIG " + (word.empty() ? "" : std::string(word) + ", ") + settings);
    }
    return lines;
}

void TForm1::AddProcessorHeader() {
    if (ProcessorName.empty()) {
        return;
    }
    AddFormattedLine("LIST P = " + ProcessorName, 2);
    if (Chip != nullptr) {
        // A part without a header of its own has its DEVICE line fail.
        AddFormattedLine("#include <p" + std::string(Chip->name) + ".inc>", 2);
    }
    const std::vector<std::string> none;
    for (const std::string& line : ConfigWordLines(!configMerged_    ? dotConfig_
                                                   : configInHeader_ ? mergedConfig_
                                                                     : none)) {
        AddFormattedLine(line, 2);
    }
}

std::string_view TForm1::WrittenName(std::string_view name) const {
    if (!renamedExact_.empty()) {
        if (const auto it = renamedExact_.find(name); it != renamedExact_.end()) {
            return it->second;
        }
    }
    if (!renamedFolded_.empty()) {
        // Most names are short: they are folded into a buffer of their own.
        std::array<char, 64> buffer{};
        std::string folded;
        std::string_view key;
        if (name.size() <= buffer.size()) {
            std::transform(name.begin(), name.end(), buffer.begin(), LowerChar);
            key = std::string_view(buffer.data(), name.size());
        } else {
            folded = LowerCase(name);
            key = folded;
        }
        if (const auto it = renamedFolded_.find(key); it != renamedFolded_.end()) {
            return it->second;
        }
    }
    return name;
}

namespace {

/// The character in front of position i within [from, i), and the one at or after end within
/// [end, to), blanks skipped; ' ' for none.
char CharBefore(const std::string& text, size_t from, size_t i) {
    while (i > from && text[i - 1] == ' ') {
        --i;
    }
    return i > from ? text[i - 1] : ' ';
}
char CharAfter(const std::string& text, size_t end, size_t to) {
    while (end < to && text[end] == ' ') {
        ++end;
    }
    return end < to ? text[end] : ' ';
}

/// True when the word at [i, end) is one of the registers an operand names by a keyword, not
/// by a name of the source: W (an operand of its own, or behind "+" or "-": pc+w, count-w),
/// WDT, OPTION behind "!"; on a Microchip line W and F as a destination.
/// Whether the word has the size and first letter of one of those keywords: most names have
/// not, and are told apart here without a call.
inline bool MayBeRegisterKeyword(std::string_view word) {
    const char c = LowerChar(word[0]);
    return (word.size() == 1 && (c == 'w' || c == 'f')) || (word.size() == 3 && c == 'w') ||
           (word.size() == 6 && c == 'o');
}

bool IsRegisterKeyword(const std::string& text, size_t from, size_t to, size_t i, size_t end,
                       TNameContext context) {
    const std::string_view word(text.data() + i, end - i);
    const char before = CharBefore(text, from, i);
    const char after = CharAfter(text, end, to);
    const bool alone = (before == ' ' || before == ',') && (after == ' ' || after == ',');
    if (context == TNameContext::MicrochipOperands) {
        return before == ',' && after == ' ' && (EqualsLower(word, "w") || EqualsLower(word, "f"));
    }
    if (EqualsLower(word, "w")) {
        return alone || ((before == '+' || before == '-') && (after == ' ' || after == ','));
    }
    return (alone && EqualsLower(word, "wdt")) ||
           (i > from && text[i - 1] == '!' && EqualsLower(word, "option"));
}

} // namespace

void TForm1::BuildRenameFilter() {
    size_t size = 16;
    while (size < 2 * (renamedExact_.size() + renamedFolded_.size())) {
        size *= 2;
    }
    renameSlots_.assign(size, {});
    for (const auto* names : {&renamedExact_, &renamedFolded_}) {
        for (const auto& [name, written] : *names) {
            const uint32_t hash = FoldedHash(name);
            size_t at = hash & (size - 1);
            while (renameSlots_[at].name != nullptr) {
                at = (at + 1) & (size - 1);
            }
            renameSlots_[at] = {hash, names == &renamedExact_, &name, &written};
        }
    }
}

std::string_view TForm1::RenamedWord(std::string_view word, uint32_t hash) const {
    // The same choice as WrittenName's: a name of the exact spelling first, then one of the
    // lower-case spelling.
    if (renameSlots_.empty()) {
        return WrittenName(word); // no table made for this run
    }
    const size_t mask = renameSlots_.size() - 1;
    const TRenameSlot* folded = nullptr;
    for (size_t at = hash & mask; renameSlots_[at].name != nullptr; at = (at + 1) & mask) {
        const TRenameSlot& slot = renameSlots_[at];
        if (slot.hash != hash) {
            continue;
        }
        if (slot.exact && *slot.name == word) {
            return *slot.written;
        }
        if (!slot.exact && folded == nullptr && EqualsLower(word, *slot.name)) {
            folded = &slot;
        }
    }
    return folded != nullptr ? std::string_view(*folded->written) : word;
}

namespace {

/// Renames in text[from, to), read as context says, each name that written(word, hash) gives
/// another spelling (hash: FoldedHash(word)); onRename(at, size, newSize) hears of each just
/// before it is made. Returns the change in length. A name is renamed where it stands: most lines
/// hold none, and the bytes in front of a name, which decide whether it is one, are never a renamed
/// name's.
template <typename Written, typename OnRename>
int32_t RenameEach(std::string& text, size_t from, size_t to, TNameContext context,
                   const Written& written, const OnRename& onRename) {
    to = std::min(to, text.size());
    from = std::min(from, to);
    const size_t end0 = to;
    size_t i = from;
    while (i < to) {
        const char c = text[i];
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            i = close == std::string::npos || close >= to ? to : close + 1;
            continue;
        }
        if (!IsNameChar(c)) {
            ++i;
            continue;
        }
        // The word, and the hash of its folded bytes on the way.
        size_t end = i;
        uint32_t hash = kFoldedHashStart;
        while (end < to && IsNameChar(text[end])) {
            hash = FoldedHashByte(hash, text[end]);
            ++end;
        }
        // A number, a name behind "$" or "%" (a number), and one behind ":" (a local label,
        // named after its routine; in a cblock, a size) stay as written.
        const char before = i > from ? text[i - 1] : ' ';
        const bool kept = !IsNameStart(c) || before == '$' || before == '%' ||
                          (before == ':' && context != TNameContext::Cblock) ||
                          (context != TNameContext::Expression && context != TNameContext::Cblock &&
                           MayBeRegisterKeyword(std::string_view(text.data() + i, end - i)) &&
                           IsRegisterKeyword(text, from, to, i, end, context));
        if (!kept) {
            const std::string_view word(text.data() + i, end - i);
            const std::string_view name = written(word, MixedHash(hash));
            if (name.data() != word.data() && name != word) {
                const size_t size = end - i;
                onRename(i, size, name.size());
                text.replace(i, size, name);
                to = to + name.size() - size;
                end = i + name.size();
            }
        }
        i = end;
    }
    return static_cast<int32_t>(to) - static_cast<int32_t>(end0);
}

} // namespace

int32_t TForm1::RenameNames(std::string& text, size_t from, size_t to, TNameContext context) const {
    if (renamedExact_.empty() && renamedFolded_.empty()) {
        return 0;
    }
    return RenameEach(
        text, from, to, context,
        [this](std::string_view word, uint32_t hash) { return RenamedWord(word, hash); },
        [](size_t, size_t, size_t) {});
}

int32_t TForm1::RenameInLine(size_t from, size_t to, TNameContext context, bool& partsLost) {
    // The words keep their places but for the names renamed in them: a name holds no blank,
    // and nor does its new name. Only a storage directive renamed ("ds", a name the source
    // may give a label too) changes what the parts are.
    const auto shift = [this, &partsLost](size_t at, size_t size, size_t newSize) {
        partsLost = partsLost ||
                    (size == 2 && EqualsLower(std::string_view(CurrentLine).substr(at, 2), "ds"));
        for (TLineParts::TSpan& w : parts_.words) {
            if (w.at > at) {
                w.at = w.at + newSize - size;
            } else if (at < w.at + w.size) {
                w.size = w.size + newSize - size;
            }
        }
        if (parts_.storage != std::string::npos && parts_.storage > at) {
            parts_.storage = parts_.storage + newSize - size;
        }
    };
    return RenameEach(
        CurrentLine, from, to, context,
        [this](std::string_view word, uint32_t hash) { return RenamedWord(word, hash); }, shift);
}

bool TForm1::RenameWholeLine() {
    // A cblock's lines are its names, and its own: each line is renamed as a whole.
    bool cblockLine = false;
    if (sourceHasCblock_) {
        const std::string_view first = Word(0);
        cblockLine = cblockOpen_ && !EqualsLower(first, "endc");
        // A cblock opens behind a label in column 1 too.
        cblockOpen_ = EqualsLower(first, "cblock") || cblockLine ||
                      (parts_.words[0].at == 0 && EqualsLower(Word(1), "cblock"));
    }
    // An equate may take a mnemonic's name (NOP = 3): every name of it, the first too.
    if ((renamedExact_.empty() && renamedFolded_.empty()) || (!cblockLine && !IsEquateLine())) {
        return false;
    }
    const int32_t change =
        RenameNames(CurrentLine, 0, static_cast<size_t>(std::max(CodeLength, 0)),
                    cblockLine ? TNameContext::Cblock : TNameContext::Expression);
    if (change != 0) {
        ShiftCode(change);
        FindLineParts(false);
    }
    return true;
}

void TForm1::ShiftCode(int32_t change) {
    // The comment stays as written: CommentField holds it as the line had it. The tabs are
    // blanks as far as the code now reaches.
    CodeLength += change;
    if (CommentPos > 0) {
        CommentPos += change;
    }
    // The code part holds no tab by now: most lines have few left, each found by a search.
    size_t left = static_cast<size_t>(std::max(CodeLength, 0));
    for (size_t k = CurrentLine.find('\t'); left > 0 && k != std::string::npos;
         k = CurrentLine.find('\t', k + 1)) {
        CurrentLine[k] = ' ';
        --left;
    }
}

void TForm1::MoveLineParts(size_t at, int32_t delta) {
    // The words behind the change move, and the one it stands in grows.
    const auto moved = [delta](size_t x) {
        return static_cast<size_t>(static_cast<int64_t>(x) + delta);
    };
    for (TLineParts::TSpan& w : parts_.words) {
        if (w.at > at) {
            w.at = moved(w.at);
        } else if (at < w.at + w.size) {
            w.size = moved(w.size);
        }
    }
    if (parts_.storage != std::string::npos && parts_.storage > at) {
        parts_.storage = moved(parts_.storage);
    }
}

void TForm1::ScopeLocalReferences(size_t from) {
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    if (from >= n ||
        std::string_view(CurrentLine).substr(0, n).find(':', from) == std::string_view::npos) {
        return; // most lines
    }
    // A cblock's sizes (tmp:2) and a file's name are no local labels; nor is a define's
    // body, which stands for its text where it is used.
    const std::string_view first = Word(0);
    if (cblockOpen_ || first.starts_with('#') || EqualsLower(first, "include") ||
        EqualsLower(first, ".include")) {
        return;
    }
    std::string& s = CurrentLine;
    size_t end = n;
    int32_t change = 0;
    // Only the colons and the quotes around texts matter.
    for (size_t i = from; i < end; ++i) {
        if (s[i] != ':' && s[i] != '\'' && s[i] != '"') {
            continue;
        }
        if (s[i] != ':') {
            i = std::min(s.find(s[i], i + 1), end); // a text's colons are its own
            continue;
        }
        if (i + 1 >= end || !IsNameStart(s[i + 1])) {
            continue;
        }
        // ":loop" of the open routine, or "main:loop" of the routine named in front.
        size_t start = i;
        while (start > from && IsNameChar(s[start - 1])) {
            --start;
        }
        size_t last = i + 1;
        while (last < end && IsNameChar(s[last])) {
            ++last;
        }
        if (start < i && !IsNameStart(s[start])) {
            continue;
        }
        const std::string_view local(s.data() + i + 1, last - i - 1);
        const std::string scoped =
            start == i
                ? ScopedName(local)
                : ScopedName(WrittenName(std::string_view(s.data() + start, i - start)), local);
        const auto delta = static_cast<int32_t>(scoped.size()) - static_cast<int32_t>(last - start);
        MoveLineParts(start, delta);
        s.replace(start, last - start, scoped);
        end = static_cast<size_t>(static_cast<int32_t>(end) + delta);
        change += delta;
        i = start + scoped.size() - 1;
    }
    if (change != 0) {
        ShiftCode(change);
    }
}

void TForm1::RenameLineNames(const TLineWord* word) {
    if (renamedExact_.empty() && renamedFolded_.empty()) {
        return;
    }
    // The label and the operands, not the mnemonic between them.
    const size_t operands = word != nullptr ? static_cast<size_t>(std::max(OperandStart, 1)) - 1
                                            : parts_.words[0].at + parts_.words[0].size;
    const TNameContext context =
        MicrochipLine ? TNameContext::MicrochipOperands : TNameContext::Operands;
    // The label, found before the operands move it; a word MPASM reserves in front of no
    // mnemonic or storage is its directive (cblock, include), no label.
    const bool label =
        !LabelField.empty() && LabelField[0] != ':' && IsName(RoutineName(LabelField)) &&
        (word != nullptr || !IsReservedWord(RoutineName(LabelField)) || EqualsLower(Word(1), "ds"));
    bool partsLost = false;
    int32_t change =
        RenameInLine(operands, static_cast<size_t>(std::max(CodeLength, 0)), context, partsLost);
    int32_t labelChange = 0;
    if (label) {
        const size_t at = CurrentLine.find_first_not_of(' ');
        if (at != std::string::npos &&
            CurrentLine.compare(at, LabelField.size(), LabelField) == 0) {
            labelChange =
                RenameInLine(at, at + LabelField.size(), TNameContext::Expression, partsLost);
            LabelField.assign(CurrentLine, at, LabelField.size() + labelChange);
        }
    }
    change += labelChange;
    if (change == 0) {
        return;
    }
    ShiftCode(change);
    // The words moved with the names renamed in front of them, and the first word's row is
    // looked up again.
    if (partsLost) {
        FindLineParts(false);
    } else {
        parts_.firstRow = nullptr;
        parts_.firstRowKnown = false;
    }
    if (word != nullptr && !LabelField.empty()) {
        OperandStart += labelChange;
    }
}

bool TForm1::IsShortInstruction() const {
    // A mnemonic is the instruction in column 1 too (sc, sz): copied, it would be a label,
    // and the instruction lost.
    const std::string_view code =
        std::string_view(CurrentLine).substr(0, static_cast<size_t>(std::max(CodeLength, 0)));
    const std::string_view word = TrimView(code);
    return !word.empty() && !cblockOpen_ && IsKnownMnemonic(word);
}

void TForm1::TakeShortLine() {
    // A line this short holds no instruction and is copied as read; a label in column 1 on it
    // opens its routine and takes the name it is written as, and a name of a cblock too.
    const std::string_view code =
        std::string_view(CurrentLine).substr(0, static_cast<size_t>(std::max(CodeLength, 0)));
    const std::string_view word = TrimView(code);
    if (word.empty() || (!cblockOpen_ && IsKnownMnemonic(word))) {
        return;
    }
    const size_t at = static_cast<size_t>(word.data() - CurrentLine.data());
    if (word.size() == 2 && word[0] == ':' && at == 0) {
        CurrentLine.replace(0, 2, ScopedName(word.substr(1)));
        return;
    }
    // As the reading of the source has it: a directive alone is no label.
    if (!IsName(word) || (at != 0 && !cblockOpen_) ||
        (!cblockOpen_ && (IsParallaxDirective(word) || IsReservedWord(word)))) {
        return;
    }
    const std::string written(WrittenName(word));
    if (!cblockOpen_) {
        ScopeLabel = written;
    }
    CurrentLine.replace(at, word.size(), written);
}

void TForm1::ScopeDirectiveLabel() {
    const std::string_view label = RoutineName(LabelField);
    if (!label.empty() && label[0] != ':' && OpensRoutineBefore(label, Word(1))) {
        ScopeLabel = label;
    }
}

TLineOutcome TForm1::ConvertDirectiveLine() {
    // The word that decides is the first of the line, whatever stands in column 1.
    const TLineWord* row = parts_.firstRowKnown ? parts_.firstRow : FindLineWord(Word(0));
    std::string written; // the line as written, where its label is taken off
    if (const TLineWord* const behind =
            row == nullptr && parts_.words[0].at == 0 && !LabelField.empty() ? FindLineWord(Word(1))
                                                                             : nullptr;
        behind != nullptr && (behind->directive != nullptr || behind->word == "cblock")) {
        // A label in front of ID, INCLUDE, a dot setting or CBLOCK: MPASM takes none on the
        // lines those become, so the label names the address on a line of its own.
        AddOutputLine(LabelField);
        LabelField.clear();
        written = CurrentLine;
        std::fill_n(CurrentLine.begin(), parts_.words[0].size, ' ');
        FindLineParts(false);
        row = behind;
    }
    const TLineOutcome outcome = TakeDirectiveLine(row);
    if (outcome == TLineOutcome::Failed && !written.empty()) {
        CurrentLine = written; // the failed line is copied as written, its label in front
    }
    // A failed line is copied behind the marker as written: a directive as its first word
    // is no label to stand in the label's column too.
    if (outcome == TLineOutcome::Failed && (row != nullptr || parts_.words[0].at > 0)) {
        LabelField.clear();
    }
    return outcome;
}

void TForm1::RewriteCblockNumbers() {
    // CBLOCK's address and each name's size (buf:%10) in MPASM's notations, as every other
    // value is written: gpasm refuses $20 and %10. The code part is written anew, the
    // comment behind it stays.
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    const std::string_view code = std::string_view(CurrentLine).substr(0, n);
    const bool opening = EqualsLower(Word(0), "cblock");
    std::string written;
    size_t copied = 0;
    const auto rewrite = [&](size_t from, size_t to) {
        const std::string_view value = TrimBlanksView(code.substr(from, to - from));
        if (!value.empty()) {
            const auto at = static_cast<size_t>(value.data() - code.data());
            written.append(code.substr(copied, at - copied)).append(MpasmValue(value));
            copied = at + value.size();
        }
    };
    if (opening) {
        rewrite(parts_.words[0].at + parts_.words[0].size, n);
    } else {
        for (size_t colon = code.find(':'); colon != std::string_view::npos;
             colon = code.find(':', colon + 1)) {
            rewrite(colon + 1, std::min(code.find(',', colon), n));
        }
    }
    if (copied == 0) {
        return; // nothing to write otherwise
    }
    written.append(code.substr(copied));
    const auto change = static_cast<int32_t>(written.size()) - static_cast<int32_t>(n);
    CurrentLine.replace(0, n, written);
    if (change != 0) {
        ShiftCode(change);
    }
}

TLineOutcome TForm1::TakeDirectiveLine(const TLineWord* row) {
    TLineOutcome outcome = TLineOutcome::Copied;
    if (cblockOpen_ && !EqualsLower(Word(0), "endc")) {
        RewriteCblockNumbers();
    }
    programEnded_ = (parts_.words[0].size == 3 || parts_.words[1].size == 3) && !cblockOpen_ &&
                    IsEndLine(Word(0), Word(1), parts_.words[0].at == 0);
    if (programEnded_ && EqualsLower(Word(1), "end")) {
        // MPASM takes no label on END: the label names the address on a line of its own,
        // in front of what is written before END.
        AddOutputLine(Word(0));
        CurrentLine.replace(0, parts_.words[0].size, parts_.words[0].size, ' ');
        LabelField.clear();
        WriteProgramTail();
        return TLineOutcome::Copied;
    }
    if (programEnded_) {
        if (currentFile_ != 0 && codeBehindIncludedEnd_) {
            NoteLine(TSeverity::Warning,
                     "END in an included file ends the whole program: the lines behind it, "
                     "here and in the files that include it, are not assembled");
        }
        WriteProgramTail();
    }
    if (row != nullptr && row->directive != nullptr && (this->*row->directive)(outcome)) {
        return outcome;
    }
    if (KeepOtherToolLine() || WriteOriginDirective(outcome)) {
        return outcome == TLineOutcome::Failed ? outcome : TLineOutcome::Written;
    }
    RewriteDirective();
    return TLineOutcome::Copied;
}

std::string_view TForm1::DirectiveOperand() const {
    // A quoted ";" in the operand ends it, as it ends a comment's search.
    const std::string_view operand = AfterWord(0);
    return TrimView(operand.substr(0, std::min(operand.find(';'), operand.size())));
}

TLineOutcome TForm1::CommentLine() {
    AddOutputLine("; " + CurrentLine);
    return TLineOutcome::Written;
}

bool TForm1::TakeDotSetting(TLineOutcome& outcome) {
    // The settings are joined into the __CONFIG under the processor's header.
    for (const TConfigRefusal& refusal : configRefusals_) {
        if (refusal.file == currentFile_ && refusal.line == currentSourceLine_) {
            FailReason = refusal.reason;
            outcome = TLineOutcome::Failed;
            return true;
        }
    }
    if (DotConfigName(Word(0), Word(1), Chip).empty() || !Word(2).empty()) {
        FailReason = DotSettingRefusal(Word(0), Word(1), Word(2), ProcessorName);
        outcome = TLineOutcome::Failed;
        return true;
    }
    outcome = CommentLine();
    return true;
}

bool TForm1::TakeIncludeDirective(TLineOutcome& outcome) {
    if (ProcessorFile(DirectiveOperand()) != nullptr) {
        outcome = CommentLine(); // the processor's header is included at the top instead
        return true;
    }
    if (Word(0).front() == '.') {
        // .INCLUDE of any other file is INCLUDE, which the directives below write.
        CurrentLine.erase(CurrentLine.find('.'), 1);
        --CodeLength;
        CommentPos -= CommentPos > 0 ? 1 : 0;
        FindLineParts(false);
    }
    return false;
}

namespace {

/// An ID's characters as DW values: 'M','A' ..., a quote or a byte outside printable ASCII
/// by its number.
std::string IdCharacterValues(std::string_view characters) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string values;
    for (const char c : characters) {
        const auto b = static_cast<unsigned char>(c);
        values += values.empty() ? "" : ", ";
        if (b >= 0x20 && b < 0x7F && c != '\'' && c != '\\') {
            values.append(1, '\'').append(1, c).append(1, '\'');
        } else {
            values.append("0x").append(1, kDigits[b >> 4]).append(1, kDigits[b & 0xF]);
        }
    }
    return values;
}

/// The word of one or two characters, the first the high byte, as MPASM's hex: 0x4C4B.
std::string TwoCharacterWord(std::string_view characters) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    unsigned word = 0;
    for (const char c : characters) {
        word = (word << 8) | static_cast<unsigned char>(c);
    }
    std::string hex = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) {
        hex += kDigits[(word >> shift) & 0xF];
    }
    return hex;
}

} // namespace

bool TForm1::TakeIdDirective(TLineOutcome& outcome) {
    // A number is the word whose hex digits go one to each ID location, as MPASM's __IDLOCS
    // writes them; so is a text on a 12-bit part, whose ID is a word: of hex digits, those
    // digits, else of one or two characters, their value. On a 14-bit part the ID is four
    // characters, one to each location, written at the end.
    std::string_view value = DirectiveOperand();
    if (value.empty()) {
        return false;
    }
    std::string idlocs;
    if (value.size() >= 3 && value.front() == '\'' && value.back() == '\'') {
        value = value.substr(1, value.size() - 2);
        if (Chip != nullptr && Chip->coreBits == 14 && Chip->idAddress != 0 && value.size() <= 4) {
            idCharacters_ = {IdCharacterValues(value), CommentField,
                             currentFile_ == 0 ? currentSourceLine_ : mainIncludeLine_};
            outcome = CommentLine();
            return true;
        }
        const bool digits =
            !value.empty() && value.size() <= 4 &&
            std::all_of(value.begin(), value.end(), [](char c) { return HexValue(c) >= 0; });
        if (digits) {
            idlocs = "0x" + std::string(value);
        } else if (Chip != nullptr && Chip->coreBits == 12 && value.size() <= 2) {
            // One or two characters are the word they make as an operand: 'LK' is 4C4Bh.
            idlocs = TwoCharacterWord(value);
        } else {
            // The ID locations hold no program word: the line is kept as a comment, and said.
            NoteLine(TSeverity::Note, "MPASM's ID locations take hex digits, not '" +
                                          std::string(value) + "': the ID is written as a comment");
            outcome = CommentLine();
            return true;
        }
    } else {
        idlocs = FinishOperand(value);
    }
    LabelField.clear();
    AddFormattedLine("__IDLOCS " + idlocs, 1);
    outcome = TLineOutcome::Written;
    return true;
}

} // namespace marnolt
