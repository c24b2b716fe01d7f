// What the substitute host knows beyond the current score: the document
// window's view, the scrolls, menu commands and selection dialogs asked of
// it, the linked parts, the other open documents and the edits still open
// (each with the document as it was when the edit started, so that a
// cancelled edit puts it back).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "simhost/document.h"

namespace simhost {

class Host;

// The document window's state as HK_GetCurrentWindowInfo reports it.
struct ViewState {
  bool available = true;  // false: the host gives no window information
  std::uint32_t window = 0x00010020;
  std::uint16_t pageView = 0;
  std::int16_t zoom = 100;
  std::int16_t page = 1;
  std::int16_t measure = 1;
};

// One HK_SelectionDialog call.
struct SelectionDialogCall {
  platform::WindowHandle owner;
  std::int16_t kind;
  std::uint16_t preselected;
};

// A linked part: its ID (0 is the score) and name.
struct LinkedPart {
  std::int16_t id;
  std::string name;
};

// An edit started and not yet ended or cancelled.
struct OpenEdit {
  std::string name;
  std::int16_t document;
  Document before;
};

struct Session {
  ViewState view;
  std::vector<std::pair<std::int16_t, std::int16_t>> scrolls;  // HK_ScrollTo: (measure, staff)
  std::vector<std::int32_t> menuCommands;                      // HK_ExecuteMenuItem numbers
  std::int16_t menuAnswer = 1;
  std::vector<SelectionDialogCall> dialogs;
  std::int16_t dialogAnswer = 1;   // 0: the user cancelled
  std::uint16_t dialogChoice = 0;  // the number the user picks; 0 keeps the preselected one
  std::int16_t dialogChanged = 0;  // non-zero: the user changed definitions

  // The linked parts, the score first; the current part's ID.
  std::vector<LinkedPart> parts = {{0, "Score"}};
  std::int16_t currentPart = 0;

  // The open documents other than the current one, by number, and every
  // document's path.
  std::map<std::int16_t, Document> otherDocuments;
  std::map<std::int16_t, std::string> documentPaths;

  // Edits in the order they were started; the last is the innermost.
  std::vector<OpenEdit> openEdits;
  // The name of every edit started, in order.
  std::vector<std::string> editNames;
};

// Answers the numbers of the open documents in ascending order (the current one
// among them).
std::vector<std::int16_t> OpenDocuments(const Host &host);
// Makes an open document the current one (the current score is kept as an
// other document); false for a number that is not open.
bool SwitchDocument(Host &host, std::int16_t document);
// Opens a further document with its own empty score; false when the number is
// taken or not positive.
bool OpenDocument(Host &host, std::int16_t document);

// Answers a byte-for-byte picture of a whole document: every staff's
// snapshot (see snapshot.h) and every record, by label. Equal pictures mean
// equal documents as far as the services can tell.
std::map<std::string, RecordBytes> SnapshotDocument(const Document &document);

// Opens an edit of the current document, remembering it as it is now.
void StartDocumentEdit(Host &host, const char *name);
// Keeps the innermost edit's changes; false when no edit is open.
bool EndDocumentEdit(Host &host);
// Puts the innermost edit's document back as it was at its start; false when no
// edit is open.
bool CancelDocumentEdit(Host &host);

}  // namespace simhost
