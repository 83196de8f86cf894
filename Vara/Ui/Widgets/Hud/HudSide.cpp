// The HUD's side frames: the space left of the skill bar, the sweep over
// the HUD and the mode HUD's hub button.

#include "Vara/Ui/Widgets/Hud/HudSide.h"

#include <cmath>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/World/Instance/InsCliContext.h"

namespace Ui {

namespace {

// The sweep's layers: the spring, the two art files of its material, the
// scale and offset of its band.
struct SweepLayer {
    uint32_t layer, spring, first, second;
    // Upper edge is value / scale and lower edge (value - offset) / scale, so the band's width is
    // offset / scale: 0.5 of the range for the first two rows, about 0.67 for the last two.
    float scale, offset;
};
// The rows work in pairs that share a second file: springs A and B run for animation state 1, C
// and D for state 2.
constexpr SweepLayer SWEEP_LAYERS[] = {
    {1, CHudAnimOverlay::SPRING_A, 0x304CF, 0x304D1, 0.5f, 0.25f},
    {0, CHudAnimOverlay::SPRING_B, 0x304D0, 0x304D1, 0.5f, 0.25f},
    {2, CHudAnimOverlay::SPRING_C, 0x304CC, 0x304CE, 0.75f, 0.5f},
    {3, CHudAnimOverlay::SPRING_D, 0x304CD, 0x304CE, 0.75f, 0.5f},
};
// The mask-wipe family of the interface's material cache.
constexpr uint32_t SWEEP_SHADER = 10;

constexpr uint32_t HUB_ICON_NORMAL = 197017, HUB_ICON_HOVER = 197018, HUB_ICON_PUSHED = 197019;

// Shared by all hub buttons. While it is null, a confirmed press goes to the instance context
// instead.
bool (*s_returnToLastMap)() = nullptr;

}  // namespace

// ---- HudLeft ----

void CHudLeft::OnCreate(void*) {
    FrameSubscribeMsg(m_frameId, FRAME_MSG_MOUSE_FOCUS_MOVED);
    if (CharClient::CContext* context = CharClientContext()) {
        context->AddNotify(this);
        m_registered = true;
        // Read at registration, so that the first change notice finds the same character here that
        // it names as the previous one.
        m_character = context->GetControlledCharacter();
    }
    FrameSetMouseInput(m_frameId, 0x100);
}

void CHudLeft::OnDestroy() {
    // The context may have been absent at creation or be gone by now, so both the flag and the
    // pointer are checked.
    if (m_registered)
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    m_registered = false;
}

void CHudLeft::OnControlledCharacterChanged(CharClient::CCharacter* previous) {
    // The argument is the outgoing character; the new one has to be read from the context. With
    // none held, any previous one is accepted.
    ASSERTMSG(!m_character || previous == m_character, "oldControlledCharacter == m_controlledCharacter");
    CharClient::CContext* context = CharClientContext();
    m_character = context ? context->GetControlledCharacter() : nullptr;
}

void CHudLeft::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{HUD_LEFT_WIDTH, HUD_LEFT_HEIGHT};
}

void CHudLeft::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_FOCUS_MOVED)
        return;
    // A message without a record counts as the pointer being outside.
    const bool inside = in && FrameIsAncestor(m_frameId, static_cast<const FrameFocusMovedRecord*>(in)->newId);
    m_flags = inside ? m_flags | HUD_LEFT_FLAG_MOUSE_INSIDE : m_flags & ~HUD_LEFT_FLAG_MOUSE_INSIDE;
}

void HudLeftProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudLeft>::Proc(hdr, in, out); }

// ---- HudAnimOverlay ----

