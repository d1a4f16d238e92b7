// Verification: the converted program assembled by gpasm, its program words compared address
// by address with the expected words, every difference reported at its source line.
#include "Verify.h"

#include <algorithm>

#include "ConfigWords.h"
#include "Gpasm.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

namespace marnolt::verify {

namespace {

/// A word the Parallax assembler made, the source line that made it (0: unknown), and
/// whether it comes from the assembler of the source where the listing shows none.
struct Expected {
    uint16_t word;
    size_t line;
    bool assembled = false;
};

/// A bit test that skips the next word wherever it lies, as the Parallax assembler's SKIP
/// does: a test of a bit that always reads the same.
struct AlwaysSkip {
    isa::TCore core; // Fourteen: the 14-bit and the enhanced parts
    std::string_view mnemonic;
    unsigned reg;
    unsigned bit;
    bool enhancedToo; // also on the enhanced 14-bit parts, whose PCLATH has 7 bits
};

constexpr std::array<AlwaysSkip, 4> kAlwaysSkips{{
    // BTFSC 0Ah,7: PCLATH bit 7, unimplemented, reads 0 (SKIP's word)
    {isa::TCore::Fourteen, "btfsc", 0x0A, 7, true},
    // BTFSC 0Ah,6: unimplemented on the parts with a 5-bit PCLATH
    {isa::TCore::Fourteen, "btfsc", 0x0A, 6, false},
    // BTFSC 0Ah,5: likewise
    {isa::TCore::Fourteen, "btfsc", 0x0A, 5, false},
    // BTFSS 04h,7: FSR bit 7 reads 1 on every 12-bit part (SKIP's word)
    {isa::TCore::Twelve, "btfss", 0x04, 7, true},
}};

/// Whether the word is an instruction of one of the mnemonics.
bool IsOneOf(const std::optional<isa::TDecoded>& d, std::string_view a, std::string_view b) {
    return d && (d->instruction->mnemonic == a || d->instruction->mnemonic == b);
}

/// A page-select word: the bit (0 or 1 from the core's low page bit) and the value it sets.
std::optional<std::pair<unsigned, bool>> PageBitWrite(isa::TCore core, uint16_t word) {
    const std::optional<isa::TDecoded> d = isa::Decode(word, core);
    const isa::TPageBits page = isa::PageBitsOf(core);
    if (!IsOneOf(d, "bcf", "bsf") || d->fields.f != page.reg || d->fields.b < page.lowBit ||
        d->fields.b > page.lowBit + 1) {
        return std::nullopt;
    }
    return std::pair{static_cast<unsigned>(d->fields.b) - page.lowBit,
                     d->instruction->mnemonic == "bsf"};
}

bool IsTransfer(isa::TCore core, uint16_t word) {
    return IsOneOf(isa::Decode(word, core), "call", "goto");
}

bool IsAlwaysSkip(isa::TCore core, const chips::TChip* chip, uint16_t word) {
    const std::optional<isa::TDecoded> d = isa::Decode(word, core);
    for (const AlwaysSkip& s : kAlwaysSkips) {
        if ((s.core == isa::TCore::Twelve) == (core == isa::TCore::Twelve) &&
            IsOneOf(d, s.mnemonic, s.mnemonic) && d->fields.f == s.reg && d->fields.b == s.bit &&
            (s.enhancedToo || (chip != nullptr && !chip->enhanced))) {
            return true;
        }
    }
    return false;
}

std::string Word4(uint16_t word) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kDigits[word & 0xF];
        word = static_cast<uint16_t>(word >> 4);
    }
    return s;
}

std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
        return path;
    }
    cwd.resize(cwd.find('\0'));
    return cwd + '/' + path;
}

bool ReadBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

