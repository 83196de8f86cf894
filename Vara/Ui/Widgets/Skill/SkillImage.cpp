// The square skill icon.

#include "Vara/Ui/Widgets/Skill/SkillImage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// At the native side of 96 the art is drawn one to one: the inner square runs from 16 to 112,
// which is 96 wide, and the 16 pixels around it reach past the frame on each side.
constexpr Coord2f SI_ART_DIMS{128, 128};
constexpr Rect2f SI_ART_INNER{16, 16, 112, 112};
constexpr Rect2f SI_WARRIOR_INNER{39, 14, 91, 66};
constexpr Coord2f SI_ACTIVATION_SHEET_DIMS{256, 128};
constexpr Coord2f SI_ACTIVATION_CELL{64, 64};
constexpr Coord2f SI_INDICATOR_SHEET_DIMS{256, 32};
constexpr Coord2f SI_INDICATOR_CELL{32, 32};
constexpr float SI_NATIVE_SIDE = 96;
constexpr float SI_PULSE_PERIOD = 157.0796f;  // ms per radian: about 987 ms a pulse
constexpr float SI_TINT_RATE = 4;             // a tint change cross-fades in 250 ms
constexpr uint32_t SKILL_IMAGE_TEXT_LITERAL = 49787;
constexpr char16_t SI_ELLIPSIS[] = {0x2026, 0};

// Material kinds of the interface's material cache.
enum : uint32_t {
    SI_KIND_HOVER = 0,
    SI_KIND_PLAIN = 2,
    SI_KIND_SWEEP = 10,
    SI_KIND_INDICATOR = 16,
    SI_KIND_UNLOCK_FILL = 32,
    SI_KIND_ICON = 37,
    SI_KIND_GLOW = 44,
};

// Blends each of the four bytes on its own, so alpha fades along with the colours. From 0xFF0D0D0D
// to 0xFF3AA105 at t = 0.5 the bytes become FF, 24, 57 and 09. t has to stay within 0 to 1: beyond
// that a byte could leave 0 to 255 and spill into its neighbours.
uint32_t SI_LerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>(a >> shift & 0xFF), cb = static_cast<float>(b >> shift & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

Rect2f SI_Shrink(const Rect2f& r, float by) { return Rect2f{r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by}; }
Rect2f SI_ShrinkFraction(const Rect2f& r, float fraction) {
    const float w = (r.x1 - r.x0) * fraction, h = (r.y1 - r.y0) * fraction;
    return Rect2f{r.x0 + w, r.y0 + h, r.x1 - w, r.y1 - h};
}

// White with the given alpha, to fade art without tinting it. The cap comes before the shift
// because 256 would lose its only set bit and turn a full alpha into none.
uint32_t SI_Alpha(uint32_t alpha) { return std::min(alpha, 255u) << 24 | 0xFFFFFF; }
// A sweep's inner rectangle: its ratio, where one from a server's zero total
// (no number) shows ready.
Rect2f SI_SweepInner(float ratio) { return Rect2f{1, std::isnan(ratio) ? 1.0f : std::clamp(ratio, 0.0f, 1.0f), 0, 0}; }

}  // namespace

// The slots run in groups: 0 to 4 give 26 to 30, 5 to 9 give 21 to 25, and 12 to 16 give 31 to 35.
// The result 0 is what SetSkillbarSlot takes as a refusal, so no real slot may map to it.
uint32_t SkillImageSlotAction(uint32_t slot) {
    if (slot <= 4)
        return 26 + slot;
    if (slot >= 5 && slot <= 9)
        return 21 + slot - 5;
    if (slot >= 12 && slot <= 16)
        return 31 + slot - 12;
    if (slot == 18)
        return 141;
    return 0;
}

// Null and empty texts count as short, so an unbound slot shows an empty label rather than an
// ellipsis. "F12" passes with three characters, "Ctrl" does not.
bool SkillImageKeyLabelIsShort(const char16_t* text) {
    uint32_t n = 0;
    while (text && text[n])
        ++n;
    return n < 4;
}

// ---- setters ----

void SkillImage::SetFlag(uint32_t flag, bool on) {
    // The masked value is compared with 0 first because it is the flag's own bit, such as 0x80,
    // and not 1. Setting a flag to what it already is costs no redraw.
    if (((m_flags & flag) != 0) == on)
        return;
    m_flags = on ? m_flags | flag : m_flags & ~flag;
    FrameInvalidate(m_frameId);
}