void HudSpring::Step(float dt) {
    // A smoothing time of zero or less jumps straight to the target, which also keeps the division
    // below from dividing by zero.
    if (smooth <= 0) {
        value = target;
        velocity = 0;
        return;
    }
    // Critically damped spring: it closes on the target without oscillating, and a larger smooth
    // makes it slower.
    const float w = 2 / smooth, x = w * dt;
    // Approximates exp(-x) by the reciprocal of its series up to the cubic term. It stays between
    // 0 and 1 for any positive step, so a long frame can't make the spring blow up.
    const float k = 1 / (1 + x + x * x / 2 + x * x * x / 6);
    // With smooth 0.75, target 0.75, value and velocity 0 and dt 0.1: w is 2.67, k about 0.766, d
    // -0.75 and e -0.2, giving velocity about 0.41 and value about 0.022. A dt of 0 changes
    // nothing.
    const float d = value - target, e = (velocity + w * d) * dt;
    velocity = (velocity - w * e) * k;
    value = target + (d + e) * k;
}

// Edges are left unclamped, and a band wholly before 0 or past 1 is not drawn. With scale 0.5 and
// offset 0.25, value 0.25 gives 0.5 and 0, which is drawn; value 0.75 gives 1.5 and 1, which is
// hidden, so a finished sweep vanishes by itself.
HudSweepBand HudSweepBandOf(float value, float scale, float offset) {
    HudSweepBand band;
    band.upper = value / scale;
    band.lower = (value - offset) / scale;
    band.drawn = band.upper >= 1e-6f && band.lower <= 0.999999f;
    return band;
}

CHudAnimOverlay::CHudAnimOverlay() {
    m_springs[SPRING_A] = m_springs[SPRING_B] = HudSpring{0.75f, 0.75f, 0.75f, 0};
    m_springs[SPRING_C] = m_springs[SPRING_D] = HudSpring{1.25f, 1.25f, 1.25f, 0};
    if (CharClient::CContext* context = CharClientContext())
        if ((m_character = context->GetControlledCharacter()))
            m_character->AddNotify(this);
}

// Covers an overlay that goes without OnDestroy; after OnDestroy the pointer is null and nothing
// is removed twice.
CHudAnimOverlay::~CHudAnimOverlay() {
    if (m_character)
        m_character->RemoveNotify(this);
}

void CHudAnimOverlay::OnDestroy() {
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
    CtlArtForget(m_frameId);
}

void CHudAnimOverlay::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    m_character->RemoveNotify(this);
    // Cleared so that neither OnDestroy nor the destructor touches the dead character.
    m_character = nullptr;
}

void CHudAnimOverlay::OnHudAnimationStateChanged(CharClient::CCharacter* character, uint32_t previous) {
    ASSERTMSG(character == m_character, "character == m_character");
    OnHudAnimationState(previous, character->GetHudAnimationState());
}

// Restarts one pair of springs and leaves their targets alone, so Advance carries them back to
// rest. States other than 1 and 2 start nothing and let a running sweep finish.
void CHudAnimOverlay::OnHudAnimationState(uint32_t previous, uint32_t state) {
    if (state == previous)
        return;
    // Writes first and the index after it, so the two springs of a pair must stay neighbours in
    // the enum. The second starts below zero and its band stays hidden until its value turns
    // positive, which makes it trail the first.
    const auto start = [&](uint32_t first, float a, float b) {
        m_springs[first].value = a;
        m_springs[first + 1].value = b;
        m_springs[first].velocity = m_springs[first + 1].velocity = 0;
    };
    if (state == 2)
        start(SPRING_C, 0, -0.5f);
    else if (state == 1)
        start(SPRING_A, 0, -0.15f);
}

void CHudAnimOverlay::Advance(float dt) {
    for (HudSpring& spring : m_springs)
        spring.Step(dt);
}

void CHudAnimOverlay::OnCreate(void*) {
    // It lies over the bars: the pointer goes through to them.
    FrameSetMouseInput(m_frameId, 0);
}

void CHudAnimOverlay::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{HUD_ANIM_WIDTH, HUD_ANIM_HEIGHT};
}