/// The processor a program names: "LIST P=16F877" (with other options around it) or
/// "PROCESSOR 16F877".
std::string NamedProcessor(const std::vector<std::string>& lines) {
    for (const std::string& raw : lines) {
        std::string line = text::LowerCase(raw.substr(0, raw.find(';')));
        for (char& c : line) {
            c = (c == '\t' || c == ',') ? ' ' : c;
        }
        const std::string n = NormalizeBlanks(line);
        for (const std::string_view head : {"list ", "processor "}) {
            size_t at = n.find(head);
            if (at == std::string::npos || (at > 0 && n[at - 1] != ' ')) {
                continue;
            }
            at += head.size();
            if (head == "list ") {
                const size_t p = n.find("p", at);
                if (p == std::string::npos || (p > at && n[p - 1] != ' ')) {
                    continue;
                }
                at = p + 1;
                while (at < n.size() && (n[at] == ' ' || n[at] == '=')) {
                    ++at;
                }
            }
            const size_t end = n.find(' ', at);
            return n.substr(at, end == std::string::npos ? std::string::npos : end - at);
        }
    }
    return {};
}

/// The processor name as gpasm takes it: lower case, without a leading "pic".
std::string GpasmProcessor(std::string_view name) {
    std::string l = text::LowerCase(name);
    if (l.rfind("pic", 0) == 0) {
        l.erase(0, 3);
    }
    return l;
}

/// The core and the program memory of a part the chip table does not hold, as gpasm
/// describes it ("Class : PIC14E", "Program Size : 8192 words"); false when it knows no
/// such 12- or 14-bit part.
bool PartFromGpasm(const std::string& gpasm, const std::string& processor, chips::TChip& chip) {
    if (processor.empty()) {
        return false;
    }
    const TRunResult run = RunProgram(gpasm, {"gpasm", "-s", "-p", GpasmProcessor(processor)}, ".");
    std::string cls;
    long words = 0;
    size_t parts = 0; // an unknown name lists every part
    for (const std::string& line : SplitLines(run.output)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string key = NormalizeBlanks(std::string_view(line).substr(0, colon));
        const std::string value = NormalizeBlanks(std::string_view(line).substr(colon + 1));
        if (key == "Class") {
            cls = value;
            ++parts;
        } else if (key == "Program Size" && value.size() > 6 &&
                   value.substr(value.size() - 6) == " words") {
            words = std::strtol(value.c_str(), nullptr, 10);
        }
    }
    const std::string core = cls.substr(0, 5); // PIC12, PIC12E, PIC14, PIC14E ...
    if (run.status != 0 || parts != 1 || words <= 0 || (core != "PIC12" && core != "PIC14")) {
        return false;
    }
    chip.coreBits = core == "PIC12" ? 12 : 14;
    chip.enhanced = cls.rfind("PIC14E", 0) == 0;
    chip.programWords = static_cast<uint32_t>(words);
    return true;
}

/// Everything one verification works on and reports.
class Verification {
public:
    Verification(const TVerifyRequest& request, TVerifyReport& report)
        : request_(request), report_(report), outputName_(text::FileNameOf(request.outputPath)) {}

