// Verification of a finished conversion, shared by the command and the window: the words
// expected of the source (its listing, or the assembler of the source) against gpasm's.
#include "Verification.h"

#include "Isa.h"
#include "SharedText.h"

#include <algorithm>
#include <map>
#include <optional>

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

/// "the other 668 words are as it made them", "the other 1 word is as it made it".
std::string OtherWordsAsMade(size_t n) {
    return "the other " + Counted(n, "word is as it made it", "words are as it made them");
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
    } else if (report.configDiffering > 0 || report.idDiffering > 0) {
        const std::string config =
            text::WithCommas(report.configDiffering) + " of " +
            Counted(report.configCompared, "configuration word", "configuration words");
        const std::string ids = text::WithCommas(report.idDiffering) + " of " +
                                text::WithCommas(report.idCompared) + " ID words";
        summary += "; " + OtherWordsAsMade(report.compared) + ", but " +
                   (report.configDiffering == 0 ? ids
                    : report.idDiffering == 0   ? config
                                                : config + " and " + ids) +
                   " differ";
    } else {
        summary += "; " + OtherWordsAsMade(report.compared);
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

/// The configuration and ID words the assembler of the source made, for the request.
void ExpectFuses(pasm::TAssembly& assembly, verify::TVerifyRequest& request) {
    for (const pasm::TConfigWord& word : assembly.config) {
        verify::TExpectedConfig& config =
            request.config.emplace_back(verify::TExpectedConfig{word.address, word.value, {}});
        for (const pasm::TConfigSetter& s : word.setters) {
            config.setters.push_back(
                s.file.empty() ? verify::TExpectedConfig::TSetter{s.bits, s.line}
                               : verify::TExpectedConfig::TSetter{s.bits, s.fileLine, s.file});
        }
    }
    for (pasm::TLineWords& line : assembly.ids) {
        request.ids.push_back(ExpectedOf(line));
    }
}

/// A word as a listing prints it: four hex digits.
std::string Hex4(uint16_t word) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string s(4, '0');
    for (size_t i = 4; i-- > 0; word = static_cast<uint16_t>(word >> 4)) {
        s[i] = kDigits[word & 0xF];
    }
    return s;
}

/// Whether the listed word at address is the word the assembler of the source made there,
/// or, for the assembler's SKIP word, which skips the next word wherever it stands, a word
/// that skips it here: the Parallax assembler's test of PCL bit 0, which reads the address
/// of the next word (BTFSS at an even address, BTFSC at an odd one).
bool AgreesWith(uint16_t listed, uint16_t made, uint32_t address, isa::TCore core) {
    if (listed == made) {
        return true;
    }
    const std::optional<isa::TDecoded> own = isa::Decode(made, core);
    const bool skip = own && own->instruction->operands == isa::TOperands::Bit &&
                      own->fields.b == 7 &&
                      ((own->instruction->mnemonic == "btfsc" && own->fields.f == 0x0A) ||
                       (own->instruction->mnemonic == "btfss" && own->fields.f == 0x04));
    const std::optional<isa::TDecoded> d = isa::Decode(listed, core);
    if (!skip || !d || d->instruction->operands != isa::TOperands::Bit || d->fields.f != 0x02 ||
        d->fields.b != 0) {
        return false;
    }
    const bool odd = (address & 1) != 0;
    return (d->instruction->mnemonic == "btfss" && !odd) ||
           (d->instruction->mnemonic == "btfsc" && odd);
}

/// The words where the listing and the assembler of the source disagree, when the
/// assembler took every line: the listing, made of another source, gave the converter
/// words the output then repeats. One report a line, at the line of the source.
struct TListingDisagreement {
    std::vector<TDiagnostic> diagnostics;
    size_t words = 0;
    std::map<uint32_t, uint16_t> sourceWords; // the source's word at each address of them
};