// The setters the slots call at every update redraw only for a change: a
// bar at rest draws nothing again.
void SkillImage::SetAmmunitionRecharge(bool active, float ratio) {
    const uint32_t flags = active ? m_flags | SKILL_IMAGE_FLAG_AMMUNITION_RECHARGE_IS_ACTIVE
                                  : m_flags & ~SKILL_IMAGE_FLAG_AMMUNITION_RECHARGE_IS_ACTIVE;
    if (flags == m_flags && ratio == m_ammunitionRatio)
        return;
    // True when only the ratio differs. Switching the sweep on or off shifts the layers of what
    // lies above it, so that case needs a full drawing and MoveSweep is not even tried.
    const bool moved = flags == m_flags;
    m_flags = flags;
    m_ammunitionRatio = ratio;
    // The new state is stored by now, so whichever way the change is shown, a later Draw uses the
    // same ratio. With the sweep off, the drawn layer is 0 and a changed ratio falls through to a
    // redraw.
    if (!moved || !MoveSweep(m_drawnAmmunitionLayer, ratio))
        FrameInvalidate(m_frameId);
}

void SkillImage::SetBorderStyle(int32_t style) {
    ASSERTMSG(style >= 0 && style <= 2, "style");
    // Where the assertion does not stop the program, a bad style becomes the plain border, which
    // keeps the index into the three entries of BORDER in range.
    style = style >= 0 && style <= 2 ? style : 0;
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    FrameInvalidate(m_frameId);
}

void SkillImage::SetGreyedOut(bool on) {
    m_flags = on ? m_flags | SKILL_IMAGE_FLAG_GREYED_OUT : m_flags & ~SKILL_IMAGE_FLAG_GREYED_OUT;
}

void SkillImage::EnableMouseInput() { FrameSetMouseInput(m_frameId, 0x100); }

// The value runs from -1 through 0 to the target 1, and Flipped turns its magnitude into the drawn
// height. Passing false jumps to the end but leaves the flag alone: if a flip was running, the
// next Update finds no distance left, tells the owner once more and clears the flag itself.
void SkillImage::StartFlip(bool on) {
    if (on) {
        m_flags |= SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE;
        m_flipValue = -1;
    } else {
        m_flipValue = m_flipTarget;
    }
    m_flipVelocity = 0;
    FrameInvalidate(m_frameId);
}

void SkillImage::SetLockReason(int32_t reason) {
    ASSERTMSG(reason < SKILL_IMAGE_LOCK_REASONS, "reasonOverride < SKILL_IMAGE_LOCK_REASONS");
    // A negative reason passes this test and is drawn in the colour for reasons other than 0.
    if (reason >= SKILL_IMAGE_LOCK_REASONS || reason == m_lockReason)
        return;
    m_lockReason = reason;
    FrameInvalidate(m_frameId);
}

// Called at every update by the owner, so it picks the cheapest way: nothing for equal values, a
// moved sweep when only the ratio differs, and a full redraw when the activity or the rate
// changes.
void SkillImage::SetRecharge(bool active, float ratio, float rate) {
    const uint32_t flags =
        active ? m_flags | SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE : m_flags & ~SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE;
    if (flags == m_flags && ratio == m_rechargeRatio && rate == m_rechargeRate)
        return;
    // A recharge that only moves on: its sweep's model takes the new ratio.
    if (flags == m_flags && rate == m_rechargeRate && MoveSweep(m_drawnRechargeLayer, ratio)) {
        m_rechargeRatio = ratio;
        return;
    }
    m_flags = flags;
    m_rechargeRatio = ratio;
    m_rechargeRate = rate;
    // Only the side of 1 matters, not the distance: rates of 0.9 and 0.5 give the same slower
    // tint, so going from one to the other starts no new fade.
    const uint32_t target = rate < 1 ? SKILL_IMAGE_TINT_SLOWER : rate > 1 ? SKILL_IMAGE_TINT_FASTER
                                                                          : SKILL_IMAGE_TINT_NORMAL;
    if (target != m_tintTarget) {
        // The tint must be read before the target and the blend are overwritten. A fade cut short
        // then starts from the colour now on screen instead of jumping back to the old start or on
        // to the old target.
        m_tintStart = GetRechargeTint();
        m_tintTarget = target;
        m_tintBlend = 0;
    }
    FrameInvalidate(m_frameId);
}

uint32_t SkillImage::GetRechargeTint() const { return SI_LerpColor(m_tintStart, m_tintTarget, m_tintBlend); }

void SkillImageActionKeyName(uint32_t actionId, uint32_t form, char16_t* out, uint32_t size) {
    if (!size)
        return;
    // Ending the text first means that a missing context or action leaves a valid empty string,
    // both for the caller and for the check below.
    out[0] = 0;
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    const InputBinding::CAction* action = bindings ? bindings->GetAction(actionId) : nullptr;
    if (action)
        StrConvertUtf8ToWide(out, action->GetText(form).c_str(), size);
    // A key name the text engine cannot carry shows nothing.
    if (!TextValidateLiteral(out))
        out[0] = 0;
}