    void Run();

private:
    /// Assembles the output with gpasm and reads the words it made; false, with gpasm's
    /// errors reported or notVerified_ set, when there are none to compare.
    bool Assemble(const std::string& gpasm, const std::string& bytes, const std::string& named,
                  std::map<uint32_t, uint16_t>& output);
    /// The words gpasm wrote into dir, and its listing's addresses of the output's lines.
    bool ReadAssembled(const std::string& dir, std::map<uint32_t, uint16_t>& output);
    void ReportGpasmMessages(std::string_view gpasmOutput, const std::vector<std::string>& dirs);
    void Compare(const std::map<uint32_t, uint16_t>& output);
    /// What a verify message says of a word at address that differs: e the word expected,
    /// o the output's, nullptr for none.
    std::string DifferenceText(uint32_t address, const Expected* e, const uint16_t* o) const;
    bool Equivalent(const std::map<uint32_t, Expected>& expected,
                    const std::map<uint32_t, uint16_t>& output, uint32_t address) const;
    bool PageSelectEquivalent(const std::map<uint32_t, Expected>& expected,
                              const std::map<uint32_t, uint16_t>& output, uint32_t address) const;
    /// "prog.src:12" for an output line that a source line wrote, else "prog.asm:LINE".
    TPlace WhereOutputLine(size_t outputLine) const;
    /// The source line that wrote an output line (from 1), 0 for none.
    size_t SourceLineOf(size_t outputLine) const;
    bool Refused(size_t sourceLine) const {
        return sourceLine != 0 && std::binary_search(request_.refusedLines.begin(),
                                                     request_.refusedLines.end(), sourceLine);
    }
    /// Whether the output's word at address belongs to a line the assembler of the source
    /// refused.
    bool RefusedOutputWord(uint32_t address) const;
    /// The address each expected line is compared at: its own, but behind a line the
    /// assembler of the source refused, where the output's words for the refused line may
    /// be more or fewer, the address gpasm gave the first line after it, and from there on.
    std::vector<uint32_t> StartsPastRefusedLines() const;
    /// Where a word at address is reported, and its source line (0: none): the source line
    /// whose output line gpasm assembled there; where the output holds no word, the expected
    /// word's own line when it is known, else the output line before. False when no line
    /// lies before the address.
    bool WhereAddress(uint32_t address, bool inOutput, size_t expectedLine, TPlace& where,
                      size_t& sourceLine) const;
    /// The expected words by address; notes where the words of included files' lines lie.
    std::map<uint32_t, Expected> ExpectedWords(uint32_t limit);
    void Differ(const TPlace& where, size_t sourceLine, const std::string& what);
    /// Enters a diagnostic in the report, and its line report.
    void Report(TPlace where, TOrigin origin, TSeverity kind, std::string text);
    std::string Shown(uint16_t word) const {
        return Word4(word) + " (" + Disassemble(word, core_) + ")";
    }
    /// The data EEPROM's bytes of the output against the source's, each difference at the
    /// line that writes the byte.
    void CompareEeprom(const std::map<uint32_t, uint16_t>& allOutput);
    /// The configuration words and the ID words of the output against the source's.
    void CompareConfigAndIds(const std::map<uint32_t, uint16_t>& allOutput);
    /// The reason the comparison fails, empty when every word and byte is the same.
    std::string Differences() const;
    void Summarize();

    const TVerifyRequest& request_;
    TVerifyReport& report_;
    std::string outputName_;
    std::vector<std::string> outputLines_;
    const chips::TChip* chip_ = nullptr;
    chips::TChip gpasmChip_{}; // the part as gpasm describes it, when the table lacks it
    isa::TCore core_ = isa::TCore::Fourteen;
    std::map<uint32_t, size_t> addressLines_; // gpasm listing: address -> output line
    std::set<std::string> reportedLines_;     // "FILE:LINE" of the differences reported
    /// The words of included files' lines by address: the file and its line.
    std::map<uint32_t, std::pair<const std::string*, size_t>> includedAt_;
    std::string notVerified_;
};

void Verification::Run() {
    const std::string gpasm = FindOnPath("gpasm");
    if (gpasm.empty()) {
        report_.gpasmMissing = true;
        report_.summary = request_.sourceName +
                          ": not verified: gpasm not found: install gputils (apt-get install "
                          "gputils) to verify";
        return;
    }
    std::string bytes;
    if (!ReadBytes(request_.outputPath, bytes)) {
        notVerified_ = "cannot read " + request_.outputPath;
        Summarize();
        return;
    }
    outputLines_ = SplitLines(bytes);
    const std::string named = NamedProcessor(outputLines_);
    const std::string processor = !request_.processor.empty() ? request_.processor : named;
    chip_ = request_.chip != nullptr ? request_.chip : chips::FindChip(processor);
    if (chip_ == nullptr && PartFromGpasm(gpasm, processor, gpasmChip_)) {
        chip_ = &gpasmChip_;
    }
    core_ = chip_ != nullptr ? isa::CoreOf(chip_->coreBits, chip_->enhanced) : isa::TCore::Fourteen;

    std::map<uint32_t, uint16_t> output;
    if (!Assemble(gpasm, bytes, named, output)) {
        Summarize();
        return;
    }
    // A listing that prints no word at all (one of symbols alone) gives nothing to compare
    // with: every word of the output would count as a difference.
    const bool noWords = request_.fromListing &&
                         std::all_of(request_.expected.begin(), request_.expected.end(),
                                     [](const TExpectedLine& line) { return line.words.empty(); });
    if (noWords) {
        notVerified_ = "the listing shows no program words";
        Summarize();
        return;
    }
    Compare(output);
    CompareEeprom(output);
    CompareConfigAndIds(output);
    Summarize();
}

