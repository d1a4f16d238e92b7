// marnolt-bench: times the headless command on generated programs of growing size and on
// the inputs that punish slow lookups, and compares it with a plain line copy and with a
// run through the window.
#include "Generator.h"
#include "Measure.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace marnolt::bench;

// Generates programs of several kinds, runs the converter on each in child processes and prints a
// table of time, memory and error counts, then growth ratios and comparisons. main turns the
// arguments into Options and hands them to one Bench, whose Run takes each input through Generate,
// Convert, PrintRow and Drop. A Measured record carries the results along that path and ends in
// done_, where neighbouring sizes are compared later. Failures are counted in failed_ and missed
// targets collected in missed_, and both feed the exit status. Comparison text waits in
// comparisons_ so that it does not break up the table.
constexpr const char* kUsage =
    "Usage: marnolt-bench [options]\n"
    "Converts generated programs with marnolt-convert, one child process per run, and\n"
    "prints lines and bytes per second, peak memory, and how the time grows with size.\n"
    "\n"
    "  --convert PATH   the headless command (default: marnolt-convert of this build)\n"
    "  --window CMD     a command that converts through the window; {} stands for the\n"
    "                   .src file (default: marnolt-bench-window of this build, if built)\n"
    "  --no-window      skip the window comparison\n"
    "  --repeat N       runs per input; the fastest counts (default 3)\n"
    "  --scale N        divide every size by N (--quick is --scale 10)\n"
    "  --seed N         seed of the generated programs (default 1)\n"
    "  --only TEXT      only the inputs whose name contains TEXT\n"
    "  --workdir DIR    put the generated files in DIR and keep them\n"
    "  --keep           keep the temporary directory\n"
    "  --check          exit with 1 when a target is missed\n"
    "  --verify         small inputs, one run each: check that every conversion succeeds\n"
    "                   with the expected error count (no timing targets)\n";

constexpr double kMiB = 1024.0 * 1024.0;
// Ten times the size may take eleven times as long, a tenth more than strictly linear growth.
constexpr double kLinearityLimit = 11.0;
constexpr double kCopyRatioLimit = 1.0;
// The text given to Verdict in CompareWithWindow spells out 1.5, so the two must change together.
constexpr double kWindowRatioLimit = 1.5;

struct Options {
    std::string convert;
    // The command already split into words. While it is empty, CompareWithWindow prints a note
    // instead of measuring.
    std::vector<std::string> window;
    bool noWindow = false;
    int repeat = 3;
    int64_t scale = 1;
    uint64_t seed = 1;
    std::string only;
    std::string workdir;
    bool keep = false;
    bool check = false;
    bool verify = false;
};

/// One generated program to convert.
struct Input {
    std::string name;
    ProgramKind kind;
    int64_t size;
    std::string unit; // what size counts
};

/// The fastest of the runs on one input, and what the input and output weighed.
struct Measured {
    Input input;
    // Path without extension, shared by the files of one input, such as DIR/labels-10000; ".src",
    // ".lst" and the others are appended to it.
    std::string base;
    int64_t lines = 0;
    int64_t sourceBytes = 0;
    int64_t listingBytes = 0;
    int64_t outputBytes = 0;
    int64_t expectedErrors = 0;
    // -1 means that no count was found, which keeps a missing summary from matching an expected
    // count of 0.
    int64_t reportedErrors = -1;
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user and system time
    int64_t peakKiB = 0;
    int64_t pageFaults = 0;
    std::string problem; // empty when every run converted as expected

    // Decimal megabytes of 1e6 bytes, while the memory figures count in units of 1024.
    double InputMB() const { return static_cast<double>(sourceBytes + listingBytes) / 1e6; }
    // A fixed 64 MiB plus four times the bytes read and written: files of 10 MiB in all give 64 +
    // 40 = 104 MiB. It needs outputBytes, so it means something only after Convert.
    double LimitMiB() const {
        return 64.0 + 4.0 * static_cast<double>(sourceBytes + listingBytes + outputBytes) / kMiB;
    }
    bool WithinMemory() const { return static_cast<double>(peakKiB) / 1024.0 <= LimitMiB(); }
};

