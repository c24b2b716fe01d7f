// The service wrappers against the substitute host. Each lookup happens once
// per process; every case starts as a fresh load of the library, since the
// tests' main forgets the host before each.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/substitute.h"
#include "simhost/host.h"
#include "simhost/testservices.h"
#include "tonaropdk/hkservices.h"

namespace {

using simhost::probe::LastReceived;
using Slots = std::vector<std::uint64_t>;

// The framework version the library is built for, passed as the last argument of every wrapper.
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;

// Widens a pointer through uintptr_t to 64 bits, so it compares with recorded slot values on both
// 32-bit and 64-bit builds.
std::uint64_t Address(const void* pointer) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)); }

// A stand-in dialog: any address will do as its window handle.
platform::WindowHandle TestDialog() {
  // Static, so every call and every case gets the same address, and the visibility the substitute
  // platform records for an item under this handle can be read back.
  static int dialog;
  return &dialog;
}

// One wrapper with an integer result, called the way the library calls it,
// and what it answers when the host lacks its service.
struct DefaultCase {
  const char* service;
  std::function<std::int64_t()> call;
  // What the wrapper answers when its service is missing; it differs by service: 4, 0, -1 or -2.
  std::int64_t expected;
};

const std::vector<DefaultCase>& DefaultCases() {
  // Built once on first use and shared by ExpectDefaults and WithholdDefaultCases, so the services
  // withheld are exactly the ones checked.
  static const std::vector<DefaultCase> cases = {
      {"HK_GetMaxLayers", [] { return HK_GetMaxLayers(kVersion); }, 4},
      {"HK_GetCurrentZorvanDocument", [] { return HK_GetCurrentZorvanDocument(kVersion); }, 0},
      {"HK_SetCurrentZorvanDocument", [] { return HK_SetCurrentZorvanDocument(1, kVersion); }, 0},
      {"HK_SetCurERegion", [] { return HK_SetCurERegion(nullptr, kVersion); }, 0},
      {"HK_ExecuteMenuItem", [] { return HK_ExecuteMenuItem(1, kVersion); }, 0},
      {"HK_SetCurrentPartID", [] { return HK_SetCurrentPartID(1, kVersion); }, 0},
      {"HK_CopyCutMusic", [] { return HK_CopyCutMusic(nullptr, 1, kVersion); }, 0},
      {"HK_InsertMergeMusic", [] { return HK_InsertMergeMusic(1, nullptr, 1, kVersion); }, 0},
      {"HK_DisposeTonClipFileToken", [] { return HK_DisposeTonClipFileToken(1, kVersion); }, 0},
      {"HK_AutoRehearsalInsert", [] { return HK_AutoRehearsalInsert(1, 1, 1, nullptr, 1, kVersion); }, 0},
      {"HK_GetCurrentPartID", [] { return HK_GetCurrentPartID(kVersion); }, -1},
      {"HK_GetNextPartID", [] { return HK_GetNextPartID(0, kVersion); }, -1},
      {"HK_ProcessMidiData", [] { return HK_ProcessMidiData(0, kVersion); }, -1},
      {"HK_CountParts", [] { return HK_CountParts(kVersion); }, -1},
      {"HK_GetPlaybackSystem", [] { return HK_GetPlaybackSystem(kVersion); }, -1},
      {"HK_GetTextEncoding", [] { return HK_GetTextEncoding(kVersion); }, -2},
      // Services the library relies on the host to provide answer 0.
      {"HK_SlotToInst", [] { return HK_SlotToInst(0, 0, kVersion); }, 0},
      {"HK_GetShowLayer", [] { return HK_GetShowLayer(0, kVersion); }, 0},
      {"HK_FreeTGF", [] { return HK_FreeTGF(nullptr, kVersion); }, 0},
      {"HK_DeleteEData", [] { return HK_DeleteEData(0, nullptr, kVersion); }, 0},
  };
  return cases;
}

