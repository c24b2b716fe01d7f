// The linked parts of the current document. A scoped visit makes each part
// the host's current part while the handler looks at it, and puts back the
// part that was current before.
#pragma once

#include <cstdint>

#include "tonaroframework/foundation/pkcollection.h"
#include "tonaroframework/foundation/pkstring.h"

class PKPart : public __PKBase {
 public:
  // The score's part ID.
  static constexpr std::int16_t kScore = 0;
  // The first host that answers part names correctly is above this version.
  static constexpr std::uint32_t kLastVersionWithoutPartNames = 0x10FFFFFF;

  PKPart(std::int16_t partID, std::int16_t document) : _partID(partID), _document(document) {}
  const char *ClassName() override { return "PKPart"; }
  // True when the other is a part with the same part ID of the same document.
  bool IsIdentical(__PKBase *other) override;
  ~PKPart() override = default;

  // Fills the name from the host (a fixed text on hosts that cannot answer it)
  // and answers it.
  PKString *GetName();
  std::int16_t GetID() const { return _partID; }
  std::int16_t GetDocumentID() const { return _document; }
  // The part that was current while a scoped visit switched to this one; -1
  // when none.
  std::int16_t GetSavedPart() const { return _savedPart; }
  void _SetSavedPart(std::int16_t part) { _savedPart = part; }

 private:
  PKString _name;
  std::int16_t _partID;
  std::int16_t _document;
  std::int16_t _savedPart = -1;
};

class PKParts : public __PKCollection {
 public:
  const char *ClassName() override { return "PKParts"; }
  // Replaces the elements by the score and every linked part of the current
  // document.
  void LoadAll();
  // Visits each part as the host's current part (parts of another document
  // as they are); answers the number of visits that returned true. Restores
  // the current part, also when the handler stops the visit.
  int ForEachWithScope(PKIteratorHandler *handler);
  // Answers the part that is current in the current document, or null.
  PKPart *GetCurrent();
  // Answers the score's entry, or null.
  PKPart *GetScore();
  // Answers element i as a part, or null.
  PKPart *GetPartAt(int index) const { return static_cast<PKPart *>(GetItemAt(index)); }
};
