// The conversions one call of marnolt-convert asks for, and their report.
#pragma once

#include "Options.h"

#include <cstdio>

namespace marnolt {

/// Converts every source of the command line in turn and reports on out (summaries) and
/// err (everything that went wrong), each line naming its file. The result is the exit
/// status: 0 all converted and every line translated, 1 some lines not translated, 2 a
/// file not converted.
int ConvertSources(const TCommandLine& line, std::FILE* out, std::FILE* err);

} // namespace marnolt