void SkillImage::SetSkillbarSlot(uint32_t slot, bool hide) {
    const uint32_t action = SkillImageSlotAction(slot);
    ASSERTMSG(action, "No valid case for switch variable 'm_skillbarSlot'");
    if (!action)
        return;
    // Worked out before the members are overwritten, as it compares the new values with the old
    // ones. The key's name is looked up and the label rebuilt only when one of the two differs.
    const bool changed = slot != m_skillbarSlot || hide != ((m_flags & SKILL_IMAGE_FLAG_KEY_LABEL_HIDDEN) != 0);
    m_skillbarSlot = slot;
    m_flags = hide ? m_flags | SKILL_IMAGE_FLAG_KEY_LABEL_HIDDEN : m_flags & ~SKILL_IMAGE_FLAG_KEY_LABEL_HIDDEN;
    if (changed) {
        UpdateKeyLabel();
        FrameInvalidate(m_frameId);
    }
}

// The label exists only while it is shown. It is found by its child code each time rather than
// kept in a member, so there is no stored id that could go stale once the frame is destroyed.
void SkillImage::UpdateKeyLabel() {
    uint32_t label = FrameGetChild(m_frameId, SKILL_IMAGE_CHILD_KEY_LABEL);
    if (m_flags & SKILL_IMAGE_FLAG_KEY_LABEL_HIDDEN || m_skillbarSlot == SKILL_IMAGE_NO_SLOT) {
        if (label)
            FrameDestroy(label);
        return;
    }
    if (!label) {
        label = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SKILL_IMAGE_CHILD_KEY_LABEL, CtlTextProc, nullptr);
        CtlTextSetFont(label, 6);
        CtlTextSetDrawFlags(label, 16);
        FrameSetMouseInput(label, 0);
    }
    // The text must live until the encoding below is done, because shown may point straight into
    // it.
    char16_t key[64] = {};
    SkillImageActionKeyName(SkillImageSlotAction(m_skillbarSlot), 0, key, 64);
    const char16_t* shown = SkillImageKeyLabelIsShort(key) ? key : SI_ELLIPSIS;
    CtlTextSetCodedText(label, TextEncodeStrWithParams(SKILL_IMAGE_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{shown})}).words);
}

void SkillImage::SetSkill(const void* skillDef, bool alternate) {
    // A record without an ability block (content can hold one) draws as
    // any other: its icon, and no ground-targeted look.
    if (skillDef == m_skillDef && alternate == ((m_flags & SKILL_IMAGE_FLAG_ALTERNATE_ANIMATION) != 0))
        return;
    // Only the pointer is kept and later drawings read through it, so the record has to outlive
    // its use here. The same goes for the test above, which compares addresses and not contents.
    m_skillDef = skillDef;
    m_flags = alternate ? m_flags | SKILL_IMAGE_FLAG_ALTERNATE_ANIMATION : m_flags & ~SKILL_IMAGE_FLAG_ALTERNATE_ANIMATION;
    // A flip effect still running belongs to the skill shown before, so it goes as soon as the
    // record or the animation choice changes.
    if (const uint32_t attention = FrameGetChild(m_frameId, SKILL_IMAGE_CHILD_ATTENTION_FLIP))
        FrameDestroy(attention);
    FrameInvalidate(m_frameId);
}

void SkillImage::SetActivating(bool on) {
    // The clock restarts only on the change from off to on, so an owner that repeats true at every
    // update does not hold the animation at its first frame. This has to precede SetFlag, which
    // sets the bit tested here.
    if (on && !(m_flags & SKILL_IMAGE_FLAG_SKILL_IS_ACTIVATING))
        m_activationTime = 0;
    SetFlag(SKILL_IMAGE_FLAG_SKILL_IS_ACTIVATING, on);
}

void SkillImage::SetUnlockRatio(float ratio) {
    ASSERTMSG(0.0f <= ratio, "0.0f <= unlockRatio");
    ASSERTMSG(ratio <= 1.0f, "unlockRatio <= 1.0f");
    // Not a number is turned into 1, fully unlocked, before the clamp, which would let it through.
    // Kept as it is, it would never equal itself and every call would ask for a redraw.
    ratio = std::isnan(ratio) ? 1.0f : std::clamp(ratio, 0.0f, 1.0f);
    if (ratio == m_unlockRatio)
        return;
    m_unlockRatio = ratio;
    // Both ends count as not unlocking: at 0 and at 1 there is no wipe, and the lock flags alone
    // decide between the locked and the normal drawing.
    const bool unlocking = ratio > 0 && ratio < 1;
    m_flags = unlocking ? m_flags | SKILL_IMAGE_FLAG_SKILL_IS_UNLOCKING : m_flags & ~SKILL_IMAGE_FLAG_SKILL_IS_UNLOCKING;
    FrameInvalidate(m_frameId);
}