bool Verification::Assemble(const std::string& gpasm, const std::string& bytes,
                            const std::string& named, std::map<uint32_t, uint16_t>& output) {
    TTempDir temp;
    if (!temp.ok()) {
        notVerified_ = "cannot make a temporary directory";
        return false;
    }
    // The program is assembled as out.asm in the temporary directory, so that gpasm's
    // messages name a file whose name holds no colon, and its files stay out of the way.
    if (!WriteBytes(temp.path() + "/out.asm", bytes)) {
        notVerified_ = "cannot write into " + temp.path();
        return false;
    }
    std::vector<std::string> argv{"gpasm", "-i", "-w", "1", "-a", "inhx32"};
    if (!request_.processor.empty() &&
        GpasmProcessor(request_.processor) != GpasmProcessor(named)) {
        argv.insert(argv.end(), {"-p", GpasmProcessor(request_.processor)});
    }
    // Included files are looked for in the source's directory and the output's.
    const std::string includeDir = Absolute(request_.includeDir);
    const std::string outputDir = Absolute(text::FolderOf(request_.outputPath));
    // The output's directory first: the converted include files lie there.
    for (const std::string& dir : {outputDir, includeDir}) {
        if (!dir.empty()) {
            argv.insert(argv.end(), {"-I", dir});
        }
    }
    argv.insert(argv.end(), {"-o", "out.hex", "out.asm"});
    const TRunResult run = RunProgram(gpasm, argv, temp.path());
    if (!run.started) {
        notVerified_ = "cannot run " + gpasm;
        return false;
    }
    ReportGpasmMessages(run.output, {outputDir, includeDir});
    if (report_.gpasmErrors == 0 && report_.refusedGpasmErrors == 0 && run.status != 0) {
        // gpasm stopped without a message of the usual shape (an unknown processor ...).
        const std::vector<std::string> lines = SplitLines(run.output);
        Report({outputName_}, TOrigin::Gpasm, TSeverity::Error,
               lines.empty() ? "exit status " + std::to_string(run.status)
                             : NormalizeBlanks(lines.front()));
        report_.gpasmErrors = 1;
    }
    return report_.gpasmErrors == 0 && ReadAssembled(temp.path(), output);
}

bool Verification::ReadAssembled(const std::string& dir, std::map<uint32_t, uint16_t>& output) {
    std::string hex;
    std::string listing;
    const bool haveListing = ReadBytes(dir + "/out.lst", listing);
    if (report_.refusedGpasmErrors > 0 && haveListing) {
        // With errors gpasm writes no HEX file; its listing shows the words all the same.
        output = ListingWordsByAddress(listing);
    } else if (!ReadBytes(dir + "/out.hex", hex) || !ReadHexWords(hex, output)) {
        notVerified_ = "gpasm wrote no HEX file that could be read";
        return false;
    }
    if (haveListing) {
        addressLines_ = ListingAddressLines(listing, outputLines_);
    }
    return true;
}

void Verification::ReportGpasmMessages(std::string_view gpasmOutput,
                                       const std::vector<std::string>& dirs) {
    for (const TGpasmMessage& m : ParseGpasmMessages(gpasmOutput)) {
        TPlace where;
        if (m.file.empty()) {
            where = {outputName_};
        } else if (m.file == "out.asm") {
            where = WhereOutputLine(m.line);
            if (m.error && Refused(SourceLineOf(m.line))) {
                // The source's own fault, which the assembler of the source reports too.
                Report(std::move(where), TOrigin::Gpasm, TSeverity::Error, m.text);
                ++report_.refusedGpasmErrors;
                continue;
            }
        } else {
            // An included file: named as the program named it, without the directory
            // gpasm found it in.
            // The longest of the directories it lies in, when one lies in another.
            std::string file = m.file;
            size_t strip = 0;
            for (const std::string& dir : dirs) {
                if (!dir.empty() && file.rfind(dir + '/', 0) == 0) {
                    strip = std::max(strip, dir.size() + 1);
                }
            }
            file.erase(0, strip);
            where = {file, m.line};
            // A converted include file: the line of the Parallax file that wrote it.
            for (const TIncludedOutput& included : request_.includedOutputs) {
                if (file == included.outputName && m.line >= 1 &&
                    m.line <= included.lineSources.size() &&
                    included.lineSources[m.line - 1] != 0) {
                    where = {included.sourceName, included.lineSources[m.line - 1]};
                }
            }
        }
        Report(std::move(where), TOrigin::Gpasm, m.error ? TSeverity::Error : TSeverity::Warning,
               m.text);
        report_.gpasmErrors += m.error ? 1 : 0;
    }
}

