// The conversions one call of marnolt-convert asks for, and their report.
#include "Batch.h"

#include "ConsoleServices.h"
#include "TForm1.h"
#include "Tables.h"
#include "Verification.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace marnolt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "marnolt-convert: ";

/// Why files cannot be made in the folder (an errno), 0 when it is a folder.
int FolderError(const std::string& folder) {
    struct stat st {};
    return stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

/// One name per file whichever path leads to it: device and inode of a file that exists,
/// else the absolute path with its links resolved as far as it exists.
std::string FileKey(const std::string& name) {
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) {
        std::string key = "i";
        key += std::to_string(st.st_dev);
        key += ':';
        key += std::to_string(st.st_ino);
        return key;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(name, ec);
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) {
        resolved = absolute.lexically_normal();
    }
    std::string key = "p";
    key += resolved.string();
    return key;
}

/// Writes the text in one go, then flushes: with both streams on one terminal or file, the
/// lines keep the order in which they were made. Standard error is unbuffered, so one
/// write per piece would be one system call per piece.
void Put(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

/// Appends the pieces and a line end to text.
void AppendLine(std::string& text, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    text += '\n';
}

/// Writes the pieces and a line end, as Put does.
void PutLine(std::FILE* stream, std::initializer_list<std::string_view> pieces) {
    std::string line;
    AppendLine(line, pieces);
    Put(stream, line);
}

constexpr size_t kReportBlock = size_t{64} << 10;

constexpr std::string_view kGpasmMissing =
    "gpasm not found: install gputils (apt-get install gputils) to verify";

class TBatch {
public:
    TBatch(const TCommandLine& line, std::FILE* out, std::FILE* err)
        : line_(line), out_(out), err_(err), services_(err, !line.quiet) {}

    int Run() {
        if (!line_.outputDir.empty() && !OutputDirUsable()) {
            return 2;
        }
        for (const std::string& source : line_.sources) {
            ConvertOne(source);
        }
        if (line_.sources.size() > 1 && !line_.quiet) {
            PutLine(out_,
                    {kProgram, std::to_string(files_), " file(s): ", std::to_string(converted_),
                     " converted, ", std::to_string(files_ - converted_), " not converted; ",
                     std::to_string(errors_), kErrorsDetected});
        }
        return status_;
    }

private:
    const TCommandLine& line_;
    std::FILE* out_;
    std::FILE* err_;
    TConsoleServices services_;
    std::map<std::string, std::string> sources_; // file key: the source as first given
    std::map<std::string, std::string> outputs_; // file key: the source converted into it
    std::vector<std::string> written_;           // every file the earlier sources wrote
    int status_ = 0;
    bool gpasmMissing_ = false; // said once; nothing more is verified
    int files_ = 0;
    int converted_ = 0;
    int errors_ = 0;

    void Error(const std::string& source, std::string_view text) {
        PutLine(err_, {kProgram, source, ": ", text});
    }

    bool OutputDirUsable() {
        const int err = FolderError(line_.outputDir);
        if (err != 0) {
            PutLine(err_, {kProgram, line_.outputDir, ": Cannot write into the directory. ",
                           std::strerror(err)});
        }
        return err == 0;
    }

    /// Whether a run that writes could make the output: its folder is a folder and the name
    /// no folder. Says why not, as that run would.
    bool OutputWritable(const std::string& source, const std::string& output) {
        int err = FolderError(text::FolderOf(output));
        if (struct stat st{}; err == 0 && stat(output.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            err = EISDIR;
        }
        if (err != 0) {
            Error(source, "Cannot create file \"" + output + "\". " + std::strerror(err));
        }
        return err == 0;
    }

    std::string OutputFor(const std::string& source) const {
        if (!line_.output.empty()) {
            return line_.output;
        }
        const std::string beside = ChangeFileExt(source, ".asm");
        if (line_.outputDir.empty()) {
            return beside;
        }
        return (fs::path(line_.outputDir) / fs::path(beside).filename()).string();
    }

    void ConvertOne(const std::string& source) {
        const auto [first, isNew] = sources_.emplace(FileKey(source), source);
        if (!isNew) {
            Error(source, "Skipped. It is the same file as " + first->second + ", given before.");
            return;
        }
        ++files_;
        TForm1 form(services_);
        // A source that the run refuses says so first, whatever its output would be.
        form.SourceFileName = source;
        if (!form.AcceptSource()) {
            Report(source, form);
            status_ = 2;
            return;
        }
        const std::string output = OutputFor(source);
        if (const auto it = outputs_.find(FileKey(output)); it != outputs_.end()) {
            Error(source, "Not converted. Its output " + output + " is also the output of " +
                              it->second + ".");
            status_ = 2;
            return;
        }
        form.ListingFile = line_.listing;
        form.IncludeDirs = line_.includeDirs;
        form.EarlierOutputs = written_;
        form.WithoutListing = line_.withoutListing;
        form.ProcessorOption = line_.processor;
        form.RecordOutputSources = line_.verify;
        form.OutputFile = line_.output.empty() && line_.outputDir.empty() ? "" : output;
        form.WriteOutput = !line_.check;
        services_.SetNextFile(source);
        form.StartButtClick();
        Report(source, form);
        const TRunReport& report = form.Report();
        if (line_.check && report.converted && !OutputWritable(source, output)) {
            status_ = 2; // as the run that writes would fail
        } else if (line_.check ? report.converted : report.saved) {
            Converted(source, form);
        } else {
            status_ = 2;
        }
        // The source's listing is its own: it is written whether or not the conversion was.
        if (!line_.writeListing.empty()) {
            WriteListing(source, form);
        }
    }

    /// Names the files a conversion wrote, claims them, counts it, and verifies it.
    void Converted(const std::string& source, const TForm1& form) {
        const TRunReport& report = form.Report();
        if (!line_.check && !line_.quiet && !report.includeOutputs.empty()) {
            // A program of several files: each file written is named.
            std::string written;
            AppendLine(written, {source, ": wrote ", report.output});
            for (const std::string& output : report.includeOutputs) {
                AppendLine(written, {source, ": wrote ", output});
            }
            Put(out_, written);
        }
        // Claimed once made: a later source that would write the same file is refused,
        // one whose run never got so far claims nothing.
        outputs_.emplace(FileKey(report.output), source);
        written_.push_back(report.output);
        for (const std::string& output : report.includeOutputs) {
            // An include file two programs share is claimed by the first.
            outputs_.emplace(FileKey(output), source);
            written_.push_back(output);
        }
        ++converted_;
        errors_ += report.errors;
        status_ = std::max(status_, report.errors > 0 ? 1 : 0);
        if (line_.verify) {
            VerifyOutput(source, form);
        }
    }

    void VerifyOutput(const std::string& source, const TForm1& form) {
        if (gpasmMissing_) {
            return;
        }
        const TVerification verification = RunVerification(form, source);
        const verify::TVerifyReport& report = verification.report;
        if (report.gpasmMissing) {
            gpasmMissing_ = true;
            PutLine(err_, {kProgram, kGpasmMissing});
            status_ = 2;
            return;
        }
        std::string messages;
        for (const auto* list :
             {&verification.assemblerNotes, &verification.assemblerErrors, &report.diagnostics}) {
            for (const TDiagnostic& diagnostic : *list) {
                AppendLine(messages, {FormatDiagnostic(diagnostic)});
            }
        }
        Put(err_, messages);
        if (!line_.quiet) {
            PutLine(out_, {report.summary});
        } else if (!verification.proven) {
            PutLine(err_, {report.summary});
        }
        status_ = std::max(status_, verification.proven ? 0 : 1);
    }

    /// Writes the listing the assembler of the source makes of it, unless the name is one
    /// of the run's own files.
    void WriteListing(const std::string& source, const TForm1& form) {
        const std::string& name = line_.writeListing;
        const std::string key = FileKey(name);
        const std::string& read = form.LookedForListing();
        std::string_view refusal;
        if (key == FileKey(source)) {
            refusal = "Not written. It is the source.";
        } else if (const std::string& output = form.Report().output;
                   !output.empty() && key == FileKey(output)) {
            refusal = "Not written. It is the output.";
        } else if (!read.empty() && fs::exists(read) && key == FileKey(read)) {
            refusal = "Not written. It is the listing the conversion read.";
        }
        if (!refusal.empty()) {
            Error(name, refusal);
            status_ = 2;
            return;
        }
        std::string text;
        std::ifstream in(source, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            Error(name, "Not written. Cannot read the source " + source + ".");
            status_ = 2;
            return;
        }
        const pasm::TAssembly assembly = AssembleSource(form);
        if (!assembly.errors.empty()) {
            std::string messages;
            for (const TDiagnostic& diagnostic : AssemblerErrors(assembly, source)) {
                AppendLine(messages, {FormatDiagnostic(diagnostic)});
            }
            Put(err_, messages);
        }
        try {
            SaveText(name, pasm::ListingText(assembly, text));
        } catch (const EFileError& e) {
            Error(name, e.what());
            status_ = 2;
            return;
        }
        if (!assembly.errors.empty()) {
            // Written, the lines in error marked: the source has faults of its own.
            Error(name, "Written with " + std::to_string(assembly.errors.size()) +
                            " error(s) of the assembler of the source, each marked at its line.");
            status_ = std::max(status_, 1);
        }
    }

    void Report(const std::string& source, const TForm1& form) {
        services_.EndRun();
        const TRunReport& report = form.Report();
        // The reports go out some tens of kilobytes at a time: a program may have
        // thousands of lines that cannot be translated. A line of an included file is
        // named by that file, as it was found.
        std::string reports;
        for (const TDiagnostic& diagnostic : report.diagnostics) {
            AppendLine(reports, {FormatDiagnostic(diagnostic)});
            if (reports.size() >= kReportBlock) {
                Put(err_, reports);
                reports.clear();
            }
        }
        if (!reports.empty()) {
            Put(err_, reports);
        }
        for (const TRunMessage& message : report.messages) {
            ReportMessage(source, form, message);
        }
    }

    void ReportMessage(const std::string& source, const TForm1& form, const TRunMessage& message) {
        const std::string& text = message.text;
        switch (message.event) {
        case TRunEvent::NoProcessor:
            PutLine(err_, {source, ": ", text});
            break;
        case TRunEvent::Summary:
            if (!line_.quiet) {
                PutLine(out_, {source, ": ", text});
            }
            break;
        case TRunEvent::ListingMissing:
            Error(source, text + " (looked for " + form.LookedForListing() +
                              "); to convert from the source alone, use --without-listing");
            break;
        case TRunEvent::OutputIsInput:
            Error(source, text + " (output " + form.Report().output + ")");
            break;
        default:
            Error(source, text);
            break;
        }
    }
};

} // namespace

int ConvertSources(const TCommandLine& line, std::FILE* out, std::FILE* err) {
    return TBatch(line, out, err).Run();
}

} // namespace marnolt
