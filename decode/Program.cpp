// The program's files: the source and every Parallax file it includes, read in the order the
// assembler reads them, each included file converted into an MPASM include file of its own.
#include "TForm1.h"

#include "IncludeFile.h"
#include "Tables.h"
#include "Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

namespace marnolt {

namespace {

namespace fs = std::filesystem;

/// The most includes nested one in another below the source.
constexpr size_t kMostIncludeDepth = 16;

/// One name per file whichever path leads to it.
std::string FileKey(const std::string& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal().string() : canonical.string();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// Where the operand of an include line starts, when its first word is "include",
/// ".include" or "#include" in any case, or its second behind a label in column 1; npos
/// otherwise. labelEnd is where that label ends (0 for none).
size_t IncludeOperand(std::string_view line, size_t& labelEnd) {
    labelEnd = 0;
    size_t at = 0;
    if (!line.empty() && !IsBlank(line[0]) && line[0] != ';' && line[0] != '.' && line[0] != '#' &&
        LowerChar(line[0]) != 'i') {
        while (at < line.size() && !IsBlank(line[at]) && line[at] != ';') {
            ++at;
        }
        labelEnd = at;
    }
    while (at < line.size() && IsBlank(line[at])) {
        ++at;
    }
    const std::string_view rest = line.substr(at);
    if (rest.empty() || (LowerChar(rest[0]) != 'i' && rest[0] != '.' && rest[0] != '#')) {
        return std::string_view::npos; // most lines: both words begin otherwise
    }
    for (const std::string_view word : {std::string_view("include"), std::string_view(".include"),
                                        std::string_view("#include")}) {
        if (rest.size() > word.size() && StartsWithLower(rest, word) &&
            IsBlank(rest[word.size()])) {
            // An equate may take the directive's name: "include = 1" defines a name.
            size_t operand = word.size();
            while (operand < rest.size() && IsBlank(rest[operand])) {
                ++operand;
            }
            const std::string_view next = rest.substr(operand);
            if (next.starts_with('=') ||
                (StartsWithLower(next, "equ") && (next.size() == 3 || IsBlank(next[3])))) {
                return std::string_view::npos;
            }
            return at + word.size();
        }
    }
    return std::string_view::npos;
}

/// Whether text may hold "include" in any case: false when no three bytes in a row are
/// "lud", folded as the 32 bit folds the letters. The bytes are looked at in full, with no
/// early exit: a loop the compiler turns into wide compares.
bool MayHoldInclude(std::string_view text) {
    uint8_t found = 0;
    for (size_t k = 0; k + 2 < text.size(); ++k) {
        found |= static_cast<uint8_t>((text[k] | 0x20) == 'l') &
                 static_cast<uint8_t>((text[k + 1] | 0x20) == 'u') &
                 static_cast<uint8_t>((text[k + 2] | 0x20) == 'd');
    }
    return found != 0;
}

/// The line with each form feed in front of its comment made a blank: the page break of an
/// old source, which both assemblers of it read as white space and gpasm refuses. A form
/// feed in the comment stays, as gpasm reads it there.
std::string BlankFormFeeds(std::string_view line) {
    std::string blanked(line);
    const int32_t comment = CommentStart(line);
    const size_t code = comment > 0 ? static_cast<size_t>(comment) - 1 : line.size();
    std::replace(blanked.begin(), blanked.begin() + static_cast<ptrdiff_t>(code), '\f', ' ');
    return blanked;
}

/// True for a processor's header that MPASM brings itself ("p16f84.inc").
bool IsMpasmHeader(std::string_view name) {
    name.remove_prefix(std::min(name.find_last_of("/\\") + 1, name.size()));
    return name.size() > 5 && LowerChar(name[0]) == 'p' &&
           EqualsLower(name.substr(name.size() - 4), ".inc") &&
           chips::FindChip(name.substr(1, name.size() - 5)) != nullptr;
}

/// A processor's header of another assembler ("16f84.h", "p16f877.h").
bool IsProcessorHeader(std::string_view name) {
    name.remove_prefix(std::min(name.find_last_of("/\\") + 1, name.size()));
    return name.size() > 2 && EqualsLower(name.substr(name.size() - 2), ".h") &&
           chips::FindChip(name.substr(0, name.size() - 2)) != nullptr;
}

/// What tells one file from another: the device and inode of a regular file or folder that
/// exists (every name of it, hard links too), and the canonical name (one not yet made).
struct TFileIdentity {
    std::optional<std::pair<dev_t, ino_t>> node;
    std::string key;
};

TFileIdentity IdentityOf(const std::string& path) {
    TFileIdentity identity{{}, FileKey(path)};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        identity.node.emplace(st.st_dev, st.st_ino);
    }
    return identity;
}

struct TNodeHash {
    size_t operator()(const std::pair<dev_t, ino_t>& node) const {
        return std::hash<uint64_t>{}(static_cast<uint64_t>(node.first) * 0x9E3779B97F4A7C15u ^
                                     static_cast<uint64_t>(node.second));
    }
};

/// Files named so far, each path resolved once: which of them a path names, whichever
/// path led to it.
class TFileIndex {
public:
    /// Names file number id by path; a file named before keeps its first number.
    void Add(const TFileIdentity& identity, size_t id) {
        if (identity.node) {
            nodes_.emplace(*identity.node, id);
        }
        keys_.emplace(identity.key, id);
    }