TPlace Verification::WhereOutputLine(size_t outputLine) const {
    if (outputLine >= 1 && outputLine <= request_.outputLineSources.size() &&
        request_.outputLineSources[outputLine - 1] != 0) {
        return {request_.sourceName, request_.outputLineSources[outputLine - 1]};
    }
    return {outputName_, outputLine};
}

size_t Verification::SourceLineOf(size_t outputLine) const {
    return outputLine >= 1 && outputLine <= request_.outputLineSources.size()
               ? request_.outputLineSources[outputLine - 1]
               : 0;
}

bool Verification::RefusedOutputWord(uint32_t address) const {
    if (request_.refusedLines.empty()) {
        return false;
    }
    const auto at = addressLines_.upper_bound(address);
    return at != addressLines_.begin() && Refused(SourceLineOf(std::prev(at)->second));
}

std::vector<uint32_t> Verification::StartsPastRefusedLines() const {
    std::vector<uint32_t> starts;
    starts.reserve(request_.expected.size());
    if (request_.refusedLines.empty()) {
        for (const TExpectedLine& line : request_.expected) {
            starts.push_back(line.address);
        }
        return starts;
    }
    // Where gpasm put the first word of each source line.
    std::map<size_t, uint32_t> gpasmStart;
    for (const auto& [address, outputLine] : addressLines_) {
        if (const size_t sourceLine = SourceLineOf(outputLine); sourceLine != 0) {
            gpasmStart.emplace(sourceLine, address);
        }
    }
    int64_t shift = 0;
    size_t previous = 0;
    for (const TExpectedLine& line : request_.expected) {
        const auto refused =
            std::upper_bound(request_.refusedLines.begin(), request_.refusedLines.end(), previous);
        const bool pastRefused = refused != request_.refusedLines.end() && *refused < line.line;
        if (const auto g = gpasmStart.find(line.line); g != gpasmStart.end()) {
            if (pastRefused) {
                shift = int64_t{g->second} - int64_t{line.address};
            } else if (g->second == line.address) {
                shift = 0; // a new origin has brought both programs together again
            }
        }
        starts.push_back(static_cast<uint32_t>(std::max<int64_t>(0, line.address + shift)));
        previous = line.line;
    }
    return starts;
}

void Verification::Differ(const TPlace& where, size_t sourceLine, const std::string& what) {
    ++report_.differing;
    if (sourceLine == 0 || reportedLines_.insert(PlaceText(where)).second) {
        Report(where, TOrigin::Verifier, TSeverity::Error, what);
    }
}

void Verification::Report(TPlace where, TOrigin origin, TSeverity kind, std::string text) {
    TDiagnostic d{std::move(where), origin, kind, std::move(text)};
    report_.messages.push_back(FormatDiagnostic(d));
    report_.diagnostics.push_back(std::move(d));
}

bool Verification::PageSelectEquivalent(const std::map<uint32_t, Expected>& expected,
                                        const std::map<uint32_t, uint16_t>& output,
                                        uint32_t address) const {
    // The run of page-select words around the address, in both programs at once.
    const auto bothPageSelect = [&](uint32_t a) {
        const auto e = expected.find(a);
        const auto o = output.find(a);
        return e != expected.end() && o != output.end() && PageBitWrite(core_, e->second.word) &&
               PageBitWrite(core_, o->second);
    };
    if (!bothPageSelect(address)) {
        return false;
    }
    uint32_t first = address;
    while (first > 0 && bothPageSelect(first - 1)) {
        --first;
    }
    uint32_t end = address + 1;
    while (bothPageSelect(end)) {
        ++end;
    }
    // Both must go on with the GOTO or CALL the bits are for, and one program must not go on
    // selecting where the other has stopped (the words would then have moved).
    const auto e = expected.find(end);
    const auto o = output.find(end);
    if (e == expected.end() || o == output.end() || !IsTransfer(core_, e->second.word) ||
        !IsTransfer(core_, o->second)) {
        return false;
    }
    // The page both select: each bit as the last word that writes it leaves it.
    std::array<int, 2> expectedPage{-1, -1};
    std::array<int, 2> outputPage{-1, -1};
    for (uint32_t a = first; a < end; ++a) {
        const auto ew = PageBitWrite(core_, expected.at(a).word);
        const auto ow = PageBitWrite(core_, output.at(a));
        expectedPage[ew->first] = ew->second ? 1 : 0;
        outputPage[ow->first] = ow->second ? 1 : 0;
    }
    return expectedPage == outputPage;
}

