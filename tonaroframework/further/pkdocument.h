// The host's open documents. A scoped visit makes each document current in
// turn, inside an edit of its own, and puts back the document that was
// current before.
#pragma once

#include <cstdint>

#include "tonaroframework/foundation/pkcollection.h"

class PKString;
struct TonPathSpec2009;

class PKDocument : public __PKBase {
 public:
  explicit PKDocument(std::int16_t document) : _document(document) {}
  const char *ClassName() override { return "PKDocument"; }

  // Zeroes the path record and asks the host for the document's location;
  // answers the host's result.
  std::int16_t GetPathSpec(TonPathSpec2009 *spec);
  // Sets `path` to the document's full path (empty when the host has none).
  void GetPath(PKString *path);

  std::int16_t GetID() const { return _document; }
  // The document that was current while a scoped visit switched to this one; 0
  // when none.
  std::int16_t GetSavedDocument() const { return _savedDocument; }
  void _SetSavedDocument(std::int16_t document) { _savedDocument = document; }

 private:
  std::int16_t _document;
  std::int16_t _savedDocument = 0;
};

class PKDocuments : public __PKCollection {
 public:
  static constexpr const char *kDefaultEditText = "Plug-in Edit";

  const char *ClassName() override { return "PKDocuments"; }
  // Replaces the elements by the host's open documents.
  void LoadAll();
  // Visits each document as the current one inside an edit named `text`
  // ("Plug-in Edit" when null), closing the edit whatever the handler
  // answers; answers the number of visits that returned true. Restores the
  // current document, also when the handler stops the visit.
  int ForEachWithScope(PKIteratorHandler *handler, const char *text);
  // Answers element i as a document, or null.
  PKDocument *GetDocumentAt(int index) const { return static_cast<PKDocument *>(GetItemAt(index)); }
};
