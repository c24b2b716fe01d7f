// The host's file location record: 260 bytes whose first member is the full
// path, NUL-terminated.
#pragma once

struct TonPathSpec2009 {
  char path[260];
};
static_assert(sizeof(TonPathSpec2009) == 260, "the host's path record is 260 bytes");
