// The table of every word a line may hold in an instruction's place, and its lookup.
#include "LineWords.h"

#include "TForm1.h"
#include "Text.h"

#include <array>
#include <iterator>

namespace marnolt {

namespace {

using F = TForm1;
constexpr TWordKind P = TWordKind::Parallax;
constexpr TWordKind M = TWordKind::Microchip;
constexpr TWordKind D = TWordKind::Word;
constexpr uint8_t kBoth = kDirective | kParallaxDirective;
constexpr uint8_t kDot = kDotSetting;

// A word in both instruction sets (call, nop, sleep) is the Parallax one.
// clang-format off
constexpr TLineWord kLineWords[] = {
    // The Parallax mnemonics.
    {"add", P, 0, &F::ExtractADD, nullptr},       {"addb", P, 0, &F::ExtractADDB, nullptr},
    {"and", P, 0, &F::ExtractAND, nullptr},       {"call", P, 0, &F::ExtractCALL, nullptr},
    {"cja", P, 0, &F::ExtractCJA, nullptr},       {"cjae", P, 0, &F::ExtractCJAE, nullptr},
    {"cjb", P, 0, &F::ExtractCJB, nullptr},       {"cjbe", P, 0, &F::ExtractCJBE, nullptr},
    {"cje", P, 0, &F::ExtractCJE, nullptr},       {"cjne", P, 0, &F::ExtractCJNE, nullptr},
    {"clc", P, kNoOperand, &F::ExtractCLC, nullptr},       {"clr", P, 0, &F::ExtractCLR, nullptr},
    {"clrb", P, 0, &F::ExtractCLRB, nullptr},     {"clz", P, kNoOperand, &F::ExtractCLZ, nullptr},
    {"csa", P, 0, &F::ExtractCSA, nullptr},       {"csae", P, 0, &F::ExtractCSAE, nullptr},
    {"csb", P, 0, &F::ExtractCSB, nullptr},       {"csbe", P, 0, &F::ExtractCSBE, nullptr},
    {"cse", P, 0, &F::ExtractCSE, nullptr},       {"csne", P, 0, &F::ExtractCSNE, nullptr},
    {"dec", P, 0, &F::ExtractDEC, nullptr},       {"decsz", P, 0, &F::ExtractDECSZ, nullptr},
    {"djnz", P, 0, &F::ExtractDJNZ, nullptr},     {"ijnz", P, 0, &F::ExtractIJNZ, nullptr},
    {"inc", P, 0, &F::ExtractINC, nullptr},       {"incsz", P, 0, &F::ExtractINCSZ, nullptr},
    {"jb", P, 0, &F::ExtractJB, nullptr},         {"jc", P, 0, &F::ExtractJC, nullptr},
    {"jmp", P, 0, &F::ExtractJMP, nullptr},       {"jnb", P, 0, &F::ExtractJNB, nullptr},
    {"jnc", P, 0, &F::ExtractJNC, nullptr},       {"jnz", P, 0, &F::ExtractJNZ, nullptr},
    {"jz", P, 0, &F::ExtractJZ, nullptr},         {"lcall", P, 0, &F::ExtractLCALL, nullptr},
    {"ljmp", P, 0, &F::ExtractLJMP, nullptr},     {"lset", P, 0, &F::ExtractLSET, nullptr},
    {"mov", P, 0, &F::ExtractMOV, nullptr},       {"movb", P, 0, &F::ExtractMOVB, nullptr},
    {"movsz", P, 0, &F::ExtractMOVSZ, nullptr},   {"nop", P, kNoOperand, &F::ExtractNOP, nullptr},
    {"not", P, 0, &F::ExtractNOT, nullptr},       {"or", P, 0, &F::ExtractOR, nullptr},
    {"ret", P, kNoOperand, &F::ExtractRET, nullptr},       {"reti", P, kNoOperand, &F::ExtractRETI, nullptr},
    {"retw", P, kParallaxDirective, &F::ExtractRETW, nullptr},
    {"rl", P, 0, &F::ExtractRL, nullptr},         {"rr", P, 0, &F::ExtractRR, nullptr},
    {"sb", P, 0, &F::ExtractSB, nullptr},         {"sc", P, kNoOperand, &F::ExtractSC, nullptr},
    {"setb", P, 0, &F::ExtractSETB, nullptr},     {"skip", P, kNoOperand, &F::ExtractSKIP, nullptr},
    {"sleep", P, kNoOperand, &F::ExtractSLEEP, nullptr},   {"snb", P, 0, &F::ExtractSNB, nullptr},
    {"snc", P, kNoOperand, &F::ExtractSNC, nullptr},       {"snz", P, kNoOperand, &F::ExtractSNZ, nullptr},
    {"stc", P, kNoOperand, &F::ExtractSTC, nullptr},       {"stz", P, kNoOperand, &F::ExtractSTZ, nullptr},
    {"sub", P, 0, &F::ExtractSUB, nullptr},       {"subb", P, 0, &F::ExtractSUBB, nullptr},
    {"swap", P, 0, &F::ExtractSWAP, nullptr},     {"sz", P, kNoOperand, &F::ExtractSZ, nullptr},
    {"test", P, 0, &F::ExtractTEST, nullptr},     {"xor", P, 0, &F::ExtractXOR, nullptr},
    {"device", P, kBoth, &F::ExtractDeviceLine, nullptr},
    // The Microchip mnemonics, passed through.
    {"addwf", M, 0, nullptr, nullptr},  {"andwf", M, 0, nullptr, nullptr},
    {"clrf", M, 0, nullptr, nullptr},   {"clrw", M, kNoOperand, nullptr, nullptr},
    {"comf", M, 0, nullptr, nullptr},   {"decf", M, 0, nullptr, nullptr},
    {"decfsz", M, 0, nullptr, nullptr}, {"incf", M, 0, nullptr, nullptr},
    {"incfsz", M, 0, nullptr, nullptr}, {"iorwf", M, 0, nullptr, nullptr},
    {"movf", M, 0, nullptr, nullptr},   {"movwf", M, 0, nullptr, nullptr},
    {"rlf", M, 0, nullptr, nullptr},    {"rrf", M, 0, nullptr, nullptr},
    {"subwf", M, 0, nullptr, nullptr},  {"swapf", M, 0, nullptr, nullptr},
    {"xorwf", M, 0, nullptr, nullptr},  {"bcf", M, 0, nullptr, nullptr},
    {"bsf", M, 0, nullptr, nullptr},    {"btfsc", M, 0, nullptr, nullptr},
    {"btfss", M, 0, nullptr, nullptr},  {"addlw", M, kFourteenBitOnly, nullptr, nullptr},
    {"andlw", M, 0, nullptr, nullptr},  {"clrwdt", M, kNoOperand, nullptr, nullptr},
    {"goto", M, 0, nullptr, nullptr},   {"iorlw", M, 0, nullptr, nullptr},
    {"movlw", M, 0, nullptr, nullptr},  {"option", M, kNoOperand, nullptr, nullptr},
    {"retfie", M, kNoOperand | kFourteenBitOnly, nullptr, nullptr}, {"retlw", M, 0, nullptr, nullptr},
    {"return", M, kNoOperand, nullptr, nullptr}, {"sublw", M, kFourteenBitOnly, nullptr, nullptr},
    {"tris", M, 0, nullptr, nullptr},   {"xorlw", M, 0, nullptr, nullptr},
    {"clrc", M, kNoOperand, nullptr, nullptr},   {"setc", M, kNoOperand, nullptr, nullptr},
    {"clrdc", M, kNoOperand, nullptr, nullptr},  {"setdc", M, kNoOperand, nullptr, nullptr},
    {"clrz", M, kNoOperand, nullptr, nullptr},   {"setz", M, kNoOperand, nullptr, nullptr},
    {"skpc", M, kNoOperand, nullptr, nullptr},   {"skpnc", M, kNoOperand, nullptr, nullptr},
    {"skpdc", M, kNoOperand, nullptr, nullptr},  {"skpndc", M, kNoOperand, nullptr, nullptr},
    {"skpz", M, kNoOperand, nullptr, nullptr},   {"skpnz", M, kNoOperand, nullptr, nullptr},
    {"tstf", M, 0, nullptr, nullptr},   {"movfw", M, 0, nullptr, nullptr},
    {"negf", M, 0, nullptr, nullptr},   {"addcf", M, 0, nullptr, nullptr},
    {"subcf", M, 0, nullptr, nullptr},  {"adddcf", M, 0, nullptr, nullptr},
    {"subdcf", M, 0, nullptr, nullptr}, {"b", M, 0, nullptr, nullptr},
    {"bc", M, kTwoWordBranch, nullptr, nullptr},     {"bnc", M, kTwoWordBranch, nullptr, nullptr},
    {"bdc", M, kTwoWordBranch, nullptr, nullptr},    {"bndc", M, kTwoWordBranch, nullptr, nullptr},
    {"bz", M, kTwoWordBranch, nullptr, nullptr},     {"bnz", M, kTwoWordBranch, nullptr, nullptr},
    // The Parallax assembler's directives (DEVICE and RETW above).
    {"include", D, kBoth, nullptr, &F::TakeIncludeDirective},
    {"id", D, kBoth, nullptr, &F::TakeIdDirective},
    {"org", D, kBoth, nullptr, nullptr},    {"ds", D, kBoth, nullptr, nullptr},
    {"reset", D, kBoth, nullptr, nullptr},  {"eeorg", D, kBoth, nullptr, nullptr},
    {"eedata", D, kBoth, nullptr, nullptr}, {"end", D, kBoth, nullptr, nullptr},
    {"equ", D, kDirective, nullptr, nullptr}, {"=", D, kDirective, nullptr, nullptr},
    {".include", D, 0, nullptr, &F::TakeIncludeDirective},
    // The dot settings.
    {".osc", D, kDot, nullptr, &F::TakeDotSetting},  {".wdt", D, kDot, nullptr, &F::TakeDotSetting},
    {".pwrt", D, kDot, nullptr, &F::TakeDotSetting}, {".protect", D, kDot, nullptr, &F::TakeDotSetting},
    {".bod", D, kDot, nullptr, &F::TakeDotSetting},  {".bor", D, kDot, nullptr, &F::TakeDotSetting},
    // MPASM's directives.
    {"list", D, kDirective, nullptr, &F::TakeRadixDirective},
    {"nolist", D, kDirective, nullptr, nullptr},
    {"radix", D, kDirective, nullptr, &F::TakeRadixDirective},
    {"errorlevel", D, kDirective, nullptr, nullptr},
    {"processor", D, kDirective, nullptr, nullptr},  {"__config", D, kDirective, nullptr, &F::TakeConfigDirective},
    {"__idlocs", D, kDirective, nullptr, nullptr},   {"__badram", D, kDirective, nullptr, nullptr},
    {"__maxram", D, kDirective, nullptr, nullptr},   {"config", D, kDirective, nullptr, nullptr},
    {"cblock", D, kDirective, nullptr, nullptr},     {"endc", D, kDirective, nullptr, nullptr},
    {"constant", D, kDirective, nullptr, nullptr},   {"variable", D, kDirective, nullptr, nullptr},
    {"set", D, kDirective, nullptr, nullptr},        {"#define", D, kDirective, nullptr, nullptr},
    {"#undefine", D, kDirective, nullptr, nullptr},  {"#include", D, kDirective, nullptr, nullptr},
    {"if", D, kDirective, nullptr, nullptr},         {"ifdef", D, kDirective, nullptr, nullptr},
    {"ifndef", D, kDirective, nullptr, nullptr},     {"else", D, kDirective, nullptr, nullptr},
    {"endif", D, kDirective, nullptr, nullptr},      {"#if", D, kDirective, nullptr, nullptr},
    {"#ifdef", D, kDirective, nullptr, nullptr},     {"#ifndef", D, kDirective, nullptr, nullptr},
    {"#else", D, kDirective, nullptr, nullptr},      {"#endif", D, kDirective, nullptr, nullptr},
    {"while", D, kDirective, nullptr, nullptr},      {"endw", D, kDirective, nullptr, nullptr},
    {"macro", D, kDirective, nullptr, nullptr},      {"endm", D, kDirective, nullptr, nullptr},
    {"exitm", D, kDirective, nullptr, nullptr},      {"local", D, kDirective, nullptr, nullptr},
    {"expand", D, kDirective, nullptr, nullptr},     {"noexpand", D, kDirective, nullptr, nullptr},
    {"res", D, kDirective, nullptr, nullptr},        {"fill", D, kDirective, nullptr, nullptr},
    {"dt", D, kDirective, nullptr, nullptr},         {"dw", D, kDirective, nullptr, nullptr},
    {"db", D, kDirective, nullptr, nullptr},         {"de", D, kDirective, nullptr, nullptr},
    {"data", D, kDirective, nullptr, nullptr},       {"banksel", D, kDirective, nullptr, nullptr},
    {"pagesel", D, kDirective, nullptr, nullptr},    {"bankisel", D, kDirective, nullptr, nullptr},
    {"pageselw", D, kDirective, nullptr, nullptr},   {"title", D, kDirective, nullptr, nullptr},
    {"subtitle", D, kDirective, nullptr, nullptr},   {"stitle", D, kDirective, nullptr, nullptr},
    {"space", D, kDirective, nullptr, nullptr},      {"messg", D, kDirective, nullptr, nullptr},
    {"error", D, kDirective, nullptr, nullptr},      {"page", D, kDirective, nullptr, nullptr},
    {"code", D, kDirective, nullptr, nullptr},       {"udata", D, kDirective, nullptr, nullptr},
    {"idata", D, kDirective, nullptr, nullptr},
};
// clang-format on

constexpr size_t kLongestWord = [] { // at most 15, for the bits of TLineWordIndex
    size_t longest = 0;
    for (const TLineWord& w : kLineWords) {
        longest = w.word.size() > longest ? w.word.size() : longest;
    }
    return longest;
}();

/// The first eight bytes of a word folded to lower case, one after another, with its length
/// on top: two words of up to eight bytes have the same key only when they are the same word,
/// and longer ones compare the rest.
uint64_t WordKey(std::string_view word) {
    uint64_t key = word.size();
    for (size_t i = 0; i < word.size() && i < 8; ++i) {
        key = (key << 8) | static_cast<unsigned char>(LowerChar(word[i]));
    }
    return key;
}

/// The rows by key, in a table with room to spare: a key's slot comes from the key, and a
/// taken slot passes it on to the next. Each word is one row, which a test checks.
class TLineWordIndex {
public:
    TLineWordIndex() {
        for (size_t i = 0; i < std::size(kLineWords); ++i) {
            const std::string_view w = kLineWords[i].word;
            const uint64_t key = WordKey(w);
            size_t at = Slot(key);
            while (slots_[at].row != nullptr) {
                at = (at + 1) % kSlots;
            }
            slots_[at] = {key, &kLineWords[i]};
            lengths_[static_cast<unsigned char>(w[0])] |= static_cast<uint16_t>(1u << w.size());
        }
    }

