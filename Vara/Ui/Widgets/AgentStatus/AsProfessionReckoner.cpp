// The Reckoner's profession display.

#include "Vara/Ui/Widgets/AgentStatus/AsProfessionReckoner.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/ScalableBorder/ScalableBorder.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"

namespace Ui::AgentStatus {

namespace {

constexpr uint32_t RECKONER_TWEEN_FROM_SOURCE = 4;
constexpr uint32_t RECKONER_CHAT_CHANNEL = 8, RECKONER_CHAT_KIND = 1;
constexpr float RECKONER_PI = 3.14159265f;

// Clamps dt to zero or more before it steps the shared spring, so a negative frame time cannot run
// the motion backwards. The spring keeps its progress in value and velocity, so the caller must
// store both between steps.
void ReckonerSpring(float smooth, float dt, float target, float* value, float* velocity) {
    CtlSpringStep(smooth, std::max(dt, 0.0f), target, value, velocity);
}

// Moves r by the top left corner of by; the size of by plays no part. The energy bar lays out its
// art from (0, 0) and uses this to bring it into the content rectangle.
Rect2f ReckonerOffset(const Rect2f& r, const Rect2f& by) { return Rect2f{r.x0 + by.x0, r.y0 + by.y0, r.x1 + by.x0, r.y1 + by.y0}; }

// Tells a legend state from the record's other states. The display asks this before it plays the
// attention animation, because a state outside the range has no icon to show.
bool ReckonerIsLegend(uint32_t state) {
    return state >= CharClient::CHAR_PROFESSION_LEGEND_FIRST && state <= CharClient::CHAR_PROFESSION_LEGEND_LAST;
}

// The slot frame of a skill-bar slot for the character.
uint32_t ReckonerMakeSlot(uint32_t parent, uint32_t style, uint32_t code, uint32_t slot, CharClient::CCharacter* character) {
    // The slot number and the character are sent only to a frame that was created. A failed
    // creation gives back 0, which the caller tests before it sets the depth.
    const uint32_t frame = FrameCreate(parent, style, code, SkillbarSlotProc, nullptr);
    if (frame) {
        FrameSendMsg(frame, SKILLBAR_SLOT_MSG_SET_SLOT, &slot, nullptr);
        FrameSendMsg(frame, SKILLBAR_SLOT_MSG_SET_CHARACTER, character, nullptr);
    }
    return frame;
}

}  // namespace

// States 13 and 15 share one icon. Any state not listed gives 0, which stands for no icon.
uint32_t AsReckonerLegendIcon(uint32_t state) {
    switch (state) {
    case 11: return 589735;
    case 12: return 589738;
    case 13:
    case 15: return 589736;
    case 14: return 589737;
    case 16: return 589739;
    default: return 0;
    }
}

// Follows the same grouping as the icons, with 13 and 15 sharing one texture. The 0 for other
// states makes the energy bar's Draw leave out the moving fill and draw the rest as usual.
uint32_t AsReckonerLegendEnergyArt(uint32_t state) {
    switch (state) {
    case 11: return 589723;
    case 12: return 589726;
    case 13:
    case 15: return 589724;
    case 14: return 589725;
    case 16: return 589727;
    default: return 0;
    }
}

// Picks the look of chevron i, counted outwards from the centre with negative numbers on the left:
// 0 unlit, 1 lit, 2 the outermost lit one. A rate of 3.4 rounds to n = 3, so chevrons 1 and 2 give
// 1, chevron 3 gives 2, and 4, 5 and the whole left side give 0. A rate of -2 lights -1 and gives
// 2 for -2.
uint32_t AsReckonerChevron(int i, float rate) {
    if (!std::isfinite(rate) || i == 0)
        return 0;
    // The cap keeps lround well inside the range of int. It does not change the picture: Draw asks
    // for chevrons up to 5, and with any n above 5 those on the rate's side are lit with none of
    // them the outermost.
    const float magnitude = std::min(std::fabs(rate), 100.0f);
    const int n = static_cast<int>(std::lround(magnitude));
    // A rate that rounds to 0, such as 0.4, lights nothing. Otherwise the chevron must lie on the
    // side that the sign of the rate points to.
    if (n <= 0 || (i > 0) != (rate > 0))
        return 0;
    const int k = std::abs(i);
    if (k > n)
        return 0;
    return k == n ? 2 : 1;
}

uint32_t AsReckonerPercent(float value) {
    // Written as a negated comparison so that a NaN also ends here and gives 0, along with zero
    // and negative values.
    if (!(value > 0))
        return 0;
    // Rounds to the nearest whole percent after capping at 1: 0.456 becomes 45.6, then 46.1 with
    // the half added, and floor gives 46. A value of 1.3 gives 100.
    return static_cast<uint32_t>(std::floor(std::min(value, 1.0f) * 100.0f + 0.5f));
}

// ---- the energy bar ----

void CAsReckonerEnergyBar::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, 0x10, CHILD_TEXT, CtlTextProc, nullptr);
    ASSERTMSG(text, "textFrameId");
    if (text) {
        CtlTextSetDrawFlags(text, 8);
        CtlTextSetFont(text, 6);
        CtlTextSetColor(text, 0xFFFFFFFF);
        FrameSetDepth(text, 1);
    }
    // The drifting textures start at points of their own.
    for (auto& offset : m_offsets) {
        offset[0] = static_cast<float>(std::rand() % 256);
        offset[1] = static_cast<float>(std::rand() % 128);
    }
    // Without a record the rate keeps its initial value until OnEnergyChanged brings one. With a
    // record, the chevrons start from the rate that is already in force.
    if (const CharClient::CProfession* record = Record())
        SetRate(record->GetEnergyRate());
}

