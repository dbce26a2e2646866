#pragma once
// The lobby scene: the monster of the next level, standing and breathing, under that
// level's number. Made once and kept, hidden, while a level runs.

#include <array>
#include <memory>

namespace asset {
class BaseAsset;
}
namespace engine {
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

class LobbyEnv {
public:
    static constexpr const char* kPath = "Lobby/LobbyEnv";
    static constexpr const char* kMonsterPathPrefix = "Monster/";
    static constexpr const char* kIdleAnimation = "idle";
    // Width of one digit in the number's box.
    static constexpr float kDigitWidth = 34.0f;
    // The scene's link table.
    enum Link : int { LinkDigitBox = 1, LinkMonsterPos = 2, LinkAllPassed = 3, LinkLabel = 4 };
    // The scene is no window, so its two texts are looked up here: "next level" and the note
    // shown once every level is passed.
    static constexpr const char* kLabelTextId = "10212";
    static constexpr const char* kAllPassedTextId = "10417";

    // The four digits of a level's number (thousands to units, of the number modulo 10 000)
    // and how many of them show: leading zeros are hidden, the units digit always shows.
    struct Digits {
        std::array<int, 4> Value{};
        int Shown = 1;
    };
    static Digits SplitLv(int waitPlayLv);

    LobbyEnv();
    ~LobbyEnv();

    void Init() {}
    void Load();
    void Show(bool isShow);
    void RefreshUserWaitPlayLvInfo();
    void UpdateInfo(int waitPlayLv);
    void UnInit();

    bool IsLoaded() const;
    // The monster shown; 0 before the first, and while every level is passed.
    int CurMonsterId() const { return _curMID; }
    // Nothing to play: every level has been passed.
    bool ShowsAllPassed() const { return _allPassed; }
    float DigitBoxWidth() const;
    int ShownDigitCount() const;
    // The "next level" label, which follows the text language.
    const engine::Text* Label() const { return _labelText; }

private:
    void ShowAllPassed(bool allPassed);
    void ApplyTexts();
    void ReleaseMonster();

    std::shared_ptr<asset::BaseAsset> _asset;
    std::array<engine::Text*, 4> _waitPlayLvTexts{};
    engine::RectTransform* _waitPlayLvGridRect = nullptr;
    engine::Transform* _allPassedTf = nullptr;
    std::shared_ptr<asset::BaseAsset> _monsterAsset;
    int _curMID = 0;
    engine::Transform* _monsterPosTf = nullptr;
    bool _allPassed = false;
    engine::Text* _labelText = nullptr;
    engine::Text* _allPassedText = nullptr;
    // The language listener, so a language chosen while the scene stands shows at once.
    int _languageKey = 0;
};

}  // namespace game
