// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up driver: runs the editor and the minimal Qt program in turn, RUNS times each, first on
// the offscreen platform and then on an Xvfb server of its own, and prints for each the median
// wall time from exec to exit and the median peak memory (max RSS), with the editor's ratio to
// the minimal program. Usage: startup EDITOR MINIMAL [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample {
    double ms;
    long rssKb;
};

Sample RunOnce(const char* program) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program, status);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Compare(const char* platform, const char* editor, const char* minimal, int runs) {
    std::vector<double> editorMs, minimalMs;
    std::vector<long> editorKb, minimalKb;
    RunOnce(editor);  // fills the page cache for both
    RunOnce(minimal);
    for (int i = 0; i < runs; ++i) {
        const Sample e = RunOnce(editor);
        const Sample m = RunOnce(minimal);
        editorMs.push_back(e.ms);
        editorKb.push_back(e.rssKb);
        minimalMs.push_back(m.ms);
        minimalKb.push_back(m.rssKb);
    }
    const double em = Median(editorMs), mm = Median(minimalMs);
    const long ek = Median(editorKb), mk = Median(minimalKb);
    std::printf("%-10s start-up  editor %7.1f ms  minimal %7.1f ms  ratio %.3f\n", platform, em, mm,
                em / mm);
    std::printf("%-10s max RSS   editor %7ld KiB minimal %7ld KiB ratio %.3f\n", platform, ek, mk,
                double(ek) / double(mk));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s EDITOR MINIMAL [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 21;
    std::printf("medians of %d interleaved runs each, %ld cores\n", runs,
                sysconf(_SC_NPROCESSORS_ONLN));

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Compare("offscreen", argv[1], argv[2], runs);

    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char display[16] = {};
    const ssize_t got = read(fds[0], display, sizeof display - 1);
    if (got <= 0) {
        std::printf("xvfb       not run: Xvfb did not start\n");
        return 0;
    }
    std::string name = ":" + std::string(display, size_t(got));
    name.erase(name.find_last_not_of("\n") + 1);
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    Compare("xvfb", argv[1], argv[2], runs);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return 0;
}
