// marnolt-convert: converts Parallax-style PIC sources to MPASM syntax without a window.
#include "Batch.h"
#include "Options.h"
#include "TextFile.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: marnolt-convert [OPTION]... FILE.src...\n"
    "Convert each Parallax-style PIC source, with the SPASM listing made from it\n"
    "(FILE.lst beside it), into MPASM syntax in FILE.asm beside it.\n"
    "\n"
    "  -o, --output=FILE      write the conversion to FILE (one source only)\n"
    "  -d, --output-dir=DIR   write each FILE.asm into DIR instead\n"
    "  -l, --listing=FILE     read the listing from FILE (one source only)\n"
    "  -I, --include-dir=DIR  look for included files in DIR after the including\n"
    "                         file's own folder (may be given more than once)\n"
    "      --without-listing  convert from the source alone, reading no listing: long\n"
    "                         branches select their page with the assembler's PAGESEL\n"
    "  -p, --processor=PART   convert for the processor PART (16f84, PIC16F877 ...),\n"
    "                         whatever the source names\n"
    "      --verify           assemble each output with gpasm and compare its program\n"
    "                         words with the listing's (or, without a listing, with the\n"
    "                         words the source assembles to)\n"
    "      --write-listing=FILE\n"
    "                         write the listing of the source, as the Parallax\n"
    "                         assembler lists it, to FILE (one source only)\n"
    "  -n, --check            convert and report, but write nothing\n"
    "  -q, --quiet            report only what went wrong\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "      --                 take every later argument as a source\n"
    "\n"
    "Each summary (\"FILE: N error(s) were detected during conversion.\") goes to\n"
    "standard output, with a line of totals when several sources are given; where the\n"
    "output could not be written it ends \"; nothing was written.\" (or \"; not\n"
    "everything was written.\" when included files' outputs were). Each line\n"
    "that cannot be translated is reported on standard error as\n"
    "\"FILE:LINE: cannot translate: TEXT\" (or \"cannot translate (REASON): TEXT\") and\n"
    "stands in the output behind an error marker line. A source name written\n"
    "otherwise, because MPASM reserves it or it differs from another only by case,\n"
    "and a directive of another tool kept as a comment (XTAL) are reported as\n"
    "\"FILE:LINE: note: ...\"; a word that is no instruction or directive as\n"
    "\"FILE:LINE: warning: ...\";\n"
    "a source that names no processor as \"FILE: no processor named: ...\".\n"
    "An output that would be the source or its listing is refused.\n"
    "\n"
    "Each Parallax file the program includes (INCLUDE 'GLIBPIC.H') is converted too,\n"
    "into an MPASM include file of its own beside the output, named by its base name\n"
    "with \".inc\" (GLIBPIC.inc), which the output's #include names; its lines are\n"
    "reported at that file's own lines (\"GLIBPIC.H:LINE: ...\"). A run whose outputs\n"
    "would be written over an input or over each other writes nothing.\n"
    "\n"
    "With --verify, each verification's summary (\"FILE: verified: ...\" or\n"
    "\"FILE: not verified: ...\") goes to standard output, and every difference and\n"
    "gpasm message to standard error as \"FILE:LINE: verify: ...\" or\n"
    "\"FILE:LINE: gpasm: ...\", at the source line that wrote it; the assembler of the\n"
    "source reports \"FILE:LINE: assembler: ...\". With --quiet, a summary is shown\n"
    "only when the output is not proven, on standard error.\n"
    "\n"
    "Exit status: 0 every source converted and every line translated (and, with\n"
    "--verify, every output proven); 1 some lines could not be translated, or an\n"
    "output was not proven; 2 a source was not converted, a listing not written,\n"
    "gpasm not found for --verify, or bad usage.\n";

/// An interrupted run leaves no temporary output file behind; then the signal does what
/// it would have done.
extern "C" void OnStopSignal(int signal) {
    marnolt::RemovePendingSave();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv) {
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(stop, OnStopSignal);
    }
    const marnolt::TCommandLine line =
        marnolt::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "marnolt-convert: %s\nTry 'marnolt-convert --help'.\n",
                     line.error.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("marnolt-convert %s\n", MARNOLT_VERSION);
        return 0;
    }
    return marnolt::ConvertSources(line, stdout, stderr);
}
