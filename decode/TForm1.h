// TForm1: the converter's state and every operation on it, one method per step.
#pragma once

#include "Chips.h"
#include "Isa.h"
#include "LineWords.h"
#include "RunReport.h"
#include "TextFile.h"
#include "WindowServices.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace marnolt {

/// Where names stand in a text to be renamed: an expression (an equate's value, a label),
/// the operands of a Parallax instruction or of a Microchip one, a line of a cblock block.
enum class TNameContext : uint8_t { Expression, Operands, MicrochipOperands, Cblock };

/// Owns all conversion state; the window, the console front end and the tests drive it
/// through TWindowServices. Method bodies live in one file per subsystem.
class TForm1 {
public:
    explicit TForm1(TWindowServices& services);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- window events (Run.cpp) ---
    void FormCreate();
    void FormClose();
    void StartButtClick();
    void HelpButtClick();
    /// True while StartButtClick is under way; a second press is ignored meanwhile.
    bool Running() const { return running_; }
    /// True when the last run saved its output file.
    bool OutputSaved() const { return outputSaved_; }
    /// True when the last run converted the whole source (saved or, without WriteOutput,
    /// not).
    bool Converted() const { return converted_; }
    /// The file the last run wrote (or would have written); known from the moment the
    /// summary is shown.
    const std::string& OutputFileName() const { return outputFileName_; }
    /// The listing file name for SourceFileName: ListingFile when set, else the source's
    /// name with ".lst", where a differently cased ".lst" is accepted.
    std::string ListFileName() const;
    /// The listing the last run looked for (set once the source is accepted).
    const std::string& LookedForListing() const { return lookedForListing_; }
    /// What the last run did: its messages as they are shown, and, once the program is
    /// converted, its counts, processor, outputs and diagnostics.
    const TRunReport& Report() const { return report_; }

    // --- what a front end may set before StartButtClick ---
    /// The listing to read instead of the one named after the source (empty: that one).
    std::string ListingFile;
    /// The file to write instead of the source's name with ".asm" (empty: that one).
    std::string OutputFile;
    /// False to convert and report without writing anything.
    bool WriteOutput = true;
    /// True to convert from the source alone: no listing is read, its symbols come from the
    /// source's own equates, and the assembler selects the pages of long branches.
    bool WithoutListing = false;
    /// The processor to convert for ("16f877", "PIC16F877", any case); empty: the one the
    /// source names.
    std::string ProcessorOption;

    /// A source line that could not be translated: its number (from 1) and its text as read,
    /// the file of the program it belongs to (an index of ProgramFiles) and, where the line
    /// failed for another reason than its translation, that reason.
    struct TFailedLine {
        size_t number;
        std::string text;
        /// Why, when the translator knows: an index of failReasons_ (0: not known). Most
        /// failed lines of a program fail for few reasons, each kept once.
        uint32_t reason = 0;
        size_t file = 0; // an index of ProgramFiles
        /// The whole report, where the line failed for another cause than its translation
        /// (an include not found); empty otherwise.
        std::string message = {};
    };
    /// The lines of the run under way that ended behind the error marker, in source order;
    /// at the end of the run they go over into the report's diagnostics (Report()).
    /// A deque: one entry for each failed line, however many, without a copy as it grows.
    std::deque<TFailedLine> FailedLines;
    /// The reasons of the failed lines, each once, the first empty; by text.
    std::vector<std::string> failReasons_{std::string()};
    std::unordered_map<std::string, uint32_t> failReasonIds_;
    /// The index of the reason in failReasons_, added where it is new.
    uint32_t FailReasonId(std::string&& reason);
    /// A note on a source line that is no error: a name written otherwise, a processor that
    /// disagrees. Its number (from 1) and its text.
    struct TNote {
        size_t number;
        TSeverity kind; // a note or a warning
        std::string text;
        size_t file = 0; // an index of ProgramFiles
    };
    /// The notes of the last run, in source order.
    std::vector<TNote> Notes;
    /// The folders an include is looked for in after the including file's own (-I).
    std::vector<std::string> IncludeDirs;
    /// A file of the program: the source first, then each file it includes, in the order
    /// they are first read.
    struct TProgramFile {
        std::string path;       // as found, which messages name it by
        std::string outputName; // what the output's include line names ("GLIBPIC.inc")
        std::string outputPath; // where its output is written
        /// With RecordOutputSources, the line of this file that wrote each line of its
        /// output (as OutputSourceLines is for the main output).
        std::vector<uint32_t> outputSourceLines;
    };
    /// Outputs that earlier conversions of the same batch wrote: an included file's output
    /// may be one of them only with the very same bytes (a library two programs share).
    /// The batch keeps them; they hold still while a run converts.
    std::span<const std::string> EarlierOutputs;
    /// The files of the last run's program, known once ScanSource has read it.
    std::vector<TProgramFile> ProgramFiles;
    /// The name messages give the file of the program of index file.
    const std::string& ProgramFileName(size_t file) const;
    /// True to record OutputSourceLines, which a verification of the output needs.
    bool RecordOutputSources = false;
    /// With RecordOutputSources, for each output line of the last run (from 0), the source
    /// line (from 1) that wrote it; 0 for the lines that no source line wrote (the banner,
    /// the header, the closing lines).
    std::vector<uint32_t> OutputSourceLines;
    void AddBanner();
    /// Refuses a source that is missing or whose name makes no sense as one (an ".asm"
    /// or ".lst" file), with a message; true when it may be converted.
    bool AcceptSource();
    /// Empties what the last run left: the lists, the counts, the scope, the flags.
    void ClearRun();
    /// Decides whether the run reads a listing: WithoutListing, or the user's answer when
    /// the listing is missing; false when the run ends here.
    bool ChooseListing();
    /// Fills the symbol table and the long-branch table, from the listing or from the
    /// source alone; false when the run ends here.
    bool ReadSymbolsAndBranches();
    /// Names the output (OutputFile, or the source's name with ".asm") and the listing the
    /// run looks for, then refuses, with a message, an output file that is the source or
    /// the listing itself (by another name or through a link); true when it may be written.
    bool AcceptOutput();