    /// The first number given to the file, npos when it was never named.
    size_t Find(const TFileIdentity& identity) const {
        size_t first = std::string::npos;
        if (identity.node) {
            if (const auto it = nodes_.find(*identity.node); it != nodes_.end()) {
                first = it->second;
            }
        }
        if (const auto it = keys_.find(identity.key); it != keys_.end()) {
            first = std::min(first, it->second);
        }
        return first;
    }

private:
    std::unordered_map<std::pair<dev_t, ino_t>, size_t, TNodeHash> nodes_;
    std::unordered_map<std::string, size_t> keys_;
};

} // namespace

const std::string& TForm1::ProgramFileName(size_t file) const {
    return file == 0 || file >= ProgramFiles.size() ? SourceFileName : ProgramFiles[file].path;
}

TForm1::TIncludeLine TForm1::ClassifyInclude(std::string_view line) {
    TIncludeLine include;
    if (programEnded_) {
        return include; // behind END an include is a comment: no file of the program
    }
    size_t labelEnd = 0;
    const size_t operand = IncludeOperand(line, labelEnd);
    if (operand == std::string_view::npos) {
        return include;
    }
    include.name = text::IncludeOperandName(line.substr(operand));
    if (include.name.empty()) {
        return include;
    }
    if (IsMpasmHeader(include.name)) {
        include.kind = TIncludeKind::Kept;
        return include;
    }
    const std::string path = text::FindIncludeFile(
        include.name, text::FolderOf(ProgramFileName(currentFile_)), IncludeDirs);
    if (path.empty()) {
        // MPASM's own "#include" of a file it finds in its own folders is kept as written.
        const size_t word = std::string_view("#include").size();
        const bool mpasmInclude = operand >= word && line[operand - word] == '#';
        include.kind = IsProcessorHeader(include.name) ? TIncludeKind::Processor
                       : mpasmInclude                  ? TIncludeKind::None
                                                       : TIncludeKind::Missing;
        return include;
    }
    const auto [at, isNew] = programFileKeys_.emplace(FileKey(path), ProgramFiles.size());
    if (isNew) {
        ProgramFiles.push_back({path, {}, {}, {}});
    }
    include.file = at->second;
    if (std::find(fileStack_.begin(), fileStack_.end(), include.file) != fileStack_.end()) {
        include.kind = TIncludeKind::Cycle;
    } else if (fileStack_.size() > kMostIncludeDepth) {
        include.kind = TIncludeKind::TooDeep;
    } else {
        include.kind = TIncludeKind::File;
    }
    return include;
}

void TForm1::WalkProgram(const TLineVisitor& onLine) {
    if (ProgramFiles.empty() || ProgramFiles[0].path != SourceFileName) {
        ProgramFiles.assign(1, {SourceFileName, {}, {}, {}});
        programFileKeys_.clear();
        programFileKeys_.emplace(FileKey(SourceFileName), 0);
    }
    fileStack_.clear();
    WalkFile(0, onLine);
    currentFile_ = 0;
}

void TForm1::WalkFile(size_t file, const TLineVisitor& onLine) {
    fileStack_.push_back(file);
    uint32_t number = 0;
    // The path is copied: an include read below may add files to the list.
    const std::string path = ProgramFiles[file].path;
    const TIncludeLine none;
    ForEachFileText(path, [&](std::string_view text) {
        // Every include line holds its directive's name: in a text without it, most of a
        // program, no line needs the look for one.
        const bool includes = MayHoldInclude(text);
        // Form feeds are rare: a text without one needs no look at its lines for them.
        const bool formFeeds = text.find('\f') != std::string_view::npos;
        std::string blanked;
        ForEachLine(text, [&](std::string_view line) {
            currentFile_ = file;
            currentSourceLine_ = ++number;
            if (formFeeds && line.find('\f') != std::string_view::npos) {
                blanked = BlankFormFeeds(line);
                line = blanked;
            }
            if (!includes) {
                onLine(line, none);
                return;
            }
            const TIncludeLine include = ClassifyInclude(line);
            if (onLine(line, include) && include.kind == TIncludeKind::File) {
                WalkFile(include.file, onLine);
            }
        });
    });
    fileStack_.pop_back();
}

bool TForm1::AcceptIncludeOutputs() {
    const std::string folder = text::FolderOf(outputFileName_);
    std::vector<std::string> inputs{SourceFileName};
    if (!lookedForListing_.empty() && FileExists(lookedForListing_)) {
        inputs.push_back(lookedForListing_);
    }
    for (size_t k = 1; k < ProgramFiles.size(); ++k) {
        inputs.push_back(ProgramFiles[k].path);
    }
    TFileIndex inputIndex;
    for (size_t k = 0; k < inputs.size(); ++k) {
        inputIndex.Add(IdentityOf(inputs[k]), k);
    }
    std::vector<std::string> outputs;
    TFileIndex outputIndex;
    // Each output against every input and every output named before it.
    const auto accept = [&](const std::string& whose, const std::string& path) {
        const TFileIdentity identity = IdentityOf(path);
        std::string over;
        if (const size_t input = inputIndex.Find(identity); input != std::string::npos) {
            over = "the input " + inputs[input];
        } else if (const size_t output = outputIndex.Find(identity); output != std::string::npos) {
            over = "the output " + outputs[output] + " of another file of the program";
        }
        if (!over.empty()) {
            ShowRunMessage(TRunEvent::Refusal, MessageKind::Error,
                           "Nothing written. The output of " + whose + ", " + path +
                               ", would be written over " + over + ".");
            return false;
        }
        outputIndex.Add(identity, outputs.size());
        outputs.push_back(path);
        return true;
    };
    if (!accept(SourceFileName, outputFileName_)) {
        return false;
    }
    for (size_t k = 1; k < ProgramFiles.size(); ++k) {
        TProgramFile& f = ProgramFiles[k];
        f.outputName = ChangeFileExt(fs::path(f.path).filename().string(), ".inc");
        f.outputPath = folder == "." ? f.outputName : (fs::path(folder) / f.outputName).string();
        if (!accept(f.path, f.outputPath)) {
            return false;
        }
    }
    return true;
}

void TForm1::SaveIncludeOutputs() {
    // An include file that an earlier conversion of the batch wrote (a library two programs
    // share) may be written again only with the same bytes; else nothing is. A program of
    // one file has none to look up, whatever the batch wrote before.
    if (ProgramFiles.size() > 1 && !EarlierOutputs.empty()) {
        RefuseChangedSharedOutputs();
    }
    for (size_t k = 1; k < ProgramFiles.size() && k < includeOutputs_.size(); ++k) {
        if (includeConverted_[k] && !ProgramFiles[k].outputPath.empty()) {
            SaveText(ProgramFiles[k].outputPath, includeOutputs_[k]);
            ++filesSaved_;
        }
    }
}

void TForm1::RefuseChangedSharedOutputs() const {
    TFileIndex earlier;
    for (size_t k = 0; k < EarlierOutputs.size(); ++k) {
        earlier.Add(IdentityOf(EarlierOutputs[k]), k);
    }
    for (size_t k = 1; k < ProgramFiles.size() && k < includeOutputs_.size(); ++k) {
        const std::string& path = ProgramFiles[k].outputPath;
        if (!includeConverted_[k] || earlier.Find(IdentityOf(path)) == std::string::npos ||
            !FileExists(path)) {
            continue;
        }
        std::string before;
        ForEachFileText(path, [&before](std::string_view text) { before += text; });
        if (before != includeOutputs_[k]) {
            throw EFileError("Nothing written. The output of " + ProgramFiles[k].path + ", " +
                             path + ", differs from the one an earlier source of the run wrote.");
        }
    }
}

void TForm1::FailLine(std::string_view line, std::string reason) {
    // The line behind the marker: its code, its comment in the comment's column.
    CurrentLine = Trim(
        std::string_view(CurrentLine)
            .substr(0, std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)))));
    ++ErrorCount;
    AddFormattedLine(kErrorMarker, 2);
    AddFormattedLine(CurrentLine, 1);
    NoteOutputLines();
    FailedLines.push_back(
        {currentSourceLine_, std::string(line), 0, currentFile_, std::move(reason)});
}

