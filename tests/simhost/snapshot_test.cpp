// Staff snapshots: equal while nothing of the staff changes, and naming what did.
#include "simhost/snapshot.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "simhost/scorebuilder.h"

namespace {

// Each case starts from the same score: two staves of two measures, staff 1 with a 3:2 tuplet and
// two notes in measure 1 and a whole note in measure 2, staff 2 with a whole note in measure 1,
// and a slur from F4 (index 3) of staff 1's measure 1 to the first entry of its measure 2.
class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    score.Staves(2).Measures(2);
    // Builder staves, measures and layers count from 1, while snapshot part names count layers
    // from 0, so this layer appears as "entries m1 l0".
    ASSERT_TRUE(score.Layer(1, 1, 1, "{3:2 C4/8 D4 E4@s} F4/4 G4/2"));
    ASSERT_TRUE(score.Layer(1, 2, 1, "C4/1"));
    ASSERT_TRUE(score.Layer(2, 1, 1, "C3/1"));
    // AddSlur answers 0 when it fails, and both ends of this slur lie on staff 1.
    ASSERT_NE(document.AddSlur(score.EntryNumber(1, 1, 1, 3), score.EntryNumber(1, 2, 1, 0)), 0);
  }
  simhost::Document document;
  // score holds a reference to document, so document must be declared before it: members are built
  // in declaration order.
  simhost::ScoreBuilder score{document};
};

TEST_F(Snapshot, HoldsTheStaffsEntriesAndRecords) {
  const simhost::StaffSnapshot snapshot = simhost::SnapshotStaff(document, 1);
  // Entries are grouped into one part per measure and layer, and records into one part per tag and
  // key, each under its own name.
  for (const char* part : {"entries m1 l0", "entries m2 l0", "record SOIS 1/0", "record SDGF 1/2/0"})
    EXPECT_EQ(snapshot.parts.count(part), 1u) << part;
  const std::int32_t tupletEntry = score.EntryNumber(1, 1, 1, 0);
  // The tuplet record is keyed by the number the document gave the tuplet's first entry, so the
  // expected name is built from EntryNumber at run time.
  EXPECT_EQ(snapshot.parts.count("record E\\3TP " + std::to_string(tupletEntry) + "/0"), 1u);
  std::size_t shapeParts = 0;
  // find(...) == 0 tests for a prefix, so this record kind is counted under any key; staff 1 must
  // hold exactly one.
  for (const auto& part : snapshot.parts) shapeParts += part.first.find("record O\\8Sx") == 0 ? 1 : 0;
  EXPECT_EQ(shapeParts, 1u);
  // Staff 2 holds no part of this name, so the part is not shared with the other staff.
  EXPECT_EQ(simhost::SnapshotStaff(document, 2).parts.count("record O\\8Sx 1/0"), 0u);
  // A staff the document lacks gives an empty snapshot rather than a failure.
  EXPECT_TRUE(simhost::SnapshotStaff(document, 3).parts.empty());
}

// Snapshots stay equal while only other staves change; once staff 1 changes, DescribeDifferences
// names each differing part on a line of its own, as added or changed.
TEST_F(Snapshot, ChangesToTheStaffShowAndOthersDoNot) {
  const simhost::StaffSnapshot before = simhost::SnapshotStaff(document, 1);
  ASSERT_TRUE(score.Layer(2, 2, 1, "D3/1"));  // another staff
  document.AddArticulation(score.EntryNumber(2, 1, 1, 0), 1);
  EXPECT_EQ(simhost::SnapshotStaff(document, 1), before);

  ASSERT_TRUE(score.Layer(1, 2, 2, "r/1"));
  // Layer 2 of measure 2 is new, so its part is reported as added and nothing else on staff 1
  // differs.
  EXPECT_EQ(simhost::DescribeDifferences(before, simhost::SnapshotStaff(document, 1)), "added: entries m2 l1\n");

  // Staff 1, measure 1, layer index 0, entry index 3: the F4 where the slur starts.
  simhost::EntryPlace place{{1, 1, 0}, 3};
  EXENTRY entry = document.Entries(1, 1, 0)[3];
  entry.notes[0].raiseLower = 1;
  ASSERT_TRUE(document.UpdateEntry(place, entry));
  const std::string changes = simhost::DescribeDifferences(before, simhost::SnapshotStaff(document, 1));
  // find rather than equality, because the report is against the same before and still lists the
  // layer added above.
  EXPECT_NE(changes.find("changed: entries m1 l0\n"), std::string::npos);
  EXPECT_NE(simhost::SnapshotStaff(document, 1), before);
}

