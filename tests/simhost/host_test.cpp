// The substitute host's own instruments: the call log, call counts, the last
// version of each service and injected failures, as kept by the literal name
// each service passes.
#include "simhost/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two buffers of the same text: two services may name themselves with
// literals the compiler keeps apart.
const char kLoadName[] = "HK_LoadTGF";
const std::string kLoadCopy = "HK_LoadTGF";
const char kSaveName[] = "HK_SaveTGF";

TEST(HostInstruments, CallsAreCountedByTheirTextWhateverLiteralNamesThem) {
  simhost::Host host;
  ASSERT_NE(static_cast<const void*>(kLoadName), static_cast<const void*>(kLoadCopy.c_str()));
  EXPECT_TRUE(host.Enter(kLoadName, 5));
  EXPECT_TRUE(host.Enter(kSaveName, 6));
  EXPECT_TRUE(host.Enter(kLoadCopy.c_str(), 7));
  EXPECT_TRUE(host.Enter(kLoadName));
  EXPECT_EQ(host.CallCount("HK_LoadTGF"), 3u);
  EXPECT_EQ(host.CallCount("HK_SaveTGF"), 1u);
  EXPECT_EQ(host.CallCount("HK_FreeTGF"), 0u);
  EXPECT_EQ(host.CallLog(), (std::vector<std::string>{"HK_LoadTGF", "HK_SaveTGF", "HK_LoadTGF", "HK_LoadTGF"}));
  // The latest version noted wins, whichever literal noted it; a call without one changes nothing.
  EXPECT_EQ(host.LastVersion("HK_LoadTGF"), 7u);
  EXPECT_EQ(host.LastVersion("HK_SaveTGF"), 6u);
  EXPECT_EQ(host.LastVersion("HK_FreeTGF"), 0u);
  host.NoteVersion(kLoadName, 9);
  EXPECT_EQ(host.LastVersion("HK_LoadTGF"), 9u);
}

TEST(HostInstruments, ClearingTheLogRestartsTheCountsAndKeepsTheVersions) {
  simhost::Host host;
  host.Enter(kLoadName, 5);
  host.Enter(kLoadCopy.c_str(), 8);
  host.ClearCallLog();
  EXPECT_EQ(host.CallLogSize(), 0u);
  EXPECT_EQ(host.CallCount("HK_LoadTGF"), 0u);
  EXPECT_EQ(host.LastVersion("HK_LoadTGF"), 8u);
  // The nth call is counted from the clearing, over both literals.
  host.FailCall("HK_LoadTGF", 2);
  EXPECT_TRUE(host.Enter(kLoadName, 1));
  EXPECT_FALSE(host.Enter(kLoadCopy.c_str(), 1));
  EXPECT_TRUE(host.Enter(kLoadName, 1));
}

TEST(HostInstruments, WithoutTheLogCallsAreStillCountedAndPlannedFailuresStillHappen) {
  simhost::Host host;
  host.KeepCallLog(false);
  host.FailCall("HK_LoadTGF", 2);
  host.FailCall("*", 4);
  EXPECT_TRUE(host.Enter(kLoadName, 1));
  EXPECT_FALSE(host.Enter(kLoadCopy.c_str(), 1));
  EXPECT_TRUE(host.Enter(kSaveName, 1));
  EXPECT_FALSE(host.Enter(kSaveName, 1));
  EXPECT_EQ(host.CallLogSize(), 0u);
  EXPECT_EQ(host.CallCount("HK_LoadTGF"), 2u);
  EXPECT_EQ(host.CallCount("HK_SaveTGF"), 2u);
  host.KeepCallLog(true);
  host.Enter(kSaveName, 1);
  EXPECT_EQ(host.CallLog(), std::vector<std::string>{"HK_SaveTGF"});
}

TEST(HostInstruments, AFailureOfEveryServiceCountsAllCalls) {
  simhost::Host host;
  host.FailCall("*", 3);
  EXPECT_TRUE(host.Enter(kLoadName, 1));
  EXPECT_TRUE(host.Enter(kSaveName, 1));
  EXPECT_FALSE(host.Enter(kLoadCopy.c_str(), 1));
  EXPECT_TRUE(host.Enter(kSaveName, 1));
  EXPECT_EQ(host.CallLogSize(), 4u);
}

}  // namespace