void CAsReckonerEnergyBar::OnDestroy() {
    // The tween writes to m_rate through the pointer it was started with, so it has to stop before
    // this object goes away.
    FrameTweenStop(&m_rate);
    CtlArtForget(m_frameId);
}

// Looks the record up through the parent display on each call and keeps no pointer here. Once the
// display lets go of its record, the bar gets null and needs no notification of its own.
const CharClient::CProfession* CAsReckonerEnergyBar::Record() const {
    const uint32_t parent = FrameGetParent(m_frameId);
    // FrameGetInstance's result goes through CCtlController first because dynamic_cast needs a
    // polymorphic class to start from. A parent of another kind gives null, and so no record.
    const auto* display = parent ? dynamic_cast<const CAsProfessionReckoner*>(
                                       static_cast<CCtlController*>(FrameGetInstance(parent)))
                                 : nullptr;
    return display ? display->Reckoner() : nullptr;
}

void CAsReckonerEnergyBar::SetRate(float rate) {
    // A rate that is no number would spoil both the tween's length and the drift computed from
    // m_rate in Step, so it counts as 0.
    if (!std::isfinite(rate))
        rate = 0;
    // The length grows with the distance from the rate last aimed at, 0.6 seconds for each 10
    // units, so the chevrons light up at an even pace. Going from 1 to 6 takes 5 / 10 * 0.6 = 0.3
    // seconds; the next line caps the length at 10 seconds.
    const float seconds = std::fabs(rate - FrameTweenGetTarget(&m_rate)) / 10.0f * 0.6f;
    FrameTweenStart(m_frameId, &m_rate, std::min(seconds, 10.0f), rate, 0, FRAME_TWEEN_FLAG_INVALIDATE, nullptr,
                    nullptr);
    FrameInvalidate(m_frameId);
}

void CAsReckonerEnergyBar::SetState(uint32_t state) {
    m_state = state;
    FrameInvalidate(m_frameId);
}

// Runs on each update. It reads the energy afresh, moves the shown value towards it, drifts the
// textures and rewrites the number when needed. The rate is not read here: it arrives through
// SetRate and moves by its tween.
void CAsReckonerEnergyBar::Step(float dt) {
    const CharClient::CProfession* record = Record();
    // With no record the target is 0, so the bar drains smoothly instead of stopping at its last
    // value. The next line does the same for a fraction that is no number and holds others between
    // 0 and 1.
    const float fraction = record ? record->GetEnergyFraction() : 0.0f;
    m_target = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    ReckonerSpring(SMOOTH_TIME, dt, m_target, &m_value, &m_velocity);
    // Both textures drift, faster as the rate grows, the other way round
    // while it is negative.
    const float k = (std::min(std::fabs(m_rate), 100.0f) * 2.25f + 3.25f) * std::max(dt, 0.0f);
    // A rate of exactly 0 takes the positive sign, so the textures still creep forward at 3.25
    // texels a second. At a rate of 4 the speed is 4 * 2.25 + 3.25 = 12.25.
    const float sign = m_rate < 0 ? -1.0f : 1.0f;
    // fmod keeps the offsets within one texture size, 256 by 128 texels, so they do not grow for
    // as long as the bar lives. It keeps the sign of its first operand, so an offset can be
    // negative while the rate is.
    m_offsets[0][0] = std::fmod(m_offsets[0][0] + sign * k, 256.0f);
    m_offsets[0][1] = std::fmod(m_offsets[0][1] + sign * k, 128.0f);
    m_offsets[1][0] = std::fmod(m_offsets[1][0] + sign * k, 256.0f);
    // The second layer moves the opposite way vertically, so the two layers slide across each
    // other instead of moving as one picture.
    m_offsets[1][1] = std::fmod(m_offsets[1][1] - sign * k, 128.0f);
    const uint32_t percent = AsReckonerPercent(m_value);
    // The number follows the smoothed value, not the target, so it counts along with the fill. The
    // text is encoded again only when the whole percent differs, which spares the work on most
    // small steps.
    if (percent != m_percent) {
        m_percent = percent;
        if (const uint32_t text = FrameGetChild(m_frameId, CHILD_TEXT)) {
            const TextCoded number = TextEncodeStrWithParams(AS_PROFESSION_TEXT_NUMBER, {TextParam::Number(1, percent)});
            CtlTextSetCodedText(text, TextAppendStrWithParams(number, AS_RECKONER_TEXT_PERCENT,
                                                              {TextParam::Literal(7, TextLiteral{u"%"})})
                                          .words);
        }
    }
    // Redraws even when the value stands still, because the textures drift on every step with a
    // positive dt.
    FrameInvalidate(m_frameId);
}