// Every wrapper of DefaultCases, HK_GetTonaroPath, HK_LoadTGF and
// HK_GetPartName answers its default without reaching the host.
void ExpectDefaults(simhost::Host& host) {
  for (const DefaultCase& c : DefaultCases()) EXPECT_EQ(c.expected, c.call()) << c.service;

  // Filled with 'x', so any write by the wrapper would show in path[0].
  char path[260];
  std::memset(path, 'x', sizeof path);
  EXPECT_EQ(0, HK_GetTonaroPath(7, path, kVersion));
  EXPECT_EQ('x', path[0]) << "the buffer is left alone";
  EXPECT_EQ(nullptr, HK_LoadTGF(0, 0, 1, 0, 1, kVersion));
  EXPECT_STREQ(" ", HK_GetPartName(0, kVersion));

  // An empty log shows that no wrapper reached the host, even one whose default could equal a real
  // answer.
  EXPECT_TRUE(host.CallLog().empty());
}

void WithholdDefaultCases(simhost::Host& host) {
  for (const DefaultCase& c : DefaultCases()) host.Withhold(c.service);
  // These three are checked one by one in ExpectDefaults because their results are not integers.
  for (const char* service : {"HK_GetTonaroPath", "HK_LoadTGF", "HK_GetPartName"}) host.Withhold(service);
}

TEST(Binding, MissingServiceAnswersItsDefault) {
  simhost::Host host;
  host.Withhold("HK_GetMaxLayers");
  EXPECT_EQ(4, HK_GetMaxLayers(kTonaroFrameworkVersion));
  EXPECT_EQ(0u, host.CallCount("HK_GetMaxLayers"));
}

TEST(Binding, MissingServicesAnswerTheirDefaults) {
  simhost::Host host;
  WithholdDefaultCases(host);
  ExpectDefaults(host);
}

TEST(Binding, WithNoHostModuleEveryWrapperAnswersItsDefault) {
  // A host with no module: GetTonaroHandle finds nothing, and every wrapper must fall back to its
  // default.
  simhost::Host host(nullptr);
  EXPECT_EQ(nullptr, GetTonaroHandle());
  ExpectDefaults(host);
  // The Windows fallbacks and the edit depth do not need the host.
  EXPECT_EQ(1, HK_ShowHideDlgItem(TestDialog(), 3, 0, kVersion));
  EXPECT_FALSE(platform::substitute::IsDialogItemVisible(TestDialog(), 3));
  EXPECT_EQ(platform::GetDlgItem(TestDialog(), 3), HK_GetDlgCntl(TestDialog(), 3, kVersion));
  EXPECT_EQ(0, HK_StartTonaroEdit("edit", kVersion));
  // The edit depth is kept in the library, so it counts the start even with no host at all.
  EXPECT_EQ(1, TonaroEditDepth);
  EXPECT_TRUE(host.CallLog().empty());
}

TEST(Binding, ShortResultKeepsTheLowHalfSignExtended) {
  simhost::Host host;
  // Only the low 16 bits are kept: 0x7ABC0006 gives 0x0006, that is 6; below, the low half 0xFFFF
  // of 0x0001FFFF sign-extends to -1.
  host.settings.maxLayersAnswer = std::int32_t(0x7ABC0006);
  EXPECT_EQ(6, HK_GetMaxLayers(kTonaroFrameworkVersion));
  host.settings.maxLayersAnswer = std::int32_t(0x0001FFFF);
  EXPECT_EQ(-1, HK_GetMaxLayers(kTonaroFrameworkVersion));
}