std::string Grouped(int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        const size_t left = digits.size() - i;
        // A comma goes where a multiple of three digits is left: 1234567 gets one before the 2 and
        // one before the 5. The test for "-" keeps -123 from turning into "-,123".
        if (i > 0 && left % 3 == 0 && digits[i - 1] != '-') {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string Fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

/// printf into the end of a text, for the parts of the report printed after the table.
__attribute__((format(printf, 2, 3))) void Appendf(std::string& text, const char* format, ...) {
    // vsnprintf cuts what does not fit, so one call can add at most 1023 characters.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
}

bool ParseCount(const char* text, int64_t& value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // Turns down an empty text, trailing characters as in "12x", numbers out of range, and
    // anything below 1. value keeps its old content then.
    if (errno != 0 || end == text || *end != '\0' || v < 1) {
        return false;
    }
    value = v;
    return true;
}

// Splits at blanks only; quotes have no special meaning, so a path containing a blank cannot be
// one word. Runs of blanks give no empty words.
std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(' ', i);
        if (start == std::string::npos) {
            break;
        }
        // npos is the largest size_t, so min turns "no further blank" into the end of the text.
        const size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        i = end;
    }
    return words;
}

bool IsExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int64_t n = 0;
        // An option that lacks its value, or whose count ParseCount turns down, matches no branch
        // and ends in the error at the bottom. For counts, i therefore moves on only after the
        // parsing succeeded.
        if (arg == "--convert" && hasValue) {
            o.convert = argv[++i];
        } else if (arg == "--window" && hasValue) {
            o.window = SplitBlanks(argv[++i]);
        } else if (arg == "--no-window") {
            o.noWindow = true;
        } else if (arg == "--repeat" && hasValue && ParseCount(argv[i + 1], n)) {
            // The cap comes before the cast, so a huge count cannot overflow an int.
            o.repeat = static_cast<int>(std::min<int64_t>(n, 100));
            ++i;
        } else if (arg == "--scale" && hasValue && ParseCount(argv[i + 1], n)) {
            o.scale = n;
            ++i;
        } else if (arg == "--quick") {
            // Sets the same field as --scale, so whichever comes later on the command line wins.
            o.scale = 10;
        } else if (arg == "--seed" && hasValue && ParseCount(argv[i + 1], n)) {
            o.seed = static_cast<uint64_t>(n);
            ++i;
        } else if (arg == "--only" && hasValue) {
            o.only = argv[++i];
        } else if (arg == "--workdir" && hasValue) {
            o.workdir = argv[++i];
        } else if (arg == "--keep" || arg == "--check" || arg == "--verify") {
            (arg == "--keep" ? o.keep : arg == "--check" ? o.check : o.verify) = true;
        } else {
            std::fprintf(stderr, "marnolt-bench: bad argument '%s'\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        }
    }
    return o;
}

std::string CpuName() {
    const std::string info = ReadSmallFile("/proc/cpuinfo");
    const auto at = info.find("model name");
    if (at == std::string::npos) {
        return "unknown CPU";
    }
    // Skips the colon and the blank behind it, and takes the name up to the end of the line. Only
    // the first processor listed is looked at.
    const auto colon = info.find(':', at);
    const auto end = info.find('\n', at);
    return info.substr(colon + 2, end - colon - 2);
}

/// The error count from the summary line "N error(s) were detected during conversion.".
int64_t ReportedErrors(const std::string& out) {
    const auto at = out.find(" error(s) were detected");
    if (at == std::string::npos) {
        return -1;
    }
    // Walks back over the digits in front of the phrase: for "12 error(s) were detected" start
    // stops at the 1 and the result is 12. With no digit there, start stays at the phrase and the
    // result is -1.
    size_t start = at;
    while (start > 0 && out[start - 1] >= '0' && out[start - 1] <= '9') {
        --start;
    }
    return start == at ? -1 : std::strtoll(out.c_str() + start, nullptr, 10);
}

