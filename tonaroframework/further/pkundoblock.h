// One edit of the current document that the host can undo as one step, or
// that is dropped when it fails.
#pragma once

#include "tonaroframework/foundation/pkbase.h"

class PKString;

// The caller's edit.
class __PKUndoBlockHandler : public __PKBase {
 public:
  const char *ClassName() override { return "__PKUndoBlockHandler"; }
  // Makes the edit; answers whether it succeeded.
  virtual bool ExecuteEdit() = 0;
};

class PKUndoBlock {
 public:
  // Runs the handler's edit inside a host edit named `name`: kept when it
  // succeeds, cancelled when it fails. False without calling the handler when
  // the host refuses to open the edit; otherwise the handler's answer.
  bool Execute(__PKUndoBlockHandler *handler, PKString *name);
};
