// OutputFile: the file a save writes to, whatever kind of file the path
// names.
//
// A regular file, or a name that does not exist yet, gets its new contents
// through a ReplacementFile: written beside it and put in its place at
// Commit, so a failed save leaves it as it was (a symbolic link is followed
// to the file it names; the target of a dangling link is created). Anything
// else, a device such as /dev/null or a terminal, a FIFO, a socket's
// stand-in under /proc, is written where it is: opened for writing without
// being created, truncated or replaced, and written as the save goes; Commit
// then only flushes. A FIFO that no process reads is refused at once
// instead of waiting for a reader. A folder is refused.
//
//   OutputFile file;
//   if (Failed(hr = file.Open(path)))
//       ... TakeErrorInfo(hr) says why, when the code alone does not ...
//   ... write to file.Stream() ...
//   if (Failed(hr = file.Commit()))
//       ...
#pragma once

#include <string_view>

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ReplacementFile.h"
#include "platform/com/Stream.h"

namespace platform::com {

class COREKIT_API OutputFile {
public:
    OutputFile() = default;
    // Out of line: the replacement it holds is the library's own.
    ~OutputFile();

    // `path` is a UTF-16 path.
    HResult Open(std::u16string_view path);
    // The stream to write to; none before a successful Open.
    IStream* Stream() const noexcept;
    // Puts a replacement in place, or flushes what was written in place.
    HResult Commit();
    // Whether the path is written where it is rather than replaced.
    bool WritesInPlace() const noexcept { return direct_ != nullptr; }

private:
    HResult OpenInPlace(std::u16string_view path, unsigned kind);

    ReplacementFile replacement_;
    ComPtr<IStream> direct_;
};

}  // namespace platform::com
