// Test harness: runs whole conversions on files in a temporary directory.
#pragma once

#include "TForm1.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace marnolt::test {

struct Conversion;

/// Window services that answer the dialog with a given file and record what the run shows.
class RecordingServices : public TNullWindowServices {
public:
    std::string file;
    bool cancel = false;
    std::vector<std::pair<MessageKind, std::string>> messages;
    std::vector<int> progress;
    /// For each value of progress, how many times events had been processed before it.
    std::vector<int> progressAt;
    int processed = 0;

    bool ChooseSourceFile(std::string& fileName) override {
        if (cancel) {
            return false;
        }
        fileName = file;
        return true;
    }
    void ShowMessage(MessageKind kind, const std::string& text) override {
        messages.emplace_back(kind, text);
    }
    void SetProgress(int position) override {
        progress.push_back(position);
        progressAt.push_back(processed);
    }
    void ProcessMessages() override { ++processed; }
};

/// A fresh directory that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::string& fileName, const std::string& bytes);
std::string ReadFile(const std::string& fileName);
/// Splits text at CR LF only, as the converter writes its output.
std::vector<std::string> SplitCrLf(const std::string& text);

/// The error marker line's text.
inline const std::string kMarker = "<<<<<<< Marnolt ERROR Found >>>>>>>>";
/// The line behind the banner that makes numbers in source notation decimal.
inline const std::string kRadix = "             LIST R = DEC";
/// Expected output lines, laid out as the loop lays them out: a first line is the label
/// padded to 13 columns (two blanks behind a longer one), the text, blanks to column 40
/// (two blanks behind a longer line) and the comment; a continuation line is 13 blanks
/// and the text; a rejected line is the marker line and then the line itself.
std::string First(const std::string& text, const std::string& label = "",
                  const std::string& comment = "");
std::string Next(const std::string& text);
std::vector<std::string> Rejected(const std::string& line, const std::string& label = "",
                                  const std::string& comment = "");

/// A source line and the body lines it must give.
struct Row {
    std::string source;
    std::vector<std::string> expected;
    /// Why the words of a row that converts cannot be checked alone; null when they can.
    const char* unassembled = nullptr;
};
/// Converts each row's source line on its own and compares the body. The words of every row
/// that converts are checked too (ExpectSameWords), unless the row says why they cannot be.
void ExpectRows(const std::vector<Row>& rows, const std::string& lst = "\r\n");
/// Expects gpasm to make of the conversion c of the source lines the words the assembler of
/// the source makes of the lines themselves. The names they use without defining them are
/// defined first for both: as the listing lst prints their equates, or each with a value of
/// its own.
void ExpectSameWords(const std::string& source, const Conversion& c, const std::string& lst = "");

/// What one run through TForm1 produced.
struct Conversion {
    bool saved = false;
    int errorCount = 0;
    std::vector<std::pair<MessageKind, std::string>> messages;
    std::string asmText;                 // the written file, when saved
    std::vector<std::string> body;       // output lines between banner, radix and closing lines
    std::vector<uint32_t> outputSources; // the source line of each output line, 0 for none
    std::vector<std::string> reasons;    // each line that failed: its reason, empty for none
};

/// What gpasm made of a converted program.
struct Assembly {
    int status = -1;          // gpasm's exit status
    std::string messages;     // its errors and warnings
    std::map<int, int> words; // program word by address, from the hex file
    /// The symbol table of gpasm's listing, names in lower case: values of labels and
    /// equates as eight hexadecimal digits, of #define names as their text.
    std::map<std::string, std::string> symbols;
};

/// Assembles asmText with gpasm in case-insensitive mode, after the processor header of
/// processor (for example "16f84") so that register and bit names resolve.
Assembly Assemble(const std::string& asmText, const std::string& processor = "16f84");
/// Assembles asmText as it stands: it names its processor and includes its header itself,
/// unless processor is given for the command line.
Assembly AssembleAlone(const std::string& asmText, const std::string& processor = "");

/// Assembles the file main of dir where it lies, so that the files it includes are found
/// beside it.
Assembly AssembleInPlace(const TempDir& dir, const std::string& main);

/// Addresses and words that a listing shows for a code line.
struct ListedLine {
    int address;
    std::vector<int> words;
};
/// Code lines look like "0012- 158A 120A 2034  LCALL FarSub": an address, the marker,
/// then the words in upper-case hexadecimal.
std::vector<ListedLine> ListedWords(const std::string& lst);
/// Expects every word the listing shows at the address it shows in the assembly (asmText
/// is shown on a mismatch); gives how many words were compared.
size_t ExpectListedWords(const Assembly& a, const std::vector<ListedLine>& listed,
                         const std::string& asmText);

/// The part of a 14-bit PIC core that converted instruction sequences use: W, bank 0 of the
/// register file, the 13-bit program counter with the page bits of PCLATH, and the return
/// stack. Instructions are decoded from their machine words as the published instruction
/// set encodes them, and the arithmetic
/// is done the way the core's adder does it, so that carries come out as the hardware's.
struct PicCore {
    static constexpr int kPcl = 0x02;
    static constexpr int kStatus = 0x03;
    static constexpr int kPclath = 0x0A;
    static constexpr int kCarry = 0x01;
    static constexpr int kDigitCarry = 0x02;
    static constexpr int kZero = 0x04;

    std::array<uint8_t, 128> file{};
    uint8_t w = 0;
    int pc = 0;
    std::vector<int> stack;

    bool Flag(int mask) const { return (file[kStatus] & mask) != 0; }
    void SetFlag(int mask, bool on);
    /// Executes one word, the one at pc; false for a word this model does not know.
    bool Step(int word);

private:
    /// A register as an instruction reads it: PCL gives the low byte of the next
    /// instruction's address, as the pipeline has it.
    int Read(int f) const;
    /// Where CALL and GOTO go: their eleven bits, on the page that PCLATH selects.
    int Target(int word) const;
    /// a + b + carryIn through the eight-bit adder: sets C and DC, gives the sum's low byte.
    int Add(int a, int b, int carryIn);
    /// Writes an instruction's result to W or to its register, by the word's d bit.
    void Store(int word, int value);
    /// Takes the return address off the stack; false when there is none.
    bool Return();
};

/// The program words of an assembly by address, -1 where nothing was assembled.
std::vector<int> ProgramWords(const Assembly& a, int size = 0x2000);

/// Every entry under root by its path from there: a regular file with its bytes, a link
/// by its target, anything else by its kind.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

/// What a run of the built command showed and returned.
struct CommandResult {
    int status = -1; // the exit status, -1 when it did not exit
    std::string out;
    std::string err;
};

/// Runs marnolt-convert in dir with args, as a user would but without a shell, so that
/// any byte may stand in an argument; standard input is empty. With noRoom the command
/// may write no byte to any file, as on a full disk; its messages still arrive.
CommandResult RunCommand(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         bool noRoom = false);

/// Writes prog.src and prog.lst (listing omitted when lst is null) and converts them;
/// withoutListing converts from the source alone.
Conversion Convert(const std::string& src, const char* lst = "\r\n", bool withoutListing = false);

/// Converts source lines (joined with CR LF) and gives the body of the output.
std::vector<std::string> Body(const std::vector<std::string>& srcLines,
                              const std::string& lst = "\r\n");

} // namespace marnolt::test
