// Test helper: runs a function in a forked child process, for cases that
// change what the process may do (resource limits, mount namespaces) or that
// measure what one piece of work costs in memory.
//
//     const ForkedResult r = RunForked([] { return std::string(DoWork() ? "" : "failed"); });
//     EXPECT_EQ(r.report, "");  // r.peakKib: the child's peak resident memory
//
// The child's returned text comes back as the report. A child that ends
// other than by returning (a signal, a crash, exit) has `normal` false and
// its wait status in `status`.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

struct ForkedResult {
    std::string report;
    bool normal = false;
    int status = 0;
    long peakKib = 0;  // ru_maxrss of the child
};

inline ForkedResult RunForked(const std::function<std::string()>& body) {
    ForkedResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.report = "pipe failed";
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string report = body();
        std::size_t written = 0;
        while (written < report.size()) {
            const ssize_t n = write(fds[1], report.data() + written, report.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        // No exit handlers: the parent's objects, copied into the child,
        // are not the child's to destroy.
        _exit(0);
    }
    close(fds[1]);
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.report.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    struct rusage usage {};
    wait4(pid, &result.status, 0, &usage);
    result.normal = WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
    result.peakKib = usage.ru_maxrss;
    return result;
}