bool Verification::Equivalent(const std::map<uint32_t, Expected>& expected,
                              const std::map<uint32_t, uint16_t>& output, uint32_t address) const {
    if (request_.fromListing) {
        return false;
    }
    const uint16_t e = expected.at(address).word;
    const uint16_t o = output.at(address);
    return (IsAlwaysSkip(core_, chip_, e) && IsAlwaysSkip(core_, chip_, o)) ||
           PageSelectEquivalent(expected, output, address);
}

std::map<uint32_t, Expected> Verification::ExpectedWords(uint32_t limit) {
    for (const auto* lines : {&request_.expected, &request_.assembled}) {
        for (const TExpectedLine& line : *lines) {
            for (size_t i = 0; !line.file.empty() && i < line.words.size(); ++i) {
                includedAt_.emplace(static_cast<uint32_t>(line.address + i),
                                    std::make_pair(&line.file, line.line));
            }
        }
    }
    std::map<uint32_t, Expected> expected;
    // The listing's words first; the assembler's fill the addresses where it shows none.
    const std::vector<uint32_t> starts = StartsPastRefusedLines();
    for (const auto* lines : {&request_.expected, &request_.assembled}) {
        const bool assembled = lines == &request_.assembled;
        for (size_t k = 0; k < lines->size(); ++k) {
            const TExpectedLine& line = (*lines)[k];
            const uint32_t start = assembled ? line.address : starts[k];
            for (size_t i = 0; i < line.words.size(); ++i) {
                const auto address = static_cast<uint32_t>(start + i);
                if (address < limit) {
                    expected.emplace(address, Expected{line.words[i], line.line, assembled});
                }
            }
        }
    }
    return expected;
}

bool Verification::WhereAddress(uint32_t address, bool inOutput, size_t expectedLine, TPlace& where,
                                size_t& sourceLine) const {
    // A word of an included file's line: that file's line, where the assembler of the
    // source put it.
    if (const auto in = includedAt_.find(address); in != includedAt_.end()) {
        where = {*in->second.first, in->second.second};
        sourceLine = in->second.second;
        return true;
    }
    const auto at = addressLines_.upper_bound(address);
    if (expectedLine != 0 && (!inOutput || at == addressLines_.begin())) {
        where = {request_.sourceName, expectedLine};
        sourceLine = expectedLine;
        return true;
    }
    if (at == addressLines_.begin()) {
        return false;
    }
    const size_t outputLine = std::prev(at)->second;
    where = WhereOutputLine(outputLine);
    sourceLine = outputLine <= request_.outputLineSources.size()
                     ? request_.outputLineSources[outputLine - 1]
                     : 0;
    return true;
}