bool TForm1::ConvertWalkedLine(std::string_view line, const TIncludeLine& include) {
    if (SxProcessorNamed) {
        return false;
    }
    const size_t i = lineIndex_++;
    if (programEnded_) {
        CommentLineAfterEnd(i, line);
        return false;
    }
    if (include.kind == TIncludeKind::File || include.kind == TIncludeKind::Missing ||
        include.kind == TIncludeKind::Cycle || include.kind == TIncludeKind::TooDeep) {
        ConvertIncludeLine(i, line, include);
    } else {
        ConvertProgramLine(i, line);
    }
    return false;
}

void TForm1::CommentLineAfterEnd(size_t i, std::string_view line) {
    services_.ProcessMessages();
    if (i >= nextProgressLine_) {
        ShowLineProgress(i);
    }
    // Old programs keep their notes there, in any words at all; an include there is read
    // by neither assembler.
    std::string comment;
    if (!line.empty()) {
        comment.reserve(line.size() + 1);
        comment.append(1, ';').append(line);
    }
    OutputLines.push_back(comment);
    NoteOutputLines();
}

void TForm1::ConvertIncludeLine(size_t i, std::string_view line, const TIncludeLine& include) {
    services_.ProcessMessages();
    if (i >= nextProgressLine_) {
        ShowLineProgress(i);
    }
    SplitComment(line);
    LabelField.clear();
    const std::string quoted = "'" + include.name + "'";
    if (include.kind != TIncludeKind::File) {
        FailLine(line, include.kind == TIncludeKind::Missing ? "cannot open include file " + quoted
                       : include.kind == TIncludeKind::Cycle
                           ? "include file " + quoted + " includes itself"
                           : "include file " + quoted + " nested deeper than " +
                                 std::to_string(kMostIncludeDepth) + " levels");
        return;
    }
    const size_t file = include.file;
    const uint32_t number = currentSourceLine_;
    if (fileStack_.size() == 1) {
        mainIncludeLine_ = number; // what the main output notes for the file's EEPROM data
    }
    if (size_t labelEnd = 0; IncludeOperand(line, labelEnd) != std::string_view::npos &&
                             labelEnd > 0 && line[0] != ':') {
        // A label opens a routine, under the name it is written as.
        ScopeLabel = std::string(WrittenName(RoutineName(line.substr(0, labelEnd))));
    }
    const std::string text(line);
    const int32_t errorsBefore = ErrorCount;
    const size_t failedBefore = FailedLines.size();
    const size_t notesBefore = Notes.size();
    auto [written, sources] = ConvertIncludedFile(file);
    currentFile_ = fileStack_.back();
    currentSourceLine_ = number;
    if (includeOutputs_.size() < ProgramFiles.size()) {
        includeOutputs_.resize(ProgramFiles.size());
        includeConverted_.resize(ProgramFiles.size());
    }
    SplitComment(text);
    LabelField.clear();
    if (!includeConverted_[file]) {
        includeConverted_[file] = true;
        includeOutputs_[file] = std::move(written);
        ProgramFiles[file].outputSourceLines = std::move(sources);
        WriteIncludeLine(ProgramFiles[file].outputName);
        return;
    }
    // A second reading is written nowhere: what it failed or noted stands once, in the
    // output of the first.
    ErrorCount = errorsBefore;
    FailedLines.resize(failedBefore);
    Notes.resize(notesBefore);
    if (includeOutputs_[file] != written) {
        FailLine(text,
                 "include file " + quoted + " converts to other lines where it is included again");
        return;
    }
    WriteIncludeLine(ProgramFiles[file].outputName);
}