void CAsReckonerEnergyBar::Draw(const Rect2f& rect) {
    const float w = rect.x1 - rect.x0;
    // The name y0 holds the height of the rectangle here, not its top. The chevrons below are
    // placed from it, and ReckonerOffset adds the real origin afterwards.
    const float c = w / 2, y0 = rect.y1 - rect.y0;
    AsDrawArtWhole(m_frameId, 0, ReckonerOffset(Rect2f{0, -13, 256, 19}, rect), 0xFFFFFFFF, AS_RECKONER_ART_BASE,
                   Coord2f{256, 32});
    const float v = std::clamp(m_value, 0.0f, 1.0f);
    if (const uint32_t energy = AsReckonerLegendEnergyArt(m_state); energy && v > 0)
        for (const auto& offset : m_offsets) {
            // The texture window narrows together with the fill, so the art is uncovered and not
            // squeezed. At v = 0.5 the fill is 84 wide and shows 84 / 256 = 0.328 of the texture's
            // width, which is one texel per unit, the same as when full. Vertically it spans one
            // whole texture height.
            const Rect2f texture{offset[0] / 256.0f, offset[1] / 128.0f, offset[0] / 256.0f + 168.0f * v / 256.0f,
                                 offset[1] / 128.0f + 1.0f};
            AsDrawArt(m_frameId, 1, ReckonerOffset(Rect2f{0, -13, 168 * v, 19}, rect), texture, 0xFFFFFFFF, energy,
                      Coord2f{256, 128});
        }
    // Slides the edge art along with the fill. The art is 32 wide and 168 / 32 = 5.25, so the
    // window spans 5.25 widths at one texel per unit, and the art's point 0.4 lands at x = 168 *
    // v, where the fill ends. At v = 0.5 the window runs from -2.225 to 3.025 and reaches 0.4 at x
    // = 84.
    AsDrawArt(m_frameId, 2, ReckonerOffset(Rect2f{0, -13, 168, 19}, rect), Rect2f{0.4f - 5.25f * v, 0, 5.65f - 5.25f * v, 1},
              0xFFFFFFFF, AS_RECKONER_ART_EDGE, Coord2f{32, 32});
    if (const uint32_t text = FrameGetChild(m_frameId, CHILD_TEXT)) {
        const Coord2f at = FrameGetPos(text), size = FrameGetSize(text);
        // The highlight is centred on the text frame as it was last arranged, nudged by 1 to the
        // right and 2 up, so it follows the number if OnArrange places it elsewhere.
        const float cx = at.x + size.x / 2 + 1, cy = at.y + size.y / 2 - 2;
        AsDrawArtWhole(m_frameId, 0, ReckonerOffset(Rect2f{cx - 32, cy - 16, cx + 32, cy + 16}, rect), 0xFFFFFFFF,
                       AS_RECKONER_ART_HIGHLIGHT, Coord2f{64, 32});
    }
    for (int i = -5; i <= 5; ++i) {
        if (!i)
            continue;
        const uint32_t lit = AsReckonerChevron(i, m_rate);
        const uint32_t art = lit == 2 ? AS_RECKONER_ART_CHEVRON_OUTER : lit ? AS_RECKONER_ART_CHEVRON_LIT : AS_RECKONER_ART_CHEVRON;
        // The offsets 12 and 28 differ by the art's width of 16, which makes the sides mirror each
        // other about the centre. With c = 84, chevron 1 covers 105 to 121 and chevron -1 covers
        // 47 to 63, both 21 to 37 away from the centre.
        const float x = i > 0 ? c + 12 + 9.0f * static_cast<float>(i) : c - 28 + 9.0f * static_cast<float>(i);
        // Swapping the horizontal texture coordinates flips the art for the left side, so one
        // texture serves both directions. The left cap below is flipped in the same way.
        const Rect2f texture = i > 0 ? Rect2f{0, 0, 1, 1} : Rect2f{1, 0, 0, 1};
        AsDrawArt(m_frameId, 2, ReckonerOffset(Rect2f{x, y0 + 12 - 16, x + 16, y0 + 12}, rect), texture, 0xFFFFFFFF, art,
                  Coord2f{16, 16});
    }
    AsDrawArt(m_frameId, 1, ReckonerOffset(Rect2f{w / 2 + 20, 12 - 16, w / 2 + 84, 12}, rect), Rect2f{0, 0, 1, 1}, 0xFFFFFFFF,
              AS_RECKONER_ART_CAP, Coord2f{64, 16});
    AsDrawArt(m_frameId, 1, ReckonerOffset(Rect2f{w / 2 - 84, 12 - 16, w / 2 - 20, 12}, rect), Rect2f{1, 0, 0, 1}, 0xFFFFFFFF,
              AS_RECKONER_ART_CAP, Coord2f{64, 16});
}