TEST(Binding, ResultsAreNarrowedAsEachServiceSays) {
  simhost::Host host;
  // Each service given to StandIn records what it receives, read back through LastReceived, and
  // answers the value set with SetAnswer.
  host.StandIn("HK_GetCurrentPartID", simhost::probe::Service<std::uint32_t>());
  host.StandIn("HK_DisposeTonClipFileToken", simhost::probe::Service<std::uint32_t, std::uint32_t>());
  host.StandIn("HK_CountParts", simhost::probe::Service<std::uint32_t>());
  // No host service answers an unsigned short: the mechanism is asked directly.
  host.StandIn("HK_UnsignedShortAnswer", simhost::probe::Service<std::uint32_t>());
  // Call is given a slot and a service name of its own, and is asked to narrow the answer to an
  // unsigned short.
  tonaropdk::binding::ServiceSlot unsignedShortService{};
  auto unsignedShortAnswer = [&] {
    return tonaropdk::binding::Call<tonaropdk::binding::UShort>(unsignedShortService, "HK_UnsignedShortAnswer",
                                                                0, kVersion);
  };

  struct Case {
    std::uint32_t answer;
    std::int16_t asShort;
    std::uint16_t asUnsignedShort;
    std::uint8_t asByte;
  };
  // Example: 0xFFFF8000 keeps the low half 0x8000, which is -32768 as a short and 0x8000 unsigned,
  // while its low byte is 0x00; 0x00000180 gives 0x0180 as a short and 0x80 as a byte.
  const Case cases[] = {
      {0x7ABC0006, 6, 6, 6},
      {0x0001FFFF, -1, 0xFFFF, 0xFF},
      {0xFFFF8000, -32768, 0x8000, 0x00},
      {0x00000180, 0x0180, 0x0180, 0x80},
      {0x12340000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.answer);
    simhost::probe::SetAnswer(c.answer);
    EXPECT_EQ(c.asShort, HK_GetCurrentPartID(kVersion));
    EXPECT_EQ(c.asUnsignedShort, unsignedShortAnswer());
    EXPECT_EQ(c.asByte, HK_DisposeTonClipFileToken(1, kVersion));
    // HK_CountParts keeps all 32 bits, so it answers the row's whole value.
    EXPECT_EQ(std::int32_t(c.answer), HK_CountParts(kVersion));
  }
  // calls counts every probe call in the process, here 5 rows times 4 calls, giving 20.
  EXPECT_EQ(4u * std::size(cases), LastReceived().calls);
}

TEST(Binding, ArgumentsTravelWidenedTo32BitSlots) {
  simhost::Host host;
  host.StandIn("HK_SlotToInst", simhost::probe::Service<std::uint32_t, std::uint32_t, std::uint32_t>());
  host.StandIn("HK_InsertMergeMusic",
               simhost::probe::Service<std::uint32_t, void*, std::uint32_t, std::uint32_t>());
  host.StandIn("HK_AlertMessage", simhost::probe::Service<std::uint32_t, std::uint32_t, std::uint32_t,
                                                          const char*, std::uint32_t>());
  host.StandIn("HK_GetEntryMetrics",
               simhost::probe::Service<std::uint32_t, std::uint32_t, std::uint32_t, void*, std::uint32_t,
                                       std::uint32_t, std::uint32_t>());

  // A short is sign-extended, an unsigned short zero-extended.
  struct SlotCase {
    std::int16_t slot;
    std::uint16_t staffList;
    Slots expected;
  };
  // Example: -2 sign-extends to 0xFFFFFFFE, while 0xFFFE as an unsigned short zero-extends to
  // 0x0000FFFE; the version fills a slot of its own last.
  const SlotCase slotCases[] = {
      {-2, 0xFFFE, {0xFFFFFFFE, 0x0000FFFE, kVersion}},
      {-32768, 0x8000, {0xFFFF8000, 0x00008000, kVersion}},
      {0x7FFF, 0xFFFF, {0x00007FFF, 0x0000FFFF, kVersion}},
      {1, 0, {1, 0, kVersion}},
  };
  for (const SlotCase& c : slotCases) {
    HK_SlotToInst(c.slot, c.staffList, kVersion);
    EXPECT_EQ(c.expected, LastReceived().slots) << "slot " << c.slot << ", staff list " << c.staffList;
  }

  // A byte is zero-extended.
  int request = 0;
  for (std::uint8_t merge : {std::uint8_t(0xFF), std::uint8_t(0x80), std::uint8_t(1)}) {
    // The first argument -1 arrives as 0xFFFFFFFF, while the merge byte 0xFF arrives as
    // 0x000000FF, not sign-extended.
    HK_InsertMergeMusic(-1, &request, merge, kVersion);
    EXPECT_EQ((Slots{0xFFFFFFFF, Address(&request), merge, kVersion}), LastReceived().slots);
  }

  const char text[] = "message";
  // -5 arrives as 0xFFFFFFFB, and the text arrives as its address.
  HK_AlertMessage(-5, 0xFFFF, 7, text, kVersion);
  EXPECT_EQ((Slots{0xFFFFFFFB, 0x0000FFFF, 7, Address(text), kVersion}), LastReceived().slots);

  // A record's address arrives whole, whatever the platform's pointer width.
  unsigned char metrics[200] = {};
  // -32768 arrives as 0xFFFF8000 and -3 as 0xFFFFFFFD.
  HK_GetEntryMetrics(-1, -32768, -1, metrics, 0, -3, kVersion);
  EXPECT_EQ((Slots{0xFFFFFFFF, 0xFFFF8000, 0xFFFFFFFF, Address(metrics), 0, 0xFFFFFFFD, kVersion}),
            LastReceived().slots);
}