void SkillImage::SetSlotLocked(bool locked, bool animate) {
    if (((m_flags & SKILL_IMAGE_FLAG_SLOT_IS_LOCKED) != 0) == locked)
        return;
    // The effect marks only an actual change from locked to unlocked, since equal states have
    // returned above. One that is still playing is kept rather than created twice.
    if (!locked && animate && !FrameGetChild(m_frameId, SKILL_IMAGE_CHILD_ATTENTION))
        AttentionAnimationCreate(m_frameId, SKILL_IMAGE_CHILD_ATTENTION, 0x20000, 0);
    SetFlag(SKILL_IMAGE_FLAG_SLOT_IS_LOCKED, locked);
}

void SkillImage::SetWarriorStage(uint32_t stage) {
    if (stage == m_warriorStage)
        return;
    m_warriorStage = stage;
    FrameInvalidate(m_frameId);
}

// ---- frame ----

void SkillImage::OnCreate(void* createParam) { (void)createParam; }

void SkillImage::OnDestroy() { CtlArtForget(m_frameId); }

// Each axis is limited by itself, so the result need not be square: 60 by 200 available gives 60
// by 96. Draw copes by setting the key bar from a square at the frame's y1 end.
void SkillImage::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{std::min(SI_NATIVE_SIDE, record->maxWidth), std::min(SI_NATIVE_SIDE, record->maxHeight)};
}

void SkillImage::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const Coord2f centre{(R.x0 + R.x1) / 2, (R.y0 + R.y1) / 2};
    for (uint32_t child : {SKILL_IMAGE_CHILD_ATTENTION, SKILL_IMAGE_CHILD_ATTENTION_FLIP})
        if (FrameGetChild(m_frameId, child))
            AttentionAnimationSetPos(m_frameId, child, centre);
    if (const uint32_t label = FrameGetChild(m_frameId, SKILL_IMAGE_CHILD_KEY_LABEL)) {
        Rect2f A;
        UiMathRectMapSize(&A, R, SI_ART_DIMS, SI_ART_INNER);
        const Coord2f n = FrameMeasureOrZero(label, Coord2f{A.x1 - A.x0, A.y1 - A.y0});
        // The label is centred a tenth of the art's height plus 5 pixels in from its y0 edge. For
        // a frame from 0 to 96 the art spans -16 to 112, so the centre lies at -16 + 12.8 + 5 =
        // 1.8, close to the frame's own edge.
        const float cy = A.y0 + 0.1f * (A.y1 - A.y0) + 5;
        FrameSetPosSize(label, Coord2f{(A.x0 + A.x1) / 2 - n.x / 2, cy - n.y / 2}, n);
    }
}

// Advances every clock of the image and asks for at most one redraw. An icon with no fade,
// activation, flip, auto-slot border or warrior stage requests nothing, which keeps a resting bar
// cheap.
void SkillImage::Update(float dt) {
    m_timeMs += dt * 1000;
    bool redraw = false;
    if (m_tintBlend < 1) {
        m_tintBlend = std::min(1.0f, m_tintBlend + SI_TINT_RATE * dt);
        redraw = true;
    }
    if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_ACTIVATING) {
        m_activationTime += dt;
        redraw = true;
    }
    if (m_flags & SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE) {
        // A critically damped spring toward the target.
        const float omega = 2 / m_flipSmooth, x = omega * dt;
        const float e = 1 / (1 + x + x * x / 2 + x * x * x / 6);
        const float c = m_flipValue - m_flipTarget;
        const float k = (m_flipVelocity + omega * c) * dt;
        m_flipVelocity = (m_flipVelocity - omega * k) * e;
        m_flipValue = m_flipTarget + (c + k) * e;
        if (m_flipValue >= 0)
            if (auto* notify = static_cast<ISkillImageNotify*>(m_notifyTarget))
                notify->OnFlipPassedMidpoint();
        // The spring only approaches its target, so it is snapped there once close. Without this
        // the flag would stay set and the icon would redraw at every update.
        if (std::fabs(m_flipValue - m_flipTarget) < 0.001f) {
            m_flipValue = m_flipTarget;
            m_flipVelocity = 0;
            m_flags &= ~SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE;
        }
        redraw = true;
    }
    // The auto-slot border pulses.
    if (m_borderStyle != 0)
        redraw = true;
    // Any stage but 0 keeps the redraws going, as the glow's strength comes from m_timeMs at the
    // time of drawing.
    if (m_warriorStage)
        redraw = true;
    if (redraw)
        FrameInvalidate(m_frameId);
}