// The digest tells the same as comparing snapshots, for changes to the staff and to others.
TEST_F(Snapshot, DigestChangesExactlyWhenTheSnapshotDoes) {
  // One change to make on a fresh score, the function that makes it (false if it could not), and
  // whether staff 1's snapshot should differ afterwards.
  struct Case {
    const char* change;
    std::function<bool(simhost::Document&, simhost::ScoreBuilder&)> apply;
    bool staffOneChanges;
  };
  const Case cases[] = {
      {"nothing", [](simhost::Document&, simhost::ScoreBuilder&) { return true; }, false},
      {"a layer of another staff",
       [](simhost::Document&, simhost::ScoreBuilder& builder) { return builder.Layer(2, 2, 1, "D3/1"); }, false},
      {"an articulation on another staff",
       [](simhost::Document& doc, simhost::ScoreBuilder& builder) {
         // AddArticulation answers a negative value when it fails, so >= 0 gives the bool a Case
         // needs.
         return doc.AddArticulation(builder.EntryNumber(2, 1, 1, 0), 1) >= 0;
       },
       false},
      {"a new layer", [](simhost::Document&, simhost::ScoreBuilder& builder) { return builder.Layer(1, 2, 2, "r/1"); },
       true},
      {"one note raised",
       [](simhost::Document& doc, simhost::ScoreBuilder&) {
         EXENTRY entry = doc.Entries(1, 1, 0)[3];
         entry.notes[0].raiseLower = 1;
         return doc.UpdateEntry(simhost::EntryPlace{{1, 1, 0}, 3}, entry);
       },
       true},
      {"an articulation on the staff",
       [](simhost::Document& doc, simhost::ScoreBuilder& builder) {
         return doc.AddArticulation(builder.EntryNumber(1, 2, 1, 0), 1) >= 0;
       },
       true},
  };
  // Each case builds its own document like the fixture's but without the slur, so no change
  // carries into the next case.
  for (const Case& c : cases) {
    simhost::Document fresh;
    simhost::ScoreBuilder builder{fresh};
    builder.Staves(2).Measures(2);
    ASSERT_TRUE(builder.Layer(1, 1, 1, "{3:2 C4/8 D4 E4@s} F4/4 G4/2"));
    ASSERT_TRUE(builder.Layer(1, 2, 1, "C4/1"));
    ASSERT_TRUE(builder.Layer(2, 1, 1, "C3/1"));
    const simhost::StaffSnapshot snapshot = simhost::SnapshotStaff(fresh, 1);
    const simhost::StaffDigest digest = simhost::DigestStaff(fresh, 1);
    ASSERT_TRUE(c.apply(fresh, builder)) << c.change;
    // Snapshot and digest must agree with each other and with the expected answer, the no-op case
    // included.
    EXPECT_EQ(simhost::SnapshotStaff(fresh, 1) != snapshot, c.staffOneChanges) << c.change;
    EXPECT_EQ(simhost::DigestStaff(fresh, 1) != digest, c.staffOneChanges) << c.change;
  }
}

// Several staves digested in one walk get the digests each gets alone: a slur
// from one to the other, an entry number stored on both, staves asked for twice
// and a staff the document lacks.
TEST_F(Snapshot, DigestsOfSeveralStavesAtOnceAreEachStaffsOwn) {
  // A second slur crosses staves, from G4 (index 4) of staff 1's measure 1 to the first entry of
  // staff 2.
  ASSERT_NE(document.AddSlur(score.EntryNumber(1, 1, 1, 4), score.EntryNumber(2, 1, 1, 0)), 0);
  ASSERT_GE(document.AddArticulation(score.EntryNumber(2, 1, 1, 0), 1), 0);
  // Copies staff 1's measure 2 entry into layer index 1 of staff 2's measure 2, so one entry
  // number is stored on both staves.
  std::vector<EXENTRY> shared(1, document.Entries(1, 2, 0).front());
  ASSERT_TRUE(document.SetEntries({2, 2, 1}, shared));
  // The articulation on that shared number must show up the same way in the joint walk as in each
  // single walk.
  ASSERT_GE(document.AddArticulation(std::int32_t(shared.front().entryNumber), 2), 0);
  // Unsorted, with staff 2 asked for twice and staff 3 absent, so each result must follow the
  // request order slot by slot.
  const std::vector<std::int16_t> staves = {2, 1, 3, 2};
  const std::vector<simhost::StaffDigest> together = simhost::DigestStaves(document, staves);
  ASSERT_EQ(together.size(), staves.size());
  for (std::size_t i = 0; i < staves.size(); ++i)
    EXPECT_EQ(together[i], simhost::DigestStaves(document, {staves[i]}).front()) << "staff " << staves[i];
  // Slot 0 is staff 2 and slot 1 is staff 1; their digests must differ.
  EXPECT_NE(together[0], together[1]);
  EXPECT_EQ(together[2], simhost::StaffDigest());
}

TEST_F(Snapshot, DigestTellsStavesAndEmptyStavesApart) {
  const simhost::StaffDigest first = simhost::DigestStaff(document, 1);
  EXPECT_EQ(first, simhost::DigestStaff(document, 1));
  EXPECT_NE(first, simhost::DigestStaff(document, 2));
  // The digest's parts field is a count, and it must equal the number of parts the snapshot holds.
  EXPECT_EQ(first.parts, simhost::SnapshotStaff(document, 1).parts.size());
  // An unknown staff has the digest of nothing.
  EXPECT_EQ(simhost::DigestStaff(document, 3), simhost::StaffDigest());
}

// Moving the same bytes to another measure or layer is a change.
TEST_F(Snapshot, DigestCountsWhereThePartsAre) {
  // Two one-staff documents that differ only in holding the same whole note in layer 1 or in layer
  // 2 of measure 1.
  simhost::Document one;
  simhost::ScoreBuilder first{one};
  first.Staves(1).Measures(2);
  ASSERT_TRUE(first.Layer(1, 1, 1, "C4/1"));
  simhost::Document other;
  simhost::ScoreBuilder second{other};
  second.Staves(1).Measures(2);
  ASSERT_TRUE(second.Layer(1, 1, 2, "C4/1"));
  // The digests must differ, so a digest covers each part's place as well as its bytes.
  EXPECT_NE(simhost::DigestStaff(one, 1), simhost::DigestStaff(other, 1));
}

}  // namespace
