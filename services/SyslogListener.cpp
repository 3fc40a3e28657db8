/*
 * Forwards wanted messages to the system log. The constructor opens the log with the ident in
 * UTF-8 and the destructor closes it. ReceiveMessage maps the kind to a priority and writes the
 * trimmed UTF-8 text at the listener's facility.
 */
#include "services/SyslogListener.h"

#include "platform/Utf8.h"

namespace {

// Any kind other than error, warning or trace is logged at Info.
platform::SystemLogPriority PriorityOf(std::int32_t kind) {
    switch (kind) {
        case System::kMessageError:
            return platform::SystemLogPriority::Error;
        case System::kMessageWarning:
            return platform::SystemLogPriority::Warning;
        case System::kMessageTrace:
            return platform::SystemLogPriority::Debug;
        default:
            return platform::SystemLogPriority::Info;
    }
}

}  // namespace

SyslogListener::SyslogListener(std::u16string_view ident, MessageKindMask kinds,
                               platform::SystemLogFacility facility)
    : InstalledListener(kinds), facility_(facility) {
    platform::OpenSystemLog(platform::ToUtf8(ident));
}

SyslogListener::~SyslogListener() {
    platform::CloseSystemLog();
}

SmartPtr<SyslogListener> SyslogListener::Install(std::u16string_view ident, MessageKindMask kinds,
                                                 platform::SystemLogFacility facility) {
    return Add(new SyslogListener(ident, kinds, facility));
}

void SyslogListener::ReceiveMessage(std::int32_t kind, System::String text) {
    if (!WantsKind(kind))
        return;
    platform::WriteSystemLog(facility_, PriorityOf(kind), platform::ToUtf8(TrimmedText(text)));
}