    // --- conversion loop and layout (Loop.cpp) ---
    /// False when the run must stop unsaved: the source names an SX processor.
    bool ExtractPicfromParallax();
    void AddFormattedLine(std::string_view text, int32_t mode);
    /// Writes a line as it stands: into the output of the line under conversion, which
    /// commits it with the rest, or straight into OutputLines between lines.
    void AddOutputLine(std::string_view text);
    /// AddFormattedLine of the pieces one after another, without joining them first: an
    /// instruction of words words (PAGESEL writes as many as the processor has page bits).
    void AddFormattedLine(std::initializer_list<std::string_view> pieces, int32_t mode,
                          size_t words = 1);
    /// Converts the lines of the source file into OutputLines, a block at a time.
    void ConvertSourceLines();
    /// Converts the source line of index i, letting the window breathe and moving the
    /// progress.
    void ConvertLine(size_t i, std::string_view line);
    /// Hands the lines of OutputLines to the output file (when the run writes one) and
    /// empties the list.
    void SaveOutputBlock();
    /// The conversion of one line's text into OutputLines.
    void ConvertLineText(std::string_view line);
    /// The outcome of a line with a code part that is no equate, whose word in an
    /// instruction's place recognition found (nullptr: none).
    TLineOutcome ConvertCode(const TLineWord* word);
    /// A line whose word in an instruction's place is no mnemonic: the directives the
    /// converter writes itself, another tool's directive, the origins, INCLUDE.
    TLineOutcome ConvertDirectiveLine();
    /// The directive line's outcome, row being its first word's (nullptr: none).
    TLineOutcome TakeDirectiveLine(const TLineWord* row);
    /// Sets CurrentLine, CommentField, CommentPos and CodeLength from the line's text, which
    /// is no view of CurrentLine or CommentField.
    void SplitComment(std::string_view line);
    /// Scopes the recognised label (word is the mnemonic's row, nullptr for none); false when
    /// the label is a local one without a name, which the line cannot keep.
    bool ScopeLabelField(const TLineWord* word);
    /// Writes a Microchip line as it stands, its label and comment in the columns.
    void PassMicrochipLine();
    /// A lone word in column 1 without a mnemonic is a label: it opens a scope, or is scoped.
    void TakeLoneLabel();
    /// Parallax operands of a Microchip line (word: its mnemonic's row) in the forms the
    /// translators write: a single bit operand of a bit instruction, local jump targets.
    void RewriteMicrochipOperands(const TLineWord* word);
    /// False, with the reason set, where a Microchip line names a bit as its file register
    /// or its address (incf z, goto c).
    bool RejectMicrochipBit(const TLineWord* word);
    /// True when the second word of the code part is "=" or "equ", whatever the first is.
    bool IsEquateLine() const { return parts_.equate; }
    /// An equate: a bit equate is written as a #define; any other is copied.
    TLineOutcome ExtractEquate();
    /// The storage directive at position ds: the name takes the origin, which moves on.
    /// Copied when nothing but a comment follows the directive; Failed when its size takes
    /// the origin beyond the part's memory.
    TLineOutcome ExtractStorage(int32_t ds);
    /// Where a translation of several words keeps "$" in a later word, it is written as the
    /// address of the line's first word: the Parallax assembler's "$". out holds the line
    /// being written from start, which words of the translation come before.
    void KeepLineAddress(std::string& out, size_t start, size_t words) const;
    /// The value of a copied equate or ORG, from position from of CurrentLine, in MPASM's
    /// spelling (MpasmValue).
    void RewriteEquateValue(size_t from);
    /// The words a PAGESEL writes for the processor of the run.
    size_t PageSelectWords() const;
    /// INCLUDE, EEORG and EEDATA in their MPASM spelling, in place in CurrentLine.
    void RewriteDirective();
    /// A line whose word in an instruction's place is no mnemonic: a directive of another
    /// tool is written as a comment with a note (true); any other word that is no directive
    /// and no macro the source defines is noted with a warning, and the line is copied
    /// (false).
    bool KeepOtherToolLine();
    /// A note or warning on the line under conversion, at its file and line.
    void NoteLine(TSeverity kind, std::string text);
    /// EEORG and EEDATA (TakeEepromLine), and RESET's jump at the last program word, the
    /// program's origin kept around it; false for any other line.
    /// A RESET on a part that is not of the 12-bit family fails (outcome Failed).
    bool WriteOriginDirective(TLineOutcome& outcome);

    // --- the data EEPROM (Eeprom.cpp) ---
    /// Forgets the data EEPROM contents of an earlier run.
    void StartEeprom();
    /// EEORG or EEDATA (with its label, its operand as CurrentLine holds it): the origin
    /// moves, or the bytes are kept for the end of the output; the line stays as a comment.
    /// A line whose address cannot be worked out, whose bytes lie past the data EEPROM or
    /// on bytes an earlier line wrote fails (outcome Failed). True.
    bool TakeEepromLine(std::string_view label, bool eeorg, std::string_view operand,
                        TLineOutcome& outcome);
    /// EEORG's address, from the operand as the line was read; false, the reason set, when
    /// it is no number the converter can work out.
    bool TakeEepromOrigin(std::string_view asRead);
    /// False, the reason set, when the operand of the line's ORG (size false) or DS (size
    /// true), as the line was read, is a number that takes the origin past the memory of any
    /// part (FFFFh); true for any other, and for one the converter cannot work out.
    bool RejectFarOrigin(bool labelled, bool size);
    /// EEDATA's values for DE and its bytes, kept with the line; originName is the name the
    /// line must give "$" when a value holds it. False, the reason set, when the line fails.
    bool TakeEepromData(std::string_view operand, std::string_view asRead, std::string& originName);
    /// Whether bytes more from the data EEPROM origin stay inside the data EEPROM and off
    /// the bytes of earlier lines; the reason set when not.
    bool CheckEepromBytes(uint32_t bytes);
    /// The bytes of data EEPROM that EEDATA may fill.
    uint32_t EepromBytes() const;
    /// The value text of the source's equate of that name (any case), nullptr if none.
    const std::string* EepromEquate(std::string_view name);
    /// The data EEPROM contents, at the end of the output: one ORG at the region's start, the
    /// DE lines in address order, each gap filled with the erased value.
    void WriteEepromContents();
    /// The characters ID gives the ID locations of a 14-bit part, at the end of the output:
    /// an ORG at the first location and a DW of them, message 220 (an address beyond the
    /// program memory) held back around them.
    void WriteIdCharacters();
    /// Both of them, once: in front of the program's END, where the source has one, else
    /// at the end of the output. gpasm reads nothing behind END. The line being converted
    /// keeps its label, comment and place.
    void WriteProgramTail();
    /// Writes a line of the tail (a DE, the ID's DW) as the output line of the source line
    /// that gave it, with its comment.
    void WriteTailLine(const std::string& text, const std::string& comment, uint32_t sourceLine);
    bool tailWritten_ = false;
    class TEepromAddressReader;
    /// The value of a text of numbers, quoted characters, the source's equates, "%" and
    /// + - * / with parentheses, as EEORG reads its address; false where it holds anything
    /// else (a label, a name it cannot work out).
    bool ReadPlainValue(std::string_view text, int64_t& value);