void SkillImage::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_UPDATE:
        Update(*static_cast<const float*>(in));
        break;
    case FRAME_MSG_MOUSE_OVER:
        SetHovering(CtlMsgUnsigned(in) != 0);
        break;
    default:
        break;
    }
}

// ---- drawing ----

Rect2f SkillImage::Flipped(const Rect2f& rect) const {
    if (!(m_flags & SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE))
        return rect;
    // The height shrinks toward the centre line by the magnitude, so -1 and 1 both show the full
    // height and 0 a line. At -0.5 a height of 128 becomes 64.
    const float cy = (rect.y0 + rect.y1) / 2, h = (rect.y1 - rect.y0) / 2 * std::fabs(m_flipValue);
    return Rect2f{rect.x0, cy - h, rect.x1, cy + h};
}

void SkillImage::DrawArt(uint32_t layer, const Rect2f& rect, uint32_t file, uint32_t kind, uint32_t color) {
    CtlArtAddFiles(m_frameId, layer, rect, color, kind, {file}, SI_ART_DIMS);
}

void SkillImage::DrawIcon(uint32_t layer, const Rect2f& rect) {
    // A locked slot hides its skill: the empty icon is drawn even though the record is still set,
    // and the skill returns when the lock goes.
    const char16_t* icon = m_skillDef && !(m_flags & SKILL_IMAGE_FLAG_SLOT_IS_LOCKED)
                               ? ItemConstRecordText(m_skillDef, ContentSchema::SKILL_ICON_FILE)
                               : nullptr;
    // The first condition that holds wins, from the strongest grey to the weakest, so a recharging
    // skill that also lacks energy gets 0.75. The amount travels to the material in the first
    // number of the inner rectangle, which is no area here.
    const float grey = m_flags & SKILL_IMAGE_FLAG_GREYED_OUT       ? 1.0f
                       : m_flags & SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED ? 0.75f
                       : m_flags & SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE ? 0.5f
                                                                       : 0.0f;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(Flipped(rect));
    params.materialDims = SI_ART_DIMS;
    params.SetInnerRect(Rect2f{grey, 0, 0, 0});
    if (icon && icon[0]) {
        // Both names go into one call, so the mask's file id is turned into a name too. The name
        // object must live until that call, since the array points into it.
        const CtlArtName mask = CtlArtFileName(SkillImageArt::ICON_MASK);
        const char16_t* names[2] = {icon, mask.chars};
        WidgetArtAddQuad(m_frameId, &params, SI_KIND_ICON, names, 2);
    } else {
        const uint32_t files[2] = {SkillImageArt::EMPTY_ICON, SkillImageArt::ICON_MASK};
        CtlArtAddQuad(m_frameId, &params, SI_KIND_ICON, files, 2);
    }
}

void SkillImage::DrawSweep(uint32_t layer, const Rect2f& rect, float ratio, uint32_t color) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.materialDims = SI_ART_DIMS;
    params.SetColor(color);
    // Drawing and MoveSweep share this helper, so a sweep that was moved looks the same as one
    // drawn anew at that ratio.
    params.SetInnerRect(SI_SweepInner(ratio));
    const uint32_t files[2] = {SkillImageArt::SWEEP, SkillImageArt::SWEEP_ORDER};
    CtlArtAddQuad(m_frameId, &params, SI_KIND_SWEEP, files, 2);
}

// The sweep's quad, drawn by the last drawing on the layer, takes the ratio
// as its inner rectangle: nothing else of the icon changes while a recharge
// runs, and redrawing all of it every frame was most of a bar's frame. False
// when the last drawing showed no such sweep (a redraw is then needed).
bool SkillImage::MoveSweep(uint32_t layer, float ratio) {
    // 0 can stand for "not drawn" because layer 0 holds the icon and sweeps start at layer 1.
    if (!layer)
        return false;
    const Rect2f inner = SI_SweepInner(ratio);
    const float value[4] = {inner.x0, inner.y0, inner.x1, inner.y1};
    FrameSetContentLayerConstant(m_frameId, layer, value);
    return true;
}

