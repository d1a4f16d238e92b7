// TForm1: the converter's state and every operation on it, one method per step.
#pragma once

#include "NameIndex.h"
#include "TextFile.h"
#include "WindowServices.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// What the second listing pass finds: LongTable, and where each of its groups starts, by kind.
struct TLongScan {
    TStringList LongTable;
    std::vector<int32_t> LCallGroups, LJmpGroups, LSetGroups, SkipGroups;

    /// Appends what the pass found in the text that follows this one's.
    void Append(TLongScan&& later);
};

/// Whether line holds "lcall", "ljmp", "lset" or "skip", in any case: only such a line
/// can take a long-branch group or a skip word.
bool HoldsLongKeyword(std::string_view line);
/// The first place in [p, end) where one of those keywords may start ("lc", "lj", "ls" or
/// "sk" in any case), or end.
const char* FindLongKeywordStart(const char* p, const char* end);

/// A source file read and cut into lines.
struct TSourceFile {
    TByteBuffer Text;
    TLineViews Lines;
};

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
    /// The file the last run wrote (or would have written).
    const std::string& OutputFileName() const { return outputFileName_; }
    /// The listing file name for SourceFileName; a differently cased ".lst" is accepted.
    std::string ListFileName() const;
    void AddBanner();

    // --- conversion loop and layout (Loop.cpp) ---
    void ExtractPicfromParallax();
    void AddFormattedLine(std::string_view text, int32_t mode);
    /// AddFormattedLine with the text given in parts, joined without a copy of their own.
    void AddFormattedLine(std::initializer_list<std::string_view> text, int32_t mode);
    /// Converts the lines of SourceLines (already loaded) into OutputLines.
    void ConvertSourceLines();
    /// Reserves in output what the conversion of a source of that many lines and bytes
    /// needs in most cases, beyond the lines it holds.
    static void ReserveOutput(TOutputList& output, size_t lines, size_t bytes);
    void ConvertLine(size_t i);
    /// ConvertLine without the events and the progress: the conversion of one line's text.
    void ConvertLineText(std::string_view line);
    /// Sources of at least fromLines lines are converted in two parts at once, the later
    /// lines on a second thread; the output is the same. The second part starts at line
    /// splitAt (counted from 0), or when that is 0, two fifths from the end. A second
    /// thread done first takes over the last two fifths of what the first has still to
    /// do, again and again while that is at least takeFrom lines. Tests lower the figures to
    /// hold the parts against the whole.
    void SetTwoParts(size_t fromLines, size_t splitAt = 0, size_t takeFrom = 16384) {
        twoPartsFrom_ = fromLines;
        twoPartsAt_ = splitAt;
        takeOverFrom_ = std::max<size_t>(takeFrom, 2);
    }
    /// The form whose symbol and long-branch tables the translators read: this one, or for
    /// the later part of a two-part conversion the form of the run.
    const TForm1& Tables() const { return *tables_; }
    /// Whether only the long-branch and skip cursors are being followed: the translators
    /// that move them stop once they have.
    bool CursorsOnly() const { return cursorsOnly_; }
    /// A lone word in column 1 without a mnemonic is a label: it opens a scope, or is scoped.
    void TakeLoneLabel();

    // --- mnemonic recognition (Recognition.cpp) ---
    int32_t ExtractParallaxInstruction();

    // --- symbols (Symbols.cpp) ---
    void SeedSymbolTable();
    bool ExtractLabelsAndEquates();
    int32_t TestIfLabelExists(std::string_view name) const;
    std::string LocalLoop(std::string_view text) const;
    /// Appends a name and value pair and indexes the name (the earliest entry wins).
    void AddSymbol(std::string name, std::string value);
    /// Reads one listing line for a label or an equate.
    void ExtractLabelOrEquate(std::string_view line);
    /// The value of an equate whose expression is expr and whose listed value is hex.
    std::string EquateValue(const std::string& expr, const std::string& hex) const;

    // --- operands and numbers (Operands.cpp) ---
    bool ExtractSingleParameter();
    int32_t ExtractDualParameters();
    int32_t ExtractTripleParameters();
    std::string FormatNumber(std::string_view x) const;
    std::string ExtractPortData(std::string_view x) const;
    std::string TestForHiLoOperator(std::string_view x) const;
    int32_t TestForMathExpr(std::string_view x, int32_t start) const;
    bool ExtractBitData(std::string_view operand);
    /// FormatNumber then TestForHiLoOperator, as every kept operand is finished.
    std::string FinishOperand(std::string_view x) const;
    /// The operand text of the line, trimmed and without blanks.
    std::string PrepareOperandText() const;

    // --- listing analysis (Listing.cpp) ---
    bool FindLInstructs();
    /// The long branches and skips of a listing's text, in a table with room for those of
    /// roomFor bytes of listing (its own size when 0).
    static TLongScan ScanLongLines(std::string_view listing, size_t roomFor = 0);
    std::string ExtractLHexCode(std::string_view w) const;
    std::string ExtractFile(std::string_view w) const;
    std::string ExtractBits(std::string_view w) const;
    std::string HexToBin(char c) const;
    std::string BinToHex(std::string_view digits, int32_t form) const;

    // --- fixed forms, CALL, DEVICE (TranslateFixed.cpp) ---
    int32_t ExtractCALL();
    int32_t ExtractCLC();
    int32_t ExtractCLZ();
    int32_t ExtractDEVICE();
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
    int32_t LongCursor = 0;
    bool MicrochipLine = false;
    bool ImmediateFlag = false;
    TStringList SymbolTable;
    /// The lines of the source file, as views of SourceText.
    TLineViews SourceLines;
    TStringList LongTable;
    TOutputList OutputLines;
    TByteBuffer SourceText;

    /// Where each symbol name's first entry stands in SymbolTable.
    TNameIndex SymbolIndex;
    /// Entry indices of the groups of each kind in LongTable, in table order, so that a
    /// search from LongCursor is a binary search rather than a walk.
    std::vector<int32_t> LCallGroups, LJmpGroups, LSetGroups, SkipGroups;
    /// The listing as the first pass read it, kept for the second pass of the same run.
    TByteBuffer ListingText;
    bool ListingTextKept = false;
    /// How many SKIP instructions of this run have taken their group.
    int32_t SkipCursor = 0;

