// Linked parts, open documents and undo blocks against the substitute host's
// parts, documents and real undo: scoped visits switch and switch back, and a
// failed edit leaves the document as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../records/recordtestsupport.h"
#include "simhost/session.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkdocument.h"
#include "tonaroframework/further/pkpart.h"
#include "tonaroframework/further/pkundoblock.h"
#include "tonaroframework/score/pkstaff.h"
#include "tonaropdk/hkbinding.h"
#include "tonaropdk/hkservices.h"
#include "tonaropdk/pathspec.h"

namespace {

class PartsAndDocumentsTest : public RecordsTest {
 protected:
  void SetUp() override {
    // The part IDs 0, 3 and 5 are not consecutive, so the tests can tell a list index from a part
    // ID. ID 0 is the score, and part 5 starts as current.
    host.session.parts = {{0, "Score"}, {3, "Flute"}, {5, "Oboe"}};
    host.session.currentPart = 5;
  }
  // SetTonaroFrameworkVersion changes a setting that outlives the test, so a test that lowers the
  // version would otherwise carry it into the next test.
  void TearDown() override { SetTonaroFrameworkVersion(kTonaroFrameworkVersion); }
};

// Records each visit: the part or document visited and what the host had
// current then.
class Visitor : public PKIteratorHandler {
 public:
  // stopAfter caps the accepted visits. Iterate answers false on the visit that brings the count
  // to stopAfter, so Visitor(2) accepts its first visit and refuses its second. The default of
  // 1000 never stops the short lists here.
  explicit Visitor(int stopAfter = 1000) : _stopAfter(stopAfter) {}
  bool Iterate(__PKBase *object) override {
    // Each record pairs the visited ID with what the host had current at that moment, so "3@5"
    // would mean part 3 was visited while part 5 stayed current.
    if (auto *part = dynamic_cast<PKPart *>(object)) {
      visits.push_back(std::to_string(part->GetID()) + "@" +
                       std::to_string(HK_GetCurrentPartID(kTonaroFrameworkVersion)));
    } else if (auto *document = dynamic_cast<PKDocument *>(object)) {
      // For a document, the staff count of the host's current document is added, which shows whose
      // contents are live during the visit.
      visits.push_back(std::to_string(document->GetID()) + "@" +
                       std::to_string(HK_GetCurrentZorvanDocument(kTonaroFrameworkVersion)) + " staves " +
                       std::to_string(simhost::Host::Current()->document.StaffCount()));
    }
    return int(visits.size()) < _stopAfter;
  }
  // posts counts the PostIterate calls, which lets a test see whether the closing step of an
  // iteration ran.
  void PostIterate() override { ++posts; }
  std::vector<std::string> visits;
  int posts = 0;