void CAsReckonerEnergyBar::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{168, 42}; }

void CAsReckonerEnergyBar::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, CHILD_TEXT)) {
        const Rect2f& r = record->content;
        FrameSetPosSize(text, Coord2f{0, -13}, Coord2f{r.x1 - r.x0, 32});
    }
}

void CAsReckonerEnergyBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // An update without a record counts as no time passed: the drift stands still, while the
    // energy is still read.
    if (msgId == FRAME_MSG_UPDATE)
        Step(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f);
    else if (msgId == FRAME_MSG_CONTENT) {
        CtlArtBeginContent(m_frameId);
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
    }
}

// ---- a legend slot ----

void CAsReckonerLegendSlot::SetSlot(uint32_t slot, CharClient::CCharacter* character) {
    m_slot = slot;
    // The old children go first because the new ones take the same child codes. This lets SetSlot
    // be called again to give the frame another slot or character.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHILD_SKILL));
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHILD_BORDER));
    if (const uint32_t frame = ReckonerMakeSlot(m_frameId, 0x2008, CHILD_SKILL, slot, character))
        FrameSetDepth(frame, 0);
    if (auto* border = CtlInstanceCreateChild<StandardBorder>(
            m_frameId, FRAME_STYLE_INSTANCE_PRESET | FRAME_STYLE_FILL_PARENT, CHILD_BORDER, nullptr)) {
        FrameSetDepth(border->m_frameId, 1);
        border->SetColor(slot == 12 ? AS_RECKONER_BORDER_COLOR_12 : AS_RECKONER_BORDER_COLOR);
    }
    FrameInvalidateArrange(m_frameId);
}

void CAsReckonerLegendSlot::PlayAttention(uint32_t iconFile) {
    const CtlArtName name = CtlArtFileName(iconFile);
    AttentionAnimationCreateTextured(m_frameId, CHILD_ATTENTION, ATTENTION_STYLE_SLOW, 2, name.chars, name.chars,
                                     nullptr, nullptr);
    FrameInvalidateArrange(m_frameId);
}

void CAsReckonerLegendSlot::SetPressed(bool pressed) {
    // The tween carries m_press towards its end and asks for a redraw as it goes; the content
    // message turns the value into the strength of the light. SetHovered does the same with
    // m_hover, only more slowly.
    FrameTweenStart(m_frameId, &m_press, 0.02f, pressed ? 1.0f : 0.0f, 0, FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

void CAsReckonerLegendSlot::SetHovered(bool hovered) {
    FrameTweenStart(m_frameId, &m_hover, 0.15f, hovered ? 1.0f : 0.0f, 0, FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

bool CAsReckonerLegendSlot::IsHovered() const {
    // The mouse focus is asked of the skill frame inside, which covers this frame but for a margin
    // of 3. Without a skill child the slot counts as not hovered.
    const uint32_t skill = FrameGetChild(m_frameId, CHILD_SKILL);
    return skill && FrameHasMouseFocus(skill);
}

void CAsReckonerLegendSlot::OnDestroy() {
    // Both tweens hold addresses of members of this object, so they must end before it does.
    FrameTweenStop(&m_press);
    FrameTweenStop(&m_hover);
    CtlArtForget(m_frameId);
}

void CAsReckonerLegendSlot::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_RECKONER_SLOT_SIZE, AS_RECKONER_SLOT_SIZE};
}

void CAsReckonerLegendSlot::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& r = record->content;
    const Coord2f size{r.x1 - r.x0, r.y1 - r.y0};
    if (const uint32_t skill = FrameGetChild(m_frameId, CHILD_SKILL))
        FrameSetPosSize(skill, Coord2f{3, 3}, Coord2f{size.x - 6, size.y - 6});
    AttentionAnimationSetPos(m_frameId, CHILD_ATTENTION, Coord2f{size.x / 2, size.y / 2});
}

void CAsReckonerLegendSlot::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    AsDrawArtWhole(m_frameId, 0, r, 0xFFFFFFFF, AS_RECKONER_ART_SLOT, Coord2f{128, 128});
    // The hover and press lights over the frame, the art's middle part.
    const Rect2f middle{0.1f, 0.1f, 0.9f, 0.9f};
    // Turns a strength from 0 to 1 into the top byte of a colour. A strength of 0.5 gives 127.5,
    // plus the half 128, so 0x80000000; the callers add white below it. The clamp keeps the value
    // from running over the byte.
    const auto alpha = [](float a) { return static_cast<uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f) << 24; };
    if (m_hover > 0)
        AsDrawArt(m_frameId, 1, r, middle, alpha(m_hover) | 0xFFFFFF, AS_RECKONER_ART_SLOT_LIGHT, Coord2f{64, 64});
    if (m_press > 0)
        AsDrawArt(m_frameId, 3, r, middle, alpha(m_press) | 0xFFFFFF, AS_RECKONER_ART_SLOT_LIGHT, Coord2f{64, 64});
}