void CHudAnimOverlay::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    for (const SweepLayer& layer : SWEEP_LAYERS) {
        const HudSweepBand band = HudSweepBandOf(m_springs[layer.spring].value, layer.scale, layer.offset);
        if (!band.drawn)
            continue;
        FrameContentParams params;
        params.SetLayer(layer.layer);
        params.SetModelRect(rect);
        params.SetColor(0xFFFFFFFF);
        // The rectangle carries the band's edges to the material, not a position: x0 is the upper
        // edge and y0 the lower, each clamped to 0 to 1.
        params.SetInnerRect(Rect2f{std::fmin(std::fmax(band.upper, 0.0f), 1.0f),
                                   std::fmin(std::fmax(band.lower, 0.0f), 1.0f), 0, 0});
        params.materialDims = Coord2f{HUD_ANIM_WIDTH, HUD_ANIM_HEIGHT};
        const uint32_t files[2] = {layer.first, layer.second};
        CtlArtAddQuad(m_frameId, &params, SWEEP_SHADER, files, 2);
    }
}

void CHudAnimOverlay::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        // An update without a time steps by zero, which leaves moving springs where they are.
        Advance(in ? *static_cast<const float*>(in) : 0.0f);
        // The bands are computed only when content is drawn, so every step has to ask for a
        // redraw.
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    default: break;
    }
}

void HudAnimOverlayProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CHudAnimOverlay>::Proc(hdr, in, out);
}

// ---- the hub button ----

void BrixHubButtonSetReturn(bool (*returnToLastMap)()) { s_returnToLastMap = returnToLastMap; }

void CBrixHubButton::OnCreate(void*) {
    const CtlArtName normal = CtlArtFileName(HUB_ICON_NORMAL), hover = CtlArtFileName(HUB_ICON_HOVER),
                     pushed = CtlArtFileName(HUB_ICON_PUSHED);
    CtlBtnIconSet icons{HUD_HUB_SIZE, HUD_HUB_SIZE, 0, 0, HUD_HUB_SIZE, HUD_HUB_SIZE,
                        normal.chars, hover.chars, pushed.chars, normal.chars};
    const uint32_t button = FrameCreate(m_frameId, 0x30, HUD_HUB_CHILD_BUTTON, CtlBtnIconProc, &icons);
    FrameSetMouseInput(button, 0x11F);
    CtlBtnIconSetToolTipText(button, TextEncodeStr(HUD_HUB_TEXT_TITLE).words);
}

void CBrixHubButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{HUD_HUB_SIZE, HUD_HUB_SIZE};
}

void CBrixHubButton::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t button = GetButton()) {
        const Rect2f& r = record->content;
        FrameSetPosSize(button, Coord2f{r.x0, r.y0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
    }
}

void CBrixHubButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    // A click only opens the confirmation, and a further click while that box exists adds no
    // second one. Leaving happens in the branch for the box's OK.
    if (record->childCode == HUD_HUB_CHILD_BUTTON && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        record->handled = 1;
        // Asked first: the press alone never leaves the instance.
        if (!FrameGetChild(m_frameId, HUD_HUB_CHILD_CONFIRM))
            CtlMessageBoxCreate3(m_frameId, 0x8000, HUD_HUB_CHILD_CONFIRM, TextEncodeStr(HUD_HUB_TEXT_MESSAGE).words,
                                 TextEncodeStr(HUD_HUB_TEXT_BUTTON).words, nullptr);
    } else if (record->childCode == HUD_HUB_CHILD_CONFIRM && record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK) {
        // An installed hook replaces the instance call entirely, and its result is ignored. With
        // neither hook nor instance context, the OK does nothing more.
        record->handled = 1;
        if (s_returnToLastMap)
            s_returnToLastMap();
        else if (InstanceClient::CContext* instance = InstanceClientContext())
            instance->ReturnToLastMap();
    }
}

void BrixHubButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CBrixHubButton>::Proc(hdr, in, out);
}

}  // namespace Ui
