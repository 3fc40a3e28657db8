// The ready listeners in a program of their own.
//
//   ready_listeners stderr [all]  StandardErrorListener: one message of each
//                                 kind, removal, and a second listener that
//                                 stays for the closing message.
//   ready_listeners syslog        SyslogListener against a /dev/log socket of
//                                 this process: every datagram syslog(3)
//                                 sent goes to standard output, one a line.
//                                 Exit 77 when the process cannot have a
//                                 /dev of its own (no user namespaces).
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "modules/system/Application.h"
#include "modules/system/Exception.h"
#include "services/Logger.h"
#include "services/StandardErrorListener.h"
#include "services/SyslogListener.h"

namespace {

// One message of each kind, a positioned warning with a non-ASCII name and
// a text with a line break at its end.
void PublishOneOfEach() {
    System::PublishInformation(System::String(u"an information"));
    try {
        COREKIT_RAISE(System::IndexOutOfBoundsException());
    } catch (const System::Exception&) {
    }
    LogWarning(u"W\u00f6rld is %d", 42);
    LogTrace(u"a trace");
    LogWarningAt(SourcePosition(System::String(u"d\u00e9j\u00e0.svg"), 3, 5), u"%s", u"positioned");
    System::PublishWarning(System::String(u"ends in a line break\r\n"));
}

int StandardError(bool all) {
    const SmartPtr<StandardErrorListener> first =
        StandardErrorListener::Install(all ? kWantAllKinds : kWantErrorsAndWarnings);
    PublishOneOfEach();
    if (!first->Remove() || first->Remove())
        return 3;
    LogWarning(u"not written: the listener is gone");
    // Installed and left: the closing message at exit reaches it.
    StandardErrorListener::Install(all ? kWantAllKinds : kWantErrorsAndWarnings);
    LogWarning(u"second listener");
    return 0;
}

bool WriteFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A private /dev with a datagram socket at /dev/log, where syslog(3) writes.
int OwnDevLog() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return -1;
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return -1;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/dev", "tmpfs", 0, "mode=0755") != 0)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

int Syslog() {
    const int log = OwnDevLog();
    if (log < 0) {
        std::fprintf(stderr, "no /dev/log of our own: %s\n", std::strerror(errno));
        return 77;
    }
    std::printf("pid %d\n", static_cast<int>(::getpid()));
    {
        const SmartPtr<SyslogListener> listener = SyslogListener::Install(
            u"corekit-t\u00e9st", kWantAllKinds, platform::SystemLogFacility::Local3);
        PublishOneOfEach();
        listener->Remove();
    }
    LogWarning(u"not logged: the listener is gone");
    // Errors and warnings by default, under the program's name.
    const SmartPtr<SyslogListener> named = SyslogListener::Install();
    LogTrace(u"not logged: traces are not wanted");
    LogWarning(u"under the program's name");
    named->Remove();

    char datagram[4096];
    for (ssize_t n; (n = ::recv(log, datagram, sizeof datagram, 0)) > 0;)
        std::printf("%.*s\n", static_cast<int>(n), datagram);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stderr")
        return StandardError(argc > 2 && std::string(argv[2]) == "all");
    if (mode == "syslog")
        return Syslog();
    return 2;
}