// ---- the swap button ----

CAsProfessionReckoner* CAsReckonerSwapButton::Display() const {
    const uint32_t parent = FrameGetParent(m_frameId);
    return parent ? dynamic_cast<CAsProfessionReckoner*>(static_cast<CCtlController*>(FrameGetInstance(parent)))
                  : nullptr;
}

void CAsReckonerSwapButton::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 1);
    const uint32_t label = FrameCreate(m_frameId, 0x10, CHILD_LABEL, CtlTextProc, nullptr);
    if (label) {
        CtlTextSetDrawFlags(label, 16);
        CtlTextSetFont(label, 6);
        FrameSetDepth(label, 1);
    }
    UpdateLabel();
}

void CAsReckonerSwapButton::OnDestroy() {
    // The skill bar holds a pointer to this button for its notifications, so the button has to
    // leave the list before it is destroyed.
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_skillbar = nullptr;
    FrameTweenStop(&m_glow);
    FrameTweenStop(&m_rotation);
    CtlArtForget(m_frameId);
}

void CAsReckonerSwapButton::OnSkillbarDestroyed(CharClient::CCharacter*) {
    ASSERTMSG(m_skillbar, "m_skillbar");
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_skillbar = nullptr;
}

void CAsReckonerSwapButton::SetSkillbar(CharClient::CSkillbar* skillbar) {
    ASSERTMSG(skillbar, "skillbar");
    // Leaves the old skill bar before joining the new one, so the button is registered with at
    // most one at a time, and setting the same one again does not register it twice.
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_skillbar = skillbar;
    if (m_skillbar)
        m_skillbar->AddNotify(this);
}

void CAsReckonerSwapButton::UpdateLabel() {
    const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL);
    InputBinding::CContext* input = InputBinding::InputBindingContext();
    // An action table without the swap leaves the label empty.
    const InputBinding::CAction* action = input ? input->GetAction(AS_RECKONER_ACTION_SWAP) : nullptr;
    if (!label)
        return;
    const std::string text = action && action->Exists() ? action->GetText(0) : std::string();
    std::u16string wide(text.begin(), text.end());
    CtlTextSetRawText(label, wide.c_str());
}

// Both the mouse and the bound key end up here. The button's own look moves at once; whether the
// press means anything for the legends is for the display to decide, which ignores it unless the
// character is controlled.
void CAsReckonerSwapButton::Press() {
    m_pressTarget = 1.0f;
    if (CAsProfessionReckoner* display = Display())
        display->OnSwapPressed();
}

// The argument tells whether the press ended over the button. The mouse passes what its record
// says, while the key passes true because it has no place to leave. The press look ends either
// way.
void CAsReckonerSwapButton::Release(bool inside) {
    m_pressTarget = 0.0f;
    if (CAsProfessionReckoner* display = Display())
        display->OnSwapReleased(inside);
}

void CAsReckonerSwapButton::GlowTo(float target) {
    FrameTweenStart(m_frameId, &m_glow, GLOW_SECONDS, target, 0, FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

// Lights the button after a swap. While m_flourish is set, SetGroupHover only notes the hover and
// leaves the glow alone, so moving the mouse away cannot cut the light short. The end of the
// rotation tween calls FlourishEnd, which settles the glow.
void CAsReckonerSwapButton::Flourish() {
    if (m_glow < 1)
        GlowTo(1);
    m_rotation = 0;
    m_flourish = true;
    FrameTweenStart(
        m_frameId, &m_rotation, TURN_SECONDS, RECKONER_PI, 0, FRAME_TWEEN_FLAG_INVALIDATE,
        [](uint32_t owner, float*, void*) {
            if (auto* button = static_cast<CAsReckonerSwapButton*>(FrameGetInstance(owner)))
                button->FlourishEnd();
        },
        nullptr);
}

void CAsReckonerSwapButton::FlourishEnd() {
    m_flourish = false;
    // The glow fades only if the mouse is not over the group by now. A hover that began during the
    // flourish was stored in m_groupHover, so the light simply stays on for it.
    if (!m_groupHover && m_glow != 0)
        GlowTo(0);
}

void CAsReckonerSwapButton::SetGroupHover(bool hovered) {
    m_groupHover = hovered;
    if (!m_flourish)
        GlowTo(hovered ? 1.0f : 0.0f);
}

void CAsReckonerSwapButton::Draw(const Rect2f& r) {
    const float glow = std::clamp(m_glow, 0.0f, 1.0f);
    // The plate and the label fade out as the flash fades in. At glow 0 the alpha is 0.85 * 255 +
    // 0.5 = 217.25, cut down to 217; at glow 1 it is 0. The colour bits are left at 0, so the
    // plate is tinted black.
    const uint32_t alpha = static_cast<uint32_t>((0.85f - 0.85f * glow) * 255.0f + 0.5f);
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    AsDrawArtWhole(m_frameId, 0, Rect2f{cx - 16, cy - 16, cx + 16, cy + 16}, alpha << 24, AS_RECKONER_ART_BUTTON,
                   Coord2f{32, 32});
    if (const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL))
        FrameSetOpacity(label, 1 - glow);
    if (glow > 0) {
        // Pressing shrinks the flash by up to 15 percent about its centre: half the side is 25 at
        // rest and 0.85 * 25 = 21.25 when fully pressed. The clamp keeps a spring that overshoots
        // from going past these sizes.
        const float half = (1 - std::clamp(m_press, 0.0f, 1.0f) * 0.15f) * 50 / 2;
        const uint32_t flash = static_cast<uint32_t>(glow * 255.0f) << 24 | 0xFFFFFF;
        AsDrawArtWhole(m_frameId, 1, Rect2f{cx - half, cy - half, cx + half, cy + half}, flash, AS_RECKONER_ART_FLASH,
                       Coord2f{64, 64});
    }
}

void CAsReckonerSwapButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{std::min(record->maxWidth, 88.0f), std::min(record->maxHeight, 42.0f)};
}

