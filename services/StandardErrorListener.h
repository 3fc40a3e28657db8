// StandardErrorListener: writes published messages to standard error, one
// line each, the kind first: "warning: TEXT", "error: TEXT" ("trace: ",
// "info: " for the kinds the program asks for too).
//
//   StandardErrorListener::Install();                             // errors, warnings
//   StandardErrorListener::Install(kWantErrorsAndWarnings | kWantTraces);
//
// Text goes out as UTF-8, line breaks at its end dropped; each line is one
// write, so the lines of threads and processes sharing the terminal do not
// mix. A failing write is ignored.
#pragma once

#include "services/InstalledListener.h"

class COREKIT_API StandardErrorListener final : public InstalledListener {
public:
    explicit StandardErrorListener(MessageKindMask kinds = kWantErrorsAndWarnings) noexcept
        : InstalledListener(kinds) {}

    // A new listener for `kinds`, appended to the application's list.
    static SmartPtr<StandardErrorListener> Install(MessageKindMask kinds = kWantErrorsAndWarnings);

    void ReceiveMessage(std::int32_t kind, System::String text) override;
};