void SkillImage::DrawBorder(uint32_t layer, const Rect2f& rect) {
    ASSERTMSG(layer < 4, "currLayer < FRAME_CONTENT_LAYER_4");
    if (m_borderStyle == 0) {
        DrawArt(layer, rect, SkillImageArt::BORDER[0], SI_KIND_PLAIN);
        return;
    }
    // The auto-slot border pulses while the bar has engaged a target.
    float p = 1;
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    const CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    // With a target the strength swings between 0.5 and 1, which is an alpha of 128 to 255.
    // Without one p stays 1 and the border is steady.
    if (bar && bar->GetServerTargetId())
        p = 0.75f + 0.25f * std::sin(m_timeMs / SI_PULSE_PERIOD);
    DrawArt(layer, rect, SkillImageArt::BORDER[m_borderStyle], SI_KIND_PLAIN,
            SI_Alpha(static_cast<uint32_t>(std::lround(255 * p))));
}

// Tells the caller whether a stage was drawn, so that the ordinary border can take its place
// otherwise. A drawn stage takes two layers, the fill and the glow above it.
bool SkillImage::DrawWarrior(uint32_t layer, const Rect2f& R) {
    if (!m_warriorStage)
        return false;
    // A stage past the art's table (the profession's state comes from the
    // server) draws no stage.
    if (m_warriorStage > 3)
        return false;
    Rect2f W;
    UiMathRectMapSize(&W, R, SI_ART_DIMS, SI_WARRIOR_INNER);
    DrawArt(layer, W, SkillImageArt::WARRIOR_FILL[m_warriorStage - 1], SI_KIND_PLAIN);
    const float glow = 0.5f + 0.5f * std::sin(m_timeMs / SI_PULSE_PERIOD);
    DrawArt(layer + 1, W, SkillImageArt::WARRIOR_GLOW[m_warriorStage - 1], SI_KIND_PLAIN,
            SI_Alpha(static_cast<uint32_t>(std::lround(255 * glow))));
    return true;
}

void SkillImage::DrawKeyBar(uint32_t layer, const Rect2f& K) {
    const bool bar = !(m_flags & SKILL_IMAGE_FLAG_KEY_LABEL_HIDDEN) && m_skillbarSlot != SKILL_IMAGE_NO_SLOT;
    if (bar) {
        // The height scales with the icon but not below 3 pixels: a width of 96 gives 8, while 24
        // would give 2 and gets 3.
        const float h = std::max(3.0f, (K.x1 - K.x0) * 8 / 96);
        WidgetArtAddSolid(m_frameId, layer, Rect2f{K.x0 + 1, K.y0 - h, K.x1, K.y0},
                          m_flags & SKILL_IMAGE_FLAG_OUT_OF_RANGE ? SKILL_IMAGE_OUT_OF_RANGE_COLOR : 0x00000000);
    }
    const bool energy = m_flags & SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED;
    const bool recharging = m_flags & SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE;
    // A ground-targeted skill shows its own cell even when the key bar is hidden; other skills
    // show cell 0, and only with the bar. Lack of energy comes before recharging, so a skill with
    // both shows cell 5.
    uint32_t cell = 0;
    if (m_skillDef && CharClient::SkillGetFlags(m_skillDef) & ContentSchema::SKILL_FLAG_GROUND_TARGETED)
        cell = energy ? 5 : recharging ? 6 : 4;
    else if (!bar)
        return;
    Rect2f uv;
    UiMathGridCellUv(&uv, cell, SI_INDICATOR_SHEET_DIMS, SI_INDICATOR_CELL);
    const Coord2f c{K.x0 + 0.5f * (K.x1 - K.x0), K.y0 + 0.1f * (K.y1 - K.y0)};
    FrameContentParams params;
    params.SetLayer(layer + 1);
    // The indicator is 32 by 32 at every icon size; only its centre follows the square.
    params.SetModelRect(Rect2f{c.x - 16, c.y - 16, c.x + 16, c.y + 16});
    params.materialDims = SI_INDICATOR_CELL;
    params.SetTextureRect(0, uv);
    params.SetInnerRect(Rect2f{m_flags & SKILL_IMAGE_FLAG_SKILL_IS_LOCKED ? 1.0f : 0.0f, 0, 0, 0});
    const uint32_t file = SkillImageArt::INDICATOR_SHEET;
    CtlArtAddQuad(m_frameId, &params, SI_KIND_INDICATOR, &file, 1);
}

