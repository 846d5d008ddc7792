/*
 * Tests WorkingWindowLifecycle against a FakeWindowFrame and a FakePlatform by comparing the
 * frame's recorded calls. Loading adds the tray icon. A resize records the position and hides a
 * minimized window when a tray exists. A pointer move carrying the right code restores the window.
 * Closing stops started commands, removes the icon and exits. Each test or case builds its own
 * Fixture, so no state carries over.
 */
#include "tray/lifecycle.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/fake_window_frame.h"

namespace mirvo {
namespace {

using testing::FakePlatform;
using testing::FakeWindowFrame;

using Calls = std::vector<std::string>;

// The frame and platform are declared before lifecycle so they are built before it receives
// references to them; the frame's restore is wired to OnResize, so a restore runs the same resize
// handling as the window.
struct Fixture {
  FakeWindowFrame frame;
  FakePlatform platform;
  WorkingWindowLifecycle lifecycle{frame, platform, "MIRVO客户端"};

  Fixture() {
    frame.onRestoreResize = [this] { lifecycle.OnResize(); };
  }
};

TEST(Lifecycle, LoadFillsTheRecordThenAddsTheIcon) {
  Fixture f;
  f.lifecycle.OnLoad();
  EXPECT_EQ(f.frame.calls,
            (Calls{"Handle", "IconHandle", "IconHandle", "AddTrayIcon MIRVO客户端"}));
  ASSERT_EQ(f.frame.added.size(), 1u);
  EXPECT_EQ(f.frame.added[0].hWnd, 0x1234u);
  EXPECT_EQ(f.frame.added[0].cbSize, 88);
}

TEST(Lifecycle, ResizeRecordsThePositionAndHidesOnlyWhenMinimizedWithATray) {
  struct Case {
    const char* name;
    bool minimized;
    bool tray;
    Calls calls;
  } cases[] = {
      {"normal", false, true, {}},
      {"minimized", true, true, {"Handle", "IconHandle", "IconHandle", "Hide"}},
      // Without a notification area the window stays minimized in the taskbar.
      {"minimized, no tray", true, false, {"Handle", "IconHandle", "IconHandle"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.frame.top = 300;
    f.frame.left = 450;
    f.frame.minimized = c.minimized;
    f.frame.trayAvailable = c.tray;
    f.lifecycle.OnResize();
    EXPECT_EQ(f.frame.calls, c.calls) << c.name;
    // The position is recorded in every case, whether or not the window hides.
    EXPECT_TRUE(f.lifecycle.Position().set);
    EXPECT_EQ(f.lifecycle.Position().top, 300);
    EXPECT_EQ(f.lifecycle.Position().left, 450);
  }
}

TEST(Lifecycle, OnlyALeftDoubleClickCodeRestores) {
  struct Case {
    float x;
    float twipsPerPixel;
    bool restores;
  } cases[] = {
      {515 * 15.0f, 15, true},  {515 * 12.0f, 12, true},  {512 * 15.0f, 15, false},
      {513 * 15.0f, 15, false}, {514 * 15.0f, 15, false}, {516 * 15.0f, 15, false},
      {518 * 15.0f, 15, false}, {7726, 15, false},        {0, 15, false},
  };
  // The code is x divided by twips per pixel: 515 × 12 at 12 restores, while 7726 at 15 gives
  // about 515.07, not a whole 515, and the neighbouring codes 512 to 518 do not restore.
  for (const Case& c : cases) {
    Fixture f;
    f.frame.twipsPerPixel = c.twipsPerPixel;
    f.lifecycle.OnResize();
    // Clearing after the resize leaves only the calls the pointer move caused.
    f.frame.calls.clear();
    f.lifecycle.OnPointerMove(c.x);
    EXPECT_EQ(!f.frame.calls.empty(), c.restores) << c.x;
  }
}

TEST(Lifecycle, RestoreFromTrayShowsMovesToThePositionTheRestoreRecordedThenFocuses) {
  Fixture f;
  f.frame.top = 100;
  f.frame.left = 200;
  f.lifecycle.OnResize();  // first display
  f.frame.top = -32000;    // where a minimized window is parked
  f.frame.left = -32000;
  f.frame.minimized = true;
  f.lifecycle.OnResize();  // minimize: records the parked position, hides
  ASSERT_TRUE(f.frame.hidden);
  f.frame.restoredTop = 100;
  f.frame.restoredLeft = 200;
  f.frame.calls.clear();

  // ShowRestored comes before MoveTo, so the resize it triggers through onRestoreResize can record
  // the restored 100, 200 in place of the parked −32000 recorded at minimize.
  f.lifecycle.OnPointerMove(515 * 15.0f);
  EXPECT_EQ(f.frame.calls, (Calls{"ShowRestored", "MoveTo 100 200", "GiveFocus"}));
  EXPECT_FALSE(f.frame.hidden);
}

TEST(Lifecycle, RestoreWhileShownMovesBackToTheLastRecordedPosition) {
  Fixture f;
  f.frame.top = 100;
  f.frame.left = 200;
  f.lifecycle.OnResize();
  f.frame.top = 700;  // moved without resizing: nothing recorded
  f.frame.left = 800;
  f.frame.calls.clear();
  // The move to 700, 800 was never recorded, so restoring returns to 100, 200 from the last
  // resize.
  f.lifecycle.RestoreFromTray();
  EXPECT_EQ(f.frame.calls, (Calls{"ShowRestored", "MoveTo 100 200", "GiveFocus"}));
}

// The balloon's click and 显示窗口 leave a window on the screen where the user moved it.
TEST(Lifecycle, BringForwardMovesOnlyAWindowComingBackFromTheTray) {
  for (const bool hidden : {false, true}) {
    Fixture f;
    f.lifecycle.OnResize();  // at 0,0, before the window manager placed it
    f.frame.hidden = hidden;
    f.frame.calls.clear();
    // A shown window is only shown and focused; a hidden one is also moved to its recorded
    // position, here 0, 0.
    f.lifecycle.BringForward();
    const Calls expected = hidden ? Calls{"ShowRestored", "MoveTo 0 0", "GiveFocus"}
                                  : Calls{"ShowRestored", "GiveFocus"};
    EXPECT_EQ(f.frame.calls, expected);
  }
}

TEST(Lifecycle, CloseStopsWhatThisProgramStartedRemovesTheIconAndEnds) {
  Fixture f;
  f.lifecycle.OnLoad();
  f.frame.calls.clear();
  f.lifecycle.OnCloseRequest();
  EXPECT_TRUE(f.platform.commands.empty()) << "no stop command: nothing by image name";
  // Exactly one platform event: stopping goes through the platform, with no writes, runs or opens.
  EXPECT_EQ(f.platform.events, (std::vector<std::string>{"stop started commands"}));
  // The icon is removed before ExitNow, which is the last call.
  EXPECT_EQ(f.frame.calls, (Calls{"RemoveTrayIcon MIRVO客户端", "ExitNow"}));
  ASSERT_EQ(f.frame.removed.size(), 1u);
  EXPECT_EQ(f.frame.removed[0].uID, 0x5678u);
}

}  // namespace
}  // namespace mirvo