TEST(Binding, OneLookupPerProcessWhetherFoundOrNot) {
  simhost::Host host;
  host.Withhold("HK_GetShowLayer");
  // ProcLookupCount counts the service lookups on the substitute platform: the first calls cost
  // one lookup per service, found or withheld, and repeat calls cost none.
  const std::uint32_t before = platform::substitute::ProcLookupCount();
  HK_GetMaxLayers(kTonaroFrameworkVersion);
  HK_GetShowLayer(0, kTonaroFrameworkVersion);
  EXPECT_EQ(before + 2, platform::substitute::ProcLookupCount());
  HK_GetMaxLayers(kTonaroFrameworkVersion);
  HK_GetShowLayer(0, kTonaroFrameworkVersion);
  EXPECT_EQ(before + 2, platform::substitute::ProcLookupCount());
  // The withheld service was never called, while the found one reached the host both times.
  EXPECT_EQ(2u, host.CallCount("HK_GetMaxLayers"));
}

TEST(Binding, AServiceMissingAtItsFirstCallStaysMissing) {
  {
    // The first call without a module records the service as missing, and that record outlives
    // this Host.
    simhost::Host absent(nullptr);
    EXPECT_EQ(4, HK_GetMaxLayers(kVersion));
  }
  simhost::Host host;
  host.settings.maxLayersAnswer = 3;
  // The new host answers 3, but the call still gets the default 4, because the missing service is
  // remembered until ForgetTonaroHost.
  EXPECT_EQ(4, HK_GetMaxLayers(kVersion));
  EXPECT_EQ(0u, host.CallCount("HK_GetMaxLayers"));
  EXPECT_EQ(nullptr, GetTonaroHandle()) << "the module is not looked up again";
}

TEST(Binding, ForgettingTheHostLooksTheModuleAndEveryServiceUpAgain) {
  {
    simhost::Host absent(nullptr);
    EXPECT_EQ(4, HK_GetMaxLayers(kVersion));
    // Three other states are changed while the host is absent (framework version, edit depth and
    // windowshade flag), so the checks after ForgetTonaroHost show that it resets them all.
    SetTonaroFrameworkVersion(0x10000000);
    HK_StartTonaroEdit("edit", kVersion);
    AllowWindowshade(false);
  }
  simhost::Host host;
  host.settings.maxLayersAnswer = 3;
  ForgetTonaroHost();
  // After forgetting, the module is looked up again and is found under "TONARO.EXE".
  EXPECT_EQ(platform::GetModuleHandleA("TONARO.EXE"), GetTonaroHandle());
  EXPECT_EQ(3, HK_GetMaxLayers(kVersion));
  EXPECT_EQ(1u, host.CallCount("HK_GetMaxLayers"));
  EXPECT_EQ(kTonaroFrameworkVersion, RunningTonaroVersion);
  EXPECT_EQ(0, TonaroEditDepth);
  EXPECT_TRUE(__bWindowshadeAllowed);
}

