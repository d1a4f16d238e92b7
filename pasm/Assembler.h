// The assembler of the Parallax source: the words the Parallax assembler made of each line,
// computed on its own, apart from the converter, as the second path that verification needs.
#pragma once

#include "Chips.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::pasm {

/// An error of the source, at its line (from 1; 0 when it belongs to no line).
struct TMessage {
    size_t line;
    std::string text;
    /// An included file's error: that file as found, its line, and where in text the
    /// message proper starts (text begins with the file's name and line).
    std::string file = {};
    size_t fileLine = 0;
    size_t textAt = 0;
    /// The line it is of, counted through every file in the order read (from 1).
    size_t seq = 0;
};

/// The program words one source line assembled to, from its first address on.
struct TLineWords {
    size_t line; // the line of the main source file (an included file's words: its INCLUDE)
    uint32_t address;
    std::vector<uint16_t> words;
    std::string file = {}; // an included file's words: that file, as found; else empty
    size_t fileLine = 0;   // the line of that file (of the main file, for its own words)
    size_t seq = 0;        // the line, counted through every file in the order read
};

/// What defined a symbol.
enum class TSymbolKind : uint8_t {
    Equate,  // name = value, name EQU value
    Label,   // a label of an instruction or a line of its own: the origin
    Storage, // a label of DS: the origin
};

/// A symbol the source defined and its value, for the listing.
struct TSymbol {
    std::string name; // as the source spells it; a local label behind its routine's name
    int64_t value;    // a bit value's register
    TSymbolKind kind = TSymbolKind::Equate;
    int bit = -1;    // the bit of a bit value ("red = rb.6")
    size_t line = 0; // the line of the main source file, 0 for a name of an included file
    size_t seq = 0;  // the line that defined it, counted through every file in the order read
};

/// Where a DS line stands.
struct TLineOrigin {
    size_t line; // the line of the main source file, 0 for a line of an included file
    uint32_t address;
    size_t seq = 0; // the line, counted through every file in the order read
};

/// A line of an included file, as it is read.
struct TIncludedLine {
    size_t line; // the INCLUDE line of the main source file it is read through
    size_t seq;  // the line, counted through every file in the order read
    std::string text;
};

/// A line that set bits of a configuration word: the bits, and where it stands.
struct TConfigSetter {
    uint16_t bits;
    size_t line;           // of the main file (an included file's: its INCLUDE)
    std::string file = {}; // an included file's line: that file, as found; else empty
    size_t fileLine = 0;
};

/// A configuration word the source sets: its address and value (bits no setting names are
/// set, as on an erased part), and the lines that set its bits, in order.
struct TConfigWord {
    uint32_t address;
    uint16_t value;
    std::vector<TConfigSetter> setters;
};

struct TAssembleOptions {
    /// The processor to assemble for ("16f84", "pic16f84", any case); empty: as DEVICE
    /// names it.
    std::string processor;
    /// Where INCLUDE looks for a file after the including file's folder: includeDir, then
    /// each of includeDirs.
    std::string includeDir;
    std::vector<std::string> includeDirs;
};

struct TAssembly {
    /// The processor, when the options or the source name one that is known.
    const chips::TChip* chip = nullptr;
    /// The core the words were made for: the chip's, 12 for an SX part, else 14.
    uint8_t coreBits = 14;
    /// Program memory words, one entry per source line that assembled words, in order.
    std::vector<TLineWords> lines;
    /// The data EEPROM's bytes, one entry per EEDATA line, in order: address is the place of
    /// the first byte in the data EEPROM (from 0), words are the bytes.
    std::vector<TLineWords> eeprom;
    /// The configuration words that DEVICE, dot settings and __CONFIG set, by address.
    std::vector<TConfigWord> config;
    /// The ID words, when ID or __IDLOCS sets them: one entry, of the last such line, at the
    /// first ID location; a location its words do not reach stays erased.
    std::vector<TLineWords> ids;
    std::vector<TSymbol> symbols;
    /// The origins of the DS lines, for the listing.
    std::vector<TLineOrigin> storage;
    /// The lines of the included files, in the order read, for the listing.
    std::vector<TIncludedLine> included;
    /// Errors: an undefined name, a value out of range, a line that is no instruction ...
    std::vector<TMessage> errors;
    /// Lines passed over that are worth a word: a directive of another tool (XTAL).
    std::vector<TMessage> notes;
};

/// Assembles a source file (its bytes as they are, lines cut at CR LF, CR or LF).
TAssembly AssembleFile(const std::string& sourcePath, const TAssembleOptions& options);
/// Assembles a source text held in memory.
TAssembly AssembleText(std::string_view text, const TAssembleOptions& options);
/// The listing of an assembly in the shape the converter reads: symbol lines with "=" and
/// four hex digits, instruction lines with the address, "-" and every word of the line,
/// each followed by the source line. A line in error shows no words and follows a comment
/// line of each of its errors, ";*** error: TEXT".
std::string ListingText(const TAssembly& assembly, std::string_view sourceText);

} // namespace marnolt::pasm
