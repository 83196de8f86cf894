// The mode region's HUD root.

#include "Vara/Ui/Widgets/Hud/HudModeRoot.h"

#include <algorithm>
#include <cmath>

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/Widgets/Hud/HudSide.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {

// Each of the two art pieces is this big; Draw lays them edge to edge at the middle, so together
// they cover 2048 by 128.
constexpr Coord2f MODE_BAR_ART{1024, 128};
// Both anchor points are set at the end of their group in OnArrange: the left one from the swap
// button's left edge and the endurance bar's top, the right one from the farthest right and
// highest edge reached there.
constexpr uint32_t MODE_ANCHOR_LEFT = 3, MODE_ANCHOR_RIGHT = 4;

// Null means the map definition decides. It is consulted while the HUD creates its children, so
// setting it later neither adds nor removes the hub button of a HUD that already exists.
bool (*s_onInstance)() = nullptr;

bool ModeOnInstanceMap() {
    if (s_onInstance)
        return s_onInstance();
    // Without a map definition the answer is no, and the type is not asked for.
    const void* map = MissionCliGetMapDef();
    return map && MissionMapDefGetType(map) == MissionMap::MAP_TYPE_INSTANCE;
}

// The value is clamped before scaling so that it cannot spill past eight bits: 0.5 gives 127.5,
// rounds to 128 and becomes 0x80000000. The low 24 bits stay zero for the caller to fill with a
// colour.
uint32_t ModeAlphaByte(float a) { return static_cast<uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)) << 24; }

// The zero defaults matter: an absent child yields a placement without position or size, which the
// later sums can use without a test of their own.
struct ModePlaced {
    float x = 0, y = 0, w = 0, h = 0;
};
// The rectangle goes in by a pointer the call may write through, so a caller that needs its area
// again passes a copy. The resulting position and size are read back from the parameters. A zero
// frame id leaves the rectangle as it was.
ModePlaced ModeMargins(uint32_t frameId, uint32_t flags, Rect2f* rect, uint32_t mask = 0, float width = 0) {
    if (!frameId)
        return ModePlaced{};
    FrameMarginsParams params{mask, width, 0};
    FrameSetMargins(frameId, flags, rect, &params);
    return ModePlaced{params.x, params.y, params.outWidth, params.outHeight};
}

Coord2f ModeNative(uint32_t frameId, Coord2f limits) { return frameId ? FrameMeasureOrZero(frameId, limits) : Coord2f{}; }

}  // namespace

void HudModeRootSetInstanceTest(bool (*onInstance)()) { s_onInstance = onInstance; }

// A null procedure is normal here, since an empty panel slot gives one; the child is then simply
// missing, and code that uses it has to look it up first. A negative depth leaves the frame's
// depth unset.
void CHudModeRoot::CreateChild(uint32_t code, uint32_t style, FrameProc proc, int depth) {
    if (!proc)
        return;
    const uint32_t child = FrameCreate(m_frameId, style, code, proc, nullptr);
    if (child && depth >= 0)
        FrameSetDepth(child, depth);
}

void CHudModeRoot::OnCreate(void*) {
    // Without a running interface there is no art: the panel stays empty.
    if (!MaterialCacheGet()->IsInitialized())
        return;
    // The flag records that the registration took place, so OnDestroy withdraws only what was
    // really added when there was no context or controller at creation.
    if (CharClient::CContext* context = CharClientContext()) {
        context->AddNotify(this);
        m_contextRegistered = true;
    }
    if (AcController* anim = AnimControllerGet()) {
        anim->Register(this);
        m_animRegistered = true;
    }
    constexpr uint32_t PARENT = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
    CreateChild(HUD_MODE_CHILD_LEFT, 16, HudLeftProc, -1);
    CreateChild(HUD_MODE_CHILD_WEAPONS, SKILLBAR_ROOT_STYLE_WEAPONS | PARENT, SkillbarRootProc, 0);
    CreateChild(HUD_MODE_CHILD_HEALTH, 48, HudPanelGet(HUD_PANEL_MODE_HEALTH), 3);
    CreateChild(HUD_MODE_CHILD_ENDURANCE, 48, HudPanelGet(HUD_PANEL_MODE_ENDURANCE), 2);
    CreateChild(HUD_MODE_CHILD_SWAP, 16, SbWeaponSwapProc, 4);
    CreateChild(HUD_MODE_CHILD_UTILITIES, SKILLBAR_ROOT_STYLE_UTILITIES | PARENT, SkillbarRootProc, 0);
    if (ModeOnInstanceMap())
        CreateChild(HUD_MODE_CHILD_HUB, 16, BrixHubButtonProc, 1);
    CreateChild(HUD_MODE_CHILD_LIVES, 16, HudPanelGet(HUD_PANEL_MODE_LIVES), 5);
    CreateChild(HUD_MODE_CHILD_ORBS, 16, HudPanelGet(HUD_PANEL_MODE_ORBS), 6);
    // Bind returns at once while this is false. It is set after the children exist because Bind
    // sends the character to them as messages and does not repeat this for the same character.
    m_bound = true;
    Bind(HudGetCharacter());
    ApplyFades();
}

