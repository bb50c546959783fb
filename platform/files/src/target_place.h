#pragma once

#include <string>

#include "descriptor.h"

namespace files {

// Where a file to be written lies: its folder, open, and its name there,
// found by following every symbolic link on the way as the system would.
// The name need not exist yet; it is no link.
struct TargetPlace {
  OwnedDescriptor folder;
  std::string name;
};

// The place `path` leads to. In a folder that everyone may add to but only
// owners remove from (sticky and writable by all, as /tmp), a link is
// followed only when this user or the folder's owner made it: the rule the
// system itself can be set to apply, applied here whatever its setting, so
// that no other user can lead a save onto a file of this user's elsewhere.
// Throws FileError (writing, naming `path`) for a link refused so, a missing
// folder, a path that names a folder, too many links, ....
TargetPlace LocateTarget(const std::string& path);

}  // namespace files
