// LogOutput: where the ready message listeners of services/ write: standard
// error and the system log (syslog(3); on a systemd machine the journal
// takes what syslog is given).
//
// Neither writer changes errno or the thread's last error, and neither
// reports failure: a log that cannot be written must not disturb the code
// that published the message.
#pragma once

#include <string_view>

namespace platform {

// Writes `line` and a line feed to standard error in one write(2) call
// when possible, so that lines of concurrent writers do not mix.
void WriteStandardErrorLine(std::string_view line);

enum class SystemLogFacility {
    User,
    Daemon,
    Local0,
    Local1,
    Local2,
    Local3,
    Local4,
    Local5,
    Local6,
    Local7
};
enum class SystemLogPriority { Error, Warning, Info, Debug };

// The system log has one identity per process (openlog(3)): the ident
// entries carry, with the process id. OpenSystemLog sets it ("" for the
// program's name) and counts; CloseSystemLog closes the log at the last
// close. A later open with another ident changes it for every writer.
void OpenSystemLog(std::string_view ident);
void CloseSystemLog();
// One entry of UTF-8 text, taken as it is (no format directives).
void WriteSystemLog(SystemLogFacility facility, SystemLogPriority priority, std::string_view text);

}  // namespace platform
