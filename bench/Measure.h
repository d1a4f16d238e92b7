// Child processes timed from the outside: wall time, CPU time and peak memory per run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace marnolt::bench {

/// What one run of a child process cost.
struct RunResult {
    bool started = false;
    /// The exit status, or 128 + the signal number when a signal ended it.
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    /// Peak resident memory of the child, in KiB (ru_maxrss of wait4).
    int64_t peakKiB = 0;
    /// Minor page faults: each first touch of a fresh page, costly in a virtual machine.
    int64_t pageFaults = 0;
};

/// Runs argv[0] (searched in PATH) with its standard output and error written to the
/// two files, and the environment extended by env. The benchmark process stays small,
/// so that the memory the child inherits at fork time is not mistaken for its own.
RunResult RunChild(const std::vector<std::string>& argv, const std::string& outPath,
                   const std::string& errPath,
                   const std::vector<std::pair<std::string, std::string>>& env = {});

/// Runs work in a forked child and gives its exit status (or -1), so that the memory it
/// takes never counts towards this process.
int RunForked(const std::function<int()>& work);

int64_t FileSize(const std::string& path);
std::string ReadSmallFile(const std::string& path);
/// The directory of the running program, from /proc/self/exe.
std::string ProgramDirectory();

} // namespace marnolt::bench
