// The words a line of the source may hold in an instruction's place, each with its kind and
// its handler: one table, looked up once for each word.
#pragma once

#include "SharedText.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace marnolt {

class TForm1;

/// What a word is when it stands in an instruction's place.
enum class TWordKind : uint8_t {
    Parallax,  // a Parallax mnemonic, translated by its row's translator
    Microchip, // a Microchip mnemonic, passed through
    Word,      // no mnemonic: a directive of either assembler, a dot setting
};

/// Marks of a word beside its kind, as bits.
enum TWordMark : uint8_t {
    kDirective = 1,         // a directive of either assembler: no label, no macro call
    kParallaxDirective = 2, // in column 1 the Parallax assembler's directive, not a label
    kDotSetting = 4,        // a dot setting (.osc, .wdt ...), joined into the __CONFIG
    kNoOperand = 8,         // an instruction without operands: in column 1 before a
                            // mnemonic, a label of that spelling (Sleep ret)
    kTwoWordBranch = 16,    // MPASM's BTFSx-and-GOTO branch, which counts "$" from its GOTO
    kFourteenBitOnly = 32,  // an instruction the 12-bit core does not have
};

/// How the converter writes a line whose own word is no mnemonic: a directive without an
/// MPASM word of its own (ID, INCLUDE of a processor's file, the dot settings). The handler
/// returns false when the line is not its kind after all (an ID without a value), and the
/// line goes on to the directives every line may be.
enum class TLineOutcome : int8_t { Copied = -1, Failed = 0, Written = 1 };
using TTranslator = int32_t (TForm1::*)();
using TDirectiveHandler = bool (TForm1::*)(TLineOutcome&);

/// One row: the word in lower case, its kind, its marks, and what converts a line of it.
struct TLineWord {
    std::string_view word;
    TWordKind kind;
    uint8_t marks;
    TTranslator translate;       // a Parallax mnemonic's translator (DEVICE's too)
    TDirectiveHandler directive; // a directive the converter writes itself
};

/// Every row, Parallax mnemonics first.
std::span<const TLineWord> LineWords();
/// The row of the word, in any case; nullptr when no line word is spelled so.
const TLineWord* FindLineWord(std::string_view word);
/// True when the word, in any case, is a mnemonic of either assembler.
bool IsKnownMnemonic(std::string_view word);
/// True when the word, in any case, is a directive of either assembler.
bool IsKnownDirective(std::string_view word);
/// True when the word, in any case, is a directive of the Parallax assembler, which a word in
/// column 1 may be as well as a label.
bool IsParallaxDirective(std::string_view word);
/// True when the word, in any case, is a dot setting.
bool IsDotDirective(std::string_view word);
/// A line whose equate, its name in column 1, has no blank on a side of its "=" (LED=rb.3,
/// X= 5, X =5), with the "=" a word of its own (LED = rb.3), as the Parallax assembler reads
/// it; empty when the line is no such equate.
std::string SpacedEquateOfName(std::string_view line);
/// SpacedEquateOfName behind the test of the first byte, which tells most lines (a blank, a
/// comment, a number) without a call.
inline std::string SpacedEquate(std::string_view line) {
    if (line.empty() || !text::IsNameChar(line[0]) || (line[0] >= '0' && line[0] <= '9')) {
        return {};
    }
    return SpacedEquateOfName(line);
}
/// True when a mnemonic in column 1 (its row first, the line's next two words second and
/// third) is a label, because a mnemonic follows it that is no operand of it: the first takes
/// no operand (Sleep ret), or the second takes none (sub nop), or the second has operands of
/// its own behind it (test mov w,#1). "call test" is a call of test.
bool IsLabelBeforeMnemonic(const TLineWord* first, std::string_view second, std::string_view third);
/// A label as the routine it opens is named: "start:" names start, as both assemblers read
/// it. A local label (":x") keeps its colon.
inline std::string_view RoutineName(std::string_view label) {
    return label.size() > 1 && label.back() == ':' && label.front() != ':'
               ? label.substr(0, label.size() - 1)
               : label;
}

/// The bytes that may make a line's operands faulty, as FaultMark gives them: a
/// parenthesis (unbalanced ones), and the "r" that a port's name holds (ra, portd);
/// kUnknownFaultMarks where they were not looked for.
inline constexpr uint8_t kParenthesisMark = 1;
inline constexpr uint8_t kPortMark = 2;
inline constexpr uint8_t kUnknownFaultMarks = 0x80;
inline constexpr std::array<uint8_t, 256> kFaultMarks = [] {
    std::array<uint8_t, 256> marks{};
    marks['('] = marks[')'] = kParenthesisMark;
    marks['r'] = marks['R'] = kPortMark;
    return marks;
}();

inline uint8_t FaultMark(char c) {
    return kFaultMarks[static_cast<unsigned char>(c)];
}

} // namespace marnolt
