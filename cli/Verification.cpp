// Verification of a finished conversion, shared by the command and the window: the words
// expected of the source (its listing, or the assembler of the source) against gpasm's.
#include "Verification.h"

#include "SharedText.h"

namespace marnolt {

namespace {

/// True for a report message of gpasm's rather than of the word comparison: with expected
/// words that the assembler could not finish, only gpasm's own word counts.
bool IsGpasmMessage(const std::string& message) {
    const size_t gpasm = message.find(": gpasm: ");
    return gpasm != std::string::npos && gpasm < message.find(": verify: ");
}

/// The expected words of one line of the assembler of the source: at its line of the main
/// file, or of the included file it is of.
verify::TExpectedLine ExpectedOf(pasm::TLineWords& line) {
    if (line.file.empty()) {
        return {line.line, line.address, std::move(line.words)};
    }
    return {line.fileLine, line.address, std::move(line.words), std::move(line.file)};
}

} // namespace

pasm::TAssembly AssembleSource(const TForm1& form) {
    pasm::TAssembleOptions options;
    options.processor = !form.ProcessorOption.empty() ? form.ProcessorOption : form.ProcessorName;
    // The same lookup as the conversion's: beside the including file, then each -I folder.
    options.includeDirs = form.IncludeDirs;
    return pasm::AssembleFile(form.SourceFileName, options);
}

std::vector<std::string> AssemblerMessages(const pasm::TAssembly& assembly,
                                           const std::string& sourceName) {
    std::vector<std::string> messages;
    for (const pasm::TMessage& error : assembly.errors) {
        if (!error.file.empty()) {
            // At the included file's own line.
            messages.push_back(error.file + ":" + std::to_string(error.fileLine) +
                               ": assembler: " + error.text.substr(error.textAt));
            continue;
        }
        messages.push_back(sourceName + (error.line > 0 ? ":" + std::to_string(error.line) : "") +
                           ": assembler: " + error.text);
    }
    return messages;
}

TVerification RunVerification(const TForm1& form, const std::string& sourceName) {
    TVerification result;
    verify::TVerifyRequest request;
    request.sourceName = sourceName;
    request.outputPath = form.OutputFileName();
    request.processor = form.ProcessorOption;
    request.includeDir = text::FolderOf(form.SourceFileName);
    request.chip = form.Chip;
    request.outputLineSources = form.OutputSourceLines;
    request.fromListing = !form.FromSourceAlone;
    for (size_t k = 1; k < form.ProgramFiles.size(); ++k) {
        const TForm1::TProgramFile& f = form.ProgramFiles[k];
        request.includedOutputs.push_back({f.outputName, f.path, f.outputSourceLines});
    }
    size_t assemblerErrors = 0;
    if (request.fromListing) {
        request.expected = verify::ListingWords(form.LookedForListing());
        // The words a listing line does not show are compared with the assembler's. Its
        // errors are not the program's: the Parallax assembler took the program.
        for (pasm::TLineWords& line : AssembleSource(form).lines) {
            request.assembled.push_back(ExpectedOf(line));
        }
    } else {
        pasm::TAssembly assembly = AssembleSource(form);
        result.assemblerErrors = AssemblerMessages(assembly, sourceName);
        assemblerErrors = assembly.errors.size();
        for (pasm::TLineWords& line : assembly.lines) {
            request.expected.push_back(ExpectedOf(line));
        }
    }
    result.report = verify::Verify(request);
    verify::TVerifyReport& report = result.report;
    if (assemblerErrors > 0 && !report.gpasmMissing) {
        std::erase_if(report.messages, [](const std::string& m) { return !IsGpasmMessage(m); });
        report.proven = false;
        report.summary = sourceName + ": not verified: the assembler of the source met " +
                         std::to_string(assemblerErrors) + " error(s)";
    }
    result.proven = report.proven && assemblerErrors == 0;
    return result;
}

} // namespace marnolt
