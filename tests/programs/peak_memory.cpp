// Test program: runs a program and writes its peak resident memory to a
// file, for tests that bound what a piece of work costs.
//
//   peak_memory REPORT PROGRAM [ARGUMENT...]
//
// REPORT receives "<KiB>\n"; the exit status is the program's (128 + the
// signal when one ended it). The program is started from this small process
// and not from the test: a child forked from a large process carries that
// process's resident pages in its peak until it executes another program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory REPORT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 2;
    if (FILE* report = std::fopen(argv[1], "w")) {
        std::fprintf(report, "%ld\n", usage.ru_maxrss);
        std::fclose(report);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
