// A diagnostic of a run, as the converter, the assembler of the source, gpasm and the
// verifier report them: the front ends read these records and write them each in its way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace marnolt {

/// Who found it.
enum class TOrigin : uint8_t {
    Converter,       // the conversion of a line
    SourceAssembler, // Marnolt's assembler of the Parallax source
    Gpasm,           // gpasm, assembling the output
    Verifier,        // the comparison of the output's words with the expected ones
};

/// How much it matters.
enum class TSeverity : uint8_t { Error, Warning, Note };

/// The place a diagnostic is reported at: a file as messages name it, and its line.
struct TPlace {
    std::string file;
    size_t line = 0; // from 1; 0: the file as a whole
};

struct TDiagnostic {
    TPlace place;
    TOrigin origin = TOrigin::Converter;
    TSeverity kind = TSeverity::Error;
    /// The message, without the place and the word that names the origin or the kind; for
    /// a line the converter could not translate, why, when it is known (else empty).
    std::string text = {};
    /// True for a line the converter could not translate: line holds the line as read.
    bool untranslated = false;
    std::string line = {};
};

/// "FILE:LINE" or "FILE" alone.
std::string PlaceText(const TPlace& place);
/// What follows the place: "cannot translate (REASON): LINE", "note: TEXT",
/// "gpasm: warning: TEXT", "assembler: TEXT", "verify: TEXT" ...
std::string DiagnosticBody(const TDiagnostic& diagnostic);
/// The diagnostic as a line report: "FILE:LINE: " and its body.
std::string FormatDiagnostic(const TDiagnostic& diagnostic);

} // namespace marnolt