TEST(Binding, HostModuleIsLookedUpOnce) {
  simhost::Host host;
  const std::uint32_t before = platform::substitute::ModuleLookupCount();
  const platform::ModuleHandle module = GetTonaroHandle();
  EXPECT_NE(nullptr, module);
  // Found under the first name tried, so the module costs one lookup; later calls reuse it.
  EXPECT_EQ(before + 1, platform::substitute::ModuleLookupCount()) << "\"TONARO.EXE\" answers at once";
  HK_GetMaxLayers(kVersion);
  HK_GetShowLayer(0, kVersion);
  EXPECT_EQ(module, GetTonaroHandle());
  EXPECT_EQ(before + 1, platform::substitute::ModuleLookupCount());
  EXPECT_EQ(module, platform::GetModuleHandleA("TONARO.EXE"));
}

TEST(Binding, MissingHostModuleIsLookedUpOnceUnderEachName) {
  simhost::Host host(nullptr);
  const std::uint32_t before = platform::substitute::ModuleLookupCount();
  EXPECT_EQ(nullptr, GetTonaroHandle());
  // With no module, both names are tried, costing two lookups, and the absence is remembered for
  // the later calls.
  EXPECT_EQ(before + 2, platform::substitute::ModuleLookupCount());
  EXPECT_EQ(nullptr, GetTonaroHandle());
  HK_GetMaxLayers(kVersion);
  EXPECT_EQ(before + 2, platform::substitute::ModuleLookupCount());
}

TEST(Binding, HostRunningAsVadovadIsFound) {
  // This host is registered only under the other module name, and the binding finds it under its
  // second name.
  simhost::Host host(simhost::Host::kOtherModuleName);
  host.settings.maxLayersAnswer = 3;
  EXPECT_EQ(3, HK_GetMaxLayers(kVersion));
  EXPECT_EQ(1u, host.CallCount("HK_GetMaxLayers"));
  EXPECT_EQ(platform::GetModuleHandleA("VADOVAD.EXE"), GetTonaroHandle());
}

TEST(Binding, TonaroModuleIsPreferredToVadovad) {
  simhost::Host other(simhost::Host::kOtherModuleName);
  simhost::Host host;
  // Both modules exist, and "TONARO.EXE" is tried first, so its handle is the one kept.
  const platform::ModuleHandle tonaro = platform::GetModuleHandleA("TONARO.EXE");
  ASSERT_NE(platform::GetModuleHandleA("VADOVAD.EXE"), tonaro);
  EXPECT_EQ(tonaro, GetTonaroHandle());
}

TEST(EditDepth, StartCountsAndAnswersTheHostsWholeResult) {
  simhost::Host host;
  // Start forwards the host's whole 32-bit answer and counts every call, nested ones included.
  host.editAnswer = 0x12345678;
  EXPECT_EQ(0x12345678, HK_StartTonaroEdit("edit", kVersion));
  EXPECT_EQ(1, TonaroEditDepth);
  EXPECT_EQ(0x12345678, HK_StartTonaroEdit("nested", kVersion));
  EXPECT_EQ(2, TonaroEditDepth);
  EXPECT_EQ(2u, host.CallCount("HK_StartTonaroEdit"));
}

