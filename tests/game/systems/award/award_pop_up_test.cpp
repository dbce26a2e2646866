// The award window through the bag system: groups of three, the claim that closes it and runs
// the owner's handler, an award shown without the window, and a second award over the first.
#include <string>
#include <vector>

#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "tests/game/systems/award/meta_sys_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_dyn_image.h"

namespace game::testing {
namespace {

class AwardPopUpTest : public MetaSysTest {
protected:
    static GotAwardEvent Award(const std::vector<int>& props, int* closed) {
        GotAwardEvent award;
        award.IsShowAwardPopUp = true;
        for (int id : props) award.AwardItemList.push_back(PropItem{id, id * 10});
        if (closed != nullptr) award.CloseHander = [closed] { ++*closed; };
        return award;
    }
    static UIAwardPopUp* PopUp() { return Sys<BagSys>()->AwardPopUp(); }
    // What the shown cells say, after the frame has laid them out.
    std::vector<std::string> Cells() {
        Frames(1);
        std::vector<std::string> out;
        ui::UIListView* list = PopUp()->List();
        for (int i = 0; i < list->GetElementAmount(); ++i) {
            ui::UIListViewItem* item = list->GetElemenet(i);
            if (item == nullptr) continue;
            const auto* icon = item->PLink()->Get<ui::UIDynImage>(UIAwardPopUp::CellIcon);
            const auto* count = item->PLink()->Get<engine::Text>(UIAwardPopUp::CellCount);
            out.push_back(icon->ImageAddr + " " + count->GetText());
        }
        return out;
    }
};

TEST_F(AwardPopUpTest, SevenItemsShowAsThreeThreeAndOneAndTheLastClaimClosesAndRunsTheHandler) {
    int closed = 0;
    const GotAwardEvent award = Award({1, 2, 4, 11, 12, 13, 10001}, &closed);
    Send(EventId::GotAward, &award);
    ASSERT_NE(nullptr, PopUp());
    EXPECT_EQ((std::vector<std::string>{"DynIcon/1 x10", "DynIcon/2 x20", "DynIcon/4 x40"}), Cells());
    PopUp()->Action("ClaimBtn");
    EXPECT_EQ((std::vector<std::string>{"DynIcon/11 x110", "DynIcon/12 x120", "DynIcon/13 x130"}), Cells());
    PopUp()->Action("ClaimBtn");
    EXPECT_EQ((std::vector<std::string>{"DynIcon/10001 x100010"}), Cells());
    EXPECT_EQ(0, closed);
    PopUp()->Action("ClaimBtn");
    EXPECT_EQ(nullptr, PopUp());
    EXPECT_EQ(1, closed);
    EXPECT_EQ(0, WndCount());
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
}

TEST_F(AwardPopUpTest, AnAwardNotToBeShownRunsItsHandlerAtOnce) {
    int closed = 0;
    GotAwardEvent award = Award({1}, &closed);
    award.IsShowAwardPopUp = false;
    Send(EventId::GotAward, &award);
    EXPECT_EQ(1, closed);
    EXPECT_EQ(nullptr, PopUp());
    EXPECT_EQ(0, WndCount());
    // Without a handler there is nothing to run.
    award.CloseHander = nullptr;
    Send(EventId::GotAward, &award);
    EXPECT_EQ(0, WndCount());
}

TEST_F(AwardPopUpTest, ASecondAwardWhileOpenReplacesTheItemsAndTheHandlerInTheSameWindow) {
    int first = 0;
    int second = 0;
    const GotAwardEvent a = Award({1, 2, 4, 5}, &first);
    Send(EventId::GotAward, &a);
    PopUp()->Action("ClaimBtn");
    const GotAwardEvent b = Award({13, 12, 11}, &second);
    Send(EventId::GotAward, &b);
    EXPECT_EQ(1, WndCount());
    EXPECT_EQ(0, PopUp()->ShowAwardLv()) << "the new items start from their first group";
    EXPECT_EQ((std::vector<std::string>{"DynIcon/13 x130", "DynIcon/12 x120", "DynIcon/11 x110"}), Cells());
    // Three items are one group: the first claim is the last.
    PopUp()->Action("ClaimBtn");
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    // A claim report after the window has gone changes nothing.
    Sys<BagSys>()->OnAwardPopUpAction("ClaimBtnClick", b);
    EXPECT_EQ(1, second);
}

TEST_F(AwardPopUpTest, AnEmptyAwardKeepsTheCellsAndOneClaimCloses) {
    int closed = 0;
    const GotAwardEvent a = Award({}, &closed);
    Send(EventId::GotAward, &a);
    ASSERT_NE(nullptr, PopUp());
    EXPECT_TRUE(Cells().empty());
    PopUp()->Action("ClaimBtn");
    EXPECT_EQ(1, closed);
    EXPECT_EQ(0, WndCount());
}

}  // namespace
}  // namespace game::testing
