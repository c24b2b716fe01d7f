// Alerts, the beep, the screen, the host's view state, scrolling, menu
// commands and selection dialogs, through the recording system substitute
// and the substitute host.
#include "tonaroframework/utilities/pkui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/substitute.h"
#include "simhost/host.h"
#include "simhost/recordstore.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaropdk/hkbinding.h"

namespace {

using platform::substitute::MessageBoxCalls;

// Each test starts with the substitute's recordings cleared and kOwner as the active window, which
// is the owner every alert and dialog is expected to name. TearDown clears the recordings again so
// nothing carries into the next test.
class PKUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::substitute::ResetUserInterface();
    platform::substitute::SetActiveWindow(kOwner);
  }
  void TearDown() override { platform::substitute::ResetUserInterface(); }

  // Compared by value against the owner that each recorded box and dialog reports.
  static inline const platform::WindowHandle kOwner = reinterpret_cast<platform::WindowHandle>(0x4242);
  simhost::Host host;
  PKUI ui;
};

// Window-shade permission as each message box saw it.
bool windowshadeDuringBox = true;
// Installed as the message box hook, it captures __bWindowshadeAllowed at the moment the box shows
// and answers kAnswerYes in place of a user.
std::int32_t RecordWindowshade(const char*, const char*, std::uint32_t) {
  windowshadeDuringBox = __bWindowshadeAllowed;
  return PKUI::kAnswerYes;
}

// The two forms of each alert kind, answering as int.
struct Forms {
  int (*text)(PKUI&, const char*, const char*);
  int (*objects)(PKUI&, PKString*, PKString*);
};
// Rows are indexed by the Kind enum of the next test, in the order error, yes-no, neutral, info.
// Each row calls the same alert once with C strings and once with PKString objects, so one table
// covers both overloads.
const Forms kForms[] = {
    {[](PKUI& u, const char* m, const char* c) { return int(u.AlertError(m, c)); },
     [](PKUI& u, PKString* m, PKString* c) { return int(u.AlertError(m, c)); }},
    {[](PKUI& u, const char* m, const char* c) { return u.AlertYesNo(m, c); },
     [](PKUI& u, PKString* m, PKString* c) { return u.AlertYesNo(m, c); }},
    {[](PKUI& u, const char* m, const char* c) { return int(u.AlertNeutral(m, c)); },
     [](PKUI& u, PKString* m, PKString* c) { return int(u.AlertNeutral(m, c)); }},
    {[](PKUI& u, const char* m, const char* c) { return int(u.AlertInfo(m, c)); },
     [](PKUI& u, PKString* m, PKString* c) { return int(u.AlertInfo(m, c)); }},
};

TEST_F(PKUITest, EachAlertKindShowsItsFlagsAndDefaultCaptionAndAnswersAsItsTableRow) {
  enum Kind { kError, kYesNo, kNeutral, kInfo };
  struct Case {
    Kind kind;
    bool asStrings;
    const char* caption;
    std::int32_t boxAnswer;
    std::uint32_t flags;
    const char* shownCaption;
    int result;
  };
  // Read from the rows, a null caption shows the kind's default ("Error" for error and yes-no, ""
  // for neutral, "Information" for info) and is never passed on as null. Error, neutral and info
  // answer 1 whatever the box answered, while yes-no turns box answer 6 into 0, 7 into 1, and 2 or
  // 0 into 2.
  const Case cases[] = {
      {kError, false, nullptr, 1, 0x10, "Error", 1},      {kError, true, "Oops", 0, 0x10, "Oops", 1},
      {kYesNo, false, nullptr, 6, 0x04, "Error", 0},      {kYesNo, true, "Keep?", 7, 0x04, "Keep?", 1},
      {kYesNo, false, "Keep?", 2, 0x04, "Keep?", 2},      {kYesNo, true, nullptr, 0, 0x04, "Error", 2},
      {kNeutral, false, nullptr, 1, 0x00, "", 1},         {kNeutral, true, "Note", 0, 0x00, "Note", 1},
      {kInfo, false, nullptr, 1, 0x40, "Information", 1}, {kInfo, true, "Done", 0, 0x40, "Done", 1},
  };
  for (const Case& c : cases) {
    // Resetting per case leaves MessageBoxCalls holding only this case's box, so exactly one
    // recorded call is expected.
    platform::substitute::ResetUserInterface();
    platform::substitute::SetActiveWindow(kOwner);
    platform::substitute::SetMessageBoxAnswer(c.boxAnswer);
    PKString message;
    message.SetCString("The message");
    PKString caption;
    caption.SetCString(c.caption != nullptr ? c.caption : "");
    // Whenever the row has no caption, the object form gets a null caption pointer rather than an
    // empty PKString, so both forms meet the null case.
    PKString* captionObject = c.caption != nullptr ? &caption : nullptr;
    const Forms& forms = kForms[c.kind];
    const int result =
        c.asStrings ? forms.objects(ui, &message, captionObject) : forms.text(ui, "The message", c.caption);
    const std::string what = "kind " + std::to_string(c.kind) + " answer " + std::to_string(c.boxAnswer);
    ASSERT_EQ(1u, MessageBoxCalls().size()) << what;
    EXPECT_EQ(kOwner, MessageBoxCalls()[0].owner) << what;
    EXPECT_EQ("The message", MessageBoxCalls()[0].text) << what;
    EXPECT_EQ(c.shownCaption, MessageBoxCalls()[0].caption) << what;
    EXPECT_FALSE(MessageBoxCalls()[0].nullCaption) << what;
    EXPECT_EQ(c.flags, MessageBoxCalls()[0].type) << what;
    EXPECT_EQ(c.result, result) << what;
  }
}