void CAsReckonerSwapButton::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL)) {
        const Rect2f& r = record->content;
        FrameSetPosSize(label, Coord2f{r.x0, r.y0 - 2}, Coord2f{r.x1 - r.x0 - 1, r.y1 - r.y0});
    }
}

void CAsReckonerSwapButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        const float dt = in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f;
        const float before = m_press;
        ReckonerSpring(PRESS_SMOOTH, dt, m_pressTarget, &m_press, &m_pressVelocity);
        // Redraws only while the spring still moves, so a button at rest costs no drawing.
        if (before != m_press)
            FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (in && static_cast<const FrameMouseRecord*>(in)->button == 0)
            Press();
        break;
    case FRAME_MSG_MOUSE_UP:
        if (in && static_cast<const FrameMouseRecord*>(in)->button == 0)
            Release(static_cast<const FrameMouseRecord*>(in)->over != 0);
        break;
    default: break;
    }
}

// ---- the display ----

float CAsProfessionReckoner::LegendX(uint32_t slot, float x0, float s) {
    // The two places are 46 apart, and s says how far the slots are exchanged. At s = 0 slot 12
    // stands at x0 and slot 16 at x0 + 46; at s = 1 they have traded places; at 0.5 both stand at
    // x0 + 23.
    const float d = x0 + 46;
    return slot == 12 ? x0 + (d - x0) * s : d - (d - x0) * s;
}

// Registers with the sources first and builds the child frames afterwards, since the children are
// set up from the character, the record and the skill bar found here. A missing character still
// gives the energy bar and the slots, but no swap button.
void CAsProfessionReckoner::Init() {
    const uint32_t parent = FrameGetParent(m_frameId);
    const bool panel = parent && FrameTestStyles(parent, AS_PROFESSION_STYLE_PANEL);
    // A display hosted in a panel does not listen to the keys. m_input remembers whether it
    // registered, so that OnDestroy undoes exactly that.
    if (!panel)
        if (InputBinding::CContext* input = InputBinding::InputBindingContext()) {
            input->AddNotify(this);
            m_input = true;
        }
    m_character = GetCharacter();
    if (m_character) {
        m_reckoner = m_character->GetProfession();
        ASSERTMSG(m_reckoner, "profession");
        // Only the legends mechanic drives this display.
        if (m_reckoner && m_reckoner->GetKind() != CharClient::PROF_KIND_G)
            m_reckoner = nullptr;
        if (m_reckoner) {
            m_reckoner->AddReckonerNotify(this);
            m_reckoner->AddNotify(this);
        }
        if ((m_skillbar = m_character->GetSkillbar()))
            m_skillbar->AddNotify(this);
        if ((m_coreStats = m_character->GetCoreStats()))
            m_coreStats->RegisterNotify(this);
    }
    // The energy bar's OnCreate asks this display for the record to set its first rate, so the bar
    // must be created after m_reckoner is settled.
    const uint32_t energy = FrameCreate(m_frameId, 0x10, CHILD_ENERGY, AsReckonerEnergyBarProc, nullptr);
    if (auto* bar = ChildAs<CAsReckonerEnergyBar>(CHILD_ENERGY); bar && m_reckoner)
        bar->SetState(m_reckoner->GetState());
    (void)energy;
    // The frame is created even while slot 13 is empty, only fully transparent, so
    // OnSlotSkillChanged has something to fade in later.
    CreateSlot(CHILD_SKILL, 13, SlotHolds(13) ? 1.0f : 0.0f);
    const bool restricted = CharClient::CharClientControlledLevelRestricted(AS_RECKONER_RESTRICTION);
    if (const uint32_t legend = FrameCreate(m_frameId, 0x10, CHILD_LEGEND_16, AsReckonerLegendSlotProc, nullptr)) {
        FrameSetDepth(legend, 0);
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(CHILD_LEGEND_16))
            slot->SetSlot(16, m_character);
    }
    if (const uint32_t legend = FrameCreate(m_frameId, 0x10, CHILD_LEGEND_12, AsReckonerLegendSlotProc, nullptr)) {
        // The two legend slots get different depths because they overlap while a swap slides them
        // past each other.
        FrameSetDepth(legend, -1);
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(CHILD_LEGEND_12))
            slot->SetSlot(12, m_character);
        FrameShow(legend, !restricted);
    }
    if (m_character)
        if (const uint32_t swap = FrameCreate(m_frameId, 0x30, CHILD_SWAP, AsReckonerSwapButtonProc, nullptr)) {
            FrameSetDepth(swap, 1);
            if (auto* button = ChildAs<CAsReckonerSwapButton>(CHILD_SWAP); button && m_skillbar)
                button->SetSkillbar(m_skillbar);
            FrameShow(swap, !restricted);
        }
}