    // --- what the source defines and names, before any line is converted (SourceScan.cpp) ---
    /// Reads the source once for the names it defines, the processor it names and the
    /// settings of dot directives; decides the processor and the names written otherwise.
    void ScanSource();
    /// Writes LIST P, the processor's header and the dot directives' __CONFIG, when a
    /// processor is known.
    void AddProcessorHeader();
    /// The name a source name is written as: itself, or its new name when MPASM cannot keep
    /// it.
    std::string_view WrittenName(std::string_view name) const;
    /// Renames the source names that MPASM cannot keep in text[from, to), read as context
    /// says; returns the change in length.
    int32_t RenameNames(std::string& text, size_t from, size_t to,
                        TNameContext context = TNameContext::Expression) const;
    /// Before the words of the line are read: notes whether the line is one of a cblock
    /// block, and renames every name of a cblock's line or an equate (true when it did).
    bool RenameWholeLine();
    /// Renames the label and the operands of any other line, after recognition; the label
    /// and the places of the words follow.
    void RenameLineNames(const TLineWord* word);
    /// Moves the end of the code part and the comment by change bytes.
    void ShiftCode(int32_t change);
    /// True when the equate of the current line restates what the processor's header
    /// defines, with the same value (W equ 0, STATUS equ 3, Z = status.2): it becomes a
    /// comment.
    bool RestatesHeader(std::string_view name, std::string_view value) const;
    /// Decides which names the source defines MPASM cannot keep as written, and notes each.
    void DecideWrittenNames();
    /// True when the source defines local labels of one routine that differ only by case: it
    /// tells case apart.
    bool HasLocalTwins() const;
    /// Decides the scoped names of the local labels that would be another name of the
    /// program (main_loop beside a label main_loop, twins under gpasm -i), and notes each;
    /// taken holds the names of the source and the new names made so far (lower case).
    void DecideLocalNames(const std::function<bool(std::string_view)>& taken,
                          std::unordered_set<std::string>& made);
    /// The name a local label (the name behind ":") of the open routine is written as:
    /// ScopeLabel, "_" and the name, or the new name it was given.
    std::string ScopedName(std::string_view local) const;
    /// The name a local label of the routine of that (written) label is written as.
    std::string ScopedName(std::string_view scope, std::string_view local) const;
    /// Why MPASM cannot keep the name (lower case) of a first definition, empty when it can;
    /// exact is set when only the definition's own spelling is renamed.
    std::string RenameReason(std::string_view folded, bool& exact) const;
    /// True when the processor's header defines the name (lower case): a register, a bit, a
    /// configuration or address name, W or F.
    bool HeaderDefines(std::string_view folded) const;
    /// True when the name (lower case) is one of the Parallax assembler's own: a register
    /// name (RTCC, RA ...), an older bit name (RTIF ...), or without a part a default bit.
    bool IsParallaxName(std::string_view folded) const;
    /// A line of fewer than three characters of code: copied as read, but a label on it
    /// opens its routine, and a label or a cblock's name takes the name it is written as.
    /// Whether a line too short to split holds a mnemonic alone (sc), which is translated.
    bool IsShortInstruction() const;
    /// Writes a CBLOCK line's address, or a block line's sizes, as MPASM reads numbers.
    void RewriteCblockNumbers();
    void TakeShortLine();
    /// The Parallax directives with no MPASM word of their own, each the handler of its row
    /// of the line words: false when the line is not of its kind after all.
    /// A dot setting, joined into the __CONFIG under the processor's header.
    bool TakeDotSetting(TLineOutcome& outcome);
    /// INCLUDE or .INCLUDE of a processor's file, which the header's include replaces.
    bool TakeIncludeDirective(TLineOutcome& outcome);
    /// ID, written as __IDLOCS.
    bool TakeIdDirective(TLineOutcome& outcome);
    /// MPASM's __CONFIG, copied, unless DEVICE or a dot setting sets the same word.
    bool TakeConfigDirective(TLineOutcome& outcome);
    /// RADIX or LIST R= of a radix other than decimal fails: the output reads the numbers
    /// it writes, and those the source writes plainly, in the radix of its first line.
    bool TakeRadixDirective(TLineOutcome& outcome);
    /// Writes the line under conversion as a comment.
    TLineOutcome CommentLine();
    /// The operand of a directive: the code behind its first word, up to a quoted ";".
    std::string_view DirectiveOperand() const;

    // --- the program's files (Program.cpp) ---
    /// How an include line is taken.
    enum class TIncludeKind : uint8_t {
        None,      // no include, or one of no file name
        File,      // a Parallax file of the program, converted too
        Kept,      // a file MPASM brings itself (a processor's p16f84.inc): kept as it is
        Processor, // no such file, but a processor's header ("16f84.h"): names the processor
        Missing,   // no such file: the line fails
        Cycle,     // a file that includes itself, directly or through others: the line fails
        TooDeep,   // nested deeper than the most allowed: the line fails
    };
    struct TIncludeLine {
        TIncludeKind kind = TIncludeKind::None;
        size_t file = 0;  // the included file (an index of ProgramFiles), for File
        std::string name; // the name as the line gives it
    };
    /// Sees a line of the program; true to have the walk read the file the line includes.
    /// It refers to the caller's function, which outlives the walk: each line costs one call
    /// through a pointer, and nothing is copied or allocated.
    class TLineVisitor {
    public:
        template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TLineVisitor>)
            TLineVisitor(F&& f) // not explicit: the walks are called with a lambda
            : function_(&f),
              call_([](void* function, std::string_view line, const TIncludeLine& include) {
                  return (*static_cast<std::remove_reference_t<F>*>(function))(line, include);
              }) {}
        bool operator()(std::string_view line, const TIncludeLine& include) const {
            return call_(function_, line, include);
        }

