#pragma once

#include <sys/fsuid.h>
#include <sys/types.h>

namespace files {

// The user the system checks this thread's file permissions against: the
// effective one, unless the thread set another for files alone.
inline uid_t FileSystemUser() {
  // An id that is no user's changes nothing and answers the current one.
  return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
}

}  // namespace files
