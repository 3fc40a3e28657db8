// MessagePosition: the source position behind a published warning or error.
//
// LogWarningAt and RaiseCoreErrorAt publish texts that start with
// "<name> (<line>,<column>):". A listener that shows positions its own way
// (a tool printing "FILE:LINE:COL: warning: TEXT" for editors to jump to)
// asks for the position instead of parsing the text, while it receives the
// message:
//
//   void ReceiveMessage(std::int32_t kind, System::String text) override {
//       if (const auto at = MessagePosition::Of(text)) {
//           Show(at->position.sourceName, at->position.Line(), at->position.Column(),
//                text.View().substr(at->prefixLength));
//       }
//   }
//
// The answer is there only during the publication, on the publishing
// thread, and for the text as the listener received it (or a copy of it):
// a changed text has a buffer of its own and no position. Texts published in
// any other way have none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "services/SourcePosition.h"

struct MessagePosition {
    SourcePosition position;
    // The units of the "<name> (<line>,<column>):" prefix at the start of
    // the text; the message proper follows.
    std::size_t prefixLength = 0;

    // The position of `text` when it is a positioned message being published
    // on this thread.
    COREKIT_API static std::optional<MessagePosition> Of(const System::String& text);

    // Publishes `text` at `kind` through Logger::Write, with `position` and
    // `prefixLength` there for MessagePosition::Of while the listeners run.
    COREKIT_API static void Publish(std::int32_t kind, const System::String& text,
                                    const SourcePosition& position, std::size_t prefixLength);
};
