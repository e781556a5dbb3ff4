// SPDX-License-Identifier: MIT
#pragma once
// Writing a file so that a crash or a kill at any moment leaves either the old file or the new one,
// whole: the bytes go to a temporary file beside it, are flushed to the disk, and the temporary file
// is renamed over the old one (a rename within a folder is atomic), then the folder is flushed so the
// rename itself survives a power cut.
//
//   std::string why;
//   if (!writeFileAtomically(path, text, &why)) log.warning("cannot save " + path + ": " + why);
//
// With makeFolder the folder (and its parents) is made when missing. A symbolic link at `path` is replaced by
// the file, not followed. On failure nothing at `path` changes, the temporary file is removed, and *why says
// what failed.
#include <string>
#include <string_view>

namespace rl {

// The temporary files beside `path` that writes killed before their rename left. A write holds a lock
// on its temporary file until the rename, and the kernel drops the lock when the writer dies, so a
// temporary nobody holds belongs to no running copy of the game: it is removed, whatever its age.
// writeFileAtomically calls it; a reader calls it at start.
void removeAbandonedTemporaries(const std::string& path);

bool writeFileAtomically(const std::string& path, std::string_view content, std::string* why,
                         bool makeFolder = false);

}  // namespace rl