void SkillImage::DrawUnlockWipe(uint32_t layer, const Rect2f& R, const Rect2f& A) {
    const float r = m_unlockRatio;
    // The edge runs across the frame while u is the same place in the art's own width, whose
    // margins take an eighth on each side. For a frame from 0 to 96 and r = 0.25, x is 24 and u is
    // 0.3125, which is (24 + 16) / 128.
    const float x = R.x0 + r * (R.x1 - R.x0), u = 0.125f + 0.75f * r;
    FrameContentParams rest;
    rest.SetLayer(layer);
    rest.SetModelRect(Flipped(Rect2f{x, A.y0, A.x1, A.y1}));
    rest.materialDims = SI_ART_DIMS;
    rest.SetTextureRect(0, Rect2f{u, 0, 1, 1});
    const uint32_t remaining = SkillImageArt::UNLOCK_REMAINING;
    CtlArtAddQuad(m_frameId, &rest, SI_KIND_PLAIN, &remaining, 1);
    FrameContentParams fill;
    fill.SetLayer(layer + 1);
    fill.SetModelRect(Flipped(Rect2f{A.x0, A.y0, x, A.y1}));
    fill.materialDims = SI_ART_DIMS;
    // The filled art slides in with its right end fixed to the moving edge: at r = 0.25 it shows
    // 0.6875 to 1. The mask below shows 0 to 0.3125, the same width, but stays in place over the
    // icon.
    fill.SetTextureRect(0, Rect2f{0.875f - 0.75f * r, 0, 1, 1});
    fill.SetTextureRect(1, Rect2f{0, 0, u, 1});
    const uint32_t files[2] = {SkillImageArt::UNLOCK_FILLED, SkillImageArt::ICON_MASK};
    CtlArtAddQuad(m_frameId, &fill, SI_KIND_UNLOCK_FILL, files, 2);
}

void SkillImage::Draw(const Rect2f& R) {
    CtlArtBeginContent(m_frameId);
    // Forgotten before anything is drawn, and set again only by DrawNormal. Otherwise MoveSweep
    // could write a ratio to a layer that now holds other art, and the needed redraw would be
    // skipped.
    m_drawnRechargeLayer = m_drawnAmmunitionLayer = 0;
    Rect2f A;
    UiMathRectMapSize(&A, R, SI_ART_DIMS, SI_ART_INNER);
    // A square as wide as the frame, set against its y1 edge: a frame 96 wide and 120 high gives
    // 24 to 120.
    const Rect2f K{R.x0, R.y1 - (R.x1 - R.x0), R.x1, R.y1};
    if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_UNLOCKING)
        DrawUnlocking(R, A, K);
    else if (m_flags & (SKILL_IMAGE_FLAG_SKILL_IS_LOCKED | SKILL_IMAGE_FLAG_SLOT_IS_LOCKED))
        DrawLocked(R, A, K);
    else
        DrawNormal(R, A, K);
}

void SkillImage::DrawNormal(const Rect2f& R, const Rect2f& A, const Rect2f& K) {
    const bool pressed = m_flags & SKILL_IMAGE_FLAG_INPUT_IS_PRESSED;
    const Rect2f I = pressed && m_flags & SKILL_IMAGE_FLAG_PRESS_SHRINK ? SI_Shrink(A, 4) : A;
    DrawIcon(0, I);
    // The last layer taken by a sweep. A recharge alone uses layer 1 but moves to 2 above an
    // ammunition sweep, which is why the layer is remembered for MoveSweep instead of being fixed.
    uint32_t n = 0;
    if (m_flags & SKILL_IMAGE_FLAG_AMMUNITION_RECHARGE_IS_ACTIVE) {
        DrawSweep(1, I, m_ammunitionRatio, SKILL_IMAGE_AMMUNITION_COLOR);
        m_drawnAmmunitionLayer = n = 1;
    }
    if (m_flags & SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE) {
        ++n;
        DrawSweep(n, I, m_rechargeRatio, GetRechargeTint());
        m_drawnRechargeLayer = n;
    }
    // With two sweeps the warrior stage would need layers 3 and 4, and 4 belongs to the energy and
    // ready art, so the plain border is drawn instead.
    if (n >= 2 || !DrawWarrior(n + 1, R))
        DrawBorder(n + 1, I);
    if (m_flags & SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED)
        DrawArt(4, I, SkillImageArt::ENERGY_NEEDED, SI_KIND_PLAIN);
    else if (m_skillDef && !(m_flags & SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE))
        DrawArt(4, I, SkillImageArt::READY, SI_KIND_GLOW);
    // One mark at most on layer 5: unusable hides the press, and the press hides the hover. An
    // empty slot ignores unusable and still answers to the mouse.
    if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_UNUSABLE && m_skillDef)
        DrawArt(5, I, SkillImageArt::UNUSABLE, SI_KIND_PLAIN);
    else if (pressed)
        DrawArt(5, I, SkillImageArt::PRESSED, SI_KIND_GLOW);
    else if (m_flags & SKILL_IMAGE_FLAG_INPUT_IS_HOVERING)
        DrawArt(5, I, SkillImageArt::HOVER, SI_KIND_HOVER);
    if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_ACTIVATING) {
        // Eight frames at ten a second.
        const uint32_t cell = static_cast<uint32_t>(std::floor(m_activationTime * 10)) % 8;
        Rect2f uv;
        UiMathGridCellUv(&uv, cell, SI_ACTIVATION_SHEET_DIMS, SI_ACTIVATION_CELL);
        FrameContentParams params;
        params.SetLayer(6);
        params.SetModelRect(I);
        params.materialDims = SI_ACTIVATION_SHEET_DIMS;
        params.SetTextureRect(0, uv);
        const uint32_t file = SkillImageArt::ACTIVATION_SHEET;
        CtlArtAddQuad(m_frameId, &params, SI_KIND_GLOW, &file, 1);
    } else if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_EQUIPPED) {
        // Uses the full rectangle, so the mark keeps its size while the icon shrinks under a
        // press.
        DrawArt(6, A, SkillImageArt::EQUIPPED, SI_KIND_PLAIN);
    }
    DrawKeyBar(7, K);
    if (pressed && m_skillDef && CharClient::SkillGetFlags(m_skillDef) & ContentSchema::SKILL_FLAG_GROUND_TARGETED)
        DrawArt(9, I, SkillImageArt::PRESSED_GROUND, SI_KIND_PLAIN);
}