void CHudModeRoot::OnDestroy() {
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
    if (m_contextRegistered)
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    if (m_animRegistered)
        if (AcController* anim = AnimControllerGet())
            anim->Unregister(this);
    // With m_bound false again, a late Bind does nothing and cannot register this object with a
    // character once more.
    m_contextRegistered = m_animRegistered = m_bound = false;
    CtlArtForget(m_frameId);
}

// Null is a valid argument and unbinds. The listener moves first, from the old character to the
// new one, then the skill bars and the swap get the character itself while the two meters get its
// agent id, 0 for none. Children that were not created are skipped.
void CHudModeRoot::Bind(CharClient::CCharacter* character) {
    if (!m_bound || character == m_character)
        return;
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = character;
    if (m_character)
        m_character->AddNotify(this);
    for (uint32_t code : {HUD_MODE_CHILD_WEAPONS, HUD_MODE_CHILD_UTILITIES})
        if (const uint32_t root = Child(code))
            FrameSendMsg(root, SKILLBAR_ROOT_MSG_SET_CHARACTER, character, nullptr);
    if (const uint32_t swap = Child(HUD_MODE_CHILD_SWAP))
        FrameSendMsg(swap, SB_WEAPON_SWAP_MSG_SET_CHARACTER, character, nullptr);
    // The id is kept as a member so that the update message can notice when the same character
    // later reports another agent.
    m_agent = character ? character->GetAgentId() : 0;
    for (uint32_t code : {HUD_MODE_CHILD_HEALTH, HUD_MODE_CHILD_ENDURANCE})
        if (const uint32_t meter = Child(code))
            FrameSendMsg(meter, HUD_PANEL_MSG_BIND, &m_agent, nullptr);
    FrameInvalidateMeasure(m_frameId);
}

// The argument is ignored in both callbacks; the context is asked again, so either notice ends
// with the same character and a repeated one stops at Bind's comparison.
void CHudModeRoot::OnControlledCharacterChanged(CharClient::CCharacter*) { Bind(HudGetCharacter()); }
void CHudModeRoot::OnControlledPlayerChanged(CharClient::CPlayer*) { Bind(HudGetCharacter()); }

void CHudModeRoot::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    m_character->RemoveNotify(this);
    // The pointer is cleared before Bind runs so that Bind does not remove the listener a second
    // time. The context may still name the dying character, and the test below keeps that one from
    // being bound again.
    m_character = nullptr;
    Bind(HudGetCharacter() == character ? nullptr : HudGetCharacter());
}

