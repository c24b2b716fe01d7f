/*
 * LoadAll walks the host's part list, starting from the score. ForEachWithScope makes each part of
 * the current document the host's current part during its handler call. It keeps the earlier
 * current part in that part's saved slot and puts it back straight after the call.
 */
#include "tonaroframework/further/pkpart.h"

#include "tonaropdk/hkbinding.h"
#include "tonaropdk/hkservices.h"

namespace {
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
}  // namespace

bool PKPart::IsIdentical(__PKBase *other) {
  auto *part = dynamic_cast<PKPart *>(other);
  return part != nullptr && part->_partID == _partID && part->_document == _document;
}

PKString *PKPart::GetName() {
  // Hosts at or below this version are not asked, and the name is set to a fixed text.
  if (RunningTonaroVersion > kLastVersionWithoutPartNames)
    _name.SetCString(HK_GetPartName(_partID, kVersion));
  else
    _name.SetCString("Not available (due to a bug)");
  return &_name;
}

void PKParts::LoadAll() {
  ClearAll();
  const std::int16_t document = HK_GetCurrentZorvanDocument(kVersion);
  std::int16_t part = PKPart::kScore;
  // A host that repeats itself must not hold the list forever: IDs are 16-bit.
  for (int guard = 0; part != -1 && guard <= 0xFFFF; ++guard) {
    Add(new PKPart(part, document));
    part = HK_GetNextPartID(part, kVersion);
  }
}

int PKParts::ForEachWithScope(PKIteratorHandler *handler) {
  if (handler == nullptr || !handler->PreIterate()) return 0;
  int visited = 0;
  for (int i = 0; i < GetCount(); ++i) {
    PKPart *part = GetPartAt(i);
    if (part == nullptr) continue;
    // A part is switched only when it is in the current document and its saved slot is empty, so a
    // part already switched is not switched again.
    if (part->GetDocumentID() == HK_GetCurrentZorvanDocument(kVersion) && part->GetSavedPart() == -1) {
      part->_SetSavedPart(HK_GetCurrentPartID(kVersion));
      HK_SetCurrentPartID(part->GetID(), kVersion);
    }
    const bool goOn = handler->Iterate(part);
    // Restoring only when a part was saved, then clearing the slot to -1, lets a later visit
    // switch to the part again.
    if (part->GetSavedPart() != -1 && part->GetDocumentID() == HK_GetCurrentZorvanDocument(kVersion)) {
      HK_SetCurrentPartID(part->GetSavedPart(), kVersion);
      part->_SetSavedPart(-1);
    }
    // A false answer breaks out before the increment, so visited counts only the calls that
    // returned true.
    if (!goOn) break;
    ++visited;
  }
  handler->PostIterate();
  return visited;
}

PKPart *PKParts::GetCurrent() {
  const std::int16_t current = HK_GetCurrentPartID(kVersion);
  const std::int16_t document = HK_GetCurrentZorvanDocument(kVersion);
  for (int i = 0; i < GetCount(); ++i) {
    PKPart *part = GetPartAt(i);
    if (part != nullptr && part->GetID() == current && part->GetDocumentID() == document) return part;
  }
  return nullptr;
}

PKPart *PKParts::GetScore() {
  for (int i = 0; i < GetCount(); ++i) {
    PKPart *part = GetPartAt(i);
    if (part != nullptr && part->GetID() == PKPart::kScore) return part;
  }
  return nullptr;
}