void Verification::Compare(const std::map<uint32_t, uint16_t>& allOutput) {
    // Program memory only: the configuration word, the ID words, the data EEPROM lie beyond.
    const uint32_t limit = chip_ != nullptr ? chip_->programWords : 0x2000;
    std::map<uint32_t, uint16_t> output;
    for (const auto& [address, word] : allOutput) {
        if (address < limit) {
            output.emplace(address, word);
        }
    }
    const std::map<uint32_t, Expected> expected = ExpectedWords(limit);
    std::set<uint32_t> addresses;
    for (const auto& [address, e] : expected) {
        addresses.insert(address);
    }
    for (const auto& [address, word] : output) {
        addresses.insert(address);
    }
    size_t unmapped = 0;
    for (const uint32_t address : addresses) {
        const auto e = expected.find(address);
        const auto o = output.find(address);
        const bool hasExpected = e != expected.end();
        const bool hasOutput = o != output.end();
        if (!hasExpected && RefusedOutputWord(address)) {
            continue; // a word of a line the source's assembler refused: nothing to compare
        }
        ++report_.compared;
        report_.unlisted += hasExpected && e->second.assembled ? 1 : 0;
        if (hasExpected && hasOutput &&
            (e->second.word == o->second || Equivalent(expected, output, address))) {
            ++(e->second.word == o->second ? report_.same : report_.equivalent);
            continue;
        }
        TPlace where;
        size_t sourceLine = 0;
        if (!WhereAddress(address, hasOutput, hasExpected ? e->second.line : 0, where,
                          sourceLine)) {
            ++report_.differing;
            ++unmapped;
            continue;
        }
        Differ(where, sourceLine,
               DifferenceText(address, hasExpected ? &e->second : nullptr,
                              hasOutput ? &o->second : nullptr));
    }
    if (unmapped > 0) {
        Report({request_.sourceName}, TOrigin::Verifier, TSeverity::Error,
               "output has " + text::WithCommas(unmapped) +
                   " program word(s) at addresses no source line covers");
    }
}

std::string Verification::DifferenceText(uint32_t address, const Expected* e,
                                         const uint16_t* o) const {
    // A word the listing shows otherwise than the source assembles it, and the output as the
    // source: the listing is another source's.
    if (const auto own = request_.sourceWordsWhereListingDiffers.find(address);
        e != nullptr && o != nullptr && !e->assembled &&
        own != request_.sourceWordsWhereListingDiffers.end() && own->second == *o) {
        return "the listing has " + Shown(e->word) + ", the source assembles to " + Shown(*o) +
               " as the output has it: the listing is not of this source";
    }
    const std::string expectedText =
        e == nullptr ? "nothing"
                     : Shown(e->word) + (e->assembled ? " (the listing does not show it: as the "
                                                        "assembler of the source makes it)"
                                                      : "");
    return "expected " + expectedText + ", output has " +
           (o != nullptr ? Shown(*o) : std::string("nothing"));
}

void Verification::CompareEeprom(const std::map<uint32_t, uint16_t>& allOutput) {
    if (request_.eeprom.empty() && allOutput.lower_bound(0x2100) == allOutput.end()) {
        return; // no data EEPROM on either side: most programs
    }
    const uint32_t region = chip_ != nullptr && chip_->eepromAddress != 0 ? chip_->eepromAddress
                            : chip_ != nullptr && chip_->enhanced         ? 0xF000
                                                                          : 0x2100;
    const uint32_t size = chip_ != nullptr && chip_->eepromBytes != 0 ? chip_->eepromBytes : 256;
    struct TByte {
        uint16_t value;
        const TExpectedLine* line;
    };
    std::map<uint32_t, TByte> expected;
    for (const TExpectedLine& line : request_.eeprom) {
        for (size_t i = 0; i < line.words.size(); ++i) {
            expected.insert_or_assign(static_cast<uint32_t>(line.address + i),
                                      TByte{line.words[i], &line});
        }
    }
    std::map<uint32_t, uint16_t> output;
    for (auto at = allOutput.lower_bound(region);
         at != allOutput.end() && at->first < region + size; ++at) {
        output.emplace(at->first - region, static_cast<uint16_t>(at->second & 0xFF));
    }
    const auto byte = [](uint16_t b) { // "05h", "0FFh"
        const std::string digits = Word4(b).substr(2);
        return (digits[0] > '9' ? "0" : "") + digits + "h";
    };
    for (uint32_t n = 0; n < size; ++n) {
        const auto e = expected.find(n);
        const auto o = output.find(n);
        // A byte nothing writes holds the erased value, as the output's gaps do.
        if (e == expected.end() && (o == output.end() || o->second == 0xFF)) {
            continue;
        }
        ++report_.eepromCompared;
        if (e != expected.end() && o != output.end() && e->second.value == o->second) {
            continue;
        }
        ++report_.eepromDiffering;
        const std::string has = o == output.end() ? "nothing" : byte(o->second);
        if (e == expected.end()) {
            Report({request_.sourceName}, TOrigin::Verifier, TSeverity::Error,
                   "output has " + has + " at data EEPROM byte " + byte(static_cast<uint16_t>(n)) +
                       ", which no source line writes");
            continue;
        }
        const TExpectedLine& line = *e->second.line;
        const TPlace where{line.file.empty() ? request_.sourceName : line.file, line.line};
        if (reportedLines_.insert(PlaceText(where) + " eeprom").second) {
            Report(where, TOrigin::Verifier, TSeverity::Error,
                   "expected " + byte(e->second.value) + " at data EEPROM byte " +
                       byte(static_cast<uint16_t>(n)) + ", output has " + has);
        }
    }
}

