#pragma once
// Owns everything the game knows about the player while it runs, and keeps local snapshots of
// plain records: one compact JSON file per record type and player, under GameData in the
// cache directory.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/json_record.h"
#include "framework/base/g_log.h"
#include "framework/base/singleton.h"
#include "framework/res/file_util.h"
#include "game/data/snapshot_hooks.h"
#include "game/data/user_info.h"

namespace game {

class BagData;
class RankData;
class SignInData;
class StarBoxData;
class TaskData;
class UserAttData;
class UserLvData;

class DataMgr : public fw::Singleton<DataMgr> {
public:
    // The cache directory joined with "GameData"; filled on first use unless set before.
    inline static std::string S_SaveDir;

    std::unique_ptr<UserInfo> Me;
    std::unique_ptr<game::UserLvData> UserLvData;
    std::unique_ptr<game::BagData> BagData;
    std::unique_ptr<game::UserAttData> UserAttData;
    std::unique_ptr<game::SignInData> SignInData;
    std::unique_ptr<game::TaskData> TaskData;
    std::unique_ptr<game::StarBoxData> StarBoxData;
    std::unique_ptr<game::RankData> RankData;

    DataMgr();
    ~DataMgr() override;

    bool Initialize() override;
    void Uninitialize() override;

    // A fresh profile (nobody logged in); the other holders stay.
    void ResetData();
    // Removes every player's snapshots.
    void DelLocalSaveData();

    // T is a record with a static S_TypeName; its snapshot is <S_SaveDir>/<PlayerId>/<S_TypeName>.data.
    template <class T>
    void DumpDataToLocal(const T& obj) {
        auto path = GetDumpPath<T>("DumpData Must User Login");
        if (!path) return;
        // The hooks work on a copy: writing never changes the live object.
        T copy = obj;
        SnapshotHooks::CallBeforeSerialize(copy);
        fw::FileUtil::WriteFile(*path, engine::json::ToJson(copy), true);
    }

    // A fresh T overwritten from the snapshot, a default T when there is none; nothing when
    // nobody is logged in or the snapshot cannot be read as a T (both reported).
    template <class T>
    std::optional<T> ReUseDataFromLocal() {
        auto path = GetDumpPath<T>("ReUseDataFromLocal Must User Login");
        if (!path) return std::nullopt;
        std::optional<std::string> text = fw::FileUtil::ReadFileText(*path);
        T result;
        if (!text.has_value() || text->empty()) return result;
        if (!engine::json::FromJson(*text, result)) {
            fw::GLog::LogE("ReUseDataFromLocal Parse Error:" + *path);
            return std::nullopt;
        }
        SnapshotHooks::CallAfterDeserialize(result);
        return result;
    }

    template <class T>
    void DeleteLocalDumpData() {
        auto path = GetDumpPath<T>("DeleteLocalDumpData Must User Login");
        if (!path) return;
        if (fw::FileUtil::IsFileExist(*path)) fw::FileUtil::DeleteFile(*path);
    }

    template <class T>
    bool CheckIsHaveLocalDumpData() {
        auto path = GetDumpPath<T>("CheckIsHaveLocalDumpData Must User Login");
        return path.has_value() && fw::FileUtil::IsFileExist(*path);
    }

    static const std::string& GetSaveDir();

private:
    template <class T>
    std::optional<std::string> GetDumpPath(const char* refusal) const {
        if (Me == nullptr || Me->PlayerId == -1) {
            fw::GLog::LogE(refusal);
            return std::nullopt;
        }
        return fw::FileUtil::CombinePaths(
            {GetSaveDir(), std::to_string(Me->PlayerId), std::string(T::S_TypeName) + ".data"});
    }
};

}  // namespace game
