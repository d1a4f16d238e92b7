// The line reports of diagnostics, as the command writes them.
#include "Diagnostic.h"

namespace marnolt {

std::string PlaceText(const TPlace& place) {
    return place.line > 0 ? place.file + ':' + std::to_string(place.line) : place.file;
}

std::string DiagnosticBody(const TDiagnostic& d) {
    // Returning here means origin and kind have no effect on an untranslated line.
    if (d.untranslated) {
        return (d.text.empty() ? "cannot translate: " : "cannot translate (" + d.text + "): ") +
               d.line;
    }
    std::string body;
    switch (d.origin) {
    case TOrigin::Converter:
        break;
    case TOrigin::SourceAssembler:
        // Only errors get the prefix: a warning from this origin reads "warning: TEXT", while one
        // from gpasm reads "gpasm: warning: TEXT".
        body = d.kind == TSeverity::Error ? "assembler: " : "";
        break;
    case TOrigin::Gpasm:
        body = "gpasm: ";
        break;
    case TOrigin::Verifier:
        body = "verify: ";
        break;
    }
    if (d.kind == TSeverity::Warning) {
        body += "warning: ";
    } else if (d.kind == TSeverity::Note) {
        body += "note: ";
    }
    return body + d.text;
}

std::string FormatDiagnostic(const TDiagnostic& d) {
    return PlaceText(d.place) + ": " + DiagnosticBody(d);
}

} // namespace marnolt