void SkillImage::DrawLocked(const Rect2f& R, const Rect2f& A, const Rect2f& K) {
    const bool slotLocked = m_flags & SKILL_IMAGE_FLAG_SLOT_IS_LOCKED;
    const bool skillLocked = m_flags & SKILL_IMAGE_FLAG_SKILL_IS_LOCKED;
    const Rect2f I = skillLocked ? SI_ShrinkFraction(A, 0.12f) : A;
    DrawIcon(0, I);
    if (slotLocked)
        DrawArt(1, I, SkillImageArt::SLOT_LOCKED, SI_KIND_PLAIN);
    if (!DrawWarrior(2, R))
        DrawBorder(2, I);
    if (m_flags & SKILL_IMAGE_FLAG_INPUT_IS_HOVERING && !slotLocked)
        DrawArt(5, I, SkillImageArt::HOVER, SI_KIND_HOVER);
    // An equipped skill shows its mark in place of the lock art. A locked slot suppresses the
    // mark, and then a skill lock is drawn even for an equipped skill.
    if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_EQUIPPED && !slotLocked)
        DrawArt(6, A, SkillImageArt::EQUIPPED, SI_KIND_PLAIN);
    else if (skillLocked)
        DrawArt(6, Flipped(A), SkillImageArt::SKILL_LOCKED, SI_KIND_PLAIN,
                m_lockReason == 0 ? SKILL_IMAGE_LOCK_REASON_0_COLOR : SKILL_IMAGE_LOCK_OTHER_COLOR);
    if (!slotLocked)
        DrawKeyBar(7, K);
}

void SkillImage::DrawUnlocking(const Rect2f& R, const Rect2f& A, const Rect2f& K) {
    const Rect2f S = SI_ShrinkFraction(A, 0.12f);
    // The lock art lies beneath the icon here, at full size around the shrunken one, whereas
    // DrawLocked puts it on top.
    if (m_flags & SKILL_IMAGE_FLAG_SKILL_IS_LOCKED)
        DrawArt(0, Flipped(A), SkillImageArt::SKILL_LOCKED, SI_KIND_PLAIN,
                m_lockReason == 0 ? SKILL_IMAGE_LOCK_REASON_0_COLOR : SKILL_IMAGE_LOCK_OTHER_COLOR);
    if (m_flags & SKILL_IMAGE_FLAG_SLOT_IS_LOCKED)
        DrawArt(1, A, SkillImageArt::SLOT_LOCKED, SI_KIND_PLAIN);
    DrawIcon(2, S);
    DrawBorder(3, S);
    // Covers the full art rectangle, not the shrunken icon, and takes layers 5 and 6.
    DrawUnlockWipe(5, R, A);
    if (m_flags & SKILL_IMAGE_FLAG_INPUT_IS_HOVERING)
        DrawArt(7, S, SkillImageArt::HOVER, SI_KIND_HOVER);
    // Starts one layer higher than in the other drawings because the hover art has 7 here; the bar
    // and its indicator use 8 and 9.
    DrawKeyBar(8, K);
}

void SkillImageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SkillImage>::Proc(hdr, in, out); }

}  // namespace Ui
