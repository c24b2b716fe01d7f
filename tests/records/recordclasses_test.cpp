// Every record class of the framework through the whole load/clone/save
// protocol, with its record stored shorter than, as long as and longer than
// the class's own record: the loaded bytes are the stored ones, and the clone
// and the original, saved under new numbers, write the loaded bytes and
// nothing but the class's new-record contents (zeros for most) after them.
// Run under the sanitizers, the sweep also shows any read or write past the
// array that holds a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recordtestsupport.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/entries/pkentrydetailnoteid.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaroframework/further/pkarticulationdef.h"
#include "tonaroframework/further/pkcategorydef.h"
#include "tonaroframework/further/pkenclosure.h"
#include "tonaroframework/further/pkexpression.h"
#include "tonaroframework/further/pkgroup.h"
#include "tonaroframework/further/pkmeasurenumberregion.h"
#include "tonaroframework/further/pkpagetext.h"
#include "tonaroframework/further/pkpercussionlayoutnote.h"
#include "tonaroframework/further/pkrawtext.h"
#include "tonaroframework/further/pkshapeexpressiondef.h"
#include "tonaroframework/further/pktextblock.h"
#include "tonaroframework/further/pktextexpressiondef.h"
#include "tonaroframework/further/pktextrepeat.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkclefdef.h"
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkstaff.h"
#include "tonaroframework/score/pkstafflistelement.h"
#include "tonaroframework/score/pksystemstaff.h"
#include "tonaroframework/score/pktimesignature.h"
#include "tonaroframework/smartshapes/pksmartshape.h"
#include "tonaropdk/hkbinding.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One record class: how to make an object of it, and for a class whose size
// varies, the size its records typically have (0: the class's fixed size).
struct RecordClass {
  const char* name;
  std::function<__PKBaseData*()> make;
  std::int32_t typicalSize = 0;
};

template <class T>
RecordClass Fixed(const char* name) {
  return {name, [] { return new T(); }};
}

template <class T>
RecordClass Dynamic(const char* name, std::int32_t typicalSize) {
  return {name, [] { return new T(); }, typicalSize};
}

// Key signatures and time signatures are not host records (their tag is 0),
// and the current staff spec is computed by the host from the staff's
// records: none of them can be stored at a chosen size.
const RecordClass kRecordClasses[] = {
    Fixed<PKArticulation>("PKArticulation"),
    Fixed<PKDotMod>("PKDotMod"),
    Fixed<PKTuplet>("PKTuplet"),
    Fixed<PKArticulationDef>("PKArticulationDef"),
    Fixed<PKCategoryDef>("PKCategoryDef"),
    Fixed<PKEnclosure>("PKEnclosure"),
    Fixed<PKExpression>("PKExpression"),
    Fixed<PKGroup>("PKGroup"),
    Fixed<PKMeasureNumberRegion>("PKMeasureNumberRegion"),
    Fixed<PKPageText>("PKPageText"),
    Fixed<PKPercussionLayoutNote>("PKPercussionLayoutNote"),
    Dynamic<PKRawText>("PKRawText", 12),
    Dynamic<PKTextRepeatText>("PKTextRepeatText", 12),
    Fixed<PKShapeExpressionDef>("PKShapeExpressionDef"),
    Fixed<PKTextBlock>("PKTextBlock"),
    Dynamic<PKTextExpressionDef>("PKTextExpressionDef", PKTextExpressionDef::kMinimumSize),
    Fixed<PKTextRepeatDef>("PKTextRepeatDef"),
    Fixed<PKTextRepeat>("PKTextRepeat"),
    Fixed<PKCellFrameHold>("PKCellFrameHold"),
    Fixed<PKIndependentCellDetail>("PKIndependentCellDetail"),
    Fixed<PKChord>("PKChord"),
    Fixed<PKMidiExpression>("PKMidiExpression"),
    Fixed<PKClefDef>("PKClefDef"),
    Fixed<PKMeasure>("PKMeasure"),
    Fixed<PKStaff>("PKStaff"),
    Fixed<PKStaffListElement>("PKStaffListElement"),
    Fixed<PKSystemStaff>("PKSystemStaff"),
    Fixed<__PKCompositeTimeSigTopElement>("__PKCompositeTimeSigTopElement"),
    Fixed<__PKCompositeTimeSigBottomElement>("__PKCompositeTimeSigBottomElement"),
    Fixed<PKSmartShape>("PKSmartShape"),
    Fixed<PKSmartShapeMeasureMark>("PKSmartShapeMeasureMark"),
    Fixed<PKSmartShapeEntryMark>("PKSmartShapeEntryMark"),
    Fixed<PKCenterSmartShape>("PKCenterSmartShape"),
    Fixed<PKCustomSmartLineDef>("PKCustomSmartLineDef"),
};

