#include "platform/LogOutput.h"

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>

#include "platform/SystemError.h"

namespace platform {

namespace {

// Restores errno and the last error on the way out.
class ErrorStateKeeper {
public:
    ErrorStateKeeper() : errno_(errno), lastError_(GetLastError()) {}
    ~ErrorStateKeeper() {
        SetLastError(lastError_);
        errno = errno_;
    }
    ErrorStateKeeper(const ErrorStateKeeper&) = delete;
    ErrorStateKeeper& operator=(const ErrorStateKeeper&) = delete;

private:
    int errno_;
    int lastError_;
};

int FacilityCode(SystemLogFacility facility) {
    switch (facility) {
        case SystemLogFacility::User:
            return LOG_USER;
        case SystemLogFacility::Daemon:
            return LOG_DAEMON;
        case SystemLogFacility::Local0:
            return LOG_LOCAL0;
        case SystemLogFacility::Local1:
            return LOG_LOCAL1;
        case SystemLogFacility::Local2:
            return LOG_LOCAL2;
        case SystemLogFacility::Local3:
            return LOG_LOCAL3;
        case SystemLogFacility::Local4:
            return LOG_LOCAL4;
        case SystemLogFacility::Local5:
            return LOG_LOCAL5;
        case SystemLogFacility::Local6:
            return LOG_LOCAL6;
        case SystemLogFacility::Local7:
            return LOG_LOCAL7;
    }
    return LOG_USER;
}

int PriorityCode(SystemLogPriority priority) {
    switch (priority) {
        case SystemLogPriority::Error:
            return LOG_ERR;
        case SystemLogPriority::Warning:
            return LOG_WARNING;
        case SystemLogPriority::Info:
            return LOG_INFO;
        case SystemLogPriority::Debug:
            return LOG_DEBUG;
    }
    return LOG_INFO;
}

// openlog(3) keeps the ident pointer, so the text lives here until the log
// is closed or another ident replaces it. Plain pointers and counts: a
// listener may close the log while statics are destroyed at exit.
std::mutex g_systemLogMutex;
std::string* g_ident = nullptr;
int g_openCount = 0;

void DropIdent() {
    delete g_ident;
    g_ident = nullptr;
}

}  // namespace

void WriteStandardErrorLine(std::string_view line) {
    const ErrorStateKeeper keeper;
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void OpenSystemLog(std::string_view ident) {
    const ErrorStateKeeper keeper;
    const std::lock_guard lock(g_systemLogMutex);
    ++g_openCount;
    if (ident.empty()) {
        // Entries carry the program's name: syslog(3)'s own default.
        if (g_ident) {
            ::closelog();
            DropIdent();
        }
        ::openlog(nullptr, LOG_PID | LOG_NDELAY, LOG_USER);
        return;
    }
    if (g_ident && *g_ident == ident)
        return;
    auto* replacement = new std::string(ident);
    // syslog(3) serialises openlog with its writers: once openlog returns,
    // nothing reads the previous ident any more.
    ::openlog(replacement->c_str(), LOG_PID | LOG_NDELAY, LOG_USER);
    DropIdent();
    g_ident = replacement;
}

void CloseSystemLog() {
    const ErrorStateKeeper keeper;
    const std::lock_guard lock(g_systemLogMutex);
    if (g_openCount == 0 || --g_openCount > 0)
        return;
    ::closelog();
    DropIdent();
}

void WriteSystemLog(SystemLogFacility facility, SystemLogPriority priority, std::string_view text) {
    const ErrorStateKeeper keeper;
    const std::size_t length = std::min<std::size_t>(text.size(), INT_MAX);
    ::syslog(FacilityCode(facility) | PriorityCode(priority), "%.*s", static_cast<int>(length),
             text.data());
}

}  // namespace platform