    const TLineWord* Find(std::string_view word) const {
        // Most words that are none of the table's (labels, names) are told by their first
        // byte and their length alone.
        if (word.empty() || word.size() > kLongestWord ||
            ((lengths_[static_cast<unsigned char>(LowerChar(word[0]))] >> word.size()) & 1u) == 0) {
            return nullptr;
        }
        const uint64_t key = WordKey(word);
        for (size_t at = Slot(key); slots_[at].row != nullptr; at = (at + 1) % kSlots) {
            if (slots_[at].key == key &&
                (word.size() <= 8 || EqualsLower(word.substr(8), slots_[at].row->word.substr(8)))) {
                return slots_[at].row;
            }
        }
        return nullptr;
    }

private:
    static constexpr size_t kSlots = 1024; // over five times the rows: short probes
    static size_t Slot(uint64_t key) { return (key * 0x9E3779B97F4A7C15u) >> 54; }
    struct TSlot {
        uint64_t key = 0;
        const TLineWord* row = nullptr; // nullptr: free
    };
    std::array<TSlot, kSlots> slots_{};
    /// For each first byte (lower case), the lengths of the words that start with it, as bits.
    std::array<uint16_t, 256> lengths_{};
};

bool HasMark(std::string_view word, uint8_t mark) {
    const TLineWord* const row = FindLineWord(word);
    return row != nullptr && (row->marks & mark) != 0;
}

} // namespace

std::span<const TLineWord> LineWords() {
    return kLineWords;
}

const TLineWord* FindLineWord(std::string_view word) {
    static const TLineWordIndex index;
    return index.Find(word);
}

bool IsKnownMnemonic(std::string_view word) {
    const TLineWord* const row = FindLineWord(word);
    return row != nullptr && row->kind != TWordKind::Word;
}

bool IsKnownDirective(std::string_view word) {
    return HasMark(word, kDirective);
}

bool IsParallaxDirective(std::string_view word) {
    return HasMark(word, kParallaxDirective);
}

bool IsDotDirective(std::string_view word) {
    return HasMark(word, kDotSetting);
}

bool IsLabelBeforeMnemonic(const TLineWord* first, std::string_view second,
                           std::string_view third) {
    if (first == nullptr || first->kind == TWordKind::Word) {
        return false;
    }
    const TLineWord* const next = FindLineWord(second);
    if (next == nullptr || next->kind == TWordKind::Word) {
        return false;
    }
    return (first->marks & kNoOperand) != 0 || (next->marks & kNoOperand) != 0 || !third.empty();
}

std::string SpacedEquateOfName(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.substr(0, equals).find(';') != line.npos) {
        return {}; // a label, an instruction behind one
    }
    // The name in column 1: further right, the word is read as an instruction's place.
    size_t at = 0;
    const size_t name = at;
    while (at < equals && text::IsNameChar(line[at])) {
        ++at;
    }
    const size_t nameEnd = at;
    while (at < equals && (line[at] == ' ' || line[at] == '\t')) {
        ++at;
    }
    const bool spacedBefore = nameEnd < equals;
    const bool spacedAfter =
        equals + 1 >= line.size() || line[equals + 1] == ' ' || line[equals + 1] == '\t';
    if (at != equals || nameEnd == name || (line[name] >= '0' && line[name] <= '9') ||
        (spacedBefore && spacedAfter) || (equals + 1 < line.size() && line[equals + 1] == '=')) {
        return {};
    }
    std::string spaced(line.substr(0, nameEnd));
    spaced += " = ";
    size_t value = equals + 1;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) {
        ++value;
    }
    spaced += line.substr(value);
    return spaced;
}

} // namespace marnolt