private:
    struct TTail;

    TWindowServices& services_;
    bool running_ = false;
    bool outputSaved_ = false;
    std::string outputFileName_;
    int lastProgress_ = -1;
    // The lines between which the progress position stays what it was last set to.
    size_t progressFrom_ = 0;
    size_t progressChange_ = 0;
    size_t twoPartsFrom_ = 200000;
    size_t twoPartsAt_ = 0;
    size_t takeOverFrom_ = 16384;
    const TForm1* tables_ = this;
    // Set while the later part of a two-part conversion finds its cursors: only the
    // translators that move them run, and only as far as the move.
    bool cursorsOnly_ = false;
    // Work of the run under way that goes on beside the listing's first pass: the scan of
    // the listing's first half for long branches (over ListingText) and the read of the
    // source. Each
    // is taken up where the run needs it, and waited for before its inputs change; they
    // are declared last, so that they are finished before the rest is torn down.
    std::future<TLongScan> longScan_;
    size_t longScanEnd_ = 0; // where in ListingText that scan stops
    std::future<TSourceFile> sourceRead_;
    // The output file of the run under way, written while the lines are made, and how much
    // of OutputLines has gone to it; OutputLines is only ever appended to meanwhile. Declared
    // after what it reads, so that its writer has stopped before that memory goes.
    std::unique_ptr<TSaveStream> save_;
    size_t saveFed_ = 0;

    void SetProgress(int position);

    /// The state that carries from line to line, as the loop found it on its first line.
    struct TLoopStart {
        std::string scope;
        int32_t longCursor = 0;
        int32_t skipCursor = 0;
    };
    /// How far the first part of a two-part conversion has gone: the lines up to claimed
    /// are its own, and it stops at limit, which the second part may move back.
    struct TFirstPart {
        std::mutex mutex;
        size_t claimed = 0;
        size_t limit = 0;
    };
    /// Converts the first part's lines from line from on, up to where it is told to stop.
    void ConvertFirstPart(size_t from, TFirstPart& first);
    /// Converts lines from to to of SourceLines, feeding the output file as it goes.
    void ConvertLines(size_t from, size_t to);
    /// Converts the source lines from the given one on, on a form of its own set to the
    /// state this run reaches at that line, then takes lines over from the first part
    /// while that is worth it; null when the state takes too long to find.
    std::unique_ptr<TTail> ConvertTail(size_t from, const TLoopStart& start,
                                       TFirstPart& first) const;
    /// Appends a tail's output and takes on the state it ended in.
    void TakeTail(std::unique_ptr<TTail> tail);
    /// Waits for the work set going beside the run and drops what it has not handed over,
    /// an output file not yet complete included.
    void FinishAsideWork();
    /// Passes the output lines made since the last call to the output file.
    void FeedSave();
};

/// A form of its own for the later lines of a two-part conversion: the run's tables, its
/// own line fields, cursors and output.
struct TForm1::TTail {
    TNullWindowServices services;
    TForm1 form{services};
    /// Lines taken over from the first part afterwards, each piece before the one taken
    /// over before it.
    std::vector<std::unique_ptr<TTail>> takenOver;
};

} // namespace marnolt
