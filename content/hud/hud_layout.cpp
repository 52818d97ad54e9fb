#include "content/hud/hud_layout.h"

#include <string>

#include "content/hud/alpha_link.h"
#include "content/hud/hint_fade.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_panel.h"
#include "game/player/battle_ui.h"
#include "game/player/desktop_hud_keys.h"
#include "game/player/hit_marker.h"
#include "game/player/hurt_feedback.h"
#include "game/player/weapon_wrap_control.h"
#include "content/weapons/weapon_icons.h"
#include "content/weapons/weapon_order.h"
#include "game/data/reward_data.h"

namespace content::hud {

using eng::Color;
using eng::SceneObject;
using eng::Vector2;

namespace {

// Colours of the HUD: translucent dark discs with light rims, so the battle
// stays visible through them; red for fire, gold for counts.
namespace colors {
constexpr Color kDisc{0.06f, 0.08f, 0.11f, 0.5f};
constexpr Color kRim{1.0f, 1.0f, 1.0f, 0.55f};
constexpr Color kIcon{1.0f, 1.0f, 1.0f, 0.92f};
constexpr Color kCaption{0.92f, 0.94f, 0.97f, 0.9f};
constexpr Color kFire{0.86f, 0.2f, 0.16f, 0.55f};
constexpr Color kGold{1.0f, 0.78f, 0.22f, 1.0f};
constexpr Color kPanel{0.07f, 0.09f, 0.13f, 0.92f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kText{0.95f, 0.96f, 0.98f, 1.0f};
constexpr Color kMuted{0.65f, 0.7f, 0.78f, 1.0f};
constexpr Color kButton{0.98f, 0.76f, 0.2f, 1.0f};
constexpr Color kButtonDark{0.22f, 0.26f, 0.34f, 1.0f};
constexpr Color kBoss{1.0f, 0.35f, 0.28f, 1.0f};
}  // namespace colors

std::string sprite(const char* name) {
    return std::string("UI/Sprites/") + name;
}

// An object anchored (and pivoted) at a point of its parent, `pos` from there.
SceneObject* anchored(const std::string& name, SceneObject* parent, Vector2 anchor, Vector2 pos,
                      Vector2 size) {
    SceneObject* o = eng::UiFactory::object(name, parent, {}, size);
    auto* rt = eng::RectTransform::of(o);
    rt->setAnchors(anchor, anchor);
    rt->setAnchoredPosition(pos);
    return o;
}

eng::Image* picture(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size, const char* spr,
                    Color color) {
    eng::Image* img = eng::UiFactory::image(name, parent, pos, size, spr ? sprite(spr) : "", color);
    img->raycastTarget = false;
    return img;
}

eng::Text* label(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size,
                 const std::string& text, int fontSize, Color color, bool bold = true) {
    eng::Text* t = eng::UiFactory::text(name, parent, pos, size, text, fontSize, color);
    t->raycastTarget = false;
    t->horizontalOverflow = eng::Text::HorizontalOverflow::Overflow;
    t->verticalOverflow = eng::Text::VerticalOverflow::Overflow;
    if (bold) t->fontStyle = eng::Text::FontStyle::Bold;
    return t;
}

// A round touch button: a translucent disc (the press target) with a rim, an
// icon and a short caption inside.
SceneObject* roundButton(const std::string& name, SceneObject* parent, Vector2 anchor, Vector2 pos, float d,
                         const char* icon, const std::string& caption, Color disc = colors::kDisc,
                         float iconTurn = 0) {
    SceneObject* o = anchored(name, parent, anchor, pos, {d, d});
    auto* img = o->addComponent<eng::Image>();
    img->setSprite(sprite("circle"));
    img->setColor(disc);
    picture("rim", o, {0, 0}, {d, d}, "ring", colors::kRim);
    const bool captioned = !caption.empty();
    const float iconSize = d * (captioned ? 0.42f : 0.5f);
    eng::Image* ic =
        picture("icon", o, {0, captioned ? d * 0.09f : 0.0f}, {iconSize, iconSize}, icon, colors::kIcon);
    if (iconTurn != 0) ic->transform().setLocalEulerAngles({0, 0, iconTurn});
    if (captioned)
        label("caption", o, {0, -d * 0.27f}, {d, 22}, caption, d >= 110 ? 17 : 15, colors::kCaption);
    return o;
}

eng::Button* textButton(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size,
                        const std::string& text, Color color, Color textColor, const char* icon = nullptr) {
    eng::Button* b = eng::UiFactory::button(name, parent, pos, size, "", sprite("button"));
    b->gameObject()->getComponent<eng::Image>()->setColor(color);
    float textX = 0;
    if (icon) {
        picture("icon", b->gameObject(), {-size.x * 0.5f + 40, 0}, {34, 34}, icon, textColor);
        textX = 18;
    }
    label("Label", b->gameObject(), {textX, 0}, {size.x - 20, size.y}, text, 26, textColor);
    return b;
}

void buildJoystick(SceneObject* root, game::battleUI* hud) {
    SceneObject* left = eng::UiFactory::stretched("left", root);
    // Centred anchors: the HUD places them under the finger in canvas units from the screen centre.
    picture("rockerBar", left, {-420, -170}, {230, 230}, "ring", Color{1, 1, 1, 0.55f});
    picture("movePoint", left, {-420, -170}, {100, 100}, "knob", Color{1, 1, 1, 0.8f});
    left->setActive(false);
    hud->leftControlFrame = left;
}

void buildButtons(SceneObject* root, game::battleUI* hud) {
    SceneObject* right = eng::UiFactory::stretched("right", root);
    const Vector2 br{1, 0};
    // Fire: the largest target, in the right thumb's resting place.
    SceneObject* fireBg = anchored("attackBg", right, br, {-190, 215}, {214, 214});
    auto* bg = fireBg->addComponent<eng::Image>();
    bg->setSprite(sprite("ring_thick"));
    bg->setColor(Color{1, 1, 1, 0.3f});
    bg->raycastTarget = false;
    hud->attackImgBg = bg;
    roundButton("attack", right, br, {-190, 215}, 184, "crosshair", "", colors::kFire);
    // The four actions around it, each a comfortable thumb's reach from the fire button.
    roundButton("2", right, br, {-400, 200}, 112, "bullet", "RELOAD");
    SceneObject* grenade = roundButton("3", right, br, {-370, 352}, 112, "grenade", "GRENADE");
    picture("badge", grenade, {38, 38}, {40, 40}, "circle", Color{0.05f, 0.06f, 0.08f, 0.9f});
    auto* count = label("Text", grenade, {38, 38}, {40, 32}, "0", 24, colors::kGold);
    count->alignment = eng::TextAnchor::MiddleCenter;
    roundButton("5", right, br, {-225, 425}, 112, "ring", "AIM");
    roundButton("4", right, br, {-78, 392}, 112, "arrow", "JUMP", colors::kDisc, 90);
    // Crouch and sprint, smaller, along the bottom edge.
    hud->imageCrouch =
        roundButton("crouch", right, br, {-400, 66}, 96, "arrow", "CROUCH", colors::kDisc, -90);
    SceneObject* sprint =
        roundButton("sprint", right, br, {-522, 90}, 96, "arrow", "SPRINT", colors::kDisc, 90);
    // A second chevron makes the sprint icon read as "fast".
    picture("icon2", sprint, {0, 26}, {34, 34}, "arrow", colors::kIcon)
        ->transform()
        .setLocalEulerAngles({0, 0, 90});
    hud->imageSprint = sprint;
    // Weapon switch: in the top bar left of the pause button, away from the thumbs (used between fights).
    SceneObject* wpn = anchored("1", right, {1, 1}, {-440, -62}, {190, 70});
    auto* wimg = wpn->addComponent<eng::Image>();
    wimg->setSprite(sprite("panel_rounded"));
    wimg->type = eng::Image::Type::Sliced;
    wimg->setColor(colors::kDisc);
    picture("rim", wpn, {0, 0}, {190, 70}, "panel_rounded_outline", colors::kRim)->type =
        eng::Image::Type::Sliced;
    picture("icon", wpn, {-62, 0}, {40, 40}, "bullet", colors::kIcon);
    label("caption", wpn, {20, 0}, {120, 30}, "WEAPONS", 20, colors::kCaption);
    // Left fire: for the left thumb, above the joystick area; shown when the setting asks for it.
    SceneObject* leftFire =
        roundButton("attackLeft", right, {0, 0}, {150, 420}, 150, "crosshair", "", colors::kFire);
    leftFire->setActive(false);
}

void buildTop(SceneObject* root) {
    SceneObject* top = eng::UiFactory::stretched("topRight", root);
    // Pause, left of the minimap.
    // The pad pauses with Start; the selection never rests on the battle's own controls.
    roundButton("Button", top, {1, 1}, {-276, -62}, 84, "pause", "")
        ->addComponent<eng::Button>()
        ->navigation.mode = eng::Navigation::Mode::None;
}

void buildBanners(SceneObject* root, game::battleUI* hud) {
    // Head-shot banner: a red ribbon above the crosshair; its label fades with it.
    auto* banner = picture("headShoot", root, {0, 170}, {360, 76}, "panel_rounded", Color::white());
    banner->type = eng::Image::Type::Sliced;
    auto* text = label("Text", banner->gameObject(), {0, 0}, {340, 70}, "HEADSHOT!", 40, colors::kGold);
    auto* ribbon = picture("ribbon", banner->gameObject(), {0, 0}, {352, 68}, "panel_rounded",
                           Color{0.62f, 0.08f, 0.06f, 0.9f});
    ribbon->type = eng::Image::Type::Sliced;
    ribbon->transform().setAsFirstSibling();
    auto* link = banner->gameObject()->addComponent<AlphaLink>();
    link->source = banner;
    link->link(ribbon);
    link->link(text);
    banner->gameObject()->setActive(false);
    hud->m_headShoot = banner;

    // Boss tip: it slides through its holder's centre while it fades in and out.
    SceneObject* holder = anchored("tip", root, {0.5f, 0.5f}, {0, 120}, {10, 10});
    SceneObject* tip = anchored("tipUI", holder, {0.5f, 0.5f}, {0, 0}, {620, 96});
    auto* tipBg = tip->addComponent<eng::Image>();
    tipBg->setSprite(sprite("panel_rounded"));
    tipBg->type = eng::Image::Type::Sliced;
    tipBg->setColor(colors::kPanel);
    tipBg->raycastTarget = false;
    label("Title", tip, {0, 16}, {600, 44}, "BOSS LEVEL", 38, colors::kBoss);
    label("Text", tip, {0, -24}, {600, 30}, "Take the boss down before the time runs out", 22, colors::kText,
          false);
    tip->addComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    tip->setActive(false);
    hud->tipUI = tip;
}

void buildCover(SceneObject* root, game::battleUI* hud) {
    // The battle opens from black; the first battle ever also explains the controls.
    SceneObject* cover = eng::UiFactory::stretched("coverUI", root);
    auto* black = cover->addComponent<eng::Image>();
    black->setColor(Color{0, 0, 0, 1});
    black->raycastTarget = false;
    auto* g = cover->addComponent<eng::CanvasGroup>();
    g->blocksRaycasts = false;
    g->interactable = false;

    auto pill = [](SceneObject* parent, Vector2 pos, Vector2 size) {
        auto* p = picture("pill", parent, pos, size, "panel_rounded", Color{0, 0, 0, 0.55f});
        p->type = eng::Image::Type::Sliced;
    };
    // Each hint stays bright while the cover dims to 0.3, and fades with it after.
    auto fading = [g](SceneObject* hint) {
        auto* own = hint->addComponent<eng::CanvasGroup>();
        own->ignoreParentGroups = true;
        own->blocksRaycasts = false;
        own->interactable = false;
        hint->addComponent<HintFade>()->cover = g;
    };
    SceneObject* move = anchored("hintMove", cover, {0.25f, 0.5f}, {0, -40}, {460, 260});
    fading(move);
    picture("ring", move, {0, 30}, {170, 170}, "ring", Color{1, 1, 1, 0.8f});
    picture("knob", move, {40, 50}, {74, 74}, "knob", Color{1, 1, 1, 0.85f});
    pill(move, {0, -100}, {430, 54});
    label("Text", move, {0, -100}, {420, 40}, "Touch and drag here to move", 28, colors::kText);

    SceneObject* look = anchored("hintLook", cover, {0.5f, 0.5f}, {60, 110}, {420, 200});
    fading(look);
    auto* arrowL = picture("left", look, {-60, 40}, {64, 64}, "arrow", Color{1, 1, 1, 0.8f});
    arrowL->transform().setLocalEulerAngles({0, 0, 180});
    picture("right", look, {60, 40}, {64, 64}, "arrow", Color{1, 1, 1, 0.8f});
    pill(look, {0, -30}, {400, 54});
    label("Text", look, {0, -30}, {390, 40}, "Drag here to look around", 28, colors::kText);

    // Under the fire button, clear of the actions around it; with auto fire on
    // (no fire button) the hint says what shoots instead, under the crosshair.
    SceneObject* fireHint = anchored("hintFire", cover, {1, 0}, {-190, 40}, {220, 44});
    fading(fireHint);
    pill(fireHint, {0, 0}, {200, 44});
    label("Text", fireHint, {0, 0}, {200, 40}, "Hold to fire", 26, colors::kGold);
    SceneObject* autoHint = anchored("hintAuto", cover, {0.5f, 0.5f}, {0, -90}, {640, 44});
    fading(autoHint);
    pill(autoHint, {0, 0}, {620, 44});
    label("Text", autoHint, {0, 0}, {610, 40}, "Auto fire shoots when the crosshair is on an enemy", 24,
          colors::kGold);
    cover->setActive(false);
    hud->coverUI = cover;
}

// The red edge flash of a hit taken (under the controls).
void buildHurtFlash(SceneObject* root, game::HurtFeedback* hurt) {
    SceneObject* o = eng::UiFactory::stretched("flash", root);
    auto* img = o->addComponent<eng::Image>();
    img->setSprite(sprite("edge_glow"));
    img->type = eng::Image::Type::Sliced;
    img->raycastTarget = false;
    o->setActive(false);
    hurt->flash = img;
}

// Over the crosshair: the damage-direction arcs and the hit marker.
void buildCombatMarks(SceneObject* root, game::HurtFeedback* hurt) {
    SceneObject* arcs = anchored("hurtMarks", root, {0.5f, 0.5f}, {0, 0}, {10, 10});
    for (int i = 0; i < game::HurtFeedback::kMarks; ++i) {
        auto* mark = picture("mark" + std::to_string(i), arcs, {0, 0}, {150, 60}, "hurt_arc", Color{1, 0, 0, 0});
        mark->gameObject()->setActive(false);
        hurt->marks[static_cast<size_t>(i)] = mark;
    }
    SceneObject* hit = anchored("hitMarker", root, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* ticks = picture("marker", hit, {0, 0}, {44, 44}, "hit_marker", Color::white());
    ticks->gameObject()->setActive(false);
    hit->addComponent<game::HitMarker>()->marker = ticks;
}

void buildGrenadeOffer(SceneObject* root, game::battleUI* hud) {
    SceneObject* offer = eng::UiFactory::stretched("addRoot", root);
    auto* dim = offer->addComponent<eng::Image>();
    dim->setColor(colors::kDim);  // catches every touch while the game is paused
    SceneObject* panel = anchored("panel", offer, {0.5f, 0.5f}, {0, -20}, {600, 320});
    auto* bg = panel->addComponent<eng::Image>();
    bg->setSprite(sprite("panel_rounded"));
    bg->type = eng::Image::Type::Sliced;
    bg->setColor(colors::kPanel);
    picture("icon", panel, {0, 100}, {84, 84}, "grenade", colors::kGold);
    label("Title", panel, {0, 34}, {560, 44}, "Out of grenades", 36, colors::kText);
    label("Text", panel, {0, -8}, {560, 34}, "Watch a short video for 5 grenades", 24, colors::kMuted, false);
    hud->btnGrenade = textButton("btnGrenade", panel, {-130, -94}, {240, 76}, "WATCH", colors::kButton,
                                 Color{0.12f, 0.1f, 0.05f, 1}, "play");
    hud->btnCancel =
        textButton("btnCancel", panel, {130, -94}, {240, 76}, "CANCEL", colors::kButtonDark, colors::kText);
    auto* nav = offer->addComponent<eng::UiPanel>();
    nav->firstSelected.emplace_back(hud->btnGrenade.get());
    nav->cancelButton = hud->btnCancel;
    offer->setActive(false);
    hud->addRoot = offer;
}

// How a weapon the player cannot use yet is had, for its greyed button.
const char* howToGet(int slot) {
    if (slot == 27) return "CLIMB FLOOR 30";
    if (slot == 29) return "CLIMB FLOOR 100";
    if (const weapons::WeaponDef* w = weapons::weaponDef(slot))
        for (const game::RewardInfo& row : game::RewardData::rewardInfos)
            if (row.name == w->name) return "REWARD GUN";
    return "IN THE SHOP";
}

const char* weaponTitle(int slot) {
    if (const weapons::WeaponDef* w = weapons::weaponDef(slot)) return w->title;
    (void)slot;
    return "";
}

void buildWeaponWrap(SceneObject* uiCanvas, HudObjects& out) {
    SceneObject* holder = eng::UiFactory::stretched("WeaponWrap", uiCanvas);
    auto* wrap = holder->addComponent<game::WeaponWrapControl>();
    SceneObject* root = eng::UiFactory::stretched("root", holder);
    // A tap beside the panel closes it.
    auto* bg = eng::UiFactory::stretched("bg", root);
    bg->addComponent<eng::Image>()->setColor(colors::kDim);
    wrap->bgButton = bg->addComponent<eng::Button>();
    wrap->bgButton->navigation.mode = eng::Navigation::Mode::None;

    SceneObject* panel = anchored("panel", root, {0.5f, 0.5f}, {0, -52}, {1020, 480});
    auto* pimg = panel->addComponent<eng::Image>();
    pimg->setSprite(sprite("panel_rounded"));
    pimg->type = eng::Image::Type::Sliced;
    pimg->setColor(colors::kPanel);
    label("title", panel, {0, 208}, {600, 40}, "CHOOSE A WEAPON", 30, colors::kText);
    eng::Button* close =
        textButton("close", panel, {460, 208}, {64, 52}, "", colors::kButtonDark, colors::kText);
    picture("x", close->gameObject(), {0, 0}, {30, 30}, "cross", colors::kText);
    const eng::Ref<game::WeaponWrapControl> wrapRef(wrap);
    close->onClick.addListener([wrapRef] {
        if (auto* w = wrapRef.get()) w->Leave();
    });
    // The pad starts on the weapon in hand (the panel names it each time it opens); Cancel closes.
    holder->addComponent<eng::UiPanel>()->cancelButton = close;

    SceneObject* grid = anchored("grid", panel, {0.5f, 0.5f}, {0, -26}, {984, 408});
    auto* layout = grid->addComponent<eng::GridLayoutGroup>();
    layout->cellSize = {154, 93};
    layout->spacing = {12, 12};
    layout->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 6;
    layout->childAlignment = eng::TextAnchor::MiddleCenter;
    // The arsenal's guns and the reward guns; the profile decides which are
    // usable. Each shows its weapon's silhouette; "inHand" frames the weapon
    // held, "how" says how a greyed one is had, "ammo" a usable gun's rounds.
    weapons::registerWeaponIcons();
    for (int slot = 16; slot < 40; ++slot) {
        eng::Button* b =
            eng::UiFactory::button(std::to_string(slot), grid, {}, {154, 93}, "", sprite("button"));
        auto* img = b->gameObject()->getComponent<eng::Image>();
        img->setColor(Color{0.3f, 0.36f, 0.46f, 1});
        eng::Image* icon = eng::UiFactory::image("Image", b->gameObject(), {0, 5}, {110, 44},
                                                 weapons::weaponIconPath(slot), colors::kGold);
        icon->raycastTarget = false;
        auto* name =
            label("Label", b->gameObject(), {0, -28}, {148, 26}, weaponTitle(slot), 18, colors::kText);
        eng::Image* frame = picture("inHand", b->gameObject(), {0, 0}, {154, 93}, "panel_rounded_outline",
                                    colors::kGold);
        frame->type = eng::Image::Type::Sliced;
        frame->gameObject()->setActive(false);
        eng::Text* how = label("how", b->gameObject(), {0, 34}, {148, 18}, howToGet(slot), 13, colors::kMuted);
        how->gameObject()->setActive(false);
        eng::Text* ammo = label("ammo", b->gameObject(), {0, 34}, {148, 18}, "", 14, colors::kMuted);
        ammo->gameObject()->setActive(false);
        // The name greys out with the icon.
        auto* link = b->gameObject()->addComponent<AlphaLink>();
        link->source = icon;
        link->link(name);
    }
    root->setActive(false);
    wrap->root = root;
    wrap->grid = grid;
    out.wrapHolder = holder;
    out.wrap = wrap;
}

}  // namespace

HudObjects buildHud(SceneObject* uiCanvas) {
    HudObjects out;
    SceneObject* root = eng::UiFactory::stretched("battleUI", uiCanvas);
    auto* hud = root->addComponent<game::battleUI>();
    root->addComponent<game::DesktopHudKeys>();
    out.root = root;
    out.hud = hud;

    hud->hpPool = eng::UiFactory::stretched("hpPool", root);
    auto* hurt = root->addComponent<game::HurtFeedback>();
    buildHurtFlash(root, hurt);
    picture("crosshair", root, {0, 0}, {46, 46}, "crosshair", Color{1, 1, 1, 0.85f});
    buildCombatMarks(root, hurt);
    buildJoystick(root, hud);
    buildButtons(root, hud);
    buildTop(root);
    // The buttons keep clear of display cut-outs; the crosshair, the joystick
    // (placed under the finger) and the full-screen layers stay on the screen.
    for (const char* group : {"right", "topRight"})
        if (SceneObject* g = root->findChild(group)) g->addComponent<eng::SafeArea>();
    buildBanners(root, hud);
    buildCover(root, hud);
    buildGrenadeOffer(root, hud);
    buildWeaponWrap(uiCanvas, out);
    return out;
}

}  // namespace content::hud
