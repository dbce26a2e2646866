/*
 * Drives the guide window through its open event and taps on its buttons, and checks the page
 * shown after each step. The guide system is created before each test and owns the way to the
 * window. One test destroys that system early, to see that the window goes with it and that later
 * open events have no effect.
 */
#include "game/systems/guide/guide_sys.h"

#include <gtest/gtest.h>

#include "framework/event/event_mgr.h"
#include "framework/sys/sys_mgr.h"
#include "game/event_args.h"
#include "game/systems/guide/ui_guide_pop_up.h"
#include "tests/game/systems/sdk/systems_fixture.h"

namespace game::testing {
namespace {

class GuideSysTest : public SystemsTest {
protected:
    void StartGame() override { fw::SysMgr::GetInstance()->Create<GuideSys>(); }
    void StopGame() override { fw::SysMgr::DestroyInstance(); }

    GuideSys& Guide() { return *fw::SysMgr::GetInstance()->GetSys<GuideSys>(); }
    static void Open() { fw::EventMgr::GetInstance()->SendEvent(EventId::OpenGuide); }
    // Exactly one page may be visible. Back is hidden on page 0 and Next on page 4, the last one.
    void ExpectPage(int page) {
        UIGuidePopUp* wnd = Guide().PopUp();
        ASSERT_NE(nullptr, wnd);
        EXPECT_EQ(page, wnd->CurPageIndex());
        for (int i = 0; i < UIGuidePopUp::kPageCount; ++i) EXPECT_EQ(i == page, wnd->IsPageShown(i)) << i;
        EXPECT_EQ(page > 0, wnd->IsBackShown()) << page;
        EXPECT_EQ(page < 4, wnd->IsNextShown()) << page;
    }
};

TEST_F(GuideSysTest, TurnsItsFivePagesAndStartsAtTheFirstEachTime) {
    Open();
    ExpectPage(0);
    UIGuidePopUp* wnd = Guide().PopUp();
    // A second request leaves the open guide alone.
    Open();
    EXPECT_EQ(wnd, Guide().PopUp());
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(TapOn(wnd, "Panel/NextBtn"));
        ExpectPage(page);
    }
    ASSERT_TRUE(TapOn(wnd, "Panel/BackBtn"));
    ExpectPage(3);
    ASSERT_TRUE(TapOn(wnd, "Panel/CloseBtn"));
    EXPECT_EQ(nullptr, Guide().PopUp());
    Open();
    ExpectPage(0);
}

TEST_F(GuideSysTest, ItsSystemGoingDownClosesTheGuideAndStopsListening) {
    Open();
    ASSERT_NE(nullptr, Guide().PopUp());
    fw::SysMgr::DestroyInstance();
    Frames(1);
    // Asks the window root by path, because the system that Guide() would look up is gone.
    EXPECT_EQ(nullptr, ui::UGUIRoot::GetInstance()->GetUnClosedWnd(UIGuidePopUp::kPath));
    Open();
    Frames(1);
    EXPECT_EQ(nullptr, ui::UGUIRoot::GetInstance()->GetUnClosedWnd(UIGuidePopUp::kPath));
}

}  // namespace
}  // namespace game::testing