// Setup has to come first, because it settles the command paths and dir_ on which the other
// methods build. Finish comes last, because it may delete dir_.
class Bench {
public:
    explicit Bench(Options options) : o_(std::move(options)) {}
    int Run();

private:
    bool Setup();
    void Finish();
    std::vector<Input> Inputs() const;
    bool Generate(Measured& m);
    void Convert(Measured& m);
    void Drop(const Measured& m) const;
    void PrintHeader() const;
    void PrintRow(const Measured& m) const;
    void PrintLinearity() const;
    void CompareWithCopy(const Measured& m);
    void CompareWithWindow(const Measured& m);
    void Verdict(const std::string& what, bool ok);

    Options o_;
    std::string dir_;
    // True only for a directory that mkdtemp made. Drop and Finish delete nothing without it, so
    // the files in a --workdir directory stay.
    bool madeDir_ = false;
    // In the order of Inputs, failed ones included, since the growth check compares neighbours.
    std::vector<Measured> done_;
    std::string comparisons_; // printed after the table
    std::vector<std::string> missed_;
    int failed_ = 0;
};

std::vector<Input> Bench::Inputs() const {
    const int64_t s = o_.scale;
    std::vector<Input> inputs;
    if (o_.verify) {
        // Fixed sizes: --scale has no effect with --verify, though --only still applies.
        inputs = {{"program", ProgramKind::Realistic, 3000, "lines"},
                  {"labels", ProgramKind::Labels, 2000, "labels"},
                  {"longcalls", ProgramKind::LongCalls, 2000, "long branches"},
                  {"skips", ProgramKind::Skips, 2000, "skips"},
                  {"longline", ProgramKind::LongLine, 100000, "bytes"}};
    } else {
        // Sizes of one name stand together in growing order, ten times apart, because the growth
        // check pairs each entry with the next. The division drops fractions: a scale of 3 gives
        // 3333, 33333 and 333333 lines.
        inputs = {{"program", ProgramKind::Realistic, 10000 / s, "lines"},
                  {"program", ProgramKind::Realistic, 100000 / s, "lines"},
                  {"program", ProgramKind::Realistic, 1000000 / s, "lines"},
                  {"labels", ProgramKind::Labels, 10000 / s, "labels"},
                  {"labels", ProgramKind::Labels, 100000 / s, "labels"},
                  {"longcalls", ProgramKind::LongCalls, 10000 / s, "long branches"},
                  {"longcalls", ProgramKind::LongCalls, 100000 / s, "long branches"},
                  {"skips", ProgramKind::Skips, 10000 / s, "skips"},
                  {"skips", ProgramKind::Skips, 100000 / s, "skips"},
                  {"longline", ProgramKind::LongLine, 1000000 / s, "bytes"},
                  {"longline", ProgramKind::LongLine, 10000000 / s, "bytes"}};
    }
    // A large scale can bring a size down to 0, as 10000 / 20000 does, and such inputs go. Without
    // --only the search text is empty and is found in each name.
    std::erase_if(inputs, [this](const Input& in) {
        return in.name.find(o_.only) == std::string::npos || in.size < 1;
    });
    return inputs;
}

bool Bench::Setup() {
    if (o_.convert.empty()) {
        o_.convert = ProgramDirectory() + "/../marnolt-convert";
    }
    // Tested before a directory is created, so that a wrong path leaves nothing behind.
    if (!IsExecutable(o_.convert)) {
        std::fprintf(stderr, "marnolt-bench: no headless command at %s (use --convert)\n",
                     o_.convert.c_str());
        return false;
    }
    if (o_.window.empty() && !o_.noWindow) {
        const std::string driver = ProgramDirectory() + "/marnolt-bench-window";
        // A driver that was not built is no error; window stays empty and the report says "not
        // measured".
        if (IsExecutable(driver)) {
            o_.window = {driver, "{}"};
        }
    }
    if (!o_.workdir.empty()) {
        dir_ = o_.workdir;
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        return !ec;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/marnolt-bench-XXXXXX";
    // mkdtemp writes the name it chose over the Xs, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("marnolt-bench: mkdtemp");
        return false;
    }
    dir_ = pattern;
    madeDir_ = true;
    return true;
}

void Bench::Finish() {
    if (madeDir_ && !o_.keep) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    } else {
        std::printf("\nGenerated files kept in %s\n", dir_.c_str());
    }
}