TEST_F(PKUITest, EachAlertKindShowsOneStringGivenAsMessageAndCaptionAsBoth) {
  for (const Forms& forms : kForms) {
    platform::substitute::ResetUserInterface();
    PKString text;
    text.SetCString("Twice over");
    // With one object passed in both places, the caption must come out the same as the text.
    forms.objects(ui, &text, &text);
    ASSERT_EQ(1u, MessageBoxCalls().size());
    EXPECT_EQ("Twice over", MessageBoxCalls()[0].text);
    EXPECT_EQ("Twice over", MessageBoxCalls()[0].caption);
  }
}

TEST_F(PKUITest, TheClassNameIsTheBaseObjects) { EXPECT_STREQ("__PKBase", ui.ClassName()); }

// The hook sees permission off while the box is up, and the flag reads true again once AlertYesNo
// has returned.
TEST_F(PKUITest, AnAlertForbidsWindowShadingWhileItShowsAndAllowsItAfterwards) {
  platform::substitute::SetMessageBoxHook(&RecordWindowshade);
  windowshadeDuringBox = true;
  EXPECT_EQ(0, ui.AlertYesNo("Go on?", nullptr));
  EXPECT_FALSE(windowshadeDuringBox);
  EXPECT_TRUE(__bWindowshadeAllowed);
}

// With no failure set, one beep of type 0x30 is enough. Once 0x30 is made to fail, the recording
// shows the 0x30 attempt followed by a 0xFFFFFFFF beep.
TEST_F(PKUITest, TheBeepFallsBackToThePlainBeepOnlyWhenTheExclamationSoundFails) {
  ui.Beep();
  EXPECT_EQ(std::vector<std::uint32_t>({0x30}), platform::substitute::BeepTypes());
  platform::substitute::ResetUserInterface();
  platform::substitute::FailBeeps(0x30);
  ui.Beep();
  EXPECT_EQ(std::vector<std::uint32_t>({0x30, 0xFFFFFFFF}), platform::substitute::BeepTypes());
}

// The screen is 1000 by 800 but the full-screen client area is 1000 by 760. The answers follow the
// client area, and metric indexes 16 then 17 are each asked for once.
TEST_F(PKUITest, TheScreenSizeIsTheFullScreenClientArea) {
  platform::substitute::SetScreenSize(1000, 800);
  platform::substitute::SetFullScreenClientSize(1000, 760);
  EXPECT_EQ(1000, ui.GetScreenWidth());
  EXPECT_EQ(760, ui.GetScreenHeight());
  EXPECT_EQ(std::vector<std::int32_t>({16, 17}), platform::substitute::MetricIndexes());
}

TEST_F(PKUITest, ViewStateAnswersByViewKindAndNeutralValuesWithoutWindowInformation) {
  struct Case {
    bool available;
    std::uint16_t pageView;
    bool isPageView;
    int page;
    int measure;
    int zoom;
    bool hasWindow;
  };
  const Case cases[] = {
      {true, 1, true, 7, 0, 150, true},
      {true, 0, false, 0, 23, 150, true},
      {false, 1, false, 0, 0, 100, false},
  };
  for (const Case& c : cases) {
    simhost::ViewState& view = host.session.view;
    // The host holds zoom 150, page 7 and measure 23 in every row. The page is answered only in
    // page view and the measure only outside it. An unavailable view answers not page view, page
    // and measure 0, zoom 100 and a null window.
    view = simhost::ViewState{c.available, 0x00ABCDEF, c.pageView, 150, 7, 23};
    EXPECT_EQ(c.isPageView, ui.IsPageView());
    EXPECT_EQ(c.page, ui.GetCurrentPage());
    EXPECT_EQ(c.measure, ui.GetCurrentMeasure());
    EXPECT_EQ(c.zoom, ui.GetZoomLevel());
    EXPECT_EQ(c.hasWindow ? reinterpret_cast<platform::WindowHandle>(0x00ABCDEF) : nullptr, ui.GetDocumentWindow());
  }
}

