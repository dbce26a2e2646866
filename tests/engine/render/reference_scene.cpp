/*
 * Builds a fixed game screen out of scene objects and can then pose it for any given time.
 * BuildReferenceScene makes the cameras, the board sprites and the HUD canvas in turn and adds the
 * win popup on request; the small helpers each create one object or component and hand it back for
 * further setup. One ReferenceScene passes through the builders, which record in it the objects a
 * caller may need. AnimateReferenceScene must come after the build, because it walks the Animated
 * list filled there. Texts, ids and positions are constants or derived from row and column, so
 * repeated builds agree.
 */
#include "reference_scene.h"

#include <cmath>
#include <string>

#include "engine/input/event_system.h"
#include "engine/input/slider.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_group.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/render/image.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine::testing {

namespace {

const Color kOutline{0.106f, 0.09f, 0.251f, 1.0f};

// Equal anchors make size the full width and height; anchors that span the parent make it an
// amount added to that span. TopBar spans a 720-unit parent with a size of -12, so it comes out
// 708 units wide. pos runs from the anchors to the pivot, so a pivot of {0.5, 1} hangs the rect
// from its top edge.
GameObject* Node(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 pos, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
}

// Returns the component so that a caller can set what the parameters leave out, such as the radial
// fill or the grey amount.
Image* AddImage(GameObject* go, const std::string& sprite, ImageType type = ImageType::Simple,
                Color c = Color::White()) {
    auto* img = go->AddComponent<Image>();
    if (!sprite.empty()) img->SetSpriteKey(sprite);
    img->Type = type;
    img->SetColor(c);
    return img;
}

Text* AddText(GameObject* go, const std::string& s, int size, bool bold, TextAnchor align,
              Color c = Color::White(), float outline = 0) {
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->FontSize = size;
    t->Style = bold ? FontStyle::Bold : FontStyle::Normal;
    t->Alignment = align;
    t->SetColor(c);
    // Texts lie over buttons and panels, so they must not take the pointer hits meant for the
    // image beneath.
    t->RaycastTarget = false;
    // The default of 0 adds no outline component, as for the badge counts.
    if (outline > 0) {
        auto* o = go->AddComponent<Outline>();
        o->EffectDistance = outline;
        o->EffectColor = kOutline;
    }
    return t;
}

// The world-space counterpart of Node: a plain transform and a sprite, with pos relative to the
// parent. scale applies to x and y and leaves z at 1.
GameObject* Sprite(GameObject* parent, const std::string& name, const std::string& key, Vector3 pos,
                   int order, float scale = 1.0f) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(pos);
    go->GetTransform()->SetLocalScale({scale, scale, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSpriteKey(key);
    sr->SortingOrder = order;
    return go;
}

// HUD and popup both get their canvas here, so they share one design size and scale alike. Layout
// numbers are design units on a screen 720 wide; a match value of 0 lets the width alone set the
// factor, so a screen 1080 pixels wide gives 1080 / 720 = 1.5.
Canvas* MakeCanvas(GameObject* go, RenderMode mode, Camera* cam, int order) {
    auto* canvas = go->AddComponent<Canvas>();
    canvas->Mode = mode;
    canvas->WorldCamera = cam;
    canvas->SortingOrder = order;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->UiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->ReferenceResolution = {720, 1280};
    scaler->MatchWidthOrHeight = 0;
    go->AddComponent<GraphicRaycaster>();
    return canvas;
}

// The grid id shown at a board place: mostly plain tiles, with every special form somewhere.
int GridIdAt(int row, int col) {
    // Entries are row, column and id, and the first match wins. A listed place skips the hash, so
    // these forms stay put even if the hash changes.
    static const int kSpecial[][3] = {{2, 3, 1001}, {5, 7, 1101}, {7, 2, 1102}, {1, 8, 1201}, {4, 4, 1301},
                                      {4, 5, 1301}, {8, 6, 402},  {0, 1, 404},  {6, 0, 413}};
    for (const auto& s : kSpecial)
        if (s[0] == row && s[1] == col) return s[2];
    // The hash depends on the place alone, which keeps the board identical on every run. It must
    // stay unsigned because the multiplication wraps. Place (0, 0) starts at 17, becomes
    // 2175734977, and gives colour 3 and form 1, so id 103.
    unsigned h = static_cast<unsigned>(row * 7919 + col * 104729 + 17);
    h ^= h >> 7;
    h *= 2654435761u;
    // Colour and form read different shifts of h so that one does not simply follow the other.
    // Adding 1 puts the colour in 1 to 5.
    int color = static_cast<int>((h >> 13) % 5) + 1;
    // Plain (10x), cracked armour (20x), armour (30x) or a star cell (50x).
    int form = ((h >> 5) % 11 == 0) ? 2 : ((h >> 9) % 13 == 0) ? 3 : ((h >> 3) % 9 == 0) ? 5 : 1;
    // The form tests run in the order 2, 3, 5, so a place that passes several takes the first.
    // Form 5 with colour 4 gives 504.
    return form * 100 + color;
}

void BuildHud(ReferenceScene& s, GameObject* hudRoot) {
    int& n = s.HudElements;
    // Counts an object and passes it straight on, so it can wrap a Node call in place. The total
    // comes to 41; hudRoot itself and the popup's objects are not included.
    auto count = [&n](GameObject* g) {
        ++n;
        return g;
    };
    const Vector2 top{0.5f, 1}, bottom{0.5f, 0};
    // Top bar: back button, level title, coins and hearts.
    GameObject* bar = count(Node(hudRoot, "TopBar", {0, 1}, {1, 1}, {0, 6}, {-12, 108}, {0.5f, 1}));
    AddImage(bar, "UI/Common/PanelDark", ImageType::Sliced);
    AddImage(count(Node(bar, "Back", {0, 0.5f}, {0, 0.5f}, {52, -4}, {72, 72})), "UI/Icons/Back");
    AddText(count(Node(bar, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -4}, {300, 60})), "第 12 关", 40, true,
            TextAnchor::MiddleCenter, Color::White(), 2.5f);
    GameObject* coins = count(Node(bar, "Coins", {1, 0.5f}, {1, 0.5f}, {-128, -4}, {170, 56}));
    AddImage(coins, "UI/Common/SliderBg", ImageType::Sliced);
    AddImage(count(Node(coins, "Icon", {0, 0.5f}, {0, 0.5f}, {10, 0}, {56, 56})), "UI/Icons/Coin");
    // Stretched over the 170-unit box but 40 narrower and shifted right by 14, which centres the
    // number in the space beside the icon.
    AddText(count(Node(coins, "Value", {0, 0}, {1, 1}, {14, 0}, {-40, 0})), "1,280", 30, true,
            TextAnchor::MiddleCenter, {1.0f, 0.79f, 0.24f, 1}, 2);
    GameObject* add = count(Node(coins, "Add", {1, 0.5f}, {1, 0.5f}, {-2, 0}, {40, 40}));
    AddImage(add, "DynIcon/4");

    // Monster panel: name, hit-point bar and value.
    GameObject* panel = count(Node(hudRoot, "MonsterHud", top, top, {0, -130}, {560, 92}, {0.5f, 1}));
    AddText(count(Node(panel, "Name", {0, 1}, {1, 1}, {0, -4}, {0, 40}, {0.5f, 1})), "泡泡怪 Bubbly", 30,
            true, TextAnchor::MiddleCenter, Color::White(), 2);
    GameObject* hp = count(Node(panel, "HpSlider", {0, 0}, {1, 0}, {0, 6}, {-40, 34}, {0.5f, 0}));
    AddImage(hp, "UI/Common/SliderBg", ImageType::Sliced);
    // The area is 560 - 40 - 6 = 514 units wide. The 6 units taken off leave a rim of 3 on each
    // side, so the background shows around the fill.
    GameObject* fillArea = count(Node(hp, "FillArea", {0, 0}, {1, 1}, {0, 0}, {-6, -6}));
    GameObject* fill = count(Node(fillArea, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0}));
    AddImage(fill, "UI/Common/SliderFillRed", ImageType::Sliced);
    auto* slider = hp->AddComponent<Slider>();
    // The slider works on this rect, so the fill object has to exist before this line.
    slider->FillRect = fill->GetComponent<RectTransform>();
    slider->Interactable = false;
    // Agrees with the text over the bar: 816 / 1200 = 0.68. That text is a constant, so change the
    // two together.
    slider->SetValue(0.68f);
    AddText(count(Node(hp, "HpValue", {0, 0}, {1, 1}, {0, 0}, {0, 0})), "816/1200", 24, true,
            TextAnchor::MiddleCenter, Color::White(), 2);
    AddImage(count(Node(hp, "Heart", {0, 0.5f}, {0, 0.5f}, {-6, 0}, {48, 48})), "UI/Icons/Heart");