std::pair<std::string, std::vector<uint32_t>> TForm1::ConvertIncludedFile(size_t file) {
    // The included file's lines go to an output of their own, from a list of their own; the
    // including file's lines wait meanwhile.
    TOutputList outer;
    std::swap(outer, OutputLines);
    std::vector<uint32_t> outerSources;
    std::swap(outerSources, OutputSourceLines);
    const size_t outerBefore = outputLinesBefore_;
    outputLinesBefore_ = 0;
    const auto restore = [&] {
        std::string written(OutputLines.Text());
        std::vector<uint32_t> sources = std::move(OutputSourceLines);
        std::swap(outer, OutputLines);
        OutputSourceLines = std::move(outerSources);
        outputLinesBefore_ = outerBefore;
        return std::make_pair(std::move(written), std::move(sources));
    };
    try {
        WalkFile(file, [this](std::string_view l, const TIncludeLine& inner) {
            return ConvertWalkedLine(l, inner);
        });
    } catch (...) {
        restore();
        throw;
    }
    return restore();
}

void TForm1::WriteIncludeLine(std::string_view outputName) {
    // The include line names the included file's output, in the place of its operand. A
    // label in front of it stands on a line of its own, where it names the same address.
    size_t labelEnd = 0;
    IncludeOperand(CurrentLine, labelEnd);
    if (labelEnd > 0) {
        // The label as every use of it is written: renamed, or scoped when it is local.
        const std::string_view label = std::string_view(CurrentLine).substr(0, labelEnd);
        OutputLines.push_back(label.size() > 1 && label[0] == ':'
                                  ? ScopedName(label.substr(1))
                                  : std::string(WrittenName(label)));
        CurrentLine.replace(0, labelEnd, std::string(labelEnd, ' '));
    }
    const std::string_view code =
        std::string_view(CurrentLine)
            .substr(0, std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0))));
    const size_t word = code.find_first_not_of(" \t");
    const size_t end = code.find_last_not_of(" \t") + 1;
    CurrentLine.replace(word, end - word, "#include \"" + std::string(outputName) + "\"");
    OutputLines.push_back(CurrentLine);
    NoteOutputLines();
}

} // namespace marnolt
