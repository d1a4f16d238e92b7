// The report of a run: the messages it showed with the event of each, the counts, the
// outputs, the processor, and the conversion's diagnostics as records.
#include "Harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

/// Records, for each message shown, the event the report gives it and whether the output
/// file existed by then.
class ReportServices : public RecordingServices {
public:
    const TForm1* form = nullptr;
    std::string output;
    std::vector<TRunEvent> events;
    std::vector<bool> outputThere;
    void ShowMessage(MessageKind kind, const std::string& text) override {
        RecordingServices::ShowMessage(kind, text);
        events.push_back(form->Report().messages.back().event);
        outputThere.push_back(fs::exists(output));
    }
};

struct ReportRun {
    ReportServices services;
    TForm1 form{services};
    ReportRun(const std::string& source, const std::string& output) {
        services.file = source;
        services.form = &form;
        services.output = output;
        form.StartButtClick();
    }
};

TEST(RunReport, AProgramOfTwoFilesWithNotesAndFailedLines) {
    TempDir dir;
    WriteFile(dir / "prog.src", "  device pic16f84\r\n"
                                "  include 'lib.src'\r\n"
                                "  xtal 4000000\r\n"
                                "  inc w\r\n"
                                "  include 'gone.src'\r\n"
                                "main nop\r\n");
    WriteFile(dir / "lib.src", "  frob 3\r\n"
                               "  mov w\r\n"
                               "  ret\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    ReportRun run(dir / "prog.src", dir / "prog.asm");
    const TRunReport& r = run.form.Report();
    EXPECT_EQ(r.source, dir / "prog.src");
    EXPECT_TRUE(r.converted);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.lines, 9u);
    EXPECT_EQ(r.errors, 3);
    EXPECT_EQ(r.processor, "pic16f84");
    EXPECT_EQ(r.output, dir / "prog.asm");
    EXPECT_EQ(r.includeOutputs, std::vector<std::string>{dir / "lib.inc"});
    EXPECT_TRUE(fs::exists(dir / "lib.inc"));

    struct Expected {
        std::string file;
        size_t line;
        TSeverity kind;
        bool untranslated;
        std::string text;
    };
    // The notes and warnings first, then the failed lines in the order the program reads
    // them: the included file's where its include stands.
    const std::vector<Expected> expected = {
        {dir / "prog.src", 3, TSeverity::Note, false,
         "'xtal' is no MPASM directive, kept as a comment"},
        {dir / "lib.src", 1, TSeverity::Warning, false,
         "'frob' is no instruction or directive; copied as it stands"},
        {dir / "lib.src", 2, TSeverity::Error, true,
         "MOV takes W, a register or !port, and W, a register or a literal"},
        {dir / "prog.src", 4, TSeverity::Error, true, "W is no file register here"},
        {dir / "prog.src", 5, TSeverity::Error, false, "cannot open include file 'gone.src'"},
    };
    ASSERT_EQ(r.diagnostics.size(), expected.size());
    EXPECT_EQ(r.notes, 2u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const TDiagnostic& d = r.diagnostics[i];
        SCOPED_TRACE(FormatDiagnostic(d));
        EXPECT_EQ(d.origin, TOrigin::Converter);
        EXPECT_EQ(d.place.file, expected[i].file);
        EXPECT_EQ(d.place.line, expected[i].line);
        EXPECT_EQ(d.kind, expected[i].kind);
        EXPECT_EQ(d.untranslated, expected[i].untranslated);
        EXPECT_EQ(d.text, expected[i].text);
    }
    EXPECT_EQ(r.diagnostics[2].line, "  mov w");
    EXPECT_EQ(FormatDiagnostic(r.diagnostics[3]),
              dir / "prog.src" + ":4: cannot translate (W is no file register here):   inc w");

    // The summary alone (a processor is named), shown once the outputs are written.
    ASSERT_EQ(run.services.events, std::vector<TRunEvent>{TRunEvent::Summary});
    EXPECT_EQ(run.services.messages[0].second, "3 error(s) were detected during conversion.");
    EXPECT_EQ(r.messages[0].text, run.services.messages[0].second);
    EXPECT_EQ(run.services.outputThere, std::vector<bool>{true});
}

// Each message the run shows is recorded with its event, in the order shown; a failed
// save still comes after the summary, which was shown before it was known.
TEST(RunReport, TheEventsOfTheMessages) {
    const struct {
        const char* name;
        const char* source;
        bool listing;
        bool outputIsDirectory;
        std::vector<TRunEvent> events;
    } rows[] = {
        {"prog.src", "nop\r\n", true, false, {TRunEvent::Summary, TRunEvent::NoProcessor}},
        {"prog.asm", "nop\r\n", true, false, {TRunEvent::Refusal}},
        {"prog.src", "nop\r\n", false, false, {TRunEvent::ListingMissing}},
        {"prog.src", "  device sx28\r\n", true, false, {TRunEvent::Stopped}},
        {"prog.src",
         "nop\r\n",
         true,
         true,
         {TRunEvent::Summary, TRunEvent::NoProcessor, TRunEvent::Failure}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.source);
        TempDir dir;
        WriteFile(dir / row.name, row.source);
        if (row.listing) {
            WriteFile(dir / "prog.lst", "\r\n");
        }
        if (row.outputIsDirectory) {
            fs::create_directory(dir / "prog.asm");
        }
        ReportRun run(dir / row.name, dir / "out-never-named");
        EXPECT_EQ(run.services.events, row.events);
        const TRunReport& r = run.form.Report();
        ASSERT_EQ(r.messages.size(), run.services.messages.size());
        for (size_t i = 0; i < r.messages.size(); ++i) {
            EXPECT_EQ(r.messages[i].kind, run.services.messages[i].first);
            EXPECT_EQ(r.messages[i].text, run.services.messages[i].second);
        }
        const bool summary = !row.events.empty() && row.events[0] == TRunEvent::Summary;
        EXPECT_EQ(r.converted, summary);
        EXPECT_EQ(r.saved, summary && !row.outputIsDirectory);
    }
}

TEST(RunReport, ASecondRunStartsItsReportAfresh) {
    TempDir dir;
    WriteFile(dir / "prog.src", "  inc w\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    ReportRun run(dir / "prog.src", dir / "prog.asm");
    EXPECT_EQ(run.form.Report().errors, 1);
    WriteFile(dir / "prog.src", "  nop\r\n");
    run.form.StartButtClick();
    EXPECT_EQ(run.form.Report().errors, 0);
    EXPECT_TRUE(run.form.Report().diagnostics.empty());
    EXPECT_EQ(run.form.Report().messages.size(), 2u);
}

} // namespace
} // namespace marnolt::test
