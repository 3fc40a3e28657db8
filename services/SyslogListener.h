// SyslogListener: hands published messages to the system log (syslog(3)),
// where a systemd machine's journal takes them too; errors at priority
// "err", warnings at "warning", information at "info", traces at "debug".
//
//   SyslogListener::Install(u"render-service");      // errors and warnings
//   SyslogListener::Install(u"render-service", kWantAllKinds, platform::SystemLogFacility::Daemon);
//
// Entries carry the ident and the process id; the text is the message as
// published, in UTF-8, without line breaks at its end (the priority says
// its kind). syslog(3) keeps one
// ident per process: a listener installed later with another ident changes
// it for all, and a program that calls openlog(3) itself changes it as
// well. The log is opened when a listener is made and closed when the last
// one is destroyed. Without a syslog daemon or journal the messages are
// lost, as syslog(3) loses them.
#pragma once

#include <string_view>

#include "platform/LogOutput.h"
#include "services/InstalledListener.h"

class COREKIT_API SyslogListener final : public InstalledListener {
public:
    // An empty ident stands for the program's name.
    explicit SyslogListener(
        std::u16string_view ident = {}, MessageKindMask kinds = kWantErrorsAndWarnings,
        platform::SystemLogFacility facility = platform::SystemLogFacility::User);
    ~SyslogListener() override;

    // A new listener, appended to the application's list.
    static SmartPtr<SyslogListener> Install(
        std::u16string_view ident = {}, MessageKindMask kinds = kWantErrorsAndWarnings,
        platform::SystemLogFacility facility = platform::SystemLogFacility::User);

    void ReceiveMessage(std::int32_t kind, System::String text) override;

    SyslogListener(const SyslogListener&) = delete;
    SyslogListener& operator=(const SyslogListener&) = delete;

private:
    platform::SystemLogFacility facility_;
};
