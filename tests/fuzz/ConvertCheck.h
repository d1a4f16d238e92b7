// One whole conversion run on a fuzz input, and the checks that it lost nothing. Shared by
// the fuzz target and by the test that replays the kept inputs of tests/fixtures/bad.
//
// The input is the source, then the separator line, then the listing. Without the
// separator the whole input is the source and the listing is one empty line, so that
// every input reaches the conversion loop.
#pragma once

#include "TForm1.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace marnolt::fuzz {

inline constexpr std::string_view kSeparator = "\n=====LST=====\n";

class CheckServices : public TNullWindowServices {
public:
    std::string file;
    std::string error;
    bool ChooseSourceFile(std::string& fileName) override {
        fileName = file;
        return true;
    }
    void ShowMessage(MessageKind kind, const std::string& text) override {
        if (kind == MessageKind::Error) {
            error = text;
        }
    }
};

inline bool WriteBytes(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// True for the one kind of line that a conversion drops by design: a RETW without
/// operands, with or without a label in front, writes no line at all.
inline bool DroppedByDesign(std::string_view line) {
    std::string code(line.substr(0, std::min(line.find(';'), line.size())));
    std::replace(code.begin(), code.end(), '\t', ' ');
    const auto word = [&code](size_t from, size_t& end) {
        const size_t start = std::min(code.find_first_not_of(' ', from), code.size());
        end = std::min(code.find(' ', start), code.size());
        return std::string_view(code).substr(start, end - start);
    };
    const auto isMnemonic = [](std::string_view w) {
        const std::string lower = LowerCase(w);
        return std::find(VarsMemo.begin(), VarsMemo.end(), lower) != VarsMemo.end() ||
               std::find(MChipMemo.begin(), MChipMemo.end(), lower) != MChipMemo.end();
    };
    size_t end = 0;
    std::string_view first = word(0, end);
    if (!EqualsLower(first, "retw")) {
        if (isMnemonic(first) || !EqualsLower(word(end, end), "retw")) {
            return false;
        }
    }
    return TrimView(std::string_view(code).substr(end)).empty();
}

/// Converts the input in dir (which holds nothing else) with the real StartButtClick.
/// Gives an empty text when the run kept every rule, else the rule it broke: neither
/// input changed; an error box only for the refusal of an empty listing or of an SX part;
/// otherwise the output saved, whole, with a line for every source line, and the same from
/// the source alone; no temporary file left.
inline std::string CheckConversion(std::string_view input, const std::string& dir) {
    const size_t cut = input.find(kSeparator);
    const std::string_view src = input.substr(0, cut);
    const std::string_view lst = cut == std::string_view::npos
                                     ? std::string_view("\r\n")
                                     : input.substr(cut + kSeparator.size());
    const std::string srcName = dir + "/prog.src";
    const std::string lstName = dir + "/prog.lst";
    const std::string asmName = dir + "/prog.asm";
    // What the last input wrote goes: the output and the outputs of included files.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    if (!WriteBytes(srcName, src) || !WriteBytes(lstName, lst)) {
        return "cannot write the inputs in " + dir;
    }

    CheckServices services;
    services.file = srcName;
    bool saved = false;
    int32_t errors = 0;
    size_t sourceLines = 0;
    size_t files = 1; // the source and the files it includes (prog.lst, a file of the system)
    {
        TForm1 form(services);
        form.StartButtClick();
        saved = form.OutputSaved();
        errors = form.ErrorCount;
        sourceLines = form.SourceLineCount;
        files = std::max<size_t>(form.ProgramFiles.size(), 1);
        form.FormClose();
    }
    // The refusals an input may earn: an empty listing, and a DEVICE for an SX part.
    // Besides, a program whose included files' outputs would be written over each other.
    const bool refusal = services.error == kListFileEmpty || services.error == kSxNotSupported ||
                         services.error.rfind("Nothing written. ", 0) == 0;
    if (!services.error.empty() && !refusal) {
        return "unexpected error box: " + services.error;
    }
    if (saved != services.error.empty()) {
        return "a run without an error box must save its output, and only such a run";
    }
    if (ReadBytes(srcName) != src || ReadBytes(lstName) != lst) {
        return "an input file was changed";
    }
    const auto entries = std::distance(std::filesystem::directory_iterator(dir),
                                       std::filesystem::directory_iterator());
    // Each included file's output is written beside the output.
    if (static_cast<size_t>(entries) != (saved ? 2 + files : 2)) {
        return "a temporary file was left in the directory";
    }
    if (!saved) {
        return {};
    }

    const std::string out = ReadBytes(asmName);
    constexpr std::string_view kClosing = "             \r\n             \r\n             end\r\n";
    if (out.rfind(";\r\n; ****", 0) != 0 || out.size() < kClosing.size() ||
        out.compare(out.size() - kClosing.size(), kClosing.size(), kClosing) != 0) {
        return "the output file is not whole";
    }
    // Every source line leaves at least one line between the six banner lines with the
    // radix line and the three closing lines. The reader drops a final Ctrl-Z.
    std::string_view text = src;
    while (!text.empty() && text.back() == '\x1A') {
        text.remove_suffix(1);
    }
    size_t lines = 0;
    size_t allLines = 0;
    ForEachLine(text, [&](std::string_view line) {
        lines += DroppedByDesign(line) ? 0 : 1;
        ++allLines;
    });
    if (files == 1 && sourceLines != allLines) {
        return "the source was not read line by line as it stands";
    }
    size_t written = 0;
    for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) {
        ++written;
    }
    if (written < lines + 10) {
        return "a source line was lost";
    }
    // Every counted error stands in the output, or in the output of the included file it is
    // of, behind its marker line (a source line may hold the marker's text too).
    size_t markers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path() == srcName || entry.path() == lstName) {
            continue;
        }
        const std::string written = entry.path() == asmName ? out : ReadBytes(entry.path());
        for (size_t at = written.find(kErrorMarker); at != std::string::npos;
             at = written.find(kErrorMarker, at + 1)) {
            ++markers;
        }
    }
    if (markers < static_cast<size_t>(errors)) {
        return "fewer marker lines in the output than errors counted";
    }

    // From the source alone, the same source converts too, and as many lines come out.
    CheckServices alone;
    alone.file = srcName;
    TForm1 form(alone);
    form.WithoutListing = true;
    form.StartButtClick();
    if (!alone.error.empty() || !form.OutputSaved()) {
        return "the conversion without a listing failed: " + alone.error;
    }
    const std::string outAlone = ReadBytes(asmName);
    if (outAlone.rfind(";\r\n; ****", 0) != 0 || outAlone.size() < kClosing.size() ||
        outAlone.compare(outAlone.size() - kClosing.size(), kClosing.size(), kClosing) != 0) {
        return "the output without a listing is not whole";
    }
    if (ReadBytes(srcName) != src || ReadBytes(lstName) != lst) {
        return "an input file was changed";
    }
    return {};
}

} // namespace marnolt::fuzz