    // Monster: an interface image in the stage above the board.
    GameObject* monster = count(Node(hudRoot, "Monster", top, top, {0, -440}, {230, 230}, {0.5f, 0.1f}));
    AddImage(monster, "Monster/Monsters/Blob1")->RaycastTarget = false;
    s.Animated.push_back(monster);

    // Score and star progress on the left and right of the stage.
    GameObject* score = count(Node(hudRoot, "Score", {0, 1}, {0, 1}, {24, -250}, {200, 110}, {0, 1}));
    AddImage(score, "UI/Common/PanelDark", ImageType::Sliced);
    AddText(count(Node(score, "Label", {0, 1}, {1, 1}, {0, -8}, {0, 36}, {0.5f, 1})), "得分 Score", 24, false,
            TextAnchor::MiddleCenter, {0.82f, 0.71f, 1, 1});
    AddText(count(Node(score, "Value", {0, 0}, {1, 0}, {0, 10}, {0, 56}, {0.5f, 0})), "12,450", 38, true,
            TextAnchor::MiddleCenter, Color::White(), 2.5f);
    GameObject* stars = count(Node(hudRoot, "Stars", {1, 1}, {1, 1}, {-24, -250}, {200, 110}, {1, 1}));
    AddImage(stars, "UI/Common/PanelDark", ImageType::Sliced);
    for (int i = 0; i < 3; ++i) {
        // The offsets are -58, 0 and 58, with the middle star raised by 8.
        GameObject* st = count(Node(stars, "Star" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f},
                                    {(i - 1) * 58.0f, i == 1 ? 8.0f : 0.0f}, {60, 60}));
        AddImage(st, i < 2 ? "UI/Common/StarOn" : "UI/Common/StarOff");
    }

    // Praise word and a damage number over the stage.
    GameObject* praise = count(Node(hudRoot, "Praise", top, top, {150, -330}, {300, 90}));
    auto* pt = AddText(praise, "Great!", 58, true, TextAnchor::MiddleCenter, {1.0f, 0.82f, 0.25f, 1}, 3.5f);
    // AddText can only choose between bold and normal, so the style is replaced afterwards.
    pt->Style = FontStyle::BoldAndItalic;
    praise->AddComponent<TextGradient>();
    // The tilt survives the animation, which writes the scale and nothing else.
    praise->GetTransform()->SetLocalEulerAngles({0, 0, 8});
    s.Animated.push_back(praise);
    GameObject* dmg = count(Node(hudRoot, "Damage", top, top, {-150, -360}, {200, 70}));
    AddText(dmg, "-120", 48, true, TextAnchor::MiddleCenter, Color::White(), 3);
    s.Animated.push_back(dmg);

    // Prop bar: three round buttons with their counts; the hammer is out (grey).
    GameObject* props = count(Node(hudRoot, "Props", {0, 0}, {1, 0}, {0, 10}, {-24, 140}, {0.5f, 0}));
    AddImage(props, "UI/Common/PanelDark", ImageType::Sliced);
    // The three arrays are read with the same index, so their entries must stay in step.
    const char* labels[] = {"交换", "变色", "锤子"};
    const char* icons[] = {"DynIcon/11", "DynIcon/12", "DynIcon/13"};
    const char* counts[] = {"2", "1", "0"};
    for (int i = 0; i < 3; ++i) {
        GameObject* btn = count(Node(props, std::string("Prop") + labels[i], {0.5f, 0.5f}, {0.5f, 0.5f},
                                     {(i - 1) * 200.0f, 14}, {96, 96}));
        AddImage(btn, "UI/Common/BtnRound");
        Image* icon =
            AddImage(count(Node(btn, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {80, 80})), icons[i]);
        GameObject* badge = count(Node(btn, "Badge", {1, 1}, {1, 1}, {-8, -8}, {36, 36}));
        Image* bi = AddImage(badge, "UI/Common/Badge");
        AddText(count(Node(badge, "Count", {0, 0}, {1, 1}, {0, 0}, {0, 0})), counts[i], 22, true,
                TextAnchor::MiddleCenter);
        AddText(count(Node(btn, "Label", bottom, bottom, {0, -30}, {140, 34})), labels[i], 24, true,
                TextAnchor::MiddleCenter, Color::White(), 2);
        // Greys the three images of the last prop, whose count is 0; its texts keep their colours.
        // The test is on the index, so editing the counts does not move the grey.
        if (i == 2) {
            btn->GetComponent<Image>()->GrayAmount = 1;
            icon->GrayAmount = 1;
            bi->GrayAmount = 1;
        }
    }
    // A round countdown over the switch prop.
    GameObject* timer = count(Node(props, "Cooldown", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, 14}, {96, 96}));
    Image* ring = AddImage(timer, "UI/Common/Dot", ImageType::Filled, {0.1f, 0.08f, 0.25f, 0.45f});
    ring->Method = FillMethod::Radial360;
    // Covers 0.3 * 360 = 108 degrees of the circle.
    ring->FillAmount = 0.3f;
}