TEST(EditDepth, EndTwiceAfterOneStartCallsTheHostOnce) {
  simhost::Host host;
  host.editAnswer = 0x7FFF0003;
  HK_StartTonaroEdit("edit", kVersion);
  // End answers the low 16 bits of 0x7FFF0003, that is 3; a second End at depth 0 answers 1
  // without calling the host.
  EXPECT_EQ(3, HK_EndTonaroEdit(kVersion)) << "the low 16 bits of the host's answer";
  EXPECT_EQ(0, TonaroEditDepth);
  EXPECT_EQ(1, HK_EndTonaroEdit(kVersion));
  EXPECT_EQ(0, TonaroEditDepth);
  EXPECT_EQ(1u, host.CallCount("HK_EndTonaroEdit"));
}

TEST(EditDepth, CancelWithNoEditOpenDoesNotCallTheHost) {
  simhost::Host host;
  host.editAnswer = 0x12345678;
  // With no edit open, Cancel answers 0 and does not call the host; with one open, it forwards and
  // answers the host's whole value.
  EXPECT_EQ(0, HK_CancelTonaroEdit(kVersion));
  EXPECT_EQ(0u, host.CallCount("HK_CancelTonaroEdit"));
  EXPECT_EQ(0, TonaroEditDepth);
  HK_StartTonaroEdit("edit", kVersion);
  EXPECT_EQ(0x12345678, HK_CancelTonaroEdit(kVersion)) << "the host's whole answer";
  EXPECT_EQ(0, TonaroEditDepth);
  EXPECT_EQ(0, HK_CancelTonaroEdit(kVersion));
  EXPECT_EQ(1u, host.CallCount("HK_CancelTonaroEdit"));
  EXPECT_EQ(0, TonaroEditDepth);
}

TEST(EditDepth, CountedAlsoWhenTheHostLacksTheServices) {
  simhost::Host host;
  for (const char* service : {"HK_StartTonaroEdit", "HK_EndTonaroEdit", "HK_CancelTonaroEdit"})
    host.Withhold(service);
  // Without the services, starts still count: 2 starts give depth 2, End brings it to 1 and Cancel
  // to 0; at depth 0, End answers 1 and Cancel answers 0.
  EXPECT_EQ(0, HK_StartTonaroEdit("edit", kVersion));
  EXPECT_EQ(0, HK_StartTonaroEdit("nested", kVersion));
  EXPECT_EQ(2, TonaroEditDepth);
  EXPECT_EQ(0, HK_EndTonaroEdit(kVersion));
  EXPECT_EQ(1, TonaroEditDepth);
  EXPECT_EQ(0, HK_CancelTonaroEdit(kVersion));
  EXPECT_EQ(0, TonaroEditDepth);
  EXPECT_EQ(1, HK_EndTonaroEdit(kVersion));
  EXPECT_EQ(0, HK_CancelTonaroEdit(kVersion));
  EXPECT_EQ(0, TonaroEditDepth) << "never below 0";
  EXPECT_TRUE(host.CallLog().empty());
}

TEST(DialogItems, UpToVersion0B01FFFFTheLibraryShowsAndHidesItself) {
  simhost::Host host;
  const std::uint32_t lookups = platform::substitute::ProcLookupCount();
  const std::uint32_t shows = platform::substitute::ShowWindowCount();
  // 0x0B01FFFF and every version below it, 0 included, use the platform directly; each iteration
  // hides and shows once, giving 6 calls to ShowWindow in all.
  for (std::uint32_t version : {0x0B01FFFFu, 0x0A000000u, 0u}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    // The second call below answers 0 because it finds the item hidden.
    EXPECT_EQ(1, HK_ShowHideDlgItem(TestDialog(), 4, 0, version)) << "answers that it was visible";
    EXPECT_FALSE(platform::substitute::IsDialogItemVisible(TestDialog(), 4));
    EXPECT_EQ(0, HK_ShowHideDlgItem(TestDialog(), 4, -2, version)) << "any nonzero value shows";
    EXPECT_TRUE(platform::substitute::IsDialogItemVisible(TestDialog(), 4));
    EXPECT_EQ(platform::GetDlgItem(TestDialog(), 4), HK_GetDlgCntl(TestDialog(), 4, version));
  }
  EXPECT_EQ(shows + 6, platform::substitute::ShowWindowCount());
  EXPECT_EQ(lookups, platform::substitute::ProcLookupCount()) << "the host is not even asked";
  EXPECT_TRUE(host.CallLog().empty());
}