// Clears each pointer after leaving its list, so a second call does nothing. This matters because
// OnProfessionDestroyed may have run it before OnDestroy does.
void CAsProfessionReckoner::Unregister() {
    if (m_reckoner) {
        m_reckoner->RemoveReckonerNotify(this);
        m_reckoner->RemoveNotify(this);
    }
    m_reckoner = nullptr;
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_skillbar = nullptr;
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

void CAsProfessionReckoner::OnDestroy() {
    Unregister();
    if (m_input)
        if (InputBinding::CContext* input = InputBinding::InputBindingContext())
            input->RemoveNotify(this);
    m_input = false;
    FrameTweenStop(&m_swap);
    CAsProfessionDisplay::OnDestroy();
}

void CAsProfessionReckoner::ShowRestricted() {
    const bool shown = !CharClient::CharClientControlledLevelRestricted(AS_RECKONER_RESTRICTION);
    const uint32_t legend = Child(CHILD_LEGEND_12);
    if (!legend)
        return;
    FrameShow(legend, shown);
    if (const uint32_t swap = Child(CHILD_SWAP))
        FrameShow(swap, shown);
}

void CAsProfessionReckoner::OnProfessionStateChanged(CharClient::CProfession* record, uint32_t) {
    if (record != m_reckoner)
        return;
    const uint32_t state = record->GetState();
    // The bar takes any new state, which also clears its moving fill when the state has no energy
    // art. The attention animation is kept for real legends.
    if (auto* bar = ChildAs<CAsReckonerEnergyBar>(CHILD_ENERGY))
        bar->SetState(state);
    if (ReckonerIsLegend(state))
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(CHILD_LEGEND_16))
            slot->PlayAttention(AsReckonerLegendIcon(state));
}

void CAsProfessionReckoner::OnProfessionDestroyed(CharClient::CProfession* record) {
    if (record == m_reckoner) {
        Unregister();
        // The energy bar reads nothing once its record has gone.
        m_reckoner = nullptr;
    }
}

void CAsProfessionReckoner::OnReckonerDestroyed(CharClient::CProfession* record) {
    ASSERTMSG(record == m_reckoner, "profession");
    if (m_reckoner) {
        m_reckoner->RemoveReckonerNotify(this);
        m_reckoner->RemoveNotify(this);
    }
    m_reckoner = nullptr;
}

void CAsProfessionReckoner::OnLegendsChanged(CharClient::CProfession*, bool swapped) {
    if (!swapped)
        return;
    if (auto* button = ChildAs<CAsReckonerSwapButton>(CHILD_SWAP))
        button->Flourish();
    // Starts with the places exchanged and lets the tween bring the slots home over
    // AS_RECKONER_SWAP_SECONDS. Each frame thus begins where the other one belongs, and the
    // legends seem to trade places although the frames keep their slots. A change that is not a
    // swap has returned above.
    m_swap = 1.0f;
    FrameTweenStart(m_frameId, &m_swap, AS_RECKONER_SWAP_SECONDS, 0.0f, 0, FRAME_TWEEN_FLAG_ARRANGE, nullptr, nullptr);
    FrameInvalidateArrange(m_frameId);
}

void CAsProfessionReckoner::OnEnergyChanged(CharClient::CProfession*, float, float, float rate) {
    // Only the rate is passed on. The energy itself needs no message, as the bar reads it from the
    // record on each step.
    if (auto* bar = ChildAs<CAsReckonerEnergyBar>(CHILD_ENERGY))
        bar->SetRate(rate);
}

void CAsProfessionReckoner::OnCoreStatsUnreport(CharClient::CCharacter*) {
    // Not expected while the display listens; it lets go all the same.
    ASSERTMSG(false, "");
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

void CAsProfessionReckoner::OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (slot != 13)
        return;
    const bool held = SlotHolds(13);
    // Compares whether the slot was filled before and is filled now. One skill replacing another
    // leaves both true and nothing fades; from empty to filled the frame fades in over 0.3
    // seconds, and from filled to empty it fades out.
    if (held == (oldSkill != nullptr))
        return;
    if (const uint32_t frame = Child(CHILD_SKILL))
        FrameTweenOpacity(frame, held ? 0.0f : 1.0f, held ? 1.0f : 0.0f, 0.3f, RECKONER_TWEEN_FROM_SOURCE);
}

