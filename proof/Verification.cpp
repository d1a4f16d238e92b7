// Verification of a finished conversion, shared by the command and the window: the words
// expected of the source (its listing, or the assembler of the source) against gpasm's.
#include "Verification.h"

#include "SharedText.h"

#include <algorithm>

namespace marnolt {

namespace {

/// The source lines the assembler of the source refused, sorted, each once.
/// How many lines, of any file of the program, the assembler refused.
size_t RefusedLineCount(const pasm::TAssembly& assembly) {
    std::vector<std::pair<std::string, size_t>> lines;
    for (const pasm::TMessage& error : assembly.errors) {
        lines.emplace_back(error.file, error.file.empty() ? error.line : error.fileLine);
    }
    std::sort(lines.begin(), lines.end());
    return static_cast<size_t>(std::unique(lines.begin(), lines.end()) - lines.begin());
}

std::vector<size_t> RefusedLines(const pasm::TAssembly& assembly) {
    std::vector<size_t> lines;
    for (const pasm::TMessage& error : assembly.errors) {
        if (error.line > 0) {
            lines.push_back(error.line);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

std::string Counted(size_t n, const std::string& one, const std::string& many) {
    return text::WithCommas(n) + " " + (n == 1 ? one : many);
}

/// "prog.src: not verified: 8 lines the Parallax assembler would refuse (first at line 269:
/// undefined name 's_o_num'); the other 668 words are as it made them": the program's own
/// faults first, then what the comparison of every other word found.
std::string SummaryWithRefusedLines(const std::string& sourceName, const pasm::TAssembly& assembly,
                                    const verify::TVerifyReport& report) {
    const pasm::TMessage& first = assembly.errors.front();
    // The first refused line at its own file's line: an included file's by its name.
    const std::string where = !first.file.empty()
                                  ? " at " + first.file + ":" + std::to_string(first.fileLine)
                              : first.line > 0 ? " at line " + std::to_string(first.line)
                                               : std::string();
    const std::string text = first.file.empty() ? first.text : first.text.substr(first.textAt);
    std::string summary =
        sourceName + ": not verified: " + Counted(RefusedLineCount(assembly), "line", "lines") +
        " the Parallax assembler would refuse (first" + where + ": " + text + ")";
    if (report.gpasmErrors > 0) {
        summary += "; gpasm reported " + Counted(report.gpasmErrors, "other error", "other errors");
    } else if (report.compared == 0 && !report.reason.empty()) {
        summary += "; " + report.reason;
    } else if (report.differing > 0) {
        summary += "; " + text::WithCommas(report.differing) + " of the other " +
                   text::WithCommas(report.compared) + " words differ";
    } else {
        summary +=
            "; the other " + text::WithCommas(report.compared) + " words are as it made them";
    }
    return summary;
}

std::vector<TDiagnostic> Diagnostics(const std::vector<pasm::TMessage>& messages,
                                     const std::string& sourceName, TSeverity kind) {
    std::vector<TDiagnostic> diagnostics;
    for (const pasm::TMessage& m : messages) {
        TDiagnostic& d = diagnostics.emplace_back();
        d.origin = TOrigin::SourceAssembler;
        d.kind = kind;
        if (!m.file.empty()) {
            // At the included file's own line.
            d.place = {m.file, m.fileLine};
            d.text = m.text.substr(m.textAt);
        } else {
            d.place = {sourceName, m.line};
            d.text = m.text;
        }
    }
    return diagnostics;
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

std::vector<TDiagnostic> AssemblerErrors(const pasm::TAssembly& assembly,
                                         const std::string& sourceName) {
    return Diagnostics(assembly.errors, sourceName, TSeverity::Error);
}

std::vector<TDiagnostic> AssemblerNotes(const pasm::TAssembly& assembly,
                                        const std::string& sourceName) {
    return Diagnostics(assembly.notes, sourceName, TSeverity::Note);
}

TVerification RunVerification(const TForm1& form, const std::string& sourceName) {
    TVerification result;
    verify::TVerifyRequest request;
    request.sourceName = sourceName;
    request.outputPath = form.Report().output;
    request.processor = form.ProcessorOption;
    request.includeDir = text::FolderOf(form.SourceFileName);
    request.chip = form.Chip;
    request.outputLineSources = form.OutputSourceLines;
    request.fromListing = !form.FromSourceAlone;
    pasm::TAssembly assembly;
    for (size_t k = 1; k < form.ProgramFiles.size(); ++k) {
        const TForm1::TProgramFile& f = form.ProgramFiles[k];
        request.includedOutputs.push_back({f.outputName, f.path, f.outputSourceLines});
    }
    if (request.fromListing) {
        request.expected = verify::ListingWords(form.LookedForListing());
        // The words a listing line does not show are compared with the assembler's. Its
        // errors are not the program's: the Parallax assembler took the program.
        for (pasm::TLineWords& line : AssembleSource(form).lines) {
            request.assembled.push_back(ExpectedOf(line));
        }
    } else {
        assembly = AssembleSource(form);
        result.assemblerErrors = AssemblerErrors(assembly, sourceName);
        // The converter notes a line for another tool as well: the note is given once.
        const auto& own = form.Report().diagnostics;
        std::erase_if(assembly.notes, [&own](const pasm::TMessage& note) {
            return std::any_of(own.begin(), own.end(), [&note](const TDiagnostic& d) {
                return d.kind == TSeverity::Note && d.place.line == note.line &&
                       d.text == note.text;
            });
        });
        result.assemblerNotes = AssemblerNotes(assembly, sourceName);
        request.refusedLines = RefusedLines(assembly);
        for (pasm::TLineWords& line : assembly.lines) {
            request.expected.push_back(ExpectedOf(line));
        }
    }
    result.report = verify::Verify(request);
    verify::TVerifyReport& report = result.report;
    if (!assembly.errors.empty() && !report.gpasmMissing) {
        // The lines in error are the program's own faults; every other word was compared.
        report.proven = false;
        report.summary = SummaryWithRefusedLines(sourceName, assembly, report);
    }
    result.proven = report.proven && assembly.errors.empty();
    return result;
}

} // namespace marnolt