    private:
        void* function_;
        bool (*call_)(void*, std::string_view, const TIncludeLine&);
    };
    /// Reads the program's lines in the order the assembler reads them: each line of the
    /// source, and the lines of an included file where its include stands. Before each line
    /// the origin (the file and its line) is set; onLine sees the line, then, where it says
    /// so, the lines of the file it includes follow.
    void WalkProgram(const TLineVisitor& onLine);
    /// Names the output of every included file (its base name with ".inc", beside the main
    /// output), and refuses, with a message, a program where one would be written over an
    /// input or another output of the run; true when they may be written.
    bool AcceptIncludeOutputs();
    /// Writes the outputs of the included files (when the run writes output).
    void SaveIncludeOutputs();
    /// Throws, with nothing written, where an included file's output is one an earlier
    /// conversion of the batch wrote, and its bytes would change.
    void RefuseChangedSharedOutputs() const;
    /// The include line of a Parallax file or one that fails: its lines are written, and
    /// an included file's lines converted into its own output.
    void ConvertIncludeLine(size_t i, std::string_view line, const TIncludeLine& include);
    /// Converts a line of the program as WalkProgram hands it over; the included lines of
    /// an include follow from ConvertIncludeLine.
    bool ConvertWalkedLine(std::string_view line, const TIncludeLine& include);
    /// Writes each local label that CurrentLine names from from on (":loop", "main:loop") as
    /// its scoped name, outside quotes.
    void ScopeLocalReferences(size_t from);
    /// Moves the places of parts_ for a change of delta bytes in CurrentLine at at.
    void MoveLineParts(size_t at, int32_t delta);
    /// A label in column 1 in front of a word that is no mnemonic opens a routine, as every
    /// label the assembler gives an address does.
    void ScopeDirectiveLabel();
    /// A line behind END, which the assembler never reads: written as a comment.
    void CommentLineAfterEnd(size_t i, std::string_view line);

    // --- mnemonic recognition (Recognition.cpp) ---
    /// The row of the line's mnemonic, the first word or the one behind the label (nullptr:
    /// neither is one); sets LabelField, OperandStart and MicrochipLine.
    const TLineWord* ExtractParallaxInstruction();
    /// The one walk over the code part of CurrentLine that finds its parts (parts_): its
    /// words, a storage directive, an equate. With tabs, the first CodeLength tabs of the
    /// line become blanks on the way, the comment's too; without, the line is walked again
    /// after a step changed its code (a renamed name), and its first word's row is looked
    /// up again when it is asked for.
    void FindLineParts(bool tabs);
    /// The parts' storage directive and equate, from the words of the code part of n bytes.
    void FindStorageAndEquate(size_t n);
    /// SplitComment and FindLineParts(true) of the text in one walk over its code part, for
    /// a code part of 3 bytes or more without quotes or NUL bytes; false for any other line,
    /// which the two steps take one after the other.
    bool SplitLine(std::string_view text);
    /// The tabs FindLineParts turns behind the words it walked: those of the code part from
    /// from to n, and of the comment as many as the code part has bytes less the turned ones.
    void TurnLineTabs(size_t from, size_t n, size_t turned);
    /// Word k (0 to 2) of the code part, empty when it has fewer words.
    std::string_view Word(size_t k) const;
    /// The code part behind word k, without the blanks around it.
    std::string_view AfterWord(size_t k) const;
    /// The operands of the line's instruction as the source writes them (from OperandStart),
    /// without the blanks around them.
    std::string_view OperandText() const;
    /// ExtractParallaxInstruction from the parts FindLineParts found: the first word's row is
    /// looked up once, and the second word's when the first is no mnemonic.
    const TLineWord* RecogniseWords();

    // --- symbols (Symbols.cpp) ---
    /// The built-in bit names: the processor's, or without one the default table.
    void SeedSymbolTable();
    /// Enters the built-in bits that the part's header spells otherwise, or not at all.
    void SeedBitSpellings();
    /// The names the source defines that neither the listing nor the equates gave.
    void AddSourceNames();
    bool ExtractLabelsAndEquates();
    /// Enters the equates of the source file itself, which ScanSource found, into the symbol
    /// table by the rules of the listing's equate lines, when there is no listing to take
    /// them from.
    void ExtractSourceEquates();
    int32_t TestIfLabelExists(std::string_view name) const;
    std::string LocalLoop(std::string_view text) const;
    /// LocalLoop of an operand, in place.
    void ScopeLocalLabel(std::string& operand) const;
    /// Appends a name and value pair and indexes the name: the earliest entry wins, except
    /// that the source's entries take over the built-in ones.
    void AddSymbol(std::string name, std::string value);
    /// Whether name, in any case, has an entry of the source's (not a built-in one) in
    /// SymbolTable.
    bool HasSourceEntry(std::string_view name) const;
    /// Reads one listing line for a label or an equate.
    void ExtractLabelOrEquate(std::string_view line);
    /// The value of an equate whose expression is expr and whose listed value is hex.
    std::string EquateValue(const std::string& expr, const std::string& hex) const;

    // --- operands and numbers (Operands.cpp) ---
    /// The one operand into Operand1; false, and with a comma outside quotes the reason set,
    /// when there is none or more than one. With list, the operand is a list (DEVICE's),
    /// commas and all.
    bool ExtractSingleParameter(bool list = false);
    int32_t ExtractDualParameters();
    int32_t ExtractTripleParameters();
    /// False, with the reason of the line's failure set, when extra (what stands behind the
    /// operands the instruction takes) is not empty.
    bool RejectExtraOperand(std::string_view extra);
    /// RejectExtraOperand of what stands behind the mnemonic, for an instruction that takes
    /// no operand.
    bool RejectAnyOperand();
    std::string FormatNumber(std::string_view x) const;
    std::string ExtractPortData(std::string_view x) const;
    /// Whether the processor has port A + index (A to E); without a processor, every port.
    bool HasPort(size_t index) const;
    /// Whether the short name of port A + index ("rd") is a bit of the processor, which
    /// lacks the port: RD is EECON1's read bit on the 16F84.
    bool PortNameIsBit(size_t index) const;
    /// RejectUnbalancedParentheses and RejectMissingPort, each where the line's code holds
    /// what it looks for.
    bool RejectOperandFaults(const TLineWord* word);
    /// False, with the reason of the line's failure set, when a parenthesis of the line's
    /// code (behind its mnemonic, if any) is not closed, or closes none.
    bool RejectUnbalancedParentheses(const TLineWord* word);
    /// False, with the reason of the line's failure set, when the line's code names a port
    /// the processor lacks at whose address another of its registers stands (port D at the
    /// 16F84's EEDATA), or names by the port's short name a bit of the part (RD) where no
    /// bit stands. word is the line's mnemonic, if any.
    bool RejectMissingPort(const TLineWord* word);
    /// RejectMissingPort of one name of the line's code; bit says it stands where a bit
    /// does.
    bool RejectMissingPortName(std::string_view name, bool bit);
    /// The data EEPROM origin where the line being converted stands ("%" of the source).
    uint32_t EepromOrigin() const { return eepromOrigin_; }
    /// The MPASM name of a register that the Parallax assembler names otherwise (RTCC,
    /// INDIRECT, OPTION, RA to RE); empty if none.
    std::string ParallaxRegisterName(std::string_view x) const;
    /// ParallaxRegisterName, unless the source defines the name itself.
    std::string MpasmRegisterName(std::string_view x) const;
    /// True when the source itself defines the name (label, equate, storage, #define ...).
    bool IsSourceName(std::string_view name) const;
    /// IsSourceName of a register name of the Parallax assembler, by its place among those
    /// names (slot), asked of the symbol table once for each.
    bool IsSourceRegister(size_t slot, std::string_view name) const;
    /// An expression in MPASM's spelling: every number notation of the Parallax assembler,
    /// indexed names as sums, the Parallax assembler's register names as the header's.
    std::string MpasmExpression(std::string_view x) const;
    /// MpasmExpression, and the high and low byte marks as MPASM's operators: a value that
    /// a directive takes (ORG, DS, an equate, EEDATA).
    std::string MpasmValue(std::string_view x) const;
    std::string TestForHiLoOperator(std::string_view x) const;
    int32_t TestForMathExpr(std::string_view x, int32_t start) const;
    bool ExtractBitData(std::string_view operand);
    /// False, with the reason of the line's failure set, when an operand that must be a
    /// file register names W or the watchdog, which MPASM would read as register 0 (INDF).
    bool RejectWorkingRegister(std::string_view operand);
    /// RejectWorkingRegister of the register of a bit operand, after ExtractBitData.
    bool RejectWorkingRegisterBit();
    /// False, with the reason set, when a literal holds W as a term: the Parallax assembler
    /// gives W no value, MPASM's header gives it 0.
    bool RejectWorkingRegisterTerm(std::string_view literal);
    /// The first term of x (outside quotes, and no bit behind ".") that is W, or F where the
    /// source defines no F: letters the Parallax assembler gives no value, which MPASM's
    /// header defines as the destinations 0 and 1. Empty when x holds neither, or holds one
    /// only where MayHoldDestinationLetter does not look.
    std::string_view DestinationLetter(std::string_view x) const;
    /// The first term of x, wherever it stands, that DestinationLetter looks for.
    std::string_view DestinationTerm(std::string_view x) const;
    /// Whether x names a bit (c, rp0, a bit equate of the source: a name the symbol table
    /// gives a register and a bit), which is no register or value of its own.
    bool IsBitName(std::string_view x) const;
    /// False, with the reason set, where a jump's or a call's target names a bit.
    bool RejectBitTarget(std::string_view operand);
    /// A bit for the folded hash of each name the symbol table gives a bit.
    std::vector<bool> bitNameBits_ = std::vector<bool>(size_t{1} << 12);
    /// For each first letter (lower case), the lengths of the bits' names as ShapeBit gives
    /// them: a first look that passes most names by.
    std::array<uint32_t, 256> bitNameShapes_{};
    static uint32_t ShapeBit(size_t size);
    /// Enters name in the tables of the bits' names where value is a bit or a name.
    void MarkBitName(std::string_view name, std::string_view value);

    /// Finishes a second operand x into out; behind "#", a "/" is the literal's complement.
    /// True when x is a plain name or number, which holds no comma.
    bool FinishLiteral(std::string_view x, std::string& out) const;
    /// FormatNumber then TestForHiLoOperator, as every kept operand is finished.
    std::string FinishOperand(std::string_view x) const;
    /// Appends FinishOperand(x) to out.
    void AppendFinishedOperand(std::string_view x, std::string& out) const;
    /// Appends FormatNumber(x) to out.
    void AppendFormattedNumber(std::string_view x, std::string& out) const;
    /// The operand text of the line, trimmed and without blanks: a view of the line itself
    /// where there is no blank to take out, else of s, which then holds the text.
    std::string_view PrepareOperandText(std::string& s) const;

    // --- listing analysis (Listing.cpp) ---
    bool FindLInstructs();
    /// Reads the listing once for the labels and equates (ExtractLabelsAndEquates), the long
    /// branches and skips (FindLInstructs), or both, each line handed to both in turn; false,
    /// after the message, when the listing is missing or, read for labels, empty.
    bool ReadListing(bool labels, bool branches);
    /// Why the long-branch group whose first entry is LongTable[group] is not of the line
    /// under conversion: its listing line names another target. Empty when it may be.
    std::string ForeignListingLine(size_t group) const;
    /// Why the page words of the group cannot be those of target (lower case, as the
    /// listing line names it): they select another page than the one the source places
    /// the label on. Empty when they agree, or the source does not tell.
    std::string StalePageBits(size_t group, const std::string& target) const;
    /// The target the line under conversion names behind keyword (the mnemonic in lower
    /// case, one blank on each side), as the source spells it, in lower case and without
    /// blanks; empty when the line holds no such keyword.
    std::string TargetAsRead(std::string_view keyword) const;
    /// On a 12-bit part, false, the reason set, when the CALL of the line (its mnemonic
    /// keyword, as TargetAsRead takes it) calls a label that the source places in the
    /// upper half of its page, which the CALL cannot reach.
    bool RejectUpperHalfCall(std::string_view keyword);
    /// The address of the source's label target (a name as the source spells it), where
    /// the reading for names could tell it.
    std::optional<uint32_t> LabelAddress(std::string_view target) const;
    std::string ExtractLHexCode(std::string_view w) const;
    /// The cores a listing's words are read by.
    std::span<const isa::TCore> ListingCores() const;
    /// Whether a listed word (four hex digits) fits in 12 bits, whatever the part.
    bool IsTwelveBitWord(std::string_view w) const;
    /// The bit instruction of a 14-bit listing word of the form 01 xsbb bfff ffff: ifClear
    /// or ifSet by its s bit, then the register and the bit; empty when w is no such word.
    std::string DecodeBitWord(std::string_view w, std::string_view ifClear,
                              std::string_view ifSet) const;
    std::string ExtractFile(std::string_view w) const;
    std::string ExtractBits(std::string_view w) const;
    std::string HexToBin(char c) const;
    std::string BinToHex(std::string_view digits, int32_t form) const;

    // --- fixed forms, CALL, DEVICE (TranslateFixed.cpp) ---
    int32_t ExtractCALL();
    int32_t ExtractCLC();
    int32_t ExtractCLZ();
    int32_t ExtractDEVICE();
    /// A DEVICE that names another part than the one the program is converted for (a
    /// header file's and the program's): a warning on its line, naming both.
    void WarnOfOtherPart(std::string_view part);
    /// A DEVICE setting without an MPASM name: the line's reason and a note.
    void RefuseDeviceSetting(std::string_view setting);
    /// DEVICE's translator: ExtractDEVICE, and the line fails where it sets a part of the
    /// configuration word an earlier line sets otherwise.
    int32_t ExtractDeviceLine();
    /// The MPASM configuration name of a DEVICE setting ("xt_osc") as the part's header spells
    /// it; empty when the header (or, without a part, MPASM) has none.
    std::string ConfigName(std::string_view setting) const;
    /// The __CONFIG lines of a DEVICE line's configuration names; where several lines set the
    /// configuration, those of all of them at the first, and none at the others.
    std::vector<std::string> ConfigLines(const std::vector<std::string>& names) const;
    /// The __CONFIG lines of configuration names: one per configuration word of the part,
    /// with the word's address where the part has several.
    std::vector<std::string> ConfigWordLines(const std::vector<std::string>& names) const;
    int32_t ExtractNOP();
    int32_t ExtractRET();
    int32_t ExtractRETI();
    int32_t ExtractSC();
    int32_t ExtractSLEEP();
    int32_t ExtractSNC();
    int32_t ExtractSNZ();
    int32_t ExtractSTC();
    int32_t ExtractSTZ();
    int32_t ExtractSZ();

    // --- arithmetic, logic and bit operations (TranslateArith.cpp) ---
    int32_t ExtractADD();
    int32_t ExtractADDB();
    int32_t ExtractAND();
    int32_t ExtractCLR();
    int32_t ExtractCLRB();
    int32_t ExtractDEC();
    int32_t ExtractINC();
    int32_t ExtractNOT();
    int32_t ExtractOR();
    int32_t ExtractRL();
    int32_t ExtractRR();
    int32_t ExtractSB();
    int32_t ExtractSETB();
    int32_t ExtractSNB();
    int32_t ExtractSUB();
    int32_t ExtractSUBB();
    int32_t ExtractSWAP();
    int32_t ExtractTEST();
    int32_t ExtractXOR();

    // --- moves (TranslateMove.cpp) ---
    int32_t ExtractMOV();
    int32_t ExtractMOVB();
    int32_t ExtractMOVSZ();

    // --- compares (TranslateCompare.cpp) ---
    int32_t ExtractCJA();
    int32_t ExtractCJAE();
    int32_t ExtractCJB();
    int32_t ExtractCJBE();
    int32_t ExtractCJE();
    int32_t ExtractCJNE();
    int32_t ExtractCSA();
    int32_t ExtractCSAE();
    int32_t ExtractCSB();
    int32_t ExtractCSBE();
    int32_t ExtractCSE();
    int32_t ExtractCSNE();

    // --- jumps and loops (TranslateJump.cpp) ---
    int32_t ExtractDECSZ();
    int32_t ExtractDJNZ();
    int32_t ExtractIJNZ();
    int32_t ExtractINCSZ();
    int32_t ExtractJB();
    int32_t ExtractJC();
    int32_t ExtractJMP();
    int32_t ExtractJNB();
    int32_t ExtractJNC();
    int32_t ExtractJNZ();
    int32_t ExtractJZ();

    // --- listing-resolved instructions (TranslateListing.cpp) ---
    int32_t ExtractLCALL();
    int32_t ExtractLJMP();
    int32_t ExtractLSET();
    int32_t ExtractSKIP();

    // --- literal return (TranslateRetw.cpp) ---
    int32_t ExtractRETW();

    // --- state ---
    std::string CurrentLine;
    /// The line under conversion as the source has it, before any of its names is renamed.
    std::string_view LineAsRead;
    std::string LabelField;
    std::string Operand1;
    std::string Operand2;
    std::string CommentField;
    std::string ScopeLabel;
    std::string Operand3;
    std::string SourceFileName;
    std::string BitRegister;
    std::string BitIndex;
    int32_t CodeLength = 0;
    int32_t OperandStart = 0;
    int32_t CommentPos = 0;
    int32_t ErrorCount = 0;
    /// Why the line under conversion failed, when a translator can tell; empty otherwise.
    std::string FailReason;
    int32_t LongCursor = 0;
    bool MicrochipLine = false;
    bool ImmediateFlag = false;
    /// The processor the last DEVICE of this run named, in lower case; empty before.
    std::string ProcessorName;
    /// Set by a DEVICE that names an SX processor: the run stops unsaved.
    bool SxProcessorNamed = false;
    TStringList SymbolTable;
    /// The lines of the block of the source file under conversion, as views of the block's
    /// text: the source is read a block at a time, and held no longer than its block.
    TLineViews SourceLines;
    /// The number of lines of the source file of the run.
    size_t SourceLineCount = 0;
    TStringList LongTable;
    /// The output lines not yet handed to the output file: the run hands them over
    /// whenever they fill a block, and the rest once the whole source is converted.
    TOutputList OutputLines;

    /// Index of each symbol name's first entry in SymbolTable.
    TSymbolIndex SymbolIndex;
    /// Entry indices of the groups of each kind in LongTable, in table order, so that a
    /// search from LongCursor is a binary search rather than a walk.
    std::vector<int32_t> LCallGroups, LJmpGroups, LSetGroups, SkipGroups;
    /// For each group of LongTable (its first entry's index / 3), the target its listing
    /// line names: the text behind the keyword, in lower case and without blanks; empty for
    /// a skip, and where the words stand behind the text.
    std::vector<std::string> LongTargets;
    /// How many SKIP instructions of this run have taken their group.
    int32_t SkipCursor = 0;
    /// Whether the run under way converts from the source alone: asked for by
    /// WithoutListing, or chosen by the user when the listing was missing.
    bool FromSourceAlone = false;
    /// Set by DEVICE when it names a part of the 12-bit family (16C5x, 12C5xx).
    bool TwelveBitPart = false;
    /// The processor of the run, when it is one of the table's; its names resolve bits.
    const chips::TChip* Chip = nullptr;
    /// Where the built-in names end in SymbolTable: the entries from here on are the
    /// source's, which take over a built-in name of the same spelling.
    int32_t BuiltinEnd = 0;
    /// The bit operand as written: register,bit, or a #define's name alone.
    std::string BitText() const;
    /// What stands between BitRegister and BitIndex in BitText: a comma, or nothing.
    std::string_view BitSeparator() const { return BitIndex.empty() ? "" : ","; }

