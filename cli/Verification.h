// Verification of a finished conversion, shared by the command and the window: the words
// expected of the source (its listing, or the assembler of the source) against gpasm's.
#pragma once

#include "Assembler.h"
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
    /// "prog.src:LINE: assembler: TEXT", one for each error the assembler of the source met.
    std::vector<std::string> assemblerErrors;
    /// "prog.src:LINE: note: TEXT", one for each line it passed over with a note (XTAL).
    std::vector<std::string> assemblerNotes;
    /// True only when the report proves the output and the assembler met no error.
    bool proven = false;
};

/// The assembly of form's source by the assembler of the source, for the processor the
/// run was given (or the one it found).
pasm::TAssembly AssembleSource(const TForm1& form);

/// The assembler's errors as "sourceName:LINE: assembler: TEXT".
std::vector<std::string> AssemblerMessages(const pasm::TAssembly& assembly,
                                           const std::string& sourceName);
/// The assembler's notes as "sourceName:LINE: note: TEXT".
std::vector<std::string> AssemblerNotes(const pasm::TAssembly& assembly,
                                        const std::string& sourceName);

/// Verifies the output the last run of form saved. sourceName names the source in the
/// messages (as the user gave it). The expected words come from the listing the run read,
/// or from the assembler of the source when the run converted from the source alone.
TVerification RunVerification(const TForm1& form, const std::string& sourceName);

} // namespace marnolt