 private:
  int _stopAfter;
};

TEST_F(PartsAndDocumentsTest, PartsAreListedScoreFirstAndVisitedAsTheCurrentPart) {
  PKParts parts;
  // LoadAll asks the host for its parts. The score comes first, then the other parts in the host's
  // order.
  parts.LoadAll();
  ASSERT_EQ(3, parts.GetCount());
  EXPECT_EQ(0, parts.GetPartAt(0)->GetID());
  EXPECT_EQ(3, parts.GetPartAt(1)->GetID());
  EXPECT_EQ(5, parts.GetPartAt(2)->GetID());
  EXPECT_EQ(parts.GetPartAt(0), parts.GetScore());
  EXPECT_EQ(parts.GetPartAt(2), parts.GetCurrent());
  EXPECT_TRUE(parts.GetPartAt(1)->IsIdentical(parts.GetPartAt(1)));
  EXPECT_FALSE(parts.GetPartAt(1)->IsIdentical(parts.GetPartAt(2)));

  Visitor all;
  // ForEachWithScope makes each part current before visiting it and returns the number of visits
  // the handler accepted. After a full pass PostIterate runs once, and the part that was current
  // before, 5, is current again.
  EXPECT_EQ(3, parts.ForEachWithScope(&all));
  EXPECT_EQ(std::vector<std::string>({"0@0", "3@3", "5@5"}), all.visits);
  EXPECT_EQ(1, all.posts);
  EXPECT_EQ(5, host.session.currentPart);

  // Starting from part 3 checks that the part put back is the one current at the start, not the
  // last one in the list.
  host.session.currentPart = 3;
  Visitor refusesSecond(2);
  // The handler refuses its second visit, so the result is 1 even though two visits were recorded.
  EXPECT_EQ(1, parts.ForEachWithScope(&refusesSecond));
  EXPECT_EQ(std::vector<std::string>({"0@0", "3@3"}), refusesSecond.visits);
  EXPECT_EQ(3, host.session.currentPart) << "the current part is put back when the handler stops";
  // Every part answers -1 from GetSavedPart afterwards, so no part keeps a saved switch once its
  // visit is over.
  for (int i = 0; i < parts.GetCount(); ++i) EXPECT_EQ(-1, parts.GetPartAt(i)->GetSavedPart());
}

TEST_F(PartsAndDocumentsTest, PartsOfAnotherDocumentAreVisitedWithoutSwitching) {
  PKParts parts;
  parts.LoadAll();
  ASSERT_TRUE(simhost::OpenDocument(host, 2));
  // The parts were loaded while document 1 was current. With document 2 current they are visited
  // while part 5 stays current, and HK_SetCurrentPartID is never called.
  ASSERT_TRUE(simhost::SwitchDocument(host, 2));
  Visitor all;
  EXPECT_EQ(3, parts.ForEachWithScope(&all));
  EXPECT_EQ(std::vector<std::string>({"0@5", "3@5", "5@5"}), all.visits);
  EXPECT_EQ(0u, host.CallCount("HK_SetCurrentPartID"));
}

TEST_F(PartsAndDocumentsTest, APartsNameComesFromHostsThatAnswerItCorrectly) {
  PKPart flute(3, 1);
  // Below host version 0x11000000 the part's name is a fixed text, not the host's answer. From
  // 0x11000000 on, the host's name for part 3, "Flute", comes back.
  SetTonaroFrameworkVersion(0x10FFFFFF);
  EXPECT_STREQ("Not available (due to a bug)", flute.GetName()->GetCString());
  SetTonaroFrameworkVersion(0x11000000);
  EXPECT_STREQ("Flute", flute.GetName()->GetCString());
}

TEST_F(PartsAndDocumentsTest, HostsWithoutPartServicesListOnlyTheScore) {
  // With both part services withheld, LoadAll lists only the score, ID 0, and no part counts as
  // current.
  host.Withhold("HK_GetNextPartID");
  host.Withhold("HK_GetCurrentPartID");
  PKParts parts;
  parts.LoadAll();
  ASSERT_EQ(1, parts.GetCount());
  EXPECT_EQ(0, parts.GetPartAt(0)->GetID());
  EXPECT_EQ(nullptr, parts.GetCurrent());
}

TEST_F(PartsAndDocumentsTest, DocumentsAreVisitedEachInItsOwnEditAndTheCurrentOneIsPutBack) {
  // Document 1 gets one staff and document 4 gets two, so the staff count in each visit shows
  // which document was current.
  host.document.AddStaff();
  ASSERT_TRUE(simhost::OpenDocument(host, 2));
  ASSERT_TRUE(simhost::OpenDocument(host, 4));
  host.session.otherDocuments.at(4).AddStaff();
  host.session.otherDocuments.at(4).AddStaff();
  // Document 2 is made current while documents 1 and 4 stay open, so visiting the others means
  // switching away from it and back.
  ASSERT_TRUE(simhost::SwitchDocument(host, 2));

  PKDocuments documents;
  documents.LoadAll();
  ASSERT_EQ(3, documents.GetCount());
  EXPECT_EQ(1, documents.GetDocumentAt(0)->GetID());
  EXPECT_EQ(2, documents.GetDocumentAt(1)->GetID()) << "the host's -1 stands for the current document";
  EXPECT_EQ(4, documents.GetDocumentAt(2)->GetID());

  Visitor stopsAtSecond(2);
  // A null edit name gives each visited document an edit named "Plug-in Edit". The second visit is
  // refused, so the call returns 1, yet both edits are ended and document 2 is current again.
  EXPECT_EQ(1, documents.ForEachWithScope(&stopsAtSecond, nullptr));
  EXPECT_EQ(std::vector<std::string>({"1@1 staves 1", "2@2 staves 0"}), stopsAtSecond.visits);
  EXPECT_EQ(std::vector<std::string>({"Plug-in Edit", "Plug-in Edit"}), host.session.editNames);
  EXPECT_EQ(2u, host.CallCount("HK_EndTonaroEdit")) << "closed even when the handler answers false";
  EXPECT_TRUE(host.session.openEdits.empty());
  EXPECT_EQ(2, host.settings.currentDocument);
  // A stopped document pass runs no PostIterate, unlike the completed parts pass, which ran it
  // once.
  EXPECT_EQ(0, stopsAtSecond.posts) << "no other handler operation";

  Visitor all;
  // The name "Tidy" is given to each edit. Afterwards document 2 is current again and
  // TonaroEditDepth is back at 0, so no edit stays counted as open.
  EXPECT_EQ(3, documents.ForEachWithScope(&all, "Tidy"));
  EXPECT_EQ("4@4 staves 2", all.visits.back());
  EXPECT_EQ("Tidy", host.session.editNames.back());
  EXPECT_EQ(2, host.settings.currentDocument);
  EXPECT_EQ(0, TonaroEditDepth);
}

TEST_F(PartsAndDocumentsTest, ADocumentsPathComesFromTheHost) {
  // The host's path for document 1 comes back through GetPath, and GetPathSpec answers 1 for it.
  host.session.documentPaths[1] = "/scores/etude.ton";
  PKDocument document(1);
  PKString path;
  document.GetPath(&path);
  EXPECT_STREQ("/scores/etude.ton", path.GetCString());
  TonPathSpec2009 spec;
  EXPECT_EQ(1, document.GetPathSpec(&spec));
  // For document 9, which the host does not know, GetPathSpec answers 0 and the spec's path is
  // empty afterwards.
  PKDocument unknown(9);
  EXPECT_EQ(0, unknown.GetPathSpec(&spec));
  EXPECT_STREQ("", spec.path);
}

TEST_F(PartsAndDocumentsTest, HostsWithoutTheDocumentListGiveAnEmptyList) {
  // Without the host's document enumeration LoadAll finds nothing, not even the current document.
  host.Withhold("HK_GetNextZorvanDocument");
  PKDocuments documents;
  documents.LoadAll();
  EXPECT_EQ(0, documents.GetCount());
}

// An edit that changes every byte of staff 1's record, copies it to a new
// staff 9, and then answers as told.
class StaffEdit : public __PKUndoBlockHandler {
 public:
  // succeeds is the answer ExecuteEdit gives after it has already changed the document, so a test
  // can make the undo block fail on a changed document.
  explicit StaffEdit(bool succeeds) : _succeeds(succeeds) {}
  bool ExecuteEdit() override {
    ++calls;
    PKStaff staff;
    // If staff 1 cannot be loaded, the edit answers false before changing anything.
    if (!staff.Load(1)) return false;
    std::uint8_t *record = static_cast<std::uint8_t *>(staff.GetDataBlock());
    // XOR with a nonzero value changes every byte, so a snapshot comparison catches any single
    // byte left unrestored.
    for (int i = 0; i < PKStaff::kRecordSize; ++i) record[i] ^= 0x5A;
    staff.Save();
    PKStaff other;
    other.CloneFrom(&staff);
    // Staff 9 did not exist before, so undoing must also remove a new record, not only put old
    // bytes back.
    other.SaveAs(9);
    return _succeeds;
  }
  int calls = 0;

