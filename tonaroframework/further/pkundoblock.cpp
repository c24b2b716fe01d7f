#include "tonaroframework/further/pkundoblock.h"

#include "tonaroframework/foundation/pkstring.h"
#include "tonaropdk/hkbinding.h"
#include "tonaropdk/hkservices.h"

bool PKUndoBlock::Execute(__PKUndoBlockHandler *handler, PKString *name) {
  if (handler == nullptr) return false;
  if (HK_StartTonaroEdit(name != nullptr ? name->GetCString() : "", kTonaroFrameworkVersion) == 0) {
    // The refused edit was counted as open; it is not, and the host must not
    // be asked to cancel an edit it never opened.
    if (TonaroEditDepth > 0) --TonaroEditDepth;
    return false;
  }
  const bool succeeded = handler->ExecuteEdit();
  if (succeeded)
    HK_EndTonaroEdit(kTonaroFrameworkVersion);
  else
    HK_CancelTonaroEdit(kTonaroFrameworkVersion);
  return succeeded;
}