// Puts the popup beside the HUD window, not inside it, with a canvas of its own. Both canvases use
// the window camera, so order 2030 against the HUD's 10 is what brings the popup to the front. Its
// objects are not added to Animated.
void BuildPopup(ReferenceScene& s, GameObject* root, Camera* windowCam) {
    GameObject* popup = GameObject::Create("UIStarWinPopUp", root);
    MakeCanvas(popup, RenderMode::ScreenSpaceCamera, windowCam, 2030);
    s.Popup = popup;
    // Comes before the panel among the children, so it darkens the screen behind the panel but not
    // the panel itself.
    GameObject* dim = Node(popup, "Dim", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddImage(dim, "", ImageType::Simple, {0.04f, 0.03f, 0.12f, 0.62f});
    GameObject* panel = Node(popup, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {600, 640});
    AddImage(panel, "UI/Common/Panel", ImageType::Sliced);
    GameObject* ribbon = Node(panel, "Ribbon", {0.5f, 1}, {0.5f, 1}, {0, 10}, {440, 96});
    AddImage(ribbon, "UI/Common/PanelTitle", ImageType::Sliced);
    AddText(Node(ribbon, "Title", {0, 0}, {1, 1}, {0, 4}, {0, 0}), "胜利 Victory!", 44, true,
            TextAnchor::MiddleCenter, Color::White(), 3);
    for (int i = 0; i < 3; ++i) {
        // The middle star is 150 wide and reaches 75 from the centre; the side stars are 120 wide
        // and start at 150 - 60 = 90, which leaves a gap of 15.
        GameObject* st = Node(panel, "Star" + std::to_string(i), {0.5f, 1}, {0.5f, 1},
                              {(i - 1) * 150.0f, i == 1 ? -150.0f : -170.0f},
                              {i == 1 ? 150.0f : 120.0f, i == 1 ? 150.0f : 120.0f});
        AddImage(st, i < 2 ? "UI/Common/StarOn" : "UI/Common/StarOff");
    }
    // The colour tags apply to the two numbers only; the labels between them use the dark base
    // colour.
    AddText(Node(panel, "Score", {0, 1}, {1, 1}, {0, -280}, {-60, 60}),
            "得分 <color=#FF7A1AFF>12,450</color>  最高 <color=#3FA7F5FF>15,020</color>", 32, true,
            TextAnchor::MiddleCenter, {0.17f, 0.14f, 0.31f, 1});
    GameObject* rewards = Node(panel, "Rewards", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {480, 120});
    AddImage(rewards, "UI/Common/Inset", ImageType::Sliced);
    const char* icons[] = {"DynIcon/1", "DynIcon/5", "DynIcon/11"};
    const char* amounts[] = {"x120", "x3", "x1"};
    for (int i = 0; i < 3; ++i) {
        GameObject* cell = Node(rewards, "Cell" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f},
                                {(i - 1) * 150.0f, 8}, {72, 72});
        AddImage(cell, icons[i]);
        AddText(Node(cell, "Count", {0.5f, 0}, {0.5f, 0}, {0, -18}, {120, 34}), amounts[i], 26, true,
                TextAnchor::MiddleCenter, Color::White(), 2);
    }
    // Centred at 120 and 230 wide, it spans 5 to 235 from the panel's middle. The lobby button
    // mirrors it, so 10 units stay free between them.
    GameObject* next = Node(panel, "BtnNext", {0.5f, 0}, {0.5f, 0}, {120, 70}, {230, 96});
    AddImage(next, "UI/Common/BtnPrimary", ImageType::Sliced);
    AddText(Node(next, "Label", {0, 0}, {1, 1}, {0, 4}, {0, 0}), "下一关", 34, true, TextAnchor::MiddleCenter,
            Color::White(), 2);
    GameObject* lobby = Node(panel, "BtnLobby", {0.5f, 0}, {0.5f, 0}, {-120, 70}, {230, 96});
    AddImage(lobby, "UI/Common/BtnSecondary", ImageType::Sliced);
    AddText(Node(lobby, "Label", {0, 0}, {1, 1}, {0, 4}, {0, 0}), "大厅 Lobby", 30, true,
            TextAnchor::MiddleCenter, Color::White(), 2);
    AddImage(Node(panel, "Close", {1, 1}, {1, 1}, {-18, -18}, {64, 64}), "UI/Common/BtnClose");
}

}  // namespace

