// Golden files: tests/golden/NAME.src and NAME.lst convert to exactly NAME.asm through the
// headless command. Set MARNOLT_KEEP_GOLDEN=DIR to keep what was produced in DIR.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(MARNOLT_SOURCE_DIR) / "tests" / "golden";

// Each .src file makes one case, so a new case needs only its three files. Directory order is
// unspecified, and sorting keeps the order of the tests stable.
std::vector<std::string> GoldenCases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        if (entry.path().extension() == ".src") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

// The inputs are copied so that the command writes its .asm beside the copies and cannot overwrite
// the expected file.
TEST_P(Golden, ConvertsToTheExpectedBytes) {
    const std::string name = GetParam();
    TempDir dir;
    fs::copy_file(kGolden / (name + ".src"), dir / (name + ".src"));
    fs::copy_file(kGolden / (name + ".lst"), dir / (name + ".lst"));
    const std::string command = "cd '" + dir.path().string() + "' && '" MARNOLT_CONVERT "' '" +
                                name + ".src' > /dev/null 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // Status 1 still goes on to the comparison. Anything higher stops here, including the shell's
    // 127 for a command it cannot find.
    ASSERT_LE(WEXITSTATUS(raw), 1) << "not converted";
    const std::string produced = dir / (name + ".asm");
    const std::string expected = (kGolden / (name + ".asm")).string();
    // The copy is made before the comparison, so it is kept whether or not the bytes match.
    if (const char* keep = std::getenv("MARNOLT_KEEP_GOLDEN"); keep != nullptr) {
        fs::create_directories(keep);
        fs::copy_file(produced, fs::path(keep) / (name + ".asm"),
                      fs::copy_options::overwrite_existing);
    }
    if (ReadFile(produced) != ReadFile(expected)) {
        const std::string diff =
            "diff -u '" + expected + "' '" + produced + "' > '" + (dir / "diff.txt") + "' 2>&1";
        // diff exits with 1 when the files differ, which is the expected case here.
        [[maybe_unused]] const int ignored = std::system(diff.c_str());
        ADD_FAILURE() << name << ".asm differs:\n" << ReadFile(dir / "diff.txt");
    }
}

// The file stem becomes the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace marnolt::test
