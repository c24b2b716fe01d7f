/*
 * Keeps several documents and nested edits in one host. The current score lives in host.document
 * under the number settings.currentDocument, the others in session.otherDocuments by number, and
 * switching moves scores between the two places instead of copying them. Each started edit holds a
 * full copy of the current document, which EndDocumentEdit drops and CancelDocumentEdit moves back
 * to whichever document it was taken from.
 */
#include "simhost/session.h"

#include <algorithm>
#include <string>
#include <utility>

#include "simhost/host.h"
#include "simhost/snapshot.h"

namespace simhost {

std::vector<std::int16_t> OpenDocuments(const Host &host) {
  // The current document is never a key of otherDocuments, so its number is added first and then
  // sorted in among the map's keys.
  std::vector<std::int16_t> documents = {host.settings.currentDocument};
  for (const auto &other : host.session.otherDocuments) documents.push_back(other.first);
  std::sort(documents.begin(), documents.end());
  return documents;
}

bool SwitchDocument(Host &host, std::int16_t document) {
  if (document == host.settings.currentDocument) return true;
  auto found = host.session.otherDocuments.find(document);
  if (found == host.session.otherDocuments.end()) return false;
  // The next document is moved out and erased before the current one is stored under its own
  // number, so the map never holds the current number.
  Document next = std::move(found->second);
  host.session.otherDocuments.erase(found);
  host.session.otherDocuments.emplace(host.settings.currentDocument, std::move(host.document));
  host.document = std::move(next);
  host.settings.currentDocument = document;
  return true;
}

bool OpenDocument(Host &host, std::int16_t document) {
  if (document <= 0 || document == host.settings.currentDocument) return false;
  // emplace leaves an existing entry alone and answers false, so a number already among the other
  // documents is refused without replacing its score.
  return host.session.otherDocuments.emplace(document, Document()).second;
}

std::map<std::string, RecordBytes> SnapshotDocument(const Document &document) {
  std::map<std::string, RecordBytes> picture;
  for (std::int16_t staff : document.ScoreOrder())
    for (const auto &part : SnapshotStaff(document, staff).parts)
      picture["staff " + std::to_string(staff) + " " + part.first] = part.second;
  for (EXTAG tag : document.Records().Tags())
    for (const auto &record : document.Records().All(tag)) {
      std::string label = "record " + std::to_string(tag);
      // The record's key bytes go into the label so that records sharing a tag get distinct
      // entries in the picture.
      for (std::uint8_t byte : record.first) label += " " + std::to_string(byte);
      picture[label] = *record.second;
    }
  return picture;
}

void StartDocumentEdit(Host &host, const char *name) {
  // A null name is stored as an empty string; editNames keeps every name even after its edit ends
  // or is cancelled.
  host.session.editNames.push_back(name != nullptr ? name : "");
  host.session.openEdits.push_back(OpenEdit{name != nullptr ? name : "", host.settings.currentDocument, host.document});
}

bool EndDocumentEdit(Host &host) {
  if (host.session.openEdits.empty()) return false;
  host.session.openEdits.pop_back();
  return true;
}

bool CancelDocumentEdit(Host &host) {
  if (host.session.openEdits.empty()) return false;
  OpenEdit &edit = host.session.openEdits.back();
  // When the document was switched after the edit started, the saved copy goes back under its
  // number among the other documents rather than replacing the current score.
  if (edit.document == host.settings.currentDocument)
    host.document = std::move(edit.before);
  else
    host.session.otherDocuments[edit.document] = std::move(edit.before);
  host.session.openEdits.pop_back();
  return true;
}

}  // namespace simhost
