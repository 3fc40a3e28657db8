// ReplacementFile: new contents for a file, written beside it and put in
// its place in one step.
//
// Open creates an empty file with a unique name in the target's folder and
// hands out a stream on it; Commit makes what was written durable and
// renames that file over the target. Until Commit the target is untouched.
// A replacement destroyed without a successful Commit removes its file, so
// a write that fails half-way leaves neither a changed target nor a stray
// file behind.
//
//   ReplacementFile file;
//   if (Failed(file.Open(path)))
//       ...                        // the folder is missing, not writable, ...
//   ... write to file.Stream() ...
//   if (Failed(file.Commit()))
//       ...
//
// Like a FileStream writer that denies writing (FileStream.h), Open takes an
// exclusive non-blocking flock on an existing target and keeps it until the
// replacement ends; a target that another such open holds is refused with
// E_SHARING_VIOLATION; so is, with E_ACCESSDENIED, a target the caller may
// not write, although the rename itself would only need the folder's
// permission. The new file gets the permission bits (and, where the process
// may, the owner) of the target it replaces, or those a newly created file
// gets. A target that is a symbolic link is resolved: the file it names is
// replaced (or, for a dangling link, created), the link stays. Only regular
// files are replaced; OutputFile.h writes other kinds of files in place.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

namespace platform::com {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // `target` is a UTF-16 path. A target that is a folder, a device, a FIFO
    // or anything else but a regular file is refused with E_ACCESSDENIED.
    HResult Open(std::u16string_view target);
    // The stream on the new file; none before Open.
    IStream* Stream() const noexcept { return stream_.Get(); }
    // Flushes the new file to disk and renames it over the target.
    HResult Commit();

private:
    void Discard() noexcept;

    std::string target_;     // native paths
    std::string temporary_;  // empty when there is no file to remove
    int targetLock_ = -1;
    ComPtr<IStream> stream_;
};

}  // namespace platform::com
