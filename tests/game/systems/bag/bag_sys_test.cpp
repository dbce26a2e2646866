// The server's absolute counts reach the bag and announce the change; an empty list does neither.
#include "tests/game/systems/award/meta_sys_fixture.h"

namespace game::testing {
namespace {

using BagSysTest = MetaSysTest;

TEST_F(BagSysTest, TheServerCountsReplaceHeldOnesAddNewOnesAndAnnounceTheChange) {
    Bag().SyncBySvrChange({{1, 500}, {13, 2}});
    EventCounter changed(EventId::BagChanged);
    SyncBagDataBySvrEvent sync;
    sync.ItemList = {{1, 250}, {13, 0}, {12, 3}};
    Send(EventId::SyncBagDataBySvr, &sync);
    EXPECT_EQ(250, Own(1));
    EXPECT_EQ(0, Own(13)) << "an absolute zero, not a difference";
    EXPECT_EQ(3, Own(12));
    EXPECT_EQ(1, changed.Count);

    sync.ItemList.clear();
    Send(EventId::SyncBagDataBySvr, &sync);
    EXPECT_EQ(1, changed.Count) << "an empty list is no change";
    EXPECT_EQ(250, Own(1));
}

}  // namespace
}  // namespace game::testing