// Hosts of the three record layouts some classes choose by the running
// version: before the long measure number regions, the framework's own level,
// and after the custom smart lines moved.
const std::uint32_t kVersions[] = {0x0E000000, kTonaroFrameworkVersion, 0x11000000};

// The key of record `number` in the tag's key layout.
simhost::RecordKey KeyFor(EXTAG tag, std::int16_t number) {
  switch (simhost::KeyLayoutOf(tag)) {
    case simhost::KeyLayout::kEntryInci: return simhost::EntryKey(number);
    case simhost::KeyLayout::kTripleInci: return simhost::TripleKey(1, number);
    case simhost::KeyLayout::kNumber: return simhost::NumberKey(number);
    case simhost::KeyLayout::kItemInciPlace: return simhost::PlaceKey(std::uint16_t(number), 0, 0);
    case simhost::KeyLayout::kItemInci: break;
  }
  return simhost::ItemKey(std::uint16_t(number));
}

void SetKey(__PKBaseData& record, const simhost::RecordKey& key) {
  std::copy(key.begin(), key.end(), record.GetKey());
}

// Answers the bytes without what one object of the class holds of its own:
// a frame hold's block carries the address of that object's per-layer array
// (where addresses are 32 bits wide), which no other object shares.
Bytes WithoutOwnAddress(EXTAG tag, Bytes bytes) {
  if (tag != PKCellFrameHold::kTag) return bytes;
  const std::size_t first = offsetof(EDTGfhold2004, layerValues);
  for (std::size_t i = first; i < first + sizeof(std::uint32_t) && i < bytes.size(); ++i) bytes[i] = 0;
  return bytes;
}

// The bytes a new object of the class holds as its record (empty when it
// holds none).
Bytes NewRecordContents(const RecordClass& recordClass) {
  std::unique_ptr<__PKBaseData> fresh(recordClass.make());
  if (fresh->IsDynamicSize()) return Loaded(*fresh);
  const auto* block = static_cast<const std::uint8_t*>(fresh->Allocate());
  if (block == nullptr) return {};
  return Bytes(block, block + fresh->DataSizeLoad());
}

// The class's record size: its fixed size, or the typical size of a dynamic one.
std::int32_t RecordSize(const RecordClass& recordClass) {
  if (recordClass.typicalSize > 0) return recordClass.typicalSize;
  std::unique_ptr<__PKBaseData> fresh(recordClass.make());
  return fresh->DataSizeLoad();
}

class RecordClassesTest : public RecordsTest, public ::testing::WithParamInterface<RecordClass> {
 protected:
  void TearDown() override { SetTonaroFrameworkVersion(kTonaroFrameworkVersion); }

  // Stores a record of the class's size as record 101, bytes counting up from
  // `first`, and answers a new object that has loaded it whole (null when not).
  std::unique_ptr<__PKBaseData> LoadWholeRecord(const RecordClass& recordClass, std::uint8_t first) {
    std::unique_ptr<__PKBaseData> record(recordClass.make());
    const EXTAG tag = record->Tag();
    const std::int32_t size = RecordSize(recordClass);
    Store().Save(tag, KeyFor(tag, 101), Pattern(size, first));
    SetKey(*record, KeyFor(tag, 101));
    if (!record->LoadDataBlock() || record->GetLoadedSize() != size) return nullptr;
    return record;
  }

  // Checks what the host stores under `key` after `saved` (the save's answer)
  // of an object that had loaded `loaded`.
  void ExpectSaved(const char* what, EXTAG tag, std::int16_t number, bool saved, const Bytes& loadedBytes,
                   const Bytes& newContents) {
    SCOPED_TRACE(what);
    const Bytes loaded = WithoutOwnAddress(tag, loadedBytes);
    const Bytes stored = WithoutOwnAddress(tag, Stored(tag, KeyFor(tag, number)));
    if (!loaded.empty()) {
      EXPECT_TRUE(saved) << "loaded bytes must save";
    }
    EXPECT_EQ(saved, !stored.empty());
    if (stored.empty()) return;
    ASSERT_GE(stored.size(), loaded.size());
    EXPECT_EQ(loaded, Bytes(stored.begin(), stored.begin() + std::ptrdiff_t(loaded.size())))
        << "the loaded bytes come first";
    for (std::size_t i = loaded.size(); i < stored.size(); ++i) {
      const std::uint8_t expected = i < newContents.size() ? WithoutOwnAddress(tag, newContents)[i] : 0;
      ASSERT_EQ(expected, stored[i]) << "byte " << i << " of " << stored.size() << " after " << loaded.size()
                                     << " loaded";
    }
  }
};