void Verification::CompareConfigAndIds(const std::map<uint32_t, uint16_t>& allOutput) {
    if (chip_ == nullptr) {
        return;
    }
    TFuseComparison found = CompareFuses(request_, *chip_, allOutput);
    report_.configCompared = found.configCompared;
    report_.configDiffering = found.configDiffering;
    report_.idCompared = found.idCompared;
    report_.idDiffering = found.idDiffering;
    for (auto& [where, text] : found.differences) {
        Report(std::move(where), TOrigin::Verifier, TSeverity::Error, std::move(text));
    }
}

/// "12 program words, 3 EEPROM bytes and 1 configuration word".
std::string JoinedCounts(const std::vector<std::string>& parts) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        joined += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return joined;
}

/// "3 EEPROM bytes", "1 EEPROM byte".
std::string Counted(size_t n, const std::string& one, const std::string& many) {
    return text::WithCommas(n) + " " + (n == 1 ? one : many);
}

std::string Verification::Differences() const {
    struct TKind {
        size_t differing;
        size_t compared;
        const char* one;
        const char* many;
    };
    const TKind kinds[] = {
        {report_.differing, report_.compared, "program words", "program words"},
        {report_.eepromDiffering, report_.eepromCompared, "EEPROM bytes", "EEPROM bytes"},
        {report_.configDiffering, report_.configCompared, "configuration word",
         "configuration words"},
        {report_.idDiffering, report_.idCompared, "ID words", "ID words"},
    };
    std::vector<std::string> parts;
    for (const TKind& k : kinds) {
        if (k.differing > 0) {
            parts.push_back(text::WithCommas(k.differing) + " of " +
                            Counted(k.compared, k.one, k.many));
        }
    }
    return parts.empty() ? std::string() : JoinedCounts(parts) + " differ";
}

void Verification::Summarize() {
    const std::string& name = request_.sourceName;
    if (!notVerified_.empty()) {
        report_.reason = notVerified_;
    } else if (report_.gpasmErrors > 0) {
        report_.reason = "gpasm reported " + text::WithCommas(report_.gpasmErrors) + " error(s)";
    } else if (report_.compared == 0) {
        report_.reason = "no program words to compare";
    } else if (const std::string differences = Differences(); !differences.empty()) {
        report_.reason = differences;
    }
    if (!report_.reason.empty()) {
        report_.summary = name + ": not verified: " + report_.reason;
    } else {
        report_.proven = true;
        std::vector<std::string> parts{text::WithCommas(report_.compared) + " of " +
                                       text::WithCommas(report_.compared) + " program words"};
        if (report_.eepromCompared > 0) {
            parts.push_back(Counted(report_.eepromCompared, "EEPROM byte", "EEPROM bytes"));
        }
        if (report_.configCompared > 0) {
            parts.push_back(
                Counted(report_.configCompared, "configuration word", "configuration words"));
        }
        if (report_.idCompared > 0) {
            parts.push_back(Counted(report_.idCompared, "ID word", "ID words"));
        }
        report_.summary =
            name + ": verified: " + JoinedCounts(parts) + " as the Parallax assembler made them";
        if (report_.equivalent > 0) {
            report_.summary += ", " + text::WithCommas(report_.equivalent) +
                               " of them page selections or skips written differently";
        }
        if (report_.unlisted > 0) {
            report_.summary += ", " + text::WithCommas(report_.unlisted) +
                               " of them, which the listing does not show, as the assembler "
                               "of the source makes them";
        }
    }
}

} // namespace

TVerifyReport Verify(const TVerifyRequest& request) {
    TVerifyReport report;
    Verification(request, report).Run();
    return report;
}

} // namespace marnolt::verify
