// The processor's options as LoadUserOptions reads them from the host's
// settings folder, both options observed directly.
#include <gtest/gtest.h>

#include <memory>

#include "simhost/host.h"
#include "simhost/testservices.h"
#include "tests/support/tempfolder.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/utilities/pksettingspair.h"
#include "zkexplodelayers/pkexplodelayerprocessor.h"
#include "zkexplodelayers/zkexports.h"
#include "zkexplodelayers/zkoptions.h"

namespace {

class UserOptions : public ::testing::Test {
 protected:
  // Pointing the host's settings folder at the temp folder makes each file the tests write the one
  // that LoadUserOptions and LoadAllZKOptionsPairs read.
  void SetUp() override { host.settings.settingsFolder = folder.Path(); }

  // Answers the two options after reading `text` as the options file.
  std::pair<bool, bool> Read(const char* text) {
    folder.Write(kZKOptionsFileName, text);
    // A fresh processor per read, so no option carries over from an earlier file.
    PKMusicRegion region(nullptr);
    PKExplodeLayerProcessor processor(&region);
    processor.LoadUserOptions();
    return {processor.GetDuplicateUnisons(), processor.GetCenterRests()};
  }

  simhost::Host host;
  testsupport::TempFolder folder;
};

TEST_F(UserOptions, BothKeysAsSpelled) {
  struct Case {
    const char* file;
    bool duplicate;
    bool center;
  };
  // The rows show the rules. The duplicate key lacks the E after EXPLOD, while the centre key has
  // it. Keys match ignoring case, and spaces around = are dropped. Only the value 1 turns an
  // option on, so "1 1" and "=1" do not. When a key repeats, its first line decides.
  const Case cases[] = {
      {"", false, false},
      {"ZKEXPLODLAYERS_DUPLICATE_UNISONS=1\nZKEXPLODELAYERS_CENTER_RESTS=1\n", true, true},
      {"zkexplodelayers_center_rests = 1\n", false, true},
      {"ZKEXPLODLAYERS_CENTER_RESTS=1\n", false, false},  // the centre key has the E
      {"ZKEXPLODELAYERS_CENTER_RESTS=0\nZKEXPLODELAYERS_CENTER_RESTS=1\n", false, false},
      {"ZKEXPLODELAYERS_CENTER_RESTS=1\nZKEXPLODELAYERS_CENTER_RESTS=0\n", false, true},
      {"ZKEXPLODELAYERS_CENTER_RESTS=1 1\n", false, false},
      {"ZKEXPLODELAYERS_CENTER_RESTS==1\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto options = Read(c.file);
    EXPECT_EQ(c.duplicate, options.first);
    EXPECT_EQ(c.center, options.second);
  }
}

// Unlike the duplicate key, this key is spelled with the E. A trailing space and a CRLF ending are
// accepted, "yes" is not 1, the first repeat decides, and the other two keys never set it.
TEST_F(UserOptions, WherePossibleOnlyWhenItsOwnKeySaysOne) {
  struct Case {
    const char* file;
    bool on;
  };
  const Case cases[] = {
      {"", false},
      {"ZKEXPLODELAYERS_WHERE_POSSIBLE=1\n", true},
      {"zkexplodelayers_where_possible = 1 \r\n", true},
      {"ZKEXPLODLAYERS_WHERE_POSSIBLE=1\n", false},  // spelled with the E, as the centre key
      {"ZKEXPLODELAYERS_WHERE_POSSIBLE=yes\n", false},
      {"ZKEXPLODELAYERS_WHERE_POSSIBLE=0\nZKEXPLODELAYERS_WHERE_POSSIBLE=1\n", false},
      {"ZKEXPLODELAYERS_CENTER_RESTS=1\nZKEXPLODLAYERS_DUPLICATE_UNISONS=1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    folder.Write(kZKOptionsFileName, c.file);
    PKMusicRegion region(nullptr);
    PKExplodeLayerProcessor processor(&region);
    processor.LoadUserOptions();
    EXPECT_EQ(c.on, processor.GetWherePossible());
  }
}

// No file is written here, so the load finds none and both options keep their off defaults.
TEST_F(UserOptions, MissingFileLeavesBothOff) {
  PKMusicRegion region(nullptr);
  PKExplodeLayerProcessor processor(&region);
  processor.LoadUserOptions();
  EXPECT_FALSE(processor.GetDuplicateUnisons());
  EXPECT_FALSE(processor.GetCenterRests());
}

TEST_F(UserOptions, PairsOfEitherFileInFileOrder) {
  // Lines without = ("c") or with an empty key ("=3") are dropped, and keys and values are
  // trimmed. Only the first = splits, so "d==4" gives value "=4", and a last line without a
  // newline still counts.
  folder.Write(kZKOptionsFileName, "a=1\nb = 2 \nc\n=3\nd==4");
  folder.Write(kZKPrefsFileName, "p=q\n");
  // false selects the options file and true the prefs file; the caller owns the answered
  // collection.
  std::unique_ptr<PKSettingsPairs> options(LoadAllZKOptionsPairs(false));
  ASSERT_NE(nullptr, options);
  ASSERT_EQ(3, options->GetCount());
  const char* expected[][2] = {{"a", "1"}, {"b", "2"}, {"d", "=4"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(expected[i][0], options->GetPairAt(i)->GetKey()->GetCString());
    EXPECT_STREQ(expected[i][1], options->GetPairAt(i)->GetValue()->GetCString());
  }
  std::unique_ptr<PKSettingsPairs> prefs(LoadAllZKOptionsPairs(true));
  ASSERT_NE(nullptr, prefs);
  ASSERT_EQ(1, prefs->GetCount());
  EXPECT_STREQ("p", prefs->GetPairAt(0)->GetKey()->GetCString());
}

TEST_F(UserOptions, EmptyFileGivesAnEmptyCollectionAndMissingFileNull) {
  // An empty file gives an empty collection, not null; null means the prefs file does not exist.
  folder.Write(kZKOptionsFileName, "");
  std::unique_ptr<PKSettingsPairs> pairs(LoadAllZKOptionsPairs(false));
  ASSERT_NE(nullptr, pairs);
  EXPECT_EQ(0, pairs->GetCount());
  EXPECT_EQ(nullptr, LoadAllZKOptionsPairs(true));
}

// The folder code depends on the running host's version.
TEST(SettingsFolderCode, SevenBeforeVersion16AndFifteenFrom) {
  simhost::Host host;
  host.StandIn("HK_GetTonaroPath", simhost::probe::Service<std::int32_t, char*, std::uint32_t>());
  const simhost::probe::Received& received = simhost::probe::LastReceived();
  EXPECT_EQ(nullptr, LoadAllZKOptionsPairs(false));
  ASSERT_EQ(1u, received.calls);
  EXPECT_EQ(7u, received.slots.at(0));
  // After the extension version is set to 0x10000000, the same load asks for code 15 instead of 7.
  TonaroExtensionVersion(0x10000000u);
  EXPECT_EQ(nullptr, LoadAllZKOptionsPairs(false));
  ASSERT_EQ(2u, received.calls);
  EXPECT_EQ(15u, received.slots.at(0));
}

TEST(CaseInsensitiveKeys, CompareAsciiLettersOnly) {
  EXPECT_TRUE(ZKEqualIgnoringCase("Key_A", "kEY_a"));
  EXPECT_FALSE(ZKEqualIgnoringCase("Key", "Keys"));
  EXPECT_FALSE(ZKEqualIgnoringCase("Keys", "Key"));
  // '[' and '{' differ by the same bit as upper- and lower-case letters, but only letters are
  // folded.
  EXPECT_FALSE(ZKEqualIgnoringCase("[", "{"));  // not letters: no case
  EXPECT_TRUE(ZKEqualIgnoringCase("", ""));
}

}  // namespace