TEST_F(PKUITest, MoveToMeasureScrollsToTheGivenStaffOrTheFirstThatExists) {
  ui.MoveToMeasure(12, 0);
  EXPECT_TRUE(host.session.scrolls.empty()) << "no staff: nothing happens";
  host.document.AddStaff(3);
  host.document.AddStaff(5);
  // Staff 0 counts as no staff given, so the scroll goes to the first staff added (3); an explicit
  // staff 5 is used as given.
  ui.MoveToMeasure(12, 0);
  ui.MoveToMeasure(4, 5);
  using Scroll = std::pair<std::int16_t, std::int16_t>;
  EXPECT_EQ(std::vector<Scroll>({{12, 3}, {4, 5}}), host.session.scrolls);
}

TEST_F(PKUITest, MenuCommandsRunTheHostsNumbersAndRefuseUnknownValues) {
  const std::int32_t numbers[] = {0,     12106, 12112, 10602, 35622, 10611, 10612,
                                  10613, 10614, 10615, 10616, 10617, 10618, 10619};
  // Values 0 to 13 each send one host number from the numbers table, in that order.
  for (int value = 0; value <= 13; ++value) EXPECT_TRUE(ui.MenuCommand(PKUI::MENU_COMMANDS(value))) << value;
  EXPECT_EQ(std::vector<std::int32_t>(std::begin(numbers), std::end(numbers)), host.session.menuCommands);
  // Out-of-range values are refused before the host is called, so the recorded count stays at 14.
  EXPECT_FALSE(ui.MenuCommand(PKUI::MENU_COMMANDS(14)));
  EXPECT_FALSE(ui.MenuCommand(PKUI::MENU_COMMANDS(-1)));
  EXPECT_EQ(14u, host.session.menuCommands.size());
  // A valid command still answers false when the host answers 0.
  host.session.menuAnswer = 0;
  EXPECT_FALSE(ui.MenuCommand(PKUI::MENU_COMMAND_3));
}

TEST_F(PKUITest, SelectionDialogsAnswerTheChoiceRedrawWhenDefinitionsChangedAndZeroWhenCancelled) {
  // The host's choice is passed through. The music is redrawn only when the host reports that the
  // definitions changed. A cancelled dialog (answer 0) returns 0 and does not redraw, even while
  // the changed flag is still set.
  host.session.dialogChoice = 9;
  EXPECT_EQ(9, ui.DisplayArticulationDialog(4));
  EXPECT_EQ(0u, host.CallCount("HK_RedrawMusic"));
  host.session.dialogChanged = 1;
  EXPECT_EQ(9, ui.DisplayTextExpressionDialog(2));
  EXPECT_EQ(1u, host.CallCount("HK_RedrawMusic"));
  host.session.dialogAnswer = 0;
  EXPECT_EQ(0, ui.DisplayTextExpressionDialog(2));
  EXPECT_EQ(1u, host.CallCount("HK_RedrawMusic"));
  ASSERT_EQ(3u, host.session.dialogs.size());
  // Each dialog records its kind, its preselected item and the active window as owner: kind 1 for
  // articulations and kind 4 for text expressions.
  EXPECT_EQ(1, host.session.dialogs[0].kind);
  EXPECT_EQ(4, host.session.dialogs[0].preselected);
  EXPECT_EQ(kOwner, host.session.dialogs[0].owner);
  EXPECT_EQ(4, host.session.dialogs[1].kind);
  EXPECT_EQ(2, host.session.dialogs[1].preselected);
}

TEST_F(PKUITest, RedrawDocumentRedrawsTheWholeDocumentRegion) {
  host.document.AddStaff();
  host.document.AddStaff();
  host.document.AddMeasures(6);
  ui.RedrawDocument();
  ASSERT_FALSE(host.regionCalls.empty());
  const EREGION expected = host.document.WholeDocument();
  // The region is compared byte for byte with the host's whole-document region, and the last
  // region call must be the redraw service.
  EXPECT_EQ(0, std::memcmp(&expected, &host.regionCalls.back().region, sizeof expected));
  EXPECT_EQ("HK_RedrawMusic", host.regionCalls.back().service);
}

}  // namespace
