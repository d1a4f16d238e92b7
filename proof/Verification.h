// Verification of a finished conversion, shared by the command and the window: the words
// expected of the source (its listing, or the assembler of the source) against gpasm's.
#pragma once

#include "Assembler.h"
#include "Diagnostic.h"
#include "TForm1.h"
#include "Verify.h"

#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// What one verification found: gpasm's report, and the assembler's errors when the words
/// were expected of the source alone.
struct TVerification {
    verify::TVerifyReport report;
    /// Each error the assembler of the source met ("prog.src:LINE: assembler: TEXT").
    std::vector<TDiagnostic> assemblerErrors;
    /// Each line it passed over with a note (XTAL): "prog.src:LINE: note: TEXT".
    std::vector<TDiagnostic> assemblerNotes;
    /// True only when the report proves the output and the assembler met no error.
    bool proven = false;
};

/// The assembly of form's source by the assembler of the source, for the processor the
/// run was given (or the one it found).
pasm::TAssembly AssembleSource(const TForm1& form);

/// The assembler's errors, at their lines of sourceName or of an included file.
std::vector<TDiagnostic> AssemblerErrors(const pasm::TAssembly& assembly,
                                         const std::string& sourceName);
/// The assembler's notes, at their lines of sourceName or of an included file.
std::vector<TDiagnostic> AssemblerNotes(const pasm::TAssembly& assembly,
                                        const std::string& sourceName);

/// Verifies the output the last run of form saved. sourceName names the source in the
/// messages (as the user gave it). The expected words come from the listing the run read,
/// or from the assembler of the source when the run converted from the source alone.
TVerification RunVerification(const TForm1& form, const std::string& sourceName);

} // namespace marnolt
