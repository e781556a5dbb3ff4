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

bool writeFileAtomically(const std::string& path, std::string_view content, std::string* why,
                         bool makeFolder = false);

}  // namespace rl