 private:
  bool _succeeds;
};

TEST_F(PartsAndDocumentsTest, AFailedEditInAnUndoBlockLeavesTheDocumentByteForByteAsBefore) {
  host.document.AddStaff();
  host.document.AddMeasures(3);
  // The snapshot covers the whole document, with its staff and three measures, and is taken before
  // any edit runs.
  const auto before = simhost::SnapshotDocument(host.document);
  PKString name;
  name.SetCString("Transpose");

  StaffEdit failing(false);
  // The handler changes the document and then answers false. Execute returns false, cancels the
  // edit once, and the document compares equal to the snapshot.
  EXPECT_FALSE(PKUndoBlock().Execute(&failing, &name));
  EXPECT_EQ(1, failing.calls);
  EXPECT_EQ(1u, host.CallCount("HK_CancelTonaroEdit"));
  EXPECT_TRUE(before == simhost::SnapshotDocument(host.document));

  StaffEdit succeeding(true);
  // The succeeding edit is ended, not cancelled, and its changes stay. editNames holds "Transpose"
  // once for each block opened.
  EXPECT_TRUE(PKUndoBlock().Execute(&succeeding, &name));
  EXPECT_EQ(1u, host.CallCount("HK_EndTonaroEdit"));
  EXPECT_FALSE(before == simhost::SnapshotDocument(host.document));
  EXPECT_EQ(std::vector<std::string>({"Transpose", "Transpose"}), host.session.editNames);
  EXPECT_TRUE(host.session.openEdits.empty());
  EXPECT_EQ(0, TonaroEditDepth);
}

TEST_F(PartsAndDocumentsTest, AnUndoBlockTheHostRefusesNeverCallsTheHandler) {
  // An editAnswer of 0 makes the host refuse to open the edit. Execute then returns false without
  // calling the handler, cancelling or ending anything.
  host.editAnswer = 0;
  StaffEdit edit(true);
  PKString name;
  name.SetCString("Refused");
  EXPECT_FALSE(PKUndoBlock().Execute(&edit, &name));
  EXPECT_EQ(0, edit.calls);
  EXPECT_EQ(0u, host.CallCount("HK_CancelTonaroEdit"));
  EXPECT_EQ(0u, host.CallCount("HK_EndTonaroEdit"));
  EXPECT_EQ(0, TonaroEditDepth) << "no edit is left counted as open";
}

}  // namespace