// Everything is created under Root, directly or through other objects. The result holds plain
// pointers to scene objects, so it is usable only while those exist, and Popup stays null unless
// popup is true.
ReferenceScene BuildReferenceScene(bool popup) {
    ReferenceScene s;
    s.Root = GameObject::Create("Reference");

    s.LevelCamera = GameObject::Create("LevelCamera", s.Root);
    s.LevelCamera->GetTransform()->SetLocalPosition({0, 0, -10});
    auto* cam = s.LevelCamera->AddComponent<Camera>();
    // The size is half the visible height, so the view is 12.8 units high and, at 720 x 1280, 7.2
    // wide. The 6.92-unit frame fits inside that.
    cam->OrthographicSize = 6.4f;
    // The exact complement of the window camera's mask, so no layer is drawn by both cameras.
    cam->CullingMask = ~(1 << 5);
    s.WindowCamera = GameObject::Create("Camera_Wnd", s.Root);
    auto* wcam = s.WindowCamera->AddComponent<Camera>();
    wcam->OrthographicSize = 50;
    wcam->Depth = 10;
    wcam->CullingMask = 1 << 5;
    // Clearing depth alone keeps the level picture already in the frame beneath the windows.
    wcam->ClearFlags = CameraClearFlags::Depth;
    GameObject::Create("EventSystem", s.Root)->AddComponent<EventSystem>();

    // Order -100 puts it behind the frame at -10, which in turn lies behind the tiles at 0 to 9.
    Sprite(s.Root, "Background", "UI/Backgrounds/Star", {0, 0, 5}, -100, 2.0f);
    s.Board = GameObject::Create("Desk", s.Root);
    s.Board->GetTransform()->SetLocalPosition({0, -1.62f, 0});
    GameObject* frame = Sprite(s.Board, "Frame", "UI/Common/BoardFrame", {0, 0, 0}, -10);
    auto* fr = frame->GetComponent<SpriteRenderer>();
    fr->DrawMode = SpriteDrawMode::Sliced;
    fr->Size = {6.92f, 6.92f};
    GameObject* mask = GameObject::Create("Mask", s.Board);
    // Dividing by 0.64 turns a wanted width into a scale for a sprite 0.64 units wide. The opening
    // of 6.62 is just wider than ten cells of 0.66.
    mask->GetTransform()->SetLocalScale({6.62f / 0.64f, 6.62f / 0.64f, 1});
    mask->AddComponent<SpriteMask>()->SetSpriteKey("UI/Common/MaskRect");

    const float cell = 0.66f;
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            // Subtracting 4.5 centres ten cells on the board's origin: column 0 lies at -2.97 and
            // column 9 at 2.97. A raised top tile has its centre at 3.27, while the mask ends at
            // 3.31, so its upper part is cut off.
            float x = (col - 4.5f) * cell, y = (row - 4.5f) * cell;
            // The top row is still falling in: partly outside the mask.
            if (row == 9 && col >= 6) y += 0.3f;
            // The row doubles as sorting order, so higher rows draw over lower ones. The 0.98
            // makes a tile slightly smaller than its cell, 0.6468 of 0.66 units, which leaves thin
            // gaps.
            GameObject* t = Sprite(s.Board, "Grid_" + std::to_string(row) + "_" + std::to_string(col),
                                   "Star/Grid/GridSpriteAtlas/Grid" + std::to_string(GridIdAt(row, col)),
                                   {x, y, 0}, row, cell / 0.64f * 0.98f);
            t->GetComponent<SpriteRenderer>()->MaskInteraction = MaskMode::VisibleInsideMask;
            s.Tiles.push_back(t);
        }
    }
    // 37 shares no factor with 100, so the 17 picks are distinct and scattered: 0, 37, 74, 11 and
    // so on. They precede the HUD objects in Animated.
    for (int i = 0; i < 17; ++i) s.Animated.push_back(s.Tiles[static_cast<size_t>(i * 37 % 100)]);

    s.Hud = GameObject::Create("UIStarWnd", s.Root);
    MakeCanvas(s.Hud, RenderMode::ScreenSpaceCamera, wcam, 10);
    BuildHud(s, s.Hud);
    if (popup) BuildPopup(s, s.Root, wcam);
    return s;
}

// Sets each scale from t alone instead of adding to the last one, so times can be asked for in any
// order and a repeated t gives the same picture.
void AnimateReferenceScene(ReferenceScene& s, float t) {
    for (size_t i = 0; i < s.Animated.size(); ++i) {
        GameObject* go = s.Animated[i];
        // The offset of 0.7 per entry keeps the objects out of step. At t = 0 entry 1 has phase
        // 0.7 and pulse 1 + 0.04 * 0.644, about 1.026.
        float phase = t * 3.0f + static_cast<float>(i) * 0.7f;
        float pulse = 1.0f + 0.04f * std::sin(phase);
        // A sprite renderer marks a board tile, whose resting scale is not 1; the HUD objects rest
        // at 1.
        if (go->GetComponent<SpriteRenderer>()) {
            // Repeats the tile scale used in BuildReferenceScene, about 1.0106. If the cell size
            // changes there but not here, the animated tiles no longer match their neighbours.
            float k = 0.66f / 0.64f * 0.98f * pulse;
            go->GetTransform()->SetLocalScale({k, k, 1});
        } else {
            go->GetTransform()->SetLocalScale({pulse, pulse, 1});
        }
    }
}

}  // namespace engine::testing