private:
    TWindowServices& services_;
    /// A name the source defines, where it is first defined.
    struct TDefinition {
        std::string name;
        size_t line;
        std::string value; // an equate's value, blanks taken out
        bool equate;
        bool listed;     // a label or an equate, which a listing prints (storage it does not)
        size_t file = 0; // the file of the program (an index of ProgramFiles)
        /// A label's address, where the reading for names tells it; else -1.
        int64_t address = -1;
        bool again = false; // defined again in the same way, where it was not kept
    };
    std::vector<TDefinition> definitions_;
    /// Makes room in definitions_ and localLabels_ for a source of the size of the program's.
    void ReserveDefinitions();
    /// Gives the entry of an equate that stands for a name (d.value) the name's value,
    /// where it has none yet.
    void TakeAliasValue(const TDefinition& d);
    /// TakeAliasValue of every equate that stands for a name, from the last up.
    void TakeAliasValues();
    /// Forgets what an earlier reading for names found.
    void ForgetScannedSource();
    /// For each definition, the first of its name in any case (folded: each name in lower
    /// case, firstOf: an index of them); sets caseSensitive_ where two names differ only by
    /// case.
    std::vector<int32_t> FirstDefinitions(std::vector<std::string>& folded, TSymbolIndex& firstOf);
    /// Decides the first definition d of a name that may be a built-in one (lower: its lower
    /// case): a restatement of the header, or a name written as freeName makes it.
    void DecideBuiltinName(const TDefinition& d, const std::string& lower,
                           const std::function<std::string(std::string)>& freeName);
    /// The reading for names: what it carries from line to line, and its steps.
    struct TScanState;
    /// Reads a line that may matter to it (one with a word, which most lines' first words
    /// told apart from the rest).
    void ScanLine(TScanState& scan, std::string_view line, const TIncludeLine& include);
    void ScanCblockLine(TScanState& scan, std::string_view line);
    /// Enters in labelAddresses_ each label whose address the reading for names told, of
    /// a name defined once (folded: each definition's name in lower case; earliestOf: the
    /// first definition of each, as FirstDefinitions gives them).
    void PlaceLabels(const std::vector<std::string>& folded,
                     const std::vector<int32_t>& earliestOf);
    /// The labels of the source (lower case) whose address the reading for names can tell:
    /// behind an ORG of a plain number, with no line between that may make a word, and
    /// defined once.
    std::unordered_map<std::string, uint32_t> labelAddresses_;
    /// A directive the reading for names looks at (cblock, #define, DEVICE, the includes and
    /// MPASM's names of the processor, the dot settings); false when the line is none.
    bool ScanDirectiveLine(TScanState& scan, std::string_view line, const TIncludeLine& include);
    /// The processor of the run, from the option and the source, and the dot settings' names.
    void ChooseProcessor(const TScanState& scan);
    /// Enters an equate of the source with the value the source gives it.
    void AddSourceEquate(const TDefinition& d);
    /// The names defined by #define, which the assembler expands (lower case).
    std::unordered_set<std::string> defines_;
    /// New names: by exact spelling (names that differ from another only by case), and by
    /// lower-case spelling (names MPASM reserves, names the header defines otherwise).
    /// Looked up by views, without a string made for each word.
    struct TNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, TNameHash, std::equal_to<>> renamedExact_,
        renamedFolded_;
    /// The renamed names by the hash of their lower-case bytes, for the renaming of each
    /// line: a word is hashed once and looked up in one table, and most words find an empty
    /// slot at once. A slot points into renamedExact_ or renamedFolded_, which hold still
    /// while lines are converted.
    struct TRenameSlot {
        uint32_t hash = 0;
        bool exact = false;
        const std::string* name = nullptr; // nullptr: free
        const std::string* written = nullptr;
    };
    std::vector<TRenameSlot> renameSlots_;
    /// Fills renameSlots_ from the renamed names.
    void BuildRenameFilter();
    /// WrittenName through renameSlots_; hash is FoldedHash(word).
    std::string_view RenamedWord(std::string_view word, uint32_t hash) const;
    /// Set when the source defines two names that differ only by case: a name is the
    /// source's only in the spelling of its definition.
    bool caseSensitive_ = false;
    /// A local label's definition: the routine's label as the source spells it there, the
    /// name behind ":", where.
    struct TLocalLabel {
        std::string scope, name;
        size_t line, file;
    };
    std::vector<TLocalLabel> localLabels_;
    /// The local labels by the name each is written as, in lower case: the first of each.
    struct TWrittenLocals {
        std::vector<std::string> names;
        std::vector<const TLocalLabel*> owners;
        TSymbolIndex index;
        const TLocalLabel* Holder(std::string_view lower) const {
            const int32_t at = index.Find(lower, names);
            return at < 0 ? nullptr : owners[static_cast<size_t>(at)];
        }
        void Add(std::string_view lower, const TLocalLabel* label) {
            names.emplace_back(lower);
            owners.push_back(label);
            index.Insert(static_cast<int32_t>(names.size() - 1), names);
        }
    };
    /// The scoped names written otherwise, by routine and local name ("main:loop"; both
    /// folded unless the source tells case apart); in a source that does, also by the folded
    /// key, the first definition's, for a spelling no definition has.
    std::unordered_map<std::string, std::string> renamedLocal_, renamedLocalFolded_;
    /// A bit for the folded hash of each routine and local name written otherwise, so that
    /// the scoping of a local label looks the maps up only when its bit is set.
    std::vector<bool> renamedLocalBits_ = std::vector<bool>(kRenamedLocalBits);
    static constexpr size_t kRenamedLocalBits = size_t{1} << 14;
    static size_t RenamedLocalBit(std::string_view scope, std::string_view local);
    /// A bit (by the folded hash of the name) for every built-in name RenameReason knows:
    /// MPASM's reserved words, the Parallax names, the part's header names.
    std::vector<bool> BuiltinNameBits() const;
    /// The key of renamedLocal_ of a local label of the routine.
    std::string LocalKey(std::string_view scope, std::string_view local, bool exact) const;
    /// Inside a cblock block of the conversion, whose names are all definitions; whether the
    /// source has a cblock at all.
    bool cblockOpen_ = false;
    bool sourceHasCblock_ = false;
    /// Equates that restate the header's own value (lower case): written as comments.
    std::unordered_set<std::string> restated_;
    /// A set of names in lower case, found in any case.
    struct TNameSet {
        std::vector<std::string> names; // lower case
        TSymbolIndex index;
        void clear() {
            names.clear();
            index.clear();
        }
        void Add(std::string name) {
            names.push_back(std::move(name));
            if (!index.Insert(static_cast<int32_t>(names.size() - 1), names)) {
                names.pop_back(); // there already
            }
        }
        /// Whether the set holds name, in any case.
        bool HoldsFolded(std::string_view name) const {
            return !names.empty() && index.FindFolded(name, names) >= 0;
        }
    };
    /// The equates that MPASM's "=", a variable, must write, as the source spells them and
    /// as they are written: a name the program defines more than once (EQU may not be set
    /// again), and one whose value names a name defined further down (gpasm takes an EQU's
    /// value in its first pass, and refuses one that changes in the second).
    TNameSet definedAgain_, valuedFromBelow_;
    /// Whether an END stands in an included file with code behind it, which neither
    /// assembler reads: the conversion warns at that END.
    bool codeBehindIncludedEnd_ = false;
    /// Writes the equate's "=" or EQU as the MPASM word that keeps its meaning (above).
    void WriteEquateWord();
    /// Fills definedAgain_ and valuedFromBelow_, the written names decided, from
    /// FirstDefinitions' results.
    void NoteVariableEquates(const std::vector<std::string>& folded, const TSymbolIndex& firstOf,
                             const std::vector<int32_t>& earliestOf);
    /// The processor the source names (DEVICE or the include of a processor file), where.
    std::string sourceProcessor_;
    size_t sourceProcessorLine_ = 0;
    size_t sourceProcessorFile_ = 0;
    /// The configuration names of the dot directives, in the order given.
    std::vector<std::string> dotConfig_;
    /// Where several lines (DEVICE lines, the dot directives) set the configuration: the names
    /// of all of them, written once, under the header or where the first DEVICE stands (file,
    /// line); and each DEVICE line that sets a part of the word again, with the reason.
    bool configMerged_ = false;
    bool configInHeader_ = false;
    std::pair<size_t, size_t> configAt_;
    std::vector<std::string> mergedConfig_;
    struct TConfigRefusal {
        size_t file, line;
        std::string reason;
    };
    std::vector<TConfigRefusal> configRefusals_;
    /// Enters a DEVICE line's settings (its operand) into the reading.
    void ScanDeviceSettings(TScanState& scan, std::string_view operand);
    /// Decides the configuration word of several lines that set it.
    void MergeConfigSettings(const TScanState& scan);
    /// Each configuration word the DEVICE settings or dot directives set, by its address,
    /// with the first line that sets it and the directive ("DEVICE", ".OSC"): a __CONFIG of
    /// the source for the same word fails, as gpasm would write one over the other.
    struct TConfigSetter {
        uint32_t address;
        size_t file, line;
        std::string directive;
    };
    std::vector<TConfigSetter> configSetters_;
    void NoteConfigSetters(const TScanState& scan);
    /// The address of the configuration word of the part a configuration name ("_XT_OSC",
    /// "A & B") belongs to.
    uint32_t ConfigNameAddress(std::string_view names) const;
    /// The macros the source has defined so far (lower case).
    std::unordered_set<std::string> macros_;
    /// Whether the conversion has passed the program's END: the lines behind it are notes.
    bool programEnded_ = false;
    /// The bytes one EEDATA line writes in the data EEPROM: its values as DE writes them,
    /// its comment, the line of the main file that the output notes for it (the include
    /// line of an included file's), and its own line and file.
    struct TEepromData {
        uint32_t address;
        uint32_t bytes;
        std::string values;
        std::string comment;
        uint32_t sourceLine;
        uint32_t line;
        size_t file;
    };
    std::vector<TEepromData> eepromData_;
    /// The ID's characters on a 14-bit part as DW writes them, the line's comment and the
    /// line of the main file the output notes for it; empty values: no ID of characters.
    struct TIdCharacters {
        std::string values;
        std::string comment;
        uint32_t sourceLine = 0;
    };
    TIdCharacters idCharacters_;
    /// eepromData_ by the address of its first byte.
    std::map<uint32_t, size_t> eepromAt_;
    /// The data EEPROM origin (%), as EEORG and EEDATA move it.
    uint32_t eepromOrigin_ = 0;
    /// The EEDATA lines so far whose values hold "$".
    size_t eepromDollars_ = 0;
    /// The source's equates by lower-case name, their values as written; read when the
    /// first EEORG names one.
    std::unordered_map<std::string, std::string> eepromEquates_;
    bool eepromEquatesRead_ = false;
    /// The line of the main file whose include is under conversion.
    uint32_t mainIncludeLine_ = 0;
    /// The output lines handed to the file before the block under way.
    size_t outputLinesBefore_ = 0;
    /// Where the parts of the code part of CurrentLine stand, as FindLineParts found them.
    struct TLineParts {
        struct TSpan {
            size_t at = 0;
            size_t size = 0;
        };
        /// The first three words (0-based, in CurrentLine); a word of size 0 is none.
        std::array<TSpan, 3> words{};
        /// Where a storage directive stands: "ds" as a word, something behind it.
        size_t storage = std::string::npos;
        /// The second word is "=" or "equ".
        bool equate = false;
        /// The row of the first word, once recognition looked it up (nullptr: none).
        const TLineWord* firstRow = nullptr;
        bool firstRowKnown = false;
        /// The FaultMark of every byte of the code part, joined.
        uint8_t faultMarks = kUnknownFaultMarks;
    };
    TLineParts parts_;
    /// RenameNames in CurrentLine, the places of parts_ moved with the names renamed; sets
    /// partsLost where they must be found again.
    int32_t RenameInLine(size_t from, size_t to, TNameContext context, bool& partsLost);
    /// The source line under conversion (from 1).
    uint32_t currentSourceLine_ = 0;
    /// What the conversion of a source line writes stands at the end of OutputLines, from
    /// lineStart_ on, each output line with its record in lineRecords_, until the line is
    /// done: then it is committed whole (CommitLineOutput), or dropped when the line fails
    /// (DropLineOutput). Nothing hands OutputLines on while a line is open.
    struct TWrittenLine {
        /// Where the text of an instruction a translator wrote stands in the line, its
        /// mnemonic the first word (or the mnemonic alone); size 0 for a line kept as it
        /// stands.
        size_t textAt = 0;
        size_t textSize = 0;
    };
    size_t lineStart_ = 0;
    std::vector<TWrittenLine> lineRecords_;
    /// The program words the line's output lines make so far (PAGESEL: the processor's page
    /// bits; a line kept as it stands: one).
    size_t lineWords_ = 0;
    /// Whether a source line is under conversion, so that what is written is recorded;
    /// whether the line is a Parallax translation whose "$" is the address of the line's
    /// first word.
    bool lineOpen_ = false;
    bool lineDollar_ = false;
    /// A Parallax line as it stood before its local labels were scoped, when they were: the
    /// text a failed line is written with (empty for any other line).
    std::string unscopedLine_;
    /// The first instruction of the line's translation that the 12-bit core does not
    /// have, when the processor is one of those parts; empty otherwise.
    std::string_view WrongCoreInstruction() const;
    /// Commits the line's output: it stays in OutputLines, and its records go.
    void CommitLineOutput();
    /// Drops what the line under conversion has written so far.
    void DropLineOutput();
    /// Notes the source line's output lines with the line under conversion.
    void NoteOutputLines();
    /// The file of the program (an index of ProgramFiles) under conversion.
    size_t currentFile_ = 0;
    /// The files being read, the source first; an include of one of them is a cycle.
    std::vector<size_t> fileStack_;
    /// ProgramFiles by the identity of their file, so that each is one entry.
    std::unordered_map<std::string, size_t> programFileKeys_;
    /// The lines of the program's included files, counted when ScanSource reads them.
    size_t includedLineCount_ = 0;
    /// The lines of the whole program as ScanSource read them, and the source it read: the
    /// progress of the conversion of that source needs no count of its own.
    size_t scannedLineCount_ = 0;
    std::string scannedSource_;
    /// Each included file's output, once it is converted (by index of ProgramFiles).
    std::vector<std::string> includeOutputs_;
    std::vector<bool> includeConverted_;
    /// The index of the next line of the program to be converted (from 0).
    size_t lineIndex_ = 0;
    TIncludeLine ClassifyInclude(std::string_view line);
    void WalkFile(size_t file, const TLineVisitor& onLine);
    /// Converts a line of the program with its origin already set.
    void ConvertProgramLine(size_t i, std::string_view line);
    /// Converts the lines of an included file into an output list of their own: its text and
    /// the line of the file that wrote each of its lines.
    std::pair<std::string, std::vector<uint32_t>> ConvertIncludedFile(size_t file);
    /// Writes the include line under conversion as an include of outputName.
    void WriteIncludeLine(std::string_view outputName);
    /// Fails the line under conversion with reason.
    void FailLine(std::string_view line, std::string reason);

    TRunReport report_;
    /// Enters the message in the report, then shows it.
    void ShowRunMessage(TRunEvent event, MessageKind kind, std::string text);
    /// Enters the conversion's counts, processor, outputs and diagnostics in the report.
    void ReportConversion();
    /// Reports the finished conversion, saves it, and shows the summary.
    void FinishConversion();
    /// Writes the outputs; the reason when the save failed, empty when it did not.
    std::string SaveOutputs();

    bool running_ = false;
    bool outputSaved_ = false;
    /// The files the save of the run under way has written so far: the included files'
    /// outputs come before the main output.
    size_t filesSaved_ = 0;
    bool converted_ = false;
    // The operand text of the line being split into operands; kept, so that its room is.
    std::string operandText_;
    // The ports A to E of portsChip_ as bits, found once for each processor HasPort is asked of.
    // The ports whose short name is a bit of the part, which lacks them; and the ports the
    // part lacks at whose address another of its registers stands.
    mutable const chips::TChip* portsChip_ = nullptr;
    mutable uint8_t ports_ = 0;
    mutable uint8_t portBits_ = 0;
    mutable uint8_t portClashes_ = 0;
    /// Finds portsChip_'s ports and the two sets above once for Chip.
    void FindPorts() const;
    // Whether the source defines each register name of the Parallax assembler (-1: not yet
    // asked), for the symbol table of sourceRegistersFor_ (its size and BuiltinEnd).
    mutable std::array<int8_t, 13> sourceRegisters_{};
    mutable std::pair<size_t, int32_t> sourceRegistersFor_{0, -1};
    // The output file of the run under way, while it is written.
    std::unique_ptr<TSaveFile> outputFile_;
    std::string outputFileName_;
    std::string lookedForListing_;
    int lastProgress_ = -1;
    // The first line whose number changes the progress shown.
    size_t nextProgressLine_ = 0;

    void SetProgress(int position);
    /// Shows the progress at line i and notes the line where it next changes.
    void ShowLineProgress(size_t i);
};

} // namespace marnolt