bool Bench::Generate(Measured& m) {
    m.base = dir_ + "/" + m.input.name + "-" + std::to_string(m.input.size);
    // The child cannot hand its counts back through memory, so they travel through this file. The
    // exit status tells only whether the writing worked.
    const std::string info = m.base + ".info";
    // Generated in a child, so that this process stays small: a child inherits the
    // peak memory of the process it was forked from.
    const int status = RunForked([&] {
        const ProgramText text = GenerateProgram(m.input.kind, m.input.size, o_.seed);
        if (!WriteProgram(m.base, text)) {
            return 3;
        }
        std::FILE* f = std::fopen(info.c_str(), "w");
        if (f == nullptr) {
            return 3;
        }
        std::fprintf(f, "%lld %lld\n", static_cast<long long>(text.sourceLines),
                     static_cast<long long>(text.expectedErrors));
        // Buffered text may reach the disk only at this point, so a full disk can first show in
        // the result of fclose.
        return std::fclose(f) == 0 ? 0 : 3;
    });
    long long lines = 0;
    long long errors = 0;
    if (status != 0 ||
        std::sscanf(ReadSmallFile(info).c_str(), "%lld %lld", &lines, &errors) != 2) {
        m.problem = "could not generate the program";
        return false;
    }
    m.lines = lines;
    m.expectedErrors = errors;
    m.sourceBytes = FileSize(m.base + ".src");
    m.listingBytes = FileSize(m.base + ".lst");
    return true;
}

void Bench::Convert(Measured& m) {
    const std::string out = m.base + ".out";
    for (int r = 0; r < o_.repeat; ++r) {
        const RunResult run = RunChild({o_.convert, m.base + ".src"}, out, m.base + ".err");
        // Status 1 is let through, and the comparison of error counts below decides about it.
        // Higher statuses, including 128 and up for a signal, end the measurement at once.
        if (!run.started || run.status > 1) {
            m.problem = "marnolt-convert failed (status " + std::to_string(run.status) +
                        "): " + ReadSmallFile(m.base + ".err").substr(0, 200);
            return;
        }
        // Wall and CPU time are minimised separately and may come from different runs, while the
        // peak is the highest of all runs and the page faults are those of the last. The test for
        // r == 0 is needed because min would otherwise keep the initial 0.
        m.seconds = r == 0 ? run.seconds : std::min(m.seconds, run.seconds);
        m.cpuSeconds = r == 0 ? run.cpuSeconds : std::min(m.cpuSeconds, run.cpuSeconds);
        m.peakKiB = std::max(m.peakKiB, run.peakKiB);
        m.pageFaults = run.pageFaults;
    }
    // Each run truncates the .out file, so this is the count of the last run.
    m.reportedErrors = ReportedErrors(ReadSmallFile(out));
    m.outputBytes = FileSize(m.base + ".asm");
    if (m.reportedErrors != m.expectedErrors) {
        m.problem = "reported " + std::to_string(m.reportedErrors) + " error(s), expected " +
                    std::to_string(m.expectedErrors);
    } else if (m.outputBytes <= 0) {
        m.problem = "no output file";
    }
}

// Frees the disk after each input instead of at the end. It must follow the comparisons, which
// read the .src and .lst files again. A file whose extension is not listed stays until Finish
// removes the directory.
void Bench::Drop(const Measured& m) const {
    if (madeDir_ && !o_.keep) {
        for (const char* ext :
             {".src", ".lst", ".asm", ".out", ".err", ".info", ".copy", ".wout", ".werr"}) {
            std::remove((m.base + ext).c_str());
        }
    }
}

