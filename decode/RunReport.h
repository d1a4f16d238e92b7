// What a conversion run did, as records the front ends read: the messages it showed, the
// counts, the files written, the processor, and every diagnostic of the conversion.
#pragma once

#include "Diagnostic.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace marnolt {

enum class MessageKind { Information, Error };

/// Which message of the run a message box shows.
enum class TRunEvent : uint8_t {
    Refusal,        // a source, an output or a program the run will not convert or write
    OutputIsInput,  // the output would be written over the source or the listing
    ListingMissing, // the listing the run looked for is not there
    Stopped,        // the conversion stopped: nothing is written
    Summary,        // the conversion is over: how many lines could not be translated
    NoProcessor,    // the conversion is over, and the source names no processor
    Failure,        // the run failed: out of memory, a file that could not be written
};

/// A message the run showed, in its box's kind.
struct TRunMessage {
    MessageKind kind;
    TRunEvent event;
    std::string text;
};

/// The record of the last run.
struct TRunReport {
    std::string source;     // the source file, as chosen
    bool converted = false; // the whole program was converted (saved or not)
    bool saved = false;     // the outputs were written
    size_t lines = 0;       // the program's lines: the source's and its included files'
    int32_t errors = 0;     // the lines that could not be translated
    size_t notes = 0;       // the notes and warnings of the conversion
    std::string processor;  // the processor converted for, lower case; empty: none named
    /// The main output the run writes (or, not writing, would write), named once the source
    /// is accepted; and, once converted, the output of each included file of the program.
    std::string output;
    std::vector<std::string> includeOutputs;
    /// The conversion's notes and warnings, in file and line order, then the lines that
    /// could not be translated, in the order of the program: each at its file (as messages
    /// name it) and line.
    /// A deque: the failed lines go over into it one by one, never held twice.
    std::deque<TDiagnostic> diagnostics;
    /// The messages shown, in order; the questions asked among them.
    std::vector<TRunMessage> messages;
};

} // namespace marnolt