TListingDisagreement ListingAgainstSource(const std::vector<verify::TExpectedLine>& listing,
                                          const pasm::TAssembly& assembly,
                                          const std::string& sourceName) {
    TListingDisagreement found;
    if (!assembly.errors.empty()) {
        return found; // its words past a refused line may stand elsewhere
    }
    std::map<uint32_t, uint16_t> listed;
    for (const verify::TExpectedLine& line : listing) {
        for (size_t i = 0; i < line.words.size(); ++i) {
            listed.emplace(static_cast<uint32_t>(line.address + i), line.words[i]);
        }
    }
    const isa::TCore core = assembly.coreBits == 12 ? isa::TCore::Twelve : isa::TCore::Fourteen;
    const auto shown = [&assembly](uint16_t word) {
        return Hex4(word) + " (" + verify::Disassemble(word, assembly.coreBits) + ")";
    };
    for (const pasm::TLineWords& line : assembly.lines) {
        bool reported = false;
        for (size_t i = 0; i < line.words.size(); ++i) {
            const auto at = listed.find(static_cast<uint32_t>(line.address + i));
            const auto address = static_cast<uint32_t>(line.address + i);
            if (at == listed.end() || AgreesWith(at->second, line.words[i], address, core)) {
                continue;
            }
            ++found.words;
            found.sourceWords.emplace(address, line.words[i]);
            if (!reported) {
                reported = true;
                TDiagnostic& d = found.diagnostics.emplace_back();
                d.place = line.file.empty() ? TPlace{sourceName, line.line}
                                            : TPlace{line.file, line.fileLine};
                d.origin = TOrigin::Verifier;
                d.text = "the listing has " + shown(at->second) + ", the source assembles to " +
                         shown(line.words[i]) + ": the listing is not of this source";
            }
        }
    }
    return found;
}

} // namespace

pasm::TAssembly AssembleSource(const TForm1& form) {
    pasm::TAssembleOptions options;
    // The converter's processor, where it knows the part: a part it does not know the
    // assembler reports at the line that names it.
    options.processor = !form.ProcessorOption.empty() ? form.ProcessorOption
                        : form.Chip != nullptr        ? form.ProcessorName
                                                      : std::string();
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

namespace {

/// Without a listing the expected words are the assembler's of the source; its errors and
/// notes go into the result. Returns the assembly.
pasm::TAssembly ExpectFromSource(const TForm1& form, const std::string& sourceName,
                                 verify::TVerifyRequest& request, TVerification& result) {
    pasm::TAssembly assembly = AssembleSource(form);
    result.assemblerErrors = AssemblerErrors(assembly, sourceName);
    // The converter notes a line for another tool as well: the note is given once.
    const auto& own = form.Report().diagnostics;
    std::erase_if(assembly.notes, [&own](const pasm::TMessage& note) {
        return std::any_of(own.begin(), own.end(), [&note](const TDiagnostic& d) {
            return d.kind == TSeverity::Note && d.place.line == note.line && d.text == note.text;
        });
    });
    result.assemblerNotes = AssemblerNotes(assembly, sourceName);
    request.refusedLines = RefusedLines(assembly);
    for (pasm::TLineWords& line : assembly.lines) {
        request.expected.push_back(ExpectedOf(line));
    }
    for (pasm::TLineWords& line : assembly.eeprom) {
        request.eeprom.push_back(ExpectedOf(line));
    }
    ExpectFuses(assembly, request);
    return assembly;
}

} // namespace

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
    TListingDisagreement disagreement;
    if (request.fromListing) {
        request.expected = verify::ListingWords(form.LookedForListing());
        // The words a listing line does not show are compared with the assembler's. Its
        // errors are not the program's: the Parallax assembler took the program.
        pasm::TAssembly source = AssembleSource(form);
        disagreement = ListingAgainstSource(request.expected, source, sourceName);
        request.sourceWordsWhereListingDiffers = disagreement.sourceWords;
        for (pasm::TLineWords& line : source.lines) {
            request.assembled.push_back(ExpectedOf(line));
        }
        // The listing shows no data EEPROM bytes: they are the assembler's.
        for (pasm::TLineWords& line : source.eeprom) {
            request.eeprom.push_back(ExpectedOf(line));
        }
        // Nor, as a rule, the configuration and ID words: where it shows none, the
        // assembler's.
        ExpectFuses(source, request);
    } else {
        assembly = ExpectFromSource(form, sourceName, request, result);
    }
    result.report = verify::Verify(request);
    verify::TVerifyReport& report = result.report;
    if (!assembly.errors.empty() && !report.gpasmMissing) {
        // The lines in error are the program's own faults; every other word was compared.
        report.proven = false;
        report.summary = SummaryWithRefusedLines(sourceName, assembly, report);
    }
    if (disagreement.words > 0 && report.proven) {
        // The output agrees with the listing word for word, and is still not the source's: the
        // words the converter took from the listing (page bits) are of another source.
        for (TDiagnostic& d : disagreement.diagnostics) {
            report.messages.push_back(FormatDiagnostic(d));
            report.diagnostics.push_back(std::move(d));
        }
        report.reason = "the listing and the source disagree on " +
                        Counted(disagreement.words, "word", "words");
        report.summary = sourceName + ": not verified: " + report.reason;
        report.proven = false;
    }
    result.proven = report.proven && assembly.errors.empty();
    return result;
}

} // namespace marnolt