TEST(DialogItems, LaterVersionsForwardToTheHost) {
  simhost::Host host;
  // Above 0x0B01FFFF both calls are forwarded, and the host's answer 0x00050007 is returned whole
  // with the version unchanged.
  host.dialogAnswer = 0x00050007;
  const std::uint32_t shows = platform::substitute::ShowWindowCount();
  for (std::uint32_t version : {0x0B020000u, 0x0F000200u}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    EXPECT_EQ(0x00050007, HK_ShowHideDlgItem(TestDialog(), 4, 0, version)) << "the host's whole answer";
    EXPECT_EQ(version, host.LastVersion("HK_ShowHideDlgItem"));
    EXPECT_EQ(platform::GetDlgItem(TestDialog(), 4), HK_GetDlgCntl(TestDialog(), 4, version));
    EXPECT_EQ(version, host.LastVersion("HK_GetDlgCntl"));
  }
  EXPECT_TRUE(platform::substitute::IsDialogItemVisible(TestDialog(), 4));
  // No ShowWindow call is made through the platform once the host handles the item.
  EXPECT_EQ(shows, platform::substitute::ShowWindowCount());
  EXPECT_EQ(2u, host.CallCount("HK_ShowHideDlgItem"));
  EXPECT_EQ(2u, host.CallCount("HK_GetDlgCntl"));
}

TEST(DialogItems, LaterVersionsFallBackWhenTheHostLacksTheServices) {
  simhost::Host host;
  host.Withhold("HK_ShowHideDlgItem");
  host.Withhold("HK_GetDlgCntl");
  EXPECT_EQ(1, HK_ShowHideDlgItem(TestDialog(), 8, 0, kVersion));
  EXPECT_FALSE(platform::substitute::IsDialogItemVisible(TestDialog(), 8));
  EXPECT_EQ(platform::GetDlgItem(TestDialog(), 8), HK_GetDlgCntl(TestDialog(), 8, kVersion));
  // A null dialog gives a null item even on the fallback path.
  EXPECT_EQ(nullptr, HK_GetDlgCntl(nullptr, 8, kVersion)) << "no dialog, no item";
}

TEST(ChordAnalysis, VersionIsRaisedTo0B000000) {
  simhost::Host host;
  struct Case {
    std::uint32_t given;
    std::uint32_t passed;
  };
  // Versions below 0x0B000000, 0 included, are raised to it; versions at or above it pass
  // unchanged, up to 0xFFFFFFFF.
  const Case cases[] = {
      {0x0A000000, 0x0B000000}, {0, 0x0B000000},          {0x0AFFFFFF, 0x0B000000},
      {0x0B000000, 0x0B000000}, {0x0F000200, 0x0F000200}, {0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    HK_AnalyzeChord(1, 2, 3, c.given);
    EXPECT_EQ(c.passed, host.LastVersion("HK_AnalyzeChord")) << std::hex << c.given;
  }
  EXPECT_EQ(std::size(cases), host.CallCount("HK_AnalyzeChord"));
}

TEST(PartName, MissingServiceAnswersASingleSpace) {
  simhost::Host host;
  host.Withhold("HK_GetPartName");
  EXPECT_STREQ(" ", HK_GetPartName(1, kVersion));
}

TEST(PartName, HostsTextIsAnsweredAsItIs) {
  simhost::Host host;
  // The wrapper answers the host's text itself.
  host.settings.partName = "Flute 1";
  EXPECT_STREQ("Flute 1", HK_GetPartName(1, kVersion));
}

}  // namespace