// A child's opacity is the smaller of the whole interface's and one minus its own group's tween:
// tween 0 drives the weapons and swap, 2 the utilities and hub, 1 the meters and counters. With
// tween 1 at 0.25 the hearts get 0.75, and with the interface hidden they get 0. Without a
// controller the tweens count as 0 and everything is opaque.
void CHudModeRoot::ApplyFades() {
    const AcController* anim = AnimControllerGet();
    const float H = anim && anim->IsInterfaceHidden() ? 1.0f : 0.0f, M = 0, B = 0;
    const auto d = [&](uint32_t i) { return anim ? anim->GetHidableFrameTween(i) : 0.0f; };
    const float l = std::min(1 - H, 1 - M), m = std::min(l, 1 - B), o = std::min(m, 1 - d(0));
    const auto set = [&](uint32_t code, float value) {
        if (const uint32_t child = Child(code))
            FrameSetOpacity(child, value);
    };
    set(HUD_MODE_CHILD_WEAPONS, o);
    set(HUD_MODE_CHILD_SWAP, o);
    set(HUD_MODE_CHILD_UTILITIES, std::min(m, 1 - d(2)));
    for (uint32_t code : {HUD_MODE_CHILD_HEALTH, HUD_MODE_CHILD_ENDURANCE, HUD_MODE_CHILD_LIVES, HUD_MODE_CHILD_ORBS})
        set(code, std::min(l, 1 - d(1)));
    set(HUD_MODE_CHILD_HUB, std::min(l, 1 - d(2)));
    // Draw works out the bar art's alpha from the same tweens, so a fade needs a redraw as well as
    // new child opacities.
    FrameInvalidate(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CHudModeRoot::OnMeasure(FrameMeasureRecord* record) {
    // A missing weapon half is the sign that OnCreate gave up early; the record's size is then
    // left untouched.
    if (!Child(HUD_MODE_CHILD_WEAPONS))
        return;
    const Coord2f limits{record->maxWidth, record->maxHeight};
    const auto height = [&](uint32_t code) { return ModeNative(Child(code), limits).y; };
    const float left = std::max(height(HUD_MODE_CHILD_LEFT), height(HUD_MODE_CHILD_HEALTH) + height(HUD_MODE_CHILD_WEAPONS));
    // Lives and orbs stand side by side, so only the taller counts before the utilities are added.
    // Lives 50, orbs 20 and utilities 60 make 110.
    const float right = std::max(height(HUD_MODE_CHILD_LIVES), height(HUD_MODE_CHILD_ORBS)) +
                        height(HUD_MODE_CHILD_UTILITIES);
    *record->nativeSize = Coord2f{std::min(record->maxWidth, HUD_MAX_WIDTH), std::max(left, right)};
}

// Heights grow upwards from y0. The weapon half has to be placed first, because the swap, the
// space beside it, both meters and the lives counter all take their positions from its result.
void CHudModeRoot::OnArrange(FrameArrangeRecord* record) {
    if (!Child(HUD_MODE_CHILD_WEAPONS))
        return;
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0, Ht = R.y1 - R.y0, mid = R.x0 + W / 2;
    const Coord2f limits{W, Ht};
    // The left group: the weapon half, the swap at its left, the space
    // beside it, the endurance bar and the hearts above it.
    const Rect2f left{R.x0 + (W - HUD_MAX_WIDTH) / 2, R.y0, mid, R.y1};
    // A copy is handed over so that the group's full area is still there for the space computed
    // below.
    Rect2f group = left;
    const ModePlaced weapons = ModeMargins(Child(HUD_MODE_CHILD_WEAPONS), 9, &group);
    const Coord2f swap = ModeNative(Child(HUD_MODE_CHILD_SWAP), limits);
    // The swap ends 3 short of the weapon half: with the half at 500 and a swap 40 wide, it starts
    // at 457.
    const float swapX = weapons.x - swap.x - 3;
    if (const uint32_t child = Child(HUD_MODE_CHILD_SWAP))
        FrameSetPosSize(child, Coord2f{swapX, weapons.y + weapons.h - 41}, swap);
    Rect2f rest{left.x0, left.y0, left.x1 - weapons.w, left.y1};
    ModeMargins(Child(HUD_MODE_CHILD_LEFT), 9, &rest, FrameMarginsParams::INPUT_WIDTH_FIXED, rest.x1 - rest.x0);
    const Coord2f health = ModeNative(Child(HUD_MODE_CHILD_HEALTH), limits);
    // With weapons at y 0 and 60 high, the hearts start at 74; hearts 30 high then put the
    // endurance bar at 108.
    const float healthY = weapons.y + weapons.h + 14;
    if (const uint32_t child = Child(HUD_MODE_CHILD_HEALTH))
        FrameSetPosSize(child, Coord2f{weapons.x, healthY}, health);
    const Coord2f endurance = ModeNative(Child(HUD_MODE_CHILD_ENDURANCE), limits);
    const float enduranceY = healthY + health.y + 4;
    if (const uint32_t child = Child(HUD_MODE_CHILD_ENDURANCE))
        FrameSetPosSize(child, Coord2f{weapons.x, enduranceY}, endurance);
    AnchorPointSetFromFrame(m_frameId, MODE_ANCHOR_LEFT, Coord2f{swapX, enduranceY + endurance.y});
    // The right group: the other half, the hub button at its right, the
    // lives and orbs above it.
    Rect2f right{mid, R.y0, R.x1, R.y1};
    const ModePlaced utilities = ModeMargins(Child(HUD_MODE_CHILD_UTILITIES), 0x105, &right);
    float top = utilities.y + utilities.h, far = utilities.x + utilities.w;
    if (const uint32_t hub = Child(HUD_MODE_CHILD_HUB)) {
        const Coord2f size = ModeNative(hub, limits);
        FrameSetPosSize(hub, Coord2f{far + 10, utilities.y + 25}, size);
    }
    const Coord2f lives = ModeNative(Child(HUD_MODE_CHILD_LIVES), limits);
    // The first term is how far the hearts' width exceeds the weapon half's, so the counter starts
    // 10 past the hearts' right end when the halves meet at the middle. With the middle at 960,
    // weapons 400 wide and hearts 450 wide, the hearts end at 1010 and the lives start at 1020.
    const float livesX = (health.x - weapons.w) + utilities.x + 10, livesY = utilities.y + utilities.h + 14;
    if (const uint32_t child = Child(HUD_MODE_CHILD_LIVES)) {
        FrameSetPosSize(child, Coord2f{livesX, livesY}, lives);
        top = std::max(top, livesY + lives.y);
        far = std::max(far, livesX + lives.x);
    }
    if (const uint32_t child = Child(HUD_MODE_CHILD_ORBS)) {
        const Coord2f orbs = ModeNative(child, limits);
        // A missing lives counter has no width here, so the orbs then start where it would have
        // stood.
        FrameSetPosSize(child, Coord2f{livesX + lives.x, livesY - 9}, orbs);
        top = std::max(top, livesY - 9 + orbs.y);
        far = std::max(far, livesX + lives.x + orbs.x);
    }
    AnchorPointSetFromFrame(m_frameId, MODE_ANCHOR_RIGHT, Coord2f{far, top});
}

void CHudModeRoot::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const AcController* anim = AnimControllerGet();
    const float H = anim && anim->IsInterfaceHidden() ? 1.0f : 0.0f, M = 0;
    const auto d = [&](uint32_t i) { return anim ? anim->GetHidableFrameTween(i) : 0.0f; };
    // The art stays as visible as the least faded of the three groups, and vanishes with the
    // interface. Tweens 0 and 2 at 1 and tween 1 at 0.4 give 0.6, which becomes alpha 153 and the
    // colour 0x99FFFFFF.
    const float a = std::min({1 - H, 1 - M, std::max({1 - d(0), 1 - d(2), 1 - d(1)})});
    const float mid = (rect.x0 + rect.x1) / 2, y0 = rect.y0;
    const uint32_t color = ModeAlphaByte(a) | 0xFFFFFF;
    AgentStatus::AsDrawArtWhole(m_frameId, 0, Rect2f{mid - MODE_BAR_ART.x, y0, mid, y0 + MODE_BAR_ART.y}, color,
                                HUD_MODE_ART_LEFT, MODE_BAR_ART);
    AgentStatus::AsDrawArtWhole(m_frameId, 0, Rect2f{mid, y0, mid + MODE_BAR_ART.x, y0 + MODE_BAR_ART.y}, color,
                                HUD_MODE_ART_RIGHT, MODE_BAR_ART);
}

void CHudModeRoot::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        if (Child(HUD_MODE_CHILD_WEAPONS))
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_UPDATE:
        // A controlled character set without the context telling (tests and
        // tools) is taken here, and an agent that came after the character.
        Bind(HudGetCharacter());
        // Bind returns early for an unchanged character, so a new agent id on the same character
        // has to be sent to the meters separately.
        if (m_character && m_character->GetAgentId() != m_agent) {
            m_agent = m_character->GetAgentId();
            for (uint32_t code : {HUD_MODE_CHILD_HEALTH, HUD_MODE_CHILD_ENDURANCE})
                if (const uint32_t meter = Child(code))
                    FrameSendMsg(meter, HUD_PANEL_MSG_BIND, &m_agent, nullptr);
        }
        FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void HudModeRootProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudModeRoot>::Proc(hdr, in, out); }

}  // namespace Ui
