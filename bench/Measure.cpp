// Child processes timed from the outside: wall time, CPU time and peak memory per run.
#include "Measure.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks and execs a program with its output sent to files, then takes its cost from the clock and
// from wait4. RunChild builds the argument and environment arrays before the fork, so the child
// only has to open files, duplicate descriptors and exec. RunForked uses the same fork-and-wait
// pattern for a function and hands back nothing but an exit status. The file helpers report
// failure through their return value: -1, an empty text or ".".
extern char** environ;

namespace marnolt::bench {

namespace {

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

/// The current environment with env added or replaced, as "NAME=value" texts.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : env) {
            // The "=" takes part in the comparison, so an override of PATH drops "PATH=/bin" but
            // leaves "PATHEXT=x" alone.
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    for (const auto& [name, value] : env) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers lead into the strings of texts, which must outlive the result and stay unchanged
// while it is in use. exec finds the end of the array by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (auto& t : texts) {
        p.push_back(t.data());
    }
    p.push_back(nullptr);
    return p;
}

/// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(char* const* args, char* const* envp, const char* outPath,
                            const char* errPath) {
    const int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
        // RunChild reads 126 and 127 as "did not start". _exit also leaves alone the stdio buffers
        // copied from the parent.
        _exit(126);
    }
    close(out);
    close(err);
    execvpe(args[0], args, envp);
    _exit(127);
}

} // namespace

RunResult RunChild(const std::vector<std::string>& argv, const std::string& outPath,
                   const std::string& errPath,
                   const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> argTexts = argv;
    std::vector<std::string> envTexts = Environment(env);
    const std::vector<char*> args = Pointers(argTexts);
    const std::vector<char*> envp = Pointers(envTexts);
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return result;
    }
    if (pid == 0) {
        ExecChild(args.data(), envp.data(), outPath.c_str(), errPath.c_str());
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            return result;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    // A program that itself exits with 126 or more also counts as not started. Death by a signal
    // counts as started: signal 11 gives status 139.
    result.started = !(WIFEXITED(status) && WEXITSTATUS(status) >= 126);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    result.peakKiB = usage.ru_maxrss;
    result.pageFaults = usage.ru_minflt;
    return result;
}

int RunForked(const std::function<int()>& work) {
    // Text still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        const int status = work();
        // _exit does not flush stdio, so output from work would be lost without this.
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string ReadSmallFile(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t got = 0;
        // Reading stops once the text holds 1 MiB; the rest of a longer file is left out.
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1 << 20)) {
            text.append(buffer, got);
        }
        std::fclose(f);
    }
    return text;
}

std::string ProgramDirectory() {
    std::string path(4096, '\0');
    // readlink adds no terminating zero, so the length it returns has to cut the path.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) {
        return ".";
    }
    path.resize(static_cast<size_t>(n));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace marnolt::bench