void CAsProfessionReckoner::OnSkillbarDestroyed(CharClient::CCharacter*) {
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_skillbar = nullptr;
}

void CAsProfessionReckoner::OnActionActivate(uint32_t action) {
    if (action != AS_RECKONER_ACTION_SWAP || !m_character || !m_character->IsControlled())
        return;
    // Goes through the button and not straight to OnSwapPressed, so a key press shows the same
    // press look as a click. The button then calls back into this display.
    if (auto* button = ChildAs<CAsReckonerSwapButton>(CHILD_SWAP))
        button->Press();
}

void CAsProfessionReckoner::OnActionRelease(uint32_t action) {
    if (action != AS_RECKONER_ACTION_SWAP || !m_character || !m_character->IsControlled())
        return;
    if (auto* button = ChildAs<CAsReckonerSwapButton>(CHILD_SWAP))
        button->Release(true);
}

void CAsProfessionReckoner::OnSwapPressed() {
    if (!m_character || !m_character->IsControlled())
        return;
    for (uint32_t code : {CHILD_LEGEND_16, CHILD_LEGEND_12})
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(code))
            slot->SetPressed(true);
}

void CAsProfessionReckoner::OnSwapReleased(bool inside) {
    if (!m_character || !m_character->IsControlled())
        return;
    // The lights go out before the test of inside, so letting go outside the button ends the press
    // look without a swap.
    for (uint32_t code : {CHILD_LEGEND_16, CHILD_LEGEND_12})
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(code))
            slot->SetPressed(false);
    if (!inside)
        return;
    // The swap goes through the mechanic; one it refuses says so in chat.
    if (m_reckoner && m_reckoner->CanSwapLegend())
        m_reckoner->SwapLegend();
    else
        CharClient::CharCliPostSkillChatLine(RECKONER_CHAT_CHANNEL, RECKONER_CHAT_KIND, AS_RECKONER_TEXT_REFUSED);
}

// Treats both legend slots and the swap button as one group: the mouse over any of them lights
// them together.
void CAsProfessionReckoner::HoverSync() {
    bool hovered = false;
    for (uint32_t code : {CHILD_LEGEND_16, CHILD_LEGEND_12})
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(code))
            hovered = hovered || slot->IsHovered();
    auto* button = ChildAs<CAsReckonerSwapButton>(CHILD_SWAP);
    hovered = hovered || (button && button->IsHovered());
    // The mouse moving from one member to another leaves the group hovered, so the tweens are not
    // started again.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    for (uint32_t code : {CHILD_LEGEND_16, CHILD_LEGEND_12})
        if (auto* slot = ChildAs<CAsReckonerLegendSlot>(code))
            slot->SetHovered(hovered);
    if (button)
        button->SetGroupHover(hovered);
}

void CAsProfessionReckoner::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{46 + AS_RECKONER_SLOT_SIZE + 168, AS_RECKONER_SLOT_SIZE};
}

void CAsProfessionReckoner::OnArrange(FrameArrangeRecord* record) {
    const float x0 = record->content.x0, y0 = record->content.y0, s = std::clamp(m_swap, 0.0f, 1.0f);
    const Coord2f slot{AS_RECKONER_SLOT_SIZE, AS_RECKONER_SLOT_SIZE};
    if (const uint32_t legend = Child(CHILD_LEGEND_12))
        FrameSetPosSize(legend, Coord2f{LegendX(12, x0, s), y0}, slot);
    if (const uint32_t swap = Child(CHILD_SWAP))
        FrameSetPosSize(swap, Coord2f{x0, y0}, FrameGetNativeSize(swap));
    if (const uint32_t legend = Child(CHILD_LEGEND_16))
        FrameSetPosSize(legend, Coord2f{LegendX(16, x0, s), y0}, slot);
    if (const uint32_t skill = Child(CHILD_SKILL))
        FrameSetPosSize(skill, Coord2f{156, 36}, Coord2f{30, 30});
    // The bar starts at 46 + 42 = 88, which is also the swap button's greatest width, so the
    // button spans the legend slots and ends where the bar begins.
    if (const uint32_t energy = Child(CHILD_ENERGY))
        FrameSetPosSize(energy, Coord2f{x0 + 46 + 42, y0}, Coord2f{168, 42});
}

void CAsProfessionReckoner::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    // A focus move may concern a child frame, so the whole group is checked again whatever the
    // message says. It is dealt with here and not passed on to the shared display code.
    if (msgId == FRAME_MSG_MOUSE_FOCUS_MOVED) {
        HoverSync();
        return;
    }
    CAsProfessionDisplay::OnFrameMsg(msgId, in, out);
}

void AsProfessionReckonerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionReckoner>::Proc(hdr, in, out);
}
void AsReckonerEnergyBarProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsReckonerEnergyBar>::Proc(hdr, in, out);
}
void AsReckonerLegendSlotProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsReckonerLegendSlot>::Proc(hdr, in, out);
}
void AsReckonerSwapButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsReckonerSwapButton>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
