/*
 * Writes each wanted message to standard error as one UTF-8 line: the kind's name, ": ", then the
 * trimmed text.
 */
#include "services/StandardErrorListener.h"

#include <string>

#include "platform/LogOutput.h"
#include "platform/Utf8.h"

SmartPtr<StandardErrorListener> StandardErrorListener::Install(MessageKindMask kinds) {
    return Add(new StandardErrorListener(kinds));
}

void StandardErrorListener::ReceiveMessage(std::int32_t kind, System::String text) {
    if (!WantsKind(kind))
        return;
    std::string line = KindName(kind);
    line += ": ";
    platform::AppendUtf8(line, TrimmedText(text));
    platform::WriteStandardErrorLine(line);
}
