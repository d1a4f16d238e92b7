// The assembler of the Parallax source: two passes over the lines, the names, the directives
// and the forms of the instruction tables.
#include "Assembler.h"

#include "Expression.h"
#include "Fuses.h"
#include "IncludeFile.h"
#include "Instructions.h"
#include "Isa.h"
#include "OtherTools.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace marnolt::pasm {

namespace {

using isa::TFields;
using isa::TInstruction;
using isa::TOperands;

/// The Microchip instruction of the 12- or 14-bit core with that lower-case mnemonic; the
/// enhanced core's own are unknown mnemonics here, as for the Parallax assembler.
const TInstruction* FindInstruction(std::string_view mnemonic) {
    const TInstruction* instruction = isa::FindInstruction(mnemonic);
    return instruction != nullptr &&
                   (instruction->Has(isa::TCore::Twelve) || instruction->Has(isa::TCore::Fourteen))
               ? instruction
               : nullptr;
}

constexpr int kMostIncludeDepth = 16;
constexpr uintmax_t kMostIncludeBytes = uintmax_t{4} << 20;
constexpr int64_t kMostOrigin = 0xFFFF;
/// Page bits of a part the table does not give: enough for any 14-bit program.
constexpr int kPageBitsWithoutChip = 2;

/// A name the Parallax assembler knows of itself; core 0 is both cores.
struct TBuiltin {
    std::string_view name;
    uint16_t value;
    int8_t bit;
    uint8_t core;
};

// clang-format off
constexpr TBuiltin kBuiltins[] = {
    {"indf", 0, -1, 0},     {"indirect", 0, -1, 0}, {"tmr0", 1, -1, 0},   {"rtcc", 1, -1, 0},
    {"pcl", 2, -1, 0},      {"status", 3, -1, 0},   {"fsr", 4, -1, 0},
    {"c", 3, 0, 0},         {"dc", 3, 1, 0},        {"z", 3, 2, 0},       {"pd", 3, 3, 0},
    {"to", 3, 4, 0},        {"rp0", 3, 5, 14},      {"rp1", 3, 6, 14},    {"irp", 3, 7, 14},
    {"pa0", 3, 5, 12},      {"pa1", 3, 6, 12},      {"pa2", 3, 7, 12},
    {"porta", 5, -1, 0},    {"ra", 5, -1, 0},       {"portb", 6, -1, 0},  {"rb", 6, -1, 0},
    {"portc", 7, -1, 0},    {"rc", 7, -1, 0},       {"portd", 8, -1, 14}, {"rd", 8, -1, 14},
    {"porte", 9, -1, 14},   {"re", 9, -1, 14},      {"pclath", 0x0A, -1, 14},
    {"intcon", 0x0B, -1, 14}, {"rbif", 0x0B, 0, 14}, {"intf", 0x0B, 1, 14},
    {"t0if", 0x0B, 2, 14},  {"rtif", 0x0B, 2, 14},  {"rbie", 0x0B, 3, 14}, {"inte", 0x0B, 4, 14},
    {"t0ie", 0x0B, 5, 14},  {"rtie", 0x0B, 5, 14},  {"gie", 0x0B, 7, 14},
    {"option", 0x81, -1, 14}, {"ps0", 0x81, 0, 14}, {"ps1", 0x81, 1, 14}, {"ps2", 0x81, 2, 14},
    {"psa", 0x81, 3, 14},   {"t0se", 0x81, 4, 14},  {"t0cs", 0x81, 5, 14}, {"intedg", 0x81, 6, 14},
    {"rbpu", 0x81, 7, 14},  {"trisa", 0x85, -1, 14}, {"trisb", 0x86, -1, 14},
};
// clang-format on

/// The configuration settings another assembler writes one to a line: ".wdt off".
constexpr std::string_view kDotSettings[] = {"osc", "wdt", "pwrt", "protect", "bod", "bor"};

/// MPASM's directives of the listing and its messages: no words, nothing to check.
constexpr std::string_view kListingDirectives[] = {
    "errorlevel", "nolist", "title", "subtitle", "space", "expand", "noexpand",
};

/// The radixes of RADIX and LIST R=.
constexpr std::pair<std::string_view, int> kRadixes[] = {
    {"hex", 16}, {"hexadecimal", 16}, {"dec", 10}, {"decimal", 10}, {"oct", 8}, {"octal", 8},
};

bool IsDotSetting(std::string_view op) {
    return op.starts_with('.') && std::find(std::begin(kDotSettings), std::end(kDotSettings),
                                            op.substr(1)) != std::end(kDotSettings);
}

std::string Hex(int64_t v) {
    std::ostringstream s;
    if (v < 0) {
        s << '-';
        v = -v;
    }
    s << std::hex << std::uppercase << v << 'h';
    return s.str();
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

/// Whether an operand is a string of characters: 'abc'.
bool IsString(std::string_view s) {
    return s.size() >= 2 && s.front() == '\'' && s.find('\'', 1) == s.size() - 1;
}

/// Whether an operand is a string of MPASM's: "abc".
bool IsDoubleQuoted(std::string_view s) {
    return s.size() >= 2 && s.front() == '"' && s.find('"', 1) == s.size() - 1;
}

/// The register, bit or address part of an operand and the prefix in front of it.
std::string_view OperandPrefix(std::string_view text) {
    for (const std::string_view p : {"++", "--", "<<", ">>", "<>", "/", "!", "#"}) {
        if (text.starts_with(p)) {
            return p;
        }
    }
    return {};
}

/// Whether text ends in "-w" (blanks allowed), and what stands in front of it.
bool EndsWithMinusW(std::string_view text, std::string_view& front) {
    text = Trim(text);
    if (text.size() < 2 || (text.back() != 'w' && text.back() != 'W') ||
        IsNameChar(text[text.size() - 2])) {
        return false;
    }
    const std::string_view before = Trim(text.substr(0, text.size() - 1));
    if (before.empty() || before.back() != '-') {
        return false;
    }
    front = Trim(before.substr(0, before.size() - 1));
    return true;
}

std::string Squeezed(std::string_view text) {
    std::string s;
    for (const char c : Lower(text)) {
        if (c != ' ' && c != '\t') {
            s += c;
        }
    }
    return s;
}

/// Whether an operand text has a form's shape; expr takes the expression in it.
bool MatchShape(std::string_view shape, std::string_view text, std::string_view& expr) {
    const std::string squeezed = Squeezed(text);
    if (shape == "w" || shape == "wdt" || shape == "pc+w" || shape == "!option") {
        return squeezed == shape;
    }
    if (shape == "!port") {
        if (!text.starts_with('!') || squeezed == "!option") {
            return false;
        }
        expr = Trim(text.substr(1));
        return !expr.empty();
    }
    const bool literal = shape.starts_with('#');
    std::string_view body = text;
    if (literal) {
        if (!text.starts_with('#')) {
            return false;
        }
        body = text.substr(1);
    }
    std::string_view front;
    const bool minusW = EndsWithMinusW(body, front);
    if (minusW != shape.ends_with("-w")) {
        return false;
    }
    if (minusW) {
        body = front;
    }
    if (!literal) {
        // A register, bit or address: the shape's prefix and nothing else in front of it.
        const std::string_view want = shape.substr(0, shape.find_first_not_of("+-<>/"));
        const std::string_view have = OperandPrefix(body);
        if (want != have || squeezed == "w" || squeezed == "pc+w") {
            return false;
        }
        body = body.substr(have.size());
    }
    expr = Trim(body);
    return !expr.empty();
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (text.empty()) {
        return parts;
    }
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return parts;
}

struct TSymbolEntry {
    TValue value;
    std::string name;
    size_t owner; // the number of the line that defined it, counted through every file
    TSymbolKind kind;
    size_t line;
};

/// The file being read: its name for messages (empty for the main file) and folder.
struct TPlace {
    std::string file;
    std::string dir;
    size_t line = 0;
    std::string path = {}; // the file as found, empty for the main file
};

class TAssembler {
public:
    TAssembler(const TAssembleOptions& options, std::string sourceDir)
        : options_(options), sourceDir_(std::move(sourceDir)) {}

    TAssembly Run(std::string_view text) {
        if (!options_.processor.empty()) {
            optionChip_ = chips::FindChip(options_.processor);
            if (optionChip_ == nullptr || !Usable(*optionChip_)) {
                optionChip_ = nullptr;
                result_.errors.push_back({0, "unknown processor " + Quoted(options_.processor)});
            }
        }
        for (pass_ = 1; pass_ <= 2; ++pass_) {
            Pass(text);
            if (pass_ == 1 && hasCaseVariants_ && !caseSensitive_) {
                // Names that differ only by case: the source was written for an assembler
                // that tells them apart. Its names are read again, each by its spelling.
                caseSensitive_ = true;
                symbols_.clear();
                order_.clear();
                folded_.clear();
                Pass(text);
            }
        }
        for (const std::string& key : order_) {
            const TSymbolEntry& e = symbols_.at(key);
            result_.symbols.push_back(
                {e.name, e.value.value, e.kind, e.value.bit, e.line, e.owner});
        }
        fuses_.Into(result_);
        result_.chip = chip_;
        result_.coreBits = static_cast<uint8_t>(core_);
        return std::move(result_);
    }

private:
    void Pass(std::string_view text) {
        chip_ = optionChip_;
        core_ = chip_ != nullptr ? chip_->coreBits : 14;
        origin_ = 0;
        eepromOrigin_ = 0;
        scope_.clear();
        scopeName_.clear();
        seq_ = 0;
        ended_ = false;
        defines_.clear();
        depth_ = 0;
        radix_ = 10;
        inCblock_ = false;
        cblockNext_ = 0;
        place_ = {"", sourceDir_, 0};
        fuses_.Clear();
        Source(text);
        if (inCblock_) {
            mainLine_ = 0;
            Error("CBLOCK without ENDC");
        }
    }

    const TAssembleOptions& options_;
    std::string sourceDir_;
    TAssembly result_;
    const chips::TChip* optionChip_ = nullptr;
    const chips::TChip* chip_ = nullptr;
    int core_ = 14;
    bool sx_ = false;
    int pass_ = 1;
    int64_t origin_ = 0;
    int64_t eepromOrigin_ = 0; // the data EEPROM origin (EEORG), in bytes from its start
    int64_t lineAddress_ = 0;
    std::string scope_;     // the last global label, lower case: the scope of local labels
    std::string scopeName_; // the same as the source spells it
    size_t seq_ = 0;
    size_t mainLine_ = 0;
    bool ended_ = false;
    int depth_ = 0;
    TPlace place_;
    std::unordered_map<std::string, TSymbolEntry> symbols_;
    /// With names told apart by case: each name in lower case, and the key of its first
    /// definition.
    std::unordered_map<std::string, std::string> folded_;
    std::vector<std::string> order_;
    std::vector<uint16_t> words_;
    bool lineFailed_ = false;
    bool hasCaseVariants_ = false;
    bool caseSensitive_ = false; // names are told apart by case: each matches its spelling
    int radix_ = 10;             // of numbers without a mark of their own
    bool inCblock_ = false;
    int64_t cblockNext_ = 0; // the value of the next name of a CBLOCK
    std::vector<std::pair<std::string, std::string>> defines_; // name, text
    TFuses fuses_;                                             // the configuration and ID words
    TNameLookup lookup_ = [this](std::string_view name, TValue& value) {
        return LookUp(name, value);
    };

    static bool Usable(const chips::TChip& chip) {
        return (chip.coreBits == 12 || chip.coreBits == 14) && !chip.enhanced;
    }

    void Note(const std::string& text) {
        if (pass_ == 2 && depth_ == 0) {
            result_.notes.push_back({mainLine_, text});
        }
    }

    void Error(const std::string& text) {
        lineFailed_ = true;
        if (pass_ != 2) {
            return;
        }
        if (place_.file.empty()) {
            result_.errors.push_back({mainLine_, text, {}, 0, 0, seq_});
        } else {
            const std::string where = place_.file + ":" + std::to_string(place_.line) + ": ";
            result_.errors.push_back(
                {mainLine_, where + text, place_.path, place_.line, where.size(), seq_});
        }
    }

    void Source(std::string_view text) {
        // A file from DOS may end in Ctrl-Z, which is no line of the program.
        while (!text.empty() && text.back() == '\x1A') {
            text.remove_suffix(1);
        }
        const std::vector<std::string_view> lines = SplitLines(text);
        for (size_t i = 0; i < lines.size() && !ended_; ++i) {
            if (depth_ == 0) {
                mainLine_ = i + 1;
            }
            place_.line = i + 1;
            ++seq_;
            if (pass_ == 2 && depth_ > 0) {
                result_.included.push_back({mainLine_, seq_, std::string(lines[i])});
            }
            Line(lines[i]);
        }
    }

    bool LookUp(std::string_view name, TValue& value) const {
        const bool local = name.starts_with(':');
        if (caseSensitive_) {
            // The source's own names in their spelling only; in another spelling a name
            // is the assembler's or the chip's (rd is port D beside the source's RD).
            const auto it = symbols_.find(SymbolKey(name, local));
            if (it != symbols_.end()) {
                value = it->second.value;
                return true;
            }
            const std::string folded = Lower(SymbolKey(name, local));
            if (BuiltinValue(Lower(name), value)) {
                return true;
            }
            // Spelled like none of the source's names: the first of them in any case.
            if (const auto first = folded_.find(folded); first != folded_.end()) {
                value = symbols_.at(first->second).value;
                return true;
            }
            return false;
        }
        if (hasCaseVariants_) {
            const auto it = symbols_.find(CaseVariantKey(name, local));
            if (it != symbols_.end()) {
                value = it->second.value;
                return true;
            }
        }
        std::string key = Lower(name);
        if (local) {
            key = scope_ + key;
        }
        if (const auto it = symbols_.find(key); it != symbols_.end()) {
            value = it->second.value;
            return true;
        }
        return BuiltinValue(key, value);
    }

    /// Whether b is a port of chip_'s that it lacks and that stands for another of its
    /// registers or bits.
    bool MissingPort(const TBuiltin& b) const {
        // Ports A and B keep their addresses on every part: the 8-pin parts' GPIO and
        // OSCCAL stand there.
        const bool port = b.bit < 0 && b.value >= 7 && b.value <= 9 &&
                          (b.name.size() == 2 || b.name.starts_with("port"));
        if (chip_ == nullptr || !port) {
            return false;
        }
        const char letter = static_cast<char>('a' + (b.value - 5));
        const char portName[] = {'p', 'o', 'r', 't', letter};
        const char shortName[] = {'r', letter};
        if (chips::FindRegister(*chip_, std::string_view(portName, 5)) != nullptr) {
            return false;
        }
        return chips::FindBit(*chip_, std::string_view(shortName, 2)) != nullptr ||
               std::any_of(chip_->registers.begin(), chip_->registers.end(),
                           [&](const chips::TChipRegister& r) { return r.address == b.value; });
    }

    /// The value of a name the assembler or the chip defines (key in lower case).
    bool BuiltinValue(const std::string& key, TValue& value) const {
        // The Parallax assembler's own names come before the chip's: RD is port D, not the
        // read bit of EECON1, on a part with port D. A port the part lacks is no name of
        // it where another of its registers stands at the port's address, or where its
        // short name is a bit of the part (RD on the 16F84).
        for (const TBuiltin& b : kBuiltins) {
            if (b.name == key && (b.core == 0 || b.core == core_) && !MissingPort(b)) {
                value = {b.value, b.bit};
                return true;
            }
        }
        if (chip_ != nullptr) {
            if (const chips::TChipBit* bit = chips::FindBit(*chip_, key)) {
                if (const chips::TChipRegister* reg = chips::FindRegister(*chip_, bit->reg)) {
                    value = {reg->address, bit->bit};
                    return true;
                }
            }
            if (const chips::TChipRegister* reg = chips::FindRegister(*chip_, key)) {
                value = {reg->address, -1};
                return true;
            }
            if (const chips::TChipConfig* config = chips::FindConfig(*chip_, key)) {
                value = {config->value, -1}; // _XT_OSC, for __CONFIG
                return true;
            }
            if (const chips::TChipAddress* address = chips::FindAddress(*chip_, key)) {
                value = {address->address, -1}; // _CONFIG2, _IDLOC0
                return true;
            }
        }
        // Port pins: ra0 is ra.0, up to rc7 on the 12-bit parts and re7 on the 14-bit ones.
        const char last = core_ == 12 ? 'c' : 'e';
        if (key.size() == 3 && key[0] == 'r' && key[1] >= 'a' && key[1] <= last && key[2] >= '0' &&
            key[2] <= '7') {
            value = {5 + (key[1] - 'a'), key[2] - '0'};
            return true;
        }
        return false;
    }

    TValue Eval(std::string_view text) {
        const TEvaluation e =
            Evaluate(text, static_cast<uint32_t>(lineAddress_), lookup_, radix_, eepromOrigin_);
        if (!e.error.empty()) {
            Error(e.error);
        }
        return e.value;
    }

    /// The key of a name defined beside another that differs from it only by case: the
    /// source was written for an assembler that tells them apart, so each keeps its spelling.
    std::string CaseVariantKey(std::string_view name, bool local) const {
        return '\x01' + (local ? scope_ : std::string()) + std::string(name);
    }

    /// The key of a name in a source whose names are told apart by case.
    std::string SymbolKey(std::string_view name, bool local) const {
        return (local ? scope_ : std::string()) + std::string(name);
    }

    void Define(std::string_view label, TValue value, TSymbolKind kind, bool redefinable = false) {
        const bool local = label.starts_with(':');
        std::string key = caseSensitive_ ? SymbolKey(label, local)
                          : local        ? scope_ + Lower(label)
                                         : Lower(label);
        if (const auto first = symbols_.find(key); !caseSensitive_ && first != symbols_.end() &&
                                                   first->second.owner != seq_ &&
                                                   !first->second.name.ends_with(label)) {
            key = CaseVariantKey(label, local);
            hasCaseVariants_ = true;
        }
        const auto [it, inserted] = symbols_.try_emplace(key);
        TSymbolEntry& e = it->second;
        if (inserted && caseSensitive_) {
            folded_.try_emplace(Lower(key), key);
        }
        if (inserted) {
            e = {value, local ? scopeName_ + std::string(label) : std::string(label), seq_, kind,
                 depth_ == 0 ? mainLine_ : 0};
            order_.push_back(key);
        } else if (e.owner == seq_ || redefinable) {
            e.value = value;
        } else {
            Error(Quoted(label) + " is already defined");
        }
        if (!local && kind != TSymbolKind::Equate) {
            scope_ = key;
            scopeName_ = std::string(label);
        }
    }

    /// Cuts the first word from rest: "=" alone, or up to a blank.
    static std::string_view NextWord(std::string_view& rest) {
        rest = Trim(rest);
        size_t end = 0;
        if (rest.starts_with('=')) {
            end = 1;
        } else {
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') {
                ++end;
            }
        }
        const std::string_view word = rest.substr(0, end);
        rest = Trim(rest.substr(end));
        return word;
    }

    /// "#define NAME TEXT": NAME stands for TEXT in the later lines.
    bool TextDefine(std::string_view code) {
        std::string_view rest = code;
        if (Lower(NextWord(rest)) != "#define") {
            return false;
        }
        const std::string_view name = NextWord(rest);
        if (name.empty()) {
            Error("#define needs a name");
            return true;
        }
        if (!CheckName(name)) {
            return true;
        }
        const auto it = std::find_if(defines_.begin(), defines_.end(),
                                     [&](const auto& d) { return d.first == name; });
        if (it != defines_.end()) {
            it->second = std::string(rest);
        } else {
            defines_.emplace_back(std::string(name), std::string(rest));
        }
        return true;
    }

    /// The line with each whole word that a #define names replaced by its text, as the
    /// Microchip assembler does: spelled exactly, outside strings.
    std::string Substitute(std::string_view code) const {
        std::string out;
        bool quoted = false;
        for (size_t i = 0; i < code.size();) {
            if (code[i] == '\'') {
                quoted = !quoted;
            }
            if (quoted || !IsNameChar(code[i])) {
                out += code[i++];
                continue;
            }
            size_t end = i;
            while (end < code.size() && IsNameChar(code[end])) {
                ++end;
            }
            const std::string_view word = code.substr(i, end - i);
            const auto it = std::find_if(defines_.begin(), defines_.end(),
                                         [&](const auto& d) { return d.first == word; });
            out += it != defines_.end() ? std::string_view(it->second) : word;
            i = end;
        }
        return out;
    }

    /// Cuts a code part into its label, its mnemonic (or directive) and the rest.
    static void LineWords(std::string_view code, std::string_view& label,
                          std::string_view& mnemonic, std::string_view& rest) {
        size_t labelEnd = 0;
        // A label in the first column; "#include" there is a directive.
        if (!code.empty() && code[0] != ' ' && code[0] != '\t' && code[0] != '#') {
            while (labelEnd < code.size() && code[labelEnd] != ' ' && code[labelEnd] != '\t' &&
                   code[labelEnd] != '=') {
                ++labelEnd;
            }
        }
        label = code.substr(0, labelEnd);
        rest = code.substr(labelEnd);
        if (IsColumnOneDirective(label)) {
            // "org 10h" in the first column is the directive; "org = 5" defines a name and
            // "reset mov w,#1" is a label before an instruction.
            std::string_view after = rest;
            const std::string next = Lower(NextWord(after));
            if (next != "=" && next != "equ" && next != "set" && !IsOperation(next)) {
                label = {};
                rest = code;
            }
        } else if (IsMnemonic(Lower(label)) && !LabelBeforeMnemonic(Lower(label), rest)) {
            // "ret" and "mov w,#1" in the first column are those instructions.
            label = {};
            rest = code;
        }
        mnemonic = NextWord(rest);
        if (label.empty() && !mnemonic.empty()) {
            // "name = value" or "name EQU value" with the name further right
            std::string_view after = rest;
            const std::string next = Lower(NextWord(after));
            // "clr set" clears a register named set: MPASM's SET follows no instruction. So
            // does "inc equ", an EQU with no value behind it, for a register named equ.
            const bool operation = IsOperation(Lower(mnemonic));
            if (next == "=" || (next == "equ" && (!operation || !Trim(after).empty())) ||
                (next == "set" && !operation)) {
                label = mnemonic;
                mnemonic = NextWord(rest);
            }
        }
        if (label.empty() && mnemonic.starts_with(':')) {
            // A local label further right ("  :loop djnz x,:loop"): no mnemonic is so spelled.
            label = mnemonic;
            mnemonic = NextWord(rest);
        }
    }

    void Line(std::string_view raw) {
        lineAddress_ = origin_;
        lineFailed_ = false;
        words_.clear();
        std::string_view code = CodePart(raw);
        std::string blanked;
        if (code.find('\f') != std::string_view::npos) {
            blanked = FormFeedsAsBlanks(code);
            code = blanked;
        }
        if (TextDefine(code)) {
            return;
        }
        std::string substituted;
        if (!defines_.empty()) {
            substituted = Substitute(code);
            code = substituted;
        }
        if (inCblock_) {
            CblockLine(code);
            return;
        }
        std::string_view label;
        std::string_view mnemonic;
        std::string_view rest;
        LineWords(code, label, mnemonic, rest);
        std::string op = Lower(mnemonic);
        if (op == ".include" || op == "#include") {
            op.erase(0, 1);
        }
        if (label.size() > 1 && label.back() == ':') {
            label.remove_suffix(1);
        }
        if (!label.empty() && !CheckName(label)) {
            label = {};
        }
        if (op == "=" || op == "equ" || op == "set") {
            if (label.empty()) {
                Error("an equate needs a name");
                return;
            }
            const TValue v = Eval(rest);
            if (!lineFailed_) {
                Define(label, v, TSymbolKind::Equate, op == "set");
            }
            return;
        }
        if (!label.empty()) {
            Define(label, {origin_, -1},
                   op == "ds" || op == "res" ? TSymbolKind::Storage : TSymbolKind::Label);
        }
        if (!op.empty() && !ended_) {
            Operation(op, mnemonic, rest);
        }
        FinishLine();
    }

    /// A line between CBLOCK and ENDC: names, "name" or "name:size", one after the other.
    void CblockLine(std::string_view code) {
        std::string_view rest = code;
        if (Lower(NextWord(rest)) == "endc") {
            inCblock_ = false;
            return;
        }
        for (const std::string_view item : SplitOperands(code)) {
            const size_t colon = item.find(':');
            const std::string_view name = Trim(item.substr(0, colon));
            int64_t size = 1;
            if (colon != std::string_view::npos) {
                size = Eval(item.substr(colon + 1)).value;
            }
            if (name.empty() || !CheckName(name)) {
                continue;
            }
            Define(name, {cblockNext_, -1}, TSymbolKind::Equate);
            if (size < 0 || size > kMostOrigin) {
                Error("CBLOCK size " + std::to_string(size) + " out of range");
            } else {
                cblockNext_ += size;
            }
        }
    }

    /// The Parallax assembler's directives, which stand for themselves in the first column too.
    static bool IsColumnOneDirective(std::string_view word) {
        static constexpr std::array<std::string_view, 10> kDirectives = {
            "device", "org", "end", "include", "id", "reset", "eeorg", "eedata", "ds", "retw"};
        const std::string lower = Lower(word);
        return std::find(kDirectives.begin(), kDirectives.end(), lower) != kDirectives.end() ||
               chips::IsOtherToolDirective(lower);
    }

    /// True for a Parallax mnemonic, a Microchip one, or a Parallax directive (lower case).
    static bool IsOperation(const std::string& word) {
        if (word.empty()) {
            return false;
        }
        const std::span<const TForm> forms = AllForms();
        return IsColumnOneDirective(word) || FindInstruction(word) != nullptr ||
               std::any_of(forms.begin(), forms.end(),
                           [&word](const TForm& f) { return f.mnemonic == word; });
    }

    /// True for an instruction of either assembler (lower case): a Parallax form, a
    /// Microchip mnemonic, DEVICE or RETW.
    static bool IsMnemonic(const std::string& word) {
        if (word.empty()) {
            return false;
        }
        const std::span<const TForm> forms = AllForms();
        return word == "device" || word == "retw" || FindInstruction(word) != nullptr ||
               std::any_of(forms.begin(), forms.end(),
                           [&word](const TForm& f) { return f.mnemonic == word; });
    }

    /// True for a mnemonic (lower case) that is written without operands: nop, ret, skip.
    static bool TakesNoOperand(const std::string& word) {
        const std::span<const TForm> forms = AllForms();
        bool any = false;
        for (const TForm& f : forms) {
            if (f.mnemonic == word) {
                if (!f.shapes.empty()) {
                    return false;
                }
                any = true;
            }
        }
        if (any) {
            return true;
        }
        const TInstruction* instruction = FindInstruction(word);
        return instruction != nullptr && instruction->operands == TOperands::None;
    }

    /// Whether a mnemonic in the first column (lower case) is the label of what follows it
    /// (rest): an equate's or a storage's name, or the label of another mnemonic that is no
    /// operand of it, because one of the two takes none ("sub nop", "sleep ret") or the
    /// second has operands of its own ("test mov w,#1"); "call test" calls test.
    static bool LabelBeforeMnemonic(const std::string& first, std::string_view rest) {
        const std::string next = Lower(NextWord(rest));
        if (next == "=" || next == "equ" || next == "set" || next == "ds") {
            return true;
        }
        return IsMnemonic(next) &&
               (TakesNoOperand(first) || TakesNoOperand(next) || !Trim(rest).empty());
    }

    /// The code part with each form feed as a blank: the page break of a source printed from
    /// DOS.
    static std::string FormFeedsAsBlanks(std::string_view code) {
        std::string out(code);
        std::replace(out.begin(), out.end(), '\f', ' ');
        return out;
    }

    bool CheckName(std::string_view label) {
        bool good = IsNameStart(label[0]) && label != ":";
        for (const char c : label) {
            good = good && IsNameChar(c);
        }
        if (!good) {
            Error("bad label " + Quoted(label));
        }
        return good;
    }

    int64_t ProgramTop() const {
        if (chip_ != nullptr) {
            return chip_->programWords;
        }
        return core_ == 12 ? 0x800 : 0x2000;
    }

    void FinishLine() {
        if (words_.empty()) {
            return;
        }
        const auto size = static_cast<int64_t>(words_.size());
        if (lineAddress_ + size > ProgramTop()) {
            Error("address " + Hex(lineAddress_ + size - 1) + " is beyond the program memory");
        }
        if (pass_ == 2 && !lineFailed_) {
            result_.lines.push_back({mainLine_, static_cast<uint32_t>(lineAddress_), words_,
                                     place_.path, place_.line, seq_});
        }
        origin_ = std::min(origin_ + size, kMostOrigin + 1);
    }

    void Operation(const std::string& op, std::string_view mnemonic, std::string_view rest) {
        if (MicrochipDirective(op, rest)) {
            return;
        }
        if (chips::IsOtherToolDirective(op)) {
            Note(Quoted(mnemonic) + " is no MPASM directive, kept as a comment");
            return;
        }
        if (op == "org") {
            const TValue v = Eval(rest);
            if (v.value < 0 || v.value > kMostOrigin) {
                Error("origin " + Hex(v.value) + " out of range");
            } else if (!lineFailed_) {
                origin_ = v.value;
            }
        } else if (op == "ds" || op == "res") {
            const TValue v = Eval(rest);
            if (op == "res" && v.value > 0 && v.value <= kMostOrigin) {
                // MPASM leaves the reserved words blank: every bit set.
                words_.assign(static_cast<size_t>(v.value), core_ == 12 ? 0xFFF : 0x3FFF);
                return;
            }
            if (pass_ == 2) {
                result_.storage.push_back(
                    {depth_ == 0 ? mainLine_ : 0, static_cast<uint32_t>(origin_), seq_});
            }
            if (v.value < 0 || origin_ + v.value > kMostOrigin + 1) {
                Error("DS size " + std::to_string(v.value) + " out of range");
            } else {
                origin_ += v.value;
            }
        } else if (op == "device") {
            Device(rest);
        } else if (op == "id") {
            Id(rest);
        } else if (op == "eeorg") {
            const TValue v = Eval(rest);
            if (v.value < 0 || v.value >= EepromTop()) {
                Error("data EEPROM origin " + Hex(v.value) + " out of range");
            } else if (!lineFailed_) {
                eepromOrigin_ = v.value;
            }
        } else if (op == "eedata") {
            EepromData(rest);
        } else if (op == "reset") {
            Reset(rest);
        } else if (IsDotSetting(op)) {
            if (Trim(rest).empty()) {
                Error(std::string(mnemonic) + " needs a value");
            } else if (chip_ != nullptr) {
                Fused(fuses_.Dot(*chip_, mnemonic, Trim(rest), At()));
            }
        } else if (op == "include") {
            Include(rest);
        } else if (op == "end") {
            ended_ = true;
        } else if (op == "retw") {
            Retw(rest);
        } else {
            Instruction(op, mnemonic, SplitOperands(rest));
        }
    }

    /// The directives of MPASM that a Parallax source may hold; false for any other word.
    bool MicrochipDirective(const std::string& op, std::string_view rest) {
        if (op == "cblock") {
            if (!Trim(rest).empty()) {
                cblockNext_ = Eval(rest).value;
            }
            inCblock_ = true;
        } else if (op == "endc") {
            Error("ENDC without CBLOCK");
        } else if (op == "list") {
            List(rest);
        } else if (op == "radix") {
            Radix(rest);
        } else if (op == "processor") {
            SelectProcessor(Lower(Trim(rest)), Trim(rest));
        } else if (op == "__config" || op == "__idlocs" || op == "__fuses") {
            MicrochipFuses(op, rest);
        } else if (op == "dt") {
            Table(rest);
        } else if (op == "banksel") {
            BankSelect(Eval(rest).value);
        } else if (op == "bankisel") {
            if (core_ == 14) {
                Emit(((Eval(rest).value >> 8) & 1) != 0 ? "bsf" : "bcf", {{3, -1}, {7, -1}});
            }
        } else if (op == "pagesel") {
            PageSelect(Eval(rest), false);
        } else {
            return std::find(std::begin(kListingDirectives), std::end(kListingDirectives), op) !=
                   std::end(kListingDirectives);
        }
        return true;
    }

    /// "LIST P=16F84, R=DEC": the processor and the radix; the listing's options are no
    /// matter here.
    void List(std::string_view text) {
        for (const std::string_view option : SplitOperands(text)) {
            const size_t equals = option.find('=');
            if (equals == std::string_view::npos) {
                continue;
            }
            const std::string key = Lower(Trim(option.substr(0, equals)));
            const std::string_view value = Trim(option.substr(equals + 1));
            if (key == "p") {
                SelectProcessor(Lower(value), value);
            } else if (key == "r") {
                Radix(value);
            }
        }
    }

    void Radix(std::string_view text) {
        const std::string name = Lower(Trim(text));
        for (const auto& [word, radix] : kRadixes) {
            if (word == name) {
                radix_ = radix;
                return;
            }
        }
        Error("unknown radix " + Quoted(Trim(text)));
    }

    /// DT: a RETLW of each value, of each character of a string.
    void Table(std::string_view text) {
        const std::vector<std::string_view> values = SplitOperands(text);
        if (values.empty()) {
            Error("DT needs values");
        }
        for (const std::string_view v : values) {
            if (IsString(v) || IsDoubleQuoted(v)) {
                for (const char c : v.substr(1, v.size() - 2)) {
                    Emit("retlw", {{static_cast<unsigned char>(c), -1}});
                }
            } else {
                Emit("retlw", {Eval(v)});
            }
        }
    }

    /// BANKSEL as gpasm writes it: a BCF or BSF of each bank bit the part has, lowest first;
    /// RP0 and RP1 of STATUS, or bits 5 and 6 of FSR on the 12-bit core.
    void BankSelect(int64_t address) {
        int banks = chip_ != nullptr ? chip_->banks : 0;
        if (banks == 0 && chip_ != nullptr && core_ == 14) {
            // A part gpasm describes no banks of: as many as its registers reach into.
            uint32_t highest = 0;
            for (const chips::TChipRegister& r : chip_->registers) {
                highest = std::max<uint32_t>(highest, r.address);
            }
            banks = highest < 0x80 ? 1 : highest < 0x100 ? 2 : 4;
        }
        if (banks == 0) {
            banks = core_ == 14 ? 4 : 1;
        }
        const int64_t reg = core_ == 12 ? 4 : 3;
        const int shift = core_ == 12 ? 5 : 7;
        for (int i = 0; (2 << i) <= banks && i < 2; ++i) {
            const bool set = ((address >> (shift + i)) & 1) != 0;
            Emit(set ? "bsf" : "bcf", {{reg, -1}, {5 + i, -1}});
        }
    }

    void Device(std::string_view text) {
        const std::vector<std::string_view> items = SplitOperands(text);
        if (items.empty()) {
            Error("DEVICE needs a processor or settings");
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string item = Lower(items[i]);
            const bool processor = item.starts_with("pic") || item.starts_with("sx") ||
                                   (!item.empty() && item[0] >= '0' && item[0] <= '9');
            if (i == 0 && processor) {
                SelectProcessor(item, items[i]);
            } else if (chip_ != nullptr && !sx_) {
                Fused(fuses_.Setting(*chip_, items[i], At()));
            } else if (core_ == 14 && !sx_ && !IsDeviceSetting(item)) {
                Error("unknown DEVICE setting " + Quoted(items[i]));
            }
        }
    }

    /// Where the line under assembly stands, for the configuration's record.
    TFuses::TAt At() const { return {mainLine_, place_.path, place_.line, seq_}; }

    void Fused(const std::string& error) {
        if (!error.empty()) {
            Error(error);
        }
    }

    /// ID: four characters on the 14-bit parts, a word on the 12-bit ones.
    void Id(std::string_view text) {
        const std::string_view operand = Trim(text);
        if (operand.empty()) {
            Error("ID needs a value");
        } else if (IsString(operand)) {
            if (chip_ != nullptr) {
                Fused(fuses_.IdText(*chip_, operand.substr(1, operand.size() - 2), At()));
            }
        } else if (const TValue v = Eval(operand); chip_ != nullptr && !lineFailed_) {
            Fused(fuses_.IdValue(*chip_, v.value, At()));
        }
    }

    /// __CONFIG [address,] value (__FUSES alike) and __IDLOCS value, as MPASM reads them.
    void MicrochipFuses(const std::string& op, std::string_view rest) {
        const std::vector<std::string_view> operands = SplitOperands(rest);
        std::vector<int64_t> values;
        for (const std::string_view v : operands) {
            values.push_back(Eval(v).value);
        }
        if (values.empty() || values.size() > (op == "__idlocs" ? 1U : 2U)) {
            Error(op + " needs " +
                  (op == "__idlocs" ? "a value" : "a value, or an address and a value"));
            return;
        }
        if (chip_ == nullptr || lineFailed_) {
            return;
        }
        if (op == "__idlocs") {
            Fused(fuses_.IdValue(*chip_, values[0], At()));
        } else {
            Fused(fuses_.Word(*chip_, values.size() == 2 ? values[0] : -1, values.back(), At()));
        }
    }

    void SelectProcessor(const std::string& name, std::string_view spelled) {
        if (name.starts_with("sx")) {
            Error("SX processors are not supported (assembled as the 12-bit core)");
            sx_ = true;
            if (optionChip_ == nullptr) {
                chip_ = nullptr;
                core_ = 12;
            }
            return;
        }
        const chips::TChip* chip = chips::FindChip(name);
        if (chip == nullptr) {
            Error("unknown processor " + Quoted(spelled));
            return;
        }
        if (!Usable(*chip)) {
            Error(Quoted(spelled) + " has an enhanced core, which the Parallax source never had");
            return;
        }
        if (optionChip_ != nullptr) {
            return; // the processor of the options wins
        }
        chip_ = chip;
        core_ = chip->coreBits;
    }

    void Reset(std::string_view text) {
        if (core_ != 12) {
            Error("RESET belongs to the 12-bit parts");
            return;
        }
        const TValue target = Eval(text);
        if (chip_ == nullptr) {
            Error("RESET needs a known processor");
            return;
        }
        Emit("goto", {target});
        const std::vector<uint16_t> words = std::move(words_);
        words_.clear();
        if (pass_ == 2 && !lineFailed_) {
            result_.lines.push_back(
                {mainLine_, chip_->programWords - 1, words, place_.path, place_.line, seq_});
        }
    }

    void Include(std::string_view text) {
        std::string_view name = Trim(text);
        if (name.size() >= 2 &&
            (((name.front() == '\'' || name.front() == '"') && name.back() == name.front()) ||
             (name.front() == '<' && name.back() == '>'))) {
            name = name.substr(1, name.size() - 2);
        }
        if (name.empty()) {
            Error("INCLUDE needs a file name");
            return;
        }
        // Where the converter looks: beside the including file, then each folder given.
        std::vector<std::string> dirs;
        if (!options_.includeDir.empty()) {
            dirs.push_back(options_.includeDir);
        }
        dirs.insert(dirs.end(), options_.includeDirs.begin(), options_.includeDirs.end());
        const std::string path =
            text::FindIncludeFile(name, place_.dir.empty() ? "." : place_.dir, dirs);
        if (path.empty()) {
            if (!IncludesProcessor(name)) {
                Error("cannot find " + Quoted(name));
            }
            return;
        }
        if (depth_ >= kMostIncludeDepth) {
            Error("INCLUDE nested too deeply");
            return;
        }
        namespace fs = std::filesystem;
        std::error_code error;
        const uintmax_t size = fs::file_size(path, error);
        if (error || size > kMostIncludeBytes) {
            Error("cannot read " + Quoted(name));
            return;
        }
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const TPlace outer = place_;
        place_ = {std::string(name), fs::path(path).parent_path().string(), 0, path};
        ++depth_;
        Source(content);
        --depth_;
        place_ = outer;
        words_.clear(); // the included lines took their words themselves
    }

    /// An include of "16f877.h" or "p16f877.inc" names the processor: the header of an
    /// assembler, whose names the chip's table gives, not a file to read.
    bool IncludesProcessor(std::string_view name) {
        std::string stem = Lower(name.substr(name.find_last_of("/\\") + 1));
        if (stem.ends_with(".h")) {
            stem.resize(stem.size() - 2);
        } else if (stem.ends_with(".inc") && stem.starts_with('p')) {
            stem.resize(stem.size() - 4);
        } else {
            return false;
        }
        const chips::TChip* chip = chips::FindChip(stem);
        if (chip == nullptr || !Usable(*chip)) {
            return false;
        }
        SelectProcessor(stem, name);
        return true;
    }

    /// The bytes of the data EEPROM: the part's, else the 256 of the region.
    int64_t EepromTop() const {
        return chip_ != nullptr && chip_->eepromBytes != 0 ? chip_->eepromBytes : 256;
    }

    /// EEDATA: a byte for each value (its low byte) and for each character of a string, at
    /// the data EEPROM origin, which moves on past them.
    void EepromData(std::string_view text) {
        std::vector<uint16_t> bytes;
        for (const std::string_view v : SplitOperands(text)) {
            if (IsString(v)) {
                for (const char c : v.substr(1, v.size() - 2)) {
                    bytes.push_back(static_cast<unsigned char>(c));
                }
            } else {
                bytes.push_back(static_cast<uint16_t>(Eval(v).value & 0xFF));
            }
        }
        const auto size = static_cast<int64_t>(bytes.size());
        if (eepromOrigin_ + size > EepromTop()) {
            Error("data EEPROM byte " + Hex(eepromOrigin_ + size - 1) +
                  " is beyond the data EEPROM");
            return;
        }
        if (pass_ == 2 && !lineFailed_ && size > 0) {
            result_.eeprom.push_back({mainLine_, static_cast<uint32_t>(eepromOrigin_),
                                      std::move(bytes), place_.path, place_.line, seq_});
        }
        eepromOrigin_ += size;
    }

    void Retw(std::string_view text) {
        const std::vector<std::string_view> values = SplitOperands(text);
        if (values.empty()) {
            Error("RETW needs values");
        }
        for (const std::string_view v : values) {
            if (IsString(v)) {
                for (const char c : v.substr(1, v.size() - 2)) {
                    Emit("retlw", {{static_cast<unsigned char>(c), -1}});
                }
            } else if (!RetwTextInExpression(v)) {
                Emit("retlw", {Eval(v)});
            }
        }
    }

    /// A RETW value that holds a text of several characters in an expression, its only quotes
    /// ('HELLO'+80h, 80h+'AB'): a RETLW of each character, the expression's text in front of
    /// the text with the first and the text behind it with the last. False for another value.
    bool RetwTextInExpression(std::string_view value) {
        const size_t open = value.find('\'');
        const size_t close = open == std::string_view::npos ? open : value.find('\'', open + 1);
        if (close == std::string_view::npos || close - open < 3 ||
            value.find_first_of("'\"", close + 1) != std::string_view::npos ||
            value.substr(0, open).find('"') != std::string_view::npos) {
            return false;
        }
        const std::string_view front = value.substr(0, open);
        const std::string_view back = value.substr(close + 1);
        for (size_t k = open + 1; k < close; ++k) {
            std::string item(k == open + 1 ? front : std::string_view());
            item.append(1, '\'').append(1, value[k]).append(1, '\'');
            if (k + 1 == close) {
                item.append(back);
            }
            Emit("retlw", {Eval(item)});
        }
        return true;
    }

    void Instruction(const std::string& op, std::string_view mnemonic,
                     const std::vector<std::string_view>& operands) {
        bool anyForm = false;
        for (const TForm& form : AllForms()) {
            if (form.mnemonic != op || (form.core != 0 && form.core != core_)) {
                continue;
            }
            anyForm = true;
            const std::vector<std::string_view> shapes = Split(form.shapes, ',');
            if (shapes.size() != operands.size()) {
                continue;
            }
            std::vector<std::string_view> exprs(operands.size());
            bool match = true;
            for (size_t i = 0; i < shapes.size() && match; ++i) {
                match = MatchShape(shapes[i], operands[i], exprs[i]);
            }
            if (match) {
                Expand(form, shapes, exprs);
                return;
            }
        }
        if (anyForm) {
            Error("bad operands for " + Quoted(mnemonic));
            return;
        }
        if (const TInstruction* instruction = FindInstruction(op)) {
            Microchip(*instruction, operands);
            return;
        }
        Error("unknown mnemonic " + Quoted(mnemonic));
    }

    void Expand(const TForm& form, const std::vector<std::string_view>& shapes,
                const std::vector<std::string_view>& exprs) {
        std::vector<TValue> values;
        for (size_t i = 0; i < exprs.size(); ++i) {
            const bool failedBefore = lineFailed_;
            lineFailed_ = false;
            TValue v;
            if (!exprs[i].empty()) {
                v = Eval(exprs[i]);
            }
            if (!lineFailed_ && shapes[i].ends_with("bit") && v.bit < 0) {
                Error(Quoted(exprs[i]) + " is not a bit");
            }
            if (shapes[i].starts_with('#') && shapes[i] != "#addr") {
                if (!lineFailed_ && (v.value < -255 || v.value > 255)) {
                    Error("literal " + Quoted(exprs[i]) + " out of range");
                }
                v.value &= 0xFF;
            }
            lineFailed_ = lineFailed_ || failedBefore;
            values.push_back(v);
        }
        for (const std::string_view step : Split(form.steps, ';')) {
            std::string_view args = step;
            const std::string_view name = NextWord(args);
            std::vector<TValue> argValues;
            for (const std::string_view a : SplitOperands(args)) {
                const bool complement = a.starts_with('/');
                const std::string_view ref = complement ? a.substr(1) : a;
                TValue v;
                if (ref.size() == 1 && ref[0] >= 'a' && ref[0] <= 'c') {
                    v = values[static_cast<size_t>(ref[0] - 'a')];
                } else {
                    for (const char c : ref) {
                        v.value = v.value * 10 + (c - '0');
                    }
                }
                if (complement) {
                    v = {~v.value & 0xFF, -1};
                }
                argValues.push_back(v);
            }
            if (name == "page") {
                PageSelect(argValues.at(0), true);
            } else {
                Emit(name, argValues);
            }
        }
    }

    int PageBits() const {
        if (chip_ == nullptr || chip_->pageWords == 0) {
            return core_ == 12 && !sx_ ? 0 : kPageBitsWithoutChip;
        }
        const uint32_t pages = (chip_->programWords + chip_->pageWords - 1) / chip_->pageWords;
        int bits = 0;
        while ((uint32_t{1} << bits) < pages && bits < 4) {
            ++bits;
        }
        return bits;
    }

    /// One BCF or BSF per page bit, lowest first: PCLATH 3, 4 or STATUS 5, 6.
    void PageSelect(TValue target, bool checked) {
        if (checked) {
            CheckAddress(target.value);
        }
        const int shift = core_ == 12 ? 9 : 11;
        const int64_t reg = core_ == 12 ? 3 : 10;
        const int firstBit = core_ == 12 ? 5 : 3;
        for (int i = 0; i < PageBits(); ++i) {
            const bool set = ((target.value >> (shift + i)) & 1) != 0;
            Emit(set ? "bsf" : "bcf", {{reg, -1}, {firstBit + i, -1}});
        }
    }

    void CheckAddress(int64_t address) {
        if (address < 0 || address >= ProgramTop()) {
            Error("address " + Hex(address) + " out of range");
        }
    }

    /// A Microchip line: its operands as the instruction takes them.
    void Microchip(const TInstruction& instruction, const std::vector<std::string_view>& operands) {
        std::vector<TValue> args;
        for (size_t i = 0; i < operands.size(); ++i) {
            const std::string d = Lower(operands[i]);
            if (i == 1 && instruction.operands == TOperands::FileDest && (d == "w" || d == "f")) {
                args.push_back({d == "w" ? 0 : 1, -1});
            } else {
                args.push_back(Eval(operands[i]));
            }
        }
        Emit(instruction.mnemonic, args);
    }

    /// Encodes one instruction into the line's words, checking each field's range.
    void Emit(std::string_view mnemonic, const std::vector<TValue>& args) {
        const TInstruction* instruction = FindInstruction(mnemonic);
        const std::string_view pattern =
            instruction->On(core_ == 12 ? isa::TCore::Twelve : isa::TCore::Fourteen).text;
        if (pattern.empty()) {
            Error(std::string(mnemonic) + " is no instruction of the 12-bit core");
            return;
        }
        size_t least = 1;
        size_t most = 1;
        switch (instruction->operands) {
        case TOperands::None:
            least = most = 0;
            break;
        case TOperands::FileDest:
        case TOperands::Bit:
            most = 2;
            break;
        default:
            break;
        }
        if (args.size() < least || args.size() > most) {
            Error("wrong number of operands for " + std::string(mnemonic));
            return;
        }
        TFields fields;
        switch (instruction->operands) {
        case TOperands::None:
            break;
        case TOperands::FileDest:
            fields.f = CheckRegister(args[0].value);
            fields.d = args.size() > 1 ? args[1].value : 1;
            if (fields.d != 0 && fields.d != 1) {
                Error("destination " + std::to_string(fields.d) + " is neither 0 (W) nor 1 (F)");
            }
            break;
        case TOperands::File:
            fields.f = CheckRegister(args[0].value);
            break;
        case TOperands::Port:
            fields.f = args[0].value;
            if (fields.f < 5 || fields.f > 7) {
                Error("TRIS port " + Hex(fields.f) + " is not 5 to 7");
            }
            break;
        case TOperands::Bit:
            fields.f = CheckRegister(args[0].value);
            if (args.size() == 1) {
                if (args[0].bit < 0 && !lineFailed_) {
                    Error("a bit instruction needs a bit");
                }
                fields.b = std::max(args[0].bit, 0);
            } else {
                fields.b = args[1].bit >= 0 ? args[1].bit : args[1].value;
            }
            if (fields.b < 0 || fields.b > 7) {
                Error("bit number " + std::to_string(fields.b) + " out of range");
            }
            break;
        case TOperands::Literal:
            fields.k = args[0].value;
            if (fields.k < -255 || fields.k > 255) {
                Error("literal " + Hex(fields.k) + " out of range");
            }
            break;
        case TOperands::Address:
            fields.k = args[0].value;
            CheckAddress(fields.k);
            if (core_ == 12 && mnemonic == "call" && (fields.k & 0x100) != 0) {
                Error("CALL target " + Hex(fields.k) + " lies in the upper half of its page");
            }
            break;
        default: // the enhanced core's own operands: no instruction here takes them
            break;
        }
        words_.push_back(isa::Encode(pattern, fields));
    }

    int64_t CheckRegister(int64_t f) {
        const int64_t top = core_ == 12 ? 0x80 : 0x200;
        if (f < 0 || f >= top) {
            Error("register " + Hex(f) + " out of range");
        }
        return f;
    }
};

} // namespace

TAssembly AssembleText(std::string_view text, const TAssembleOptions& options) {
    return TAssembler(options, "").Run(text);
}

TAssembly AssembleFile(const std::string& sourcePath, const TAssembleOptions& options) {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        TAssembly failed;
        failed.errors.push_back({0, "cannot read " + sourcePath});
        return failed;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return TAssembler(options, text::ParentFolder(sourcePath)).Run(text);
}

} // namespace marnolt::pasm