TEST_P(RecordClassesTest, LoadCloneAndSaveAtEverySizeKeepTheLoadedBytesAndNothingElse) {
  const RecordClass& recordClass = GetParam();
  for (std::uint32_t version : kVersions) {
    SetTonaroFrameworkVersion(version);
    const std::int32_t size = RecordSize(recordClass);
    const Bytes newContents = NewRecordContents(recordClass);
    std::unique_ptr<__PKBaseData> probe(recordClass.make());
    const EXTAG tag = probe->Tag();
    ASSERT_NE(0u, tag);
    const std::int32_t sizes[] = {0, 1, size / 2, size, 2 * size};
    // Numbers above the host's own records (a new document has clef definitions).
    std::int16_t number = 101;
    for (std::int32_t stored : sizes) {
      SCOPED_TRACE(std::string(recordClass.name) + ", host version " + std::to_string(version) + ", stored " +
                   std::to_string(stored) + " of " + std::to_string(size) + " bytes");
      const std::int16_t original = number++;
      const std::int16_t clonedTo = number++;
      const std::int16_t savedTo = number++;
      const Bytes pattern = Pattern(stored, 1);
      Store().Save(tag, KeyFor(tag, original), pattern);

      std::unique_ptr<__PKBaseData> record(recordClass.make());
      SetKey(*record, KeyFor(tag, original));
      record->LoadDataBlock();
      const Bytes loaded = Loaded(*record);
      const std::size_t expectedCount =
          record->IsDynamicSize() ? pattern.size() : std::min(pattern.size(), std::size_t(size));
      ASSERT_EQ(expectedCount, loaded.size());
      // A frame hold's block carries the address of its per-layer array,
      // which the host fills in on every load.
      if (tag != PKCellFrameHold::kTag) {
        EXPECT_EQ(Bytes(pattern.begin(), pattern.begin() + std::ptrdiff_t(expectedCount)), loaded);
      }

      std::unique_ptr<__PKBaseData> clone(record->CreateClone());
      if (clone != nullptr) {
        EXPECT_STREQ(record->ClassName(), clone->ClassName());
        Bytes cloned = WithoutOwnAddress(tag, Loaded(*clone));
        if (cloned.size() > loaded.size()) cloned.resize(loaded.size());
        EXPECT_EQ(WithoutOwnAddress(tag, loaded), cloned) << "the clone holds the loaded bytes";
        SetKey(*clone, KeyFor(tag, clonedTo));
        ExpectSaved("the clone", tag, clonedTo, clone->Save(), loaded, newContents);
      }
      SetKey(*record, KeyFor(tag, savedTo));
      ExpectSaved("the original", tag, savedTo, record->Save(), loaded, newContents);
    }
  }
}

// A record cloned from itself keeps its key, its bytes and its loaded size.
TEST_P(RecordClassesTest, CloningFromItselfKeepsTheRecord) {
  const RecordClass& recordClass = GetParam();
  for (std::uint32_t version : kVersions) {
    SetTonaroFrameworkVersion(version);
    SCOPED_TRACE(std::string(recordClass.name) + ", host version " + std::to_string(version));
    std::unique_ptr<__PKBaseData> record = LoadWholeRecord(recordClass, 7);
    ASSERT_NE(nullptr, record);
    const EXTAG tag = record->Tag();
    const Bytes loaded = Loaded(*record);

    EXPECT_TRUE(record->CloneFrom(record.get()));
    EXPECT_EQ(loaded, Loaded(*record));
    EXPECT_EQ(KeyFor(tag, 101), KeyOf(*record));
    SetKey(*record, KeyFor(tag, 102));
    ASSERT_TRUE(record->Save());
    EXPECT_EQ(loaded, Stored(tag, KeyFor(tag, 102)));
  }
}

// Copying the bytes of a record of another class reads no more than that
// record's block holds, whatever the two sizes; and what is copied comes first.
TEST_P(RecordClassesTest, CloningMemoryFromAnotherClassReadsOnlyWhatItsBlockHolds) {
  const RecordClass& target = GetParam();
  for (const RecordClass& source : kRecordClasses) {
    SCOPED_TRACE(std::string(source.name) + " into " + target.name);
    std::unique_ptr<__PKBaseData> from = LoadWholeRecord(source, 3);
    ASSERT_NE(nullptr, from);
    std::unique_ptr<__PKBaseData> into(target.make());
    if (!into->CloneMemoryFrom(from.get())) continue;
    // Where either side is a frame hold, its own array address is no copied byte.
    const EXTAG holdTag = from->Tag() == PKCellFrameHold::kTag ? from->Tag() : into->Tag();
    const Bytes loaded = WithoutOwnAddress(holdTag, Loaded(*from));
    const Bytes copied = WithoutOwnAddress(holdTag, Loaded(*into));
    const std::size_t shared = std::min(copied.size(), loaded.size());
    EXPECT_EQ(Bytes(loaded.begin(), loaded.begin() + std::ptrdiff_t(shared)),
              Bytes(copied.begin(), copied.begin() + std::ptrdiff_t(shared)));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRecordClass, RecordClassesTest, ::testing::ValuesIn(kRecordClasses),
                         [](const ::testing::TestParamInfo<RecordClass>& param) { return std::string(param.param.name); });

}  // namespace
