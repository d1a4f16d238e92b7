// Verification of a conversion: the output assembled by gpasm, its program words compared
// address by address with the words the Parallax assembler made, every difference and
// every gpasm message reported against the source line it comes from.
#pragma once

#include "Chips.h"
#include "Diagnostic.h"
#include "Isa.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace marnolt::verify {

/// The words one source line should assemble to, from its first address on.
struct TExpectedLine {
    size_t line; // source line, from 1; 0 when unknown (a listing's words)
    uint32_t address;
    std::vector<uint16_t> words;
    /// The included file the line is of, as messages name it; empty: the source.
    std::string file = {};
};

/// A configuration word the source sets: its address and value, and the source lines that
/// set its bits (each with the bits it set), in order.
struct TExpectedConfig {
    struct TSetter {
        uint16_t bits;
        size_t line;
        std::string file = {}; // the included file the line is of; empty: the source
    };
    uint32_t address;
    uint16_t value;
    std::vector<TSetter> setters;
};

/// An include file the conversion wrote beside the output, and the Parallax file it is of.
struct TIncludedOutput {
    std::string outputName; // as the output's #include names it ("GLIBPIC.inc")
    std::string sourceName; // the Parallax file, as messages name it
    /// For each of its lines (from 0) the Parallax file's line (from 1), 0 for none.
    std::vector<uint32_t> lineSources;
};

struct TVerifyRequest {
    std::string sourceName; // the source as messages name it ("prog.src")
    std::string outputPath; // the converted program to assemble
    std::string processor;  // the processor to give gpasm; empty: as the output names it
    std::string includeDir; // the source's directory, on gpasm's include path
    const chips::TChip* chip = nullptr; // the processor, when known
    /// For each line of the output (index from 0) the source line (from 1) that wrote it,
    /// 0 for lines no source line wrote (the banner, the closing lines).
    std::vector<uint32_t> outputLineSources;
    std::vector<TExpectedLine> expected;
    /// With a listing: the words the assembler of the source made, compared at the
    /// addresses where the listing shows none (a line shows only its first words).
    std::vector<TExpectedLine> assembled;
    /// With a listing, when the assembler of the source took every line: its word at each
    /// address where the listing shows another. An output word that differs from the
    /// listing's and is this one shows a listing of another source, not a fault of the
    /// output.
    std::map<uint32_t, uint16_t> sourceWordsWhereListingDiffers;
    /// The data EEPROM bytes each source line writes, as the assembler of the source made
    /// them: address is the place of the first byte in the data EEPROM (from 0), words the
    /// bytes. They are compared with the low bytes of gpasm's words from the part's data
    /// EEPROM address (2100h) on.
    std::vector<TExpectedLine> eeprom;
    /// The configuration words the source sets, as the assembler of the source made them;
    /// a word it does not set is expected erased. With a listing, a word the listing shows at
    /// a configuration address comes first.
    std::vector<TExpectedConfig> config;
    /// The ID words the source sets, at the first ID location (one line at most); likewise.
    std::vector<TExpectedLine> ids;
    /// The include files of a program of several files, for gpasm's messages in them.
    std::vector<TIncludedOutput> includedOutputs;
    /// True when the expected words come from the listing: every word must be equal. False
    /// when they come from the assembler of the source: the page-select words and the skip
    /// word the converter writes without a listing are accepted as their equivalents.
    bool fromListing = false;
    /// The source lines, sorted, that the assembler of the source refused: the program's own
    /// faults. gpasm's errors at them do not stop the comparison, and the words the output
    /// has for them are not compared.
    std::vector<size_t> refusedLines;
};

struct TVerifyReport {
    bool gpasmMissing = false;
    /// gpasm's messages and the differences found, in the order found, each at its place.
    std::vector<TDiagnostic> diagnostics;
    /// The same as line reports, one each: "prog.src:12: gpasm: ..." or "prog.src:12:
    /// verify: expected ...".
    std::vector<std::string> messages;
    /// "prog.src: verified: 1,203 of 1,203 program words as the Parallax assembler made
    /// them" ("... program words, 16 EEPROM bytes, 1 configuration word and 4 ID words ..."
    /// when the data EEPROM, the configuration word or the ID locations hold some),
    /// or how many differ, or why nothing could be compared.
    std::string summary;
    /// Why the output is not verified, as the summary gives it after "not verified: ";
    /// empty when it is.
    std::string reason;
    size_t compared = 0;           // words compared
    size_t same = 0;               // equal words
    size_t equivalent = 0;         // accepted equivalents (page selection, skip)
    size_t unlisted = 0;           // compared with the assembler's words: the listing shows none
    size_t differing = 0;          // words that differ
    size_t eepromCompared = 0;     // data EEPROM bytes compared
    size_t eepromDiffering = 0;    // data EEPROM bytes that differ
    size_t configCompared = 0;     // configuration words compared
    size_t configDiffering = 0;    // configuration words that differ
    size_t idCompared = 0;         // ID words compared
    size_t idDiffering = 0;        // ID words that differ
    size_t gpasmErrors = 0;        // errors gpasm reported, but for those at refused lines
    size_t refusedGpasmErrors = 0; // errors gpasm reported at refused lines
    /// True only when gpasm ran, reported no error, and every word is the same or an
    /// accepted equivalent.
    bool proven = false;
};

/// Assembles the output with gpasm (found on PATH) in a temporary directory and compares.
TVerifyReport Verify(const TVerifyRequest& request);

/// The expected words of a listing, by address: every line that prints an address and
/// words. Their source lines are left 0: the verifier finds each word's line by its address.
std::vector<TExpectedLine> ListingWords(const std::string& listingPath);

/// A short Microchip disassembly of one program word of the core ("BSF 0Ch,1").
std::string Disassemble(uint16_t word, isa::TCore core);
/// The same for the 12- or the 14-bit core.
std::string Disassemble(uint16_t word, int coreBits);

} // namespace marnolt::verify
