// The command line of marnolt-convert: options in the GNU manner, then the sources.
#pragma once

#include <string>
#include <vector>

namespace marnolt {

/// What the command was asked to do; error holds the one-line reason of a bad usage.
struct TCommandLine {
    std::vector<std::string> sources;
    std::string output;                   // -o: the one source's output file
    std::string outputDir;                // -d: the directory every output goes to
    std::string listing;                  // -l: the one source's listing
    std::vector<std::string> includeDirs; // -I: where included files are looked for next
    bool withoutListing = false;          // --without-listing: convert from the source alone
    std::string processor;                // -p: the processor to convert for
    bool verify = false;                  // --verify: assemble each output with gpasm and compare
    std::string writeListing;             // --write-listing: the one source's listing to write
    bool check = false;                   // -n: convert and report, write nothing
    bool quiet = false;                   // -q: errors only
    bool help = false;
    bool version = false;
    std::string error;
};

/// Reads the arguments (without the program's name). Options may stand anywhere before
/// "--"; long ones may be shortened while unambiguous and take their value after "=" or
/// as the next argument; short ones may be grouped, a value following at once or as the
/// next argument. --help and --version end the reading where they stand.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace marnolt
