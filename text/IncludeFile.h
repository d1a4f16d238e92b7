// Where an included file is found: one lookup for the converter and the assembler of the
// source, so that both read the same files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marnolt::text {

/// The file name an include's operand gives: trimmed, without the quotes ('…', "…", <…>)
/// around it and without a comment behind it.
std::string_view IncludeOperandName(std::string_view operand);

/// The file an include names, looked for beside the including file (in includerDir), then
/// in each of dirs in turn. "\" separates folders as "/" does, and each part of the name
/// matches a name that differs from it only in case (programs from DOS), an exact match
/// first. An absolute name is looked for as it is. Empty when no regular file is found.
std::string FindIncludeFile(std::string_view name, const std::string& includerDir,
                            const std::vector<std::string>& dirs);

} // namespace marnolt::text
