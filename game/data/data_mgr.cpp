/*
 * Creates and drops the player's data holders together and settles the snapshot directory. The
 * holders are null before Initialize and after Uninitialize, so they can be used only between the
 * two.
 */
#include "game/data/data_mgr.h"

#include "game/data/bag_data.h"
#include "game/data/rank_data.h"
#include "game/data/sign_in_data.h"
#include "game/data/star_box_data.h"
#include "game/data/task_data.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"

namespace game {

// Constructor and destructor are defined here because deleting the unique_ptr members needs the
// complete classes, which the header only declares.
DataMgr::DataMgr() = default;
DataMgr::~DataMgr() = default;

const std::string& DataMgr::GetSaveDir() {
    // Computed once; a directory set beforehand is kept.
    if (S_SaveDir.empty()) S_SaveDir = fw::FileUtil::CombinePath(fw::FileUtil::GetCachePath(), "GameData");
    return S_SaveDir;
}

bool DataMgr::Initialize() {
    GetSaveDir();
    Me = std::make_unique<UserInfo>();
    // The game:: prefix is needed because the member of the same name hides the class.
    UserLvData = std::make_unique<game::UserLvData>();
    BagData = std::make_unique<game::BagData>();
    UserAttData = std::make_unique<game::UserAttData>();
    SignInData = std::make_unique<game::SignInData>();
    TaskData = std::make_unique<game::TaskData>();
    StarBoxData = std::make_unique<game::StarBoxData>();
    RankData = std::make_unique<game::RankData>();
    return true;
}

void DataMgr::Uninitialize() {
    Me.reset();
    UserLvData.reset();
    BagData.reset();
    UserAttData.reset();
    SignInData.reset();
    TaskData.reset();
    StarBoxData.reset();
    RankData.reset();
}

// The old profile is destroyed, so pointers to it must not be kept across this call.
void DataMgr::ResetData() { Me = std::make_unique<UserInfo>(); }

void DataMgr::DelLocalSaveData() {
    const std::string& dir = GetSaveDir();
    if (fw::FileUtil::IsDirectoryExist(dir)) fw::FileUtil::DeleteDirectory(dir);
}

}  // namespace game
