// Large Parallax-style programs with their listings, made up deterministically for the
// benchmarks: a realistic mix, and the inputs that punish slow lookups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marnolt::bench {

/// The shapes of program the benchmarks convert.
enum class ProgramKind {
    /// Every mnemonic and operand shape, pass-through lines, tables, equates, comments.
    Realistic,
    /// As many labels, bit equates and aliases as the size says, each looked up once.
    Labels,
    /// Long jumps that find their listing words, between as many long calls that find none.
    LongCalls,
    /// Skips, each with its own listing word, behind a run of long calls.
    Skips,
    /// One literal table of the given number of bytes on a single line.
    LongLine,
    /// A few names defined again and again, most of them renamed, one line in ten
    /// untranslatable.
    Stress,
};

/// A source and its listing, both with CR LF line ends.
struct ProgramText {
    std::string source;
    std::string listing;
    int64_t sourceLines = 0;
    /// Source lines made untranslatable on purpose: the error count a conversion reports.
    int64_t expectedErrors = 0;
};

/// size counts source lines (Realistic), symbols (Labels), long branches (LongCalls),
/// skips (Skips), bytes of the line (LongLine) or source lines (Stress). The same kind, size and
/// seed always give the same bytes.
ProgramText GenerateProgram(ProgramKind kind, int64_t size, uint64_t seed);

/// The kind's name on the command line ("realistic", "labels", "longcalls", "skips",
/// "longline", "stress").
std::string_view ProgramKindName(ProgramKind kind);
bool ParseProgramKind(std::string_view name, ProgramKind& kind);

/// Writes base + ".src" and base + ".lst"; false (errno set) when a write failed.
bool WriteProgram(const std::string& base, const ProgramText& text);

} // namespace marnolt::bench