void Bench::PrintHeader() const {
    std::printf("marnolt-bench: %s; %ld processor(s)\n", CpuName().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("headless command: %s; fastest of %d run(s) per input\n\n", o_.convert.c_str(),
                o_.repeat);
    std::printf("| Input | Size | Source lines | Input MB | Output MB | Time s | CPU s | "
                "Lines/s | Input MB/s | Peak MiB | Limit MiB | Page faults | Errors |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    // Lets the header, and later each row, appear at once even when the output goes to a pipe.
    std::fflush(stdout);
}

void Bench::PrintRow(const Measured& m) const {
    if (!m.problem.empty()) {
        std::printf("| %s | %s %s | FAILED: %s |\n", m.input.name.c_str(),
                    Grouped(m.input.size).c_str(), m.input.unit.c_str(), m.problem.c_str());
        std::fflush(stdout);
        return;
    }
    // Keeps the two rates below from dividing by zero.
    const double t = std::max(m.seconds, 1e-9);
    std::printf("| %s | %s %s | %s | %s | %s | %s | %s | %s | %s | %s | %s%s | %s | %s |\n",
                m.input.name.c_str(), Grouped(m.input.size).c_str(), m.input.unit.c_str(),
                Grouped(m.lines).c_str(), Fixed(m.InputMB(), 1).c_str(),
                Fixed(static_cast<double>(m.outputBytes) / 1e6, 1).c_str(),
                Fixed(m.seconds, 3).c_str(), Fixed(m.cpuSeconds, 3).c_str(),
                Grouped(static_cast<int64_t>(static_cast<double>(m.lines) / t)).c_str(),
                Fixed(m.InputMB() / t, 1).c_str(),
                Fixed(static_cast<double>(m.peakKiB) / 1024.0, 1).c_str(),
                Fixed(m.LimitMiB(), 1).c_str(), m.WithinMemory() ? "" : " OVER",
                Grouped(m.pageFaults).c_str(), Grouped(m.reportedErrors).c_str());
    std::fflush(stdout);
}

void Bench::PrintLinearity() const {
    std::printf("\nGrowth of the time with the size (target: at most %.0f at 10 times the "
                "size)\n\n",
                kLinearityLimit);
    std::printf("| Input | Sizes | Time 1x s | Time 10x s | Ratio | CPU ratio | Within |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|\n");
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list, which
    // --only can cause.
    for (size_t i = 0; i + 1 < done_.size(); ++i) {
        const Measured& a = done_[i];
        const Measured& b = done_[i + 1];
        // Neighbours with different names mark the step from one kind to the next. Three sizes of
        // "program" give two rows; if the middle one failed, they give none, as the outer two are
        // never paired.
        if (a.input.name != b.input.name || !a.problem.empty() || !b.problem.empty()) {
            continue;
        }
        const double ratio = b.seconds / std::max(a.seconds, 1e-9);
        // A run with almost no CPU time counts as 1 ms, so 0.02 s against 0 s gives a ratio of 20
        // and not one in the millions.
        const double cpuRatio = b.cpuSeconds / std::max(a.cpuSeconds, 1e-3);
        std::printf("| %s | %s to %s %s | %s | %s | %s | %s | %s |\n", a.input.name.c_str(),
                    Grouped(a.input.size).c_str(), Grouped(b.input.size).c_str(),
                    a.input.unit.c_str(), Fixed(a.seconds, 3).c_str(), Fixed(b.seconds, 3).c_str(),
                    Fixed(ratio, 2).c_str(), Fixed(cpuRatio, 2).c_str(),
                    ratio <= kLinearityLimit ? "yes" : "NO");
    }
    std::fflush(stdout);
}

// Keeps only misses. The text is printed behind "- missed: ", so it has to name the failure, not
// the target.
void Bench::Verdict(const std::string& what, bool ok) {
    if (!ok) {
        missed_.push_back(what);
    }
}

void Bench::CompareWithCopy(const Measured& m) {
    const std::string src = m.base + ".src";
    const std::string lst = m.base + ".lst";
    // The two commands take turns, so that a change in the machine's speed during the
    // benchmark weighs on both alike; the fastest run of each counts.
    double best = 0;
    double bestCpu = 0;
    double convert = 0;
    double convertCpu = 0;
    for (int r = 0; r < o_.repeat; ++r) {
        // Overwrites the .out and .err files of Convert, which has already read what it needs from
        // them.
        const RunResult own = RunChild({o_.convert, src}, m.base + ".out", m.base + ".err");
        if (!own.started || own.status > 1) {
            Appendf(comparisons_, "\nPlain copy: marnolt-convert failed (status %d)\n", own.status);
            // The comparison ends here without a verdict, but counting the failure still makes the
            // exit status 1.
            ++failed_;
            return;
        }
        const RunResult run =
            RunChild({"awk", "{print}", src, lst, lst}, m.base + ".copy", m.base + ".err");
        if (!run.started || run.status != 0) {
            Appendf(comparisons_, "\nPlain copy: awk did not run (status %d)\n", run.status);
            ++failed_;
            return;
        }
        best = r == 0 ? run.seconds : std::min(best, run.seconds);
        bestCpu = r == 0 ? run.cpuSeconds : std::min(bestCpu, run.cpuSeconds);
        convert = r == 0 ? own.seconds : std::min(convert, own.seconds);
        convertCpu = r == 0 ? own.cpuSeconds : std::min(convertCpu, own.cpuSeconds);
    }
    // A converter time of 0.9 s against 1.2 s for awk gives 0.75, which meets the target; anything
    // above 1 misses it.
    const double ratio = convert / std::max(best, 1e-9);
    Appendf(comparisons_,
            "\nPlain line copy of the %s-line program: awk '{print}' prog.src prog.lst "
            "prog.lst > copy, taking turns with marnolt-convert\n\n",
            Grouped(m.lines).c_str());
    comparisons_ += "| awk s (CPU s) | marnolt-convert s (CPU s) | Ratio converter / awk | "
                    "CPU ratio | Target |\n|---:|---:|---:|---:|---|\n";
    Appendf(comparisons_, "| %s (%s) | %s (%s) | %s | %s | at most %.1f: %s |\n",
            Fixed(best, 3).c_str(), Fixed(bestCpu, 3).c_str(), Fixed(convert, 3).c_str(),
            Fixed(convertCpu, 3).c_str(), Fixed(ratio, 2).c_str(),
            Fixed(convertCpu / std::max(bestCpu, 1e-3), 2).c_str(), kCopyRatioLimit,
            ratio <= kCopyRatioLimit ? "met" : "MISSED");
    Verdict("the converter takes longer than the plain copy", ratio <= kCopyRatioLimit);
}

/// The number behind label in the driver's output, or fallback.
double ReportedSeconds(const std::string& out, const std::string& label, double fallback) {
    const auto at = out.find(label);
    // A command that prints no such label is judged by the time of its whole process. "run
    // seconds: " does not occur inside "run cpu seconds: ", so the order of the two lines does not
    // matter.
    return at == std::string::npos ? fallback : std::atof(out.c_str() + at + label.size());
}

/// The window command with the source file in place of "{}" (or behind it).
std::vector<std::string> WindowCommand(std::vector<std::string> argv, const std::string& src) {
    bool placed = false;
    for (auto& a : argv) {
        // Only a word that is exactly "{}" is replaced. A word like "--in={}" stays as it is, and
        // the source file is then added at the end.
        if (a == "{}") {
            a = src;
            placed = true;
        }
    }
    if (!placed) {
        argv.push_back(src);
    }
    return argv;
}

void Bench::CompareWithWindow(const Measured& m) {
    Appendf(comparisons_,
            "\nRun through the window on the %s-line program: ", Grouped(m.lines).c_str());
    if (o_.window.empty()) {
        comparisons_ += "not measured (no window driver: build the target "
                        "marnolt-bench-window, or name a batch command with --window)\n";
        return;
    }
    const std::vector<std::string> argv = WindowCommand(o_.window, m.base + ".src");
    std::vector<std::pair<std::string, std::string>> env;
    // Without a display the offscreen platform of Qt lets the program start all the same. With
    // one, the environment is passed on unchanged.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        env.emplace_back("QT_QPA_PLATFORM", "offscreen");
    }
    double process = 0;
    double run = 0;
    double runCpu = 0;
    for (int r = 0; r < o_.repeat; ++r) {
        const RunResult result = RunChild(argv, m.base + ".wout", m.base + ".werr", env);
        if (!result.started || result.status > 1) {
            Appendf(comparisons_, "the window run failed (status %d): %s\n", result.status,
                    ReadSmallFile(m.base + ".werr").substr(0, 300).c_str());
            ++failed_;
            return;
        }
        // The driver reports the time from Start to the end of the run itself.
        const std::string out = ReadSmallFile(m.base + ".wout");
        const double own = ReportedSeconds(out, "run seconds: ", result.seconds);
        const double ownCpu = ReportedSeconds(out, "run cpu seconds: ", result.cpuSeconds);
        process = r == 0 ? result.seconds : std::min(process, result.seconds);
        run = r == 0 ? own : std::min(run, own);
        runCpu = r == 0 ? ownCpu : std::min(runCpu, ownCpu);
    }
    // The headless time comes from the earlier runs in Convert; the two commands do not take turns
    // here as they do in CompareWithCopy.
    const double ratio = run / std::max(m.seconds, 1e-9);
    Appendf(comparisons_, "%s\n\n", argv[0].c_str());
    comparisons_ += "| Headless s (CPU s) | Window process s | Window run s (CPU s) | "
                    "Ratio run / headless | CPU ratio | Target |\n"
                    "|---:|---:|---:|---:|---:|---|\n";
    Appendf(comparisons_, "| %s (%s) | %s | %s (%s) | %s | %s | at most %.1f: %s |\n",
            Fixed(m.seconds, 3).c_str(), Fixed(m.cpuSeconds, 3).c_str(), Fixed(process, 3).c_str(),
            Fixed(run, 3).c_str(), Fixed(runCpu, 3).c_str(), Fixed(ratio, 2).c_str(),
            Fixed(runCpu / std::max(m.cpuSeconds, 1e-3), 2).c_str(), kWindowRatioLimit,
            ratio <= kWindowRatioLimit ? "met" : "MISSED");
    Verdict("a run through the window takes more than 1.5 times the headless command",
            ratio <= kWindowRatioLimit);
}

int Bench::Run() {
    if (!Setup()) {
        return 2;
    }
    // Has to happen before PrintHeader, which prints the number of runs.
    if (o_.verify) {
        o_.repeat = 1;
    }
    PrintHeader();
    for (const Input& in : Inputs()) {
        Measured m;
        m.input = in;
        std::fprintf(stderr, "converting %s, %s %s ...\n", in.name.c_str(),
                     Grouped(in.size).c_str(), in.unit.c_str());
        // Either step leaves its reason in m.problem when it fails, and that text alone decides
        // below whether the input failed.
        if (Generate(m)) {
            Convert(m);
        }
        PrintRow(m);
        if (!m.problem.empty()) {
            ++failed_;
        } else if (!o_.verify) {
            Verdict(in.name + " " + Grouped(in.size) + ": peak memory over the limit",
                    m.WithinMemory());
            // The same integer division as in Inputs, so the sizes match exactly: with a scale of
            // 10 this picks the program of 10000 lines.
            if (in.kind == ProgramKind::Realistic && in.size == 100000 / o_.scale) {
                CompareWithWindow(m);
            }
            if (in.kind == ProgramKind::Realistic && in.size == 1000000 / o_.scale) {
                CompareWithCopy(m);
            }
        }
        Drop(m);
        // Comes last because m is moved from.
        done_.push_back(std::move(m));
    }
    if (!o_.verify) {
        PrintLinearity();
        for (size_t i = 0; i + 1 < done_.size(); ++i) {
            const Measured& a = done_[i];
            const Measured& b = done_[i + 1];
            if (a.input.name == b.input.name && a.problem.empty() && b.problem.empty()) {
                // Repeats the ratio, floor and limit of PrintLinearity, so that a "NO" in the
                // table and a missed target agree; change both together.
                Verdict(a.input.name + ": time grows faster than the size",
                        b.seconds / std::max(a.seconds, 1e-9) <= kLinearityLimit);
            }
        }
    }
    std::fputs(comparisons_.c_str(), stdout);
    Finish();
    std::printf("\n%d failed run(s), %zu missed target(s)\n", failed_, missed_.size());
    for (const std::string& what : missed_) {
        std::printf("- missed: %s\n", what.c_str());
    }
    // A failed run gives 1 in any case, a missed target only with --check. Status 2 is kept for
    // bad arguments and a failed Setup.
    return failed_ > 0 || (o_.check && !missed_.empty()) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Looked for ahead of the parsing, so that --help also works next to an argument that
    // ParseOptions would turn down.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    return Bench(*options).Run();
}
