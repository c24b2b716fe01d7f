/*
 * Maps host document numbers to objects. A document asks the host for its path, and the collection
 * fills itself by walking the host's chain of documents. A scoped visit wraps each handler call in
 * a switch of the current document and an edit, then undoes both in reverse order.
 */
#include "tonaroframework/further/pkdocument.h"

#include <cstring>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaropdk/hkbinding.h"
#include "tonaropdk/hkservices.h"
#include "tonaropdk/pathspec.h"

namespace {
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
// The host's answer that stands for the current document.
constexpr std::int16_t kCurrentDocument = -1;
}  // namespace

std::int16_t PKDocument::GetPathSpec(TonPathSpec2009 *spec) {
  if (spec == nullptr) return 0;
  // Zeroing first leaves an empty path when the host writes nothing.
  std::memset(spec, 0, sizeof *spec);
  return HK_GetDocumentPath(_document, spec, kVersion);
}

void PKDocument::GetPath(PKString *path) {
  if (path == nullptr) return;
  TonPathSpec2009 spec;
  GetPathSpec(&spec);
  // The host need not terminate the path, so its last byte is forced to 0.
  spec.path[sizeof spec.path - 1] = 0;
  path->SetCString(spec.path);
}

void PKDocuments::LoadAll() {
  ClearAll();
  std::int16_t previous = 0;
  // A host that repeats itself must not hold the list forever: numbers are
  // 16-bit.
  for (int guard = 0; guard <= 0xFFFF; ++guard) {
    const std::int16_t next = HK_GetNextZorvanDocument(previous, kVersion);
    if (next == 0) break;
    // The host answers -1 for the current document; the element keeps that document's real number
    // instead.
    Add(new PKDocument(next == kCurrentDocument ? HK_GetCurrentZorvanDocument(kVersion) : next));
    previous = next;
  }
}

int PKDocuments::ForEachWithScope(PKIteratorHandler *handler, const char *text) {
  if (handler == nullptr) return 0;
  int visited = 0;
  for (int i = 0; i < GetCount(); ++i) {
    PKDocument *document = GetDocumentAt(i);
    if (document == nullptr) continue;
    document->_SetSavedDocument(HK_GetCurrentZorvanDocument(kVersion));
    HK_SetCurrentZorvanDocument(document->GetID(), kVersion);
    HK_StartTonaroEdit(text != nullptr ? text : kDefaultEditText, kVersion);
    const bool goOn = handler->Iterate(document);
    HK_EndTonaroEdit(kVersion);
    HK_SetCurrentZorvanDocument(document->GetSavedDocument(), kVersion);
    document->_SetSavedDocument(0);
    // A false answer ends the walk only after the edit is closed and the document restored, and it
    // is not counted.
    if (!goOn) break;
    ++visited;
  }
  return visited;
}
