// The profession displays.

#include "Vara/Ui/Widgets/AgentStatus/AsProfessionMeters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"

namespace Ui::AgentStatus {

namespace {

// Builds and animates the profession displays: frames whose children are skill slots from slot 12
// on, some with art for the profession's resource. The shared base stores the agent id at
// creation, calls the display's Init, then routes updates to Step, content to Draw, hit tests to
// HitArea and mouse-over to Hover. Step compares the character's present state with what it last
// saw, starts fades, moves springs and requests a redraw or a new layout where needed. The
// character and its record are looked up from the agent id at each use, and a missing one counts
// as empty slots and no resource.
constexpr uint32_t AS_PROFESSION_TOOLTIP_STYLE = 512;
constexpr uint32_t AS_PROFESSION_TWEEN_FROM_SOURCE = 4;
constexpr Coord2f AS_PIP_DIMS{64, 64};

// One critically damped step without snapping.
void Spring(float smooth, float dt, float target, float* value, float* velocity) {
    // A negative time step counts as zero, so the spring never runs backwards.
    CtlSpringStep(smooth, std::max(dt, 0.0f), target, value, velocity);
}

// Moves r by the lower corner of by and keeps its size; the upper corner of by is not used. {0, 0,
// 10, 10} moved by a rectangle starting at (100, 50) gives {100, 50, 110, 60}.
Rect2f Offset(const Rect2f& r, const Rect2f& by) { return Rect2f{r.x0 + by.x0, r.y0 + by.y0, r.x1 + by.x0, r.y1 + by.y0}; }

// Up to the largest float below 2^32 (a server's value may be any float).
uint32_t RoundedUp(float value) {
    // Zero, negative and NaN all fail the comparison and give 0. The cap comes before the cast
    // because converting a float outside the range of uint32_t is undefined.
    return value > 0 ? static_cast<uint32_t>(std::min(std::ceil(value), 4294967040.0f)) : 0u;
}


}  // namespace

// ---- the shared rules ----

uint32_t AsProfessionPipCount(float value, bool rounded) {
    // Written as a negated comparison so that NaN gives 0 as well. For other values 2.6 counts as
    // 3 pips when rounded and as 2 when not, and the cap is applied while the number is still a
    // float, so even a huge value converts within range.
    if (!(value > 0))
        return 0;
    const float whole = rounded ? std::round(value) : std::floor(value);
    return static_cast<uint32_t>(std::min(whole, static_cast<float>(AS_PROFESSION_PIPS_MOST)));
}

// The strip is always 100 wide, so the pips shrink as their count grows: 4 pips are 25 a side, 5
// are 20. Its start keeps it under the middle of the slots in x: 90 to 190 centres on 140, as five
// slots at 45 to 235 do, and 63 to 163 centres on 113, close to the 112.5 of the first four. A
// count of 0 gives side 0 instead of a division by zero.
AsPipStrip AsIllusionistStrip(uint32_t filled, uint32_t count, bool lastSlotShown) {
    const float side = count ? 100.0f / static_cast<float>(count) : 0.0f;
    return AsPipStrip{lastSlotShown ? 90.0f : 63.0f, 40.0f, side, filled, count};
}

float AsThiefPipX(uint32_t i, uint32_t count) {
    // A single pip stands at the strip's start.
    if (count <= 1)
        return 45.0f;
    // The pips spread evenly over a fixed span whatever their count. With 3 pips the step is 193 /
    // 2 = 96.5, so they start at 45, 141.5 and 238.
    return 45.0f + static_cast<float>(i) * (214.0f - 21.0f) / static_cast<float>(count - 1);
}

// Bars below the level are full, the bar at the level shows the fraction and those above are
// empty. Level 1 with fraction 0.5 gives 1, 0.5 and 0 for bars 0, 1 and 2.
float AsWarriorBarFill(uint32_t bar, uint32_t level, float fraction) {
    if (level > bar)
        return 1.0f;
    return level == bar ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

// The two amounts round up while the percentage rounds to nearest from the raw values, so they can
// differ: 12.3 of 100 reads "13 / 100 (12%)" and 0.2 of 100 reads "1 / 100 (0%)". A maximum of 0
// or less gives 0%. The longest text is 30 characters, well inside the buffer.
void AsProfessionFormatValues(float current, float maximum, char16_t (&out)[64]) {
    const uint32_t c = RoundedUp(current), m = RoundedUp(maximum);
    const int percent = maximum > 0 ? static_cast<int>(std::lround(std::clamp(current / maximum, 0.0f, 1.0f) * 100.0f)) : 0;
    char narrow[64];
    std::snprintf(narrow, sizeof narrow, "%u / %u (%d%%)", c, m, percent);
    unsigned i = 0;
    // The text is plain ASCII, so each char widens to one UTF-16 unit. The bound keeps the last
    // place for the terminator.
    for (; narrow[i] && i + 1 < 64; ++i)
        out[i] = static_cast<char16_t>(narrow[i]);
    out[i] = 0;
}

// Looked up by agent id on every call instead of being kept, so no display holds a character
// pointer from one message to the next. Callers must expect null.
CharClient::CCharacter* CAsProfessionDisplay::GetCharacter() const {
    const CharClient::CContext* context = CharClientContext();
    return m_agent && context ? context->CharacterGet(m_agent) : nullptr;
}

CharClient::CProfession* CAsProfessionDisplay::GetRecord() const {
    const CharClient::CCharacter* character = GetCharacter();
    return character ? character->GetProfession() : nullptr;
}

// The creation parameter is the agent id itself, carried in the pointer value. It must be stored
// before Init runs, because Init makes slots and reads the record through it.
void CAsProfessionDisplay::OnCreate(void* createParam) {
    m_agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(createParam));
    ASSERTMSG(m_agent, "m_agent");
    Init();
}

void CAsProfessionDisplay::OnDestroy() { CtlArtForget(m_frameId); }

// Makes one skill slot as child number code, showing skill bar slot number slot. The style that
// hides key labels is taken from the parent frame, so the display must already sit under its host.
// An opacity of 1 or a negative depth leaves the frame's own setting alone; the result is 0 if the
// frame could not be made.
uint32_t CAsProfessionDisplay::CreateSlot(uint32_t code, uint32_t slot, float opacity, int depth) {
    const uint32_t parent = FrameGetParent(m_frameId);
    const bool panel = parent && FrameTestStyles(parent, AS_PROFESSION_STYLE_PANEL);
    const uint32_t style = AS_PROFESSION_SLOT_STYLE | (panel ? SKILLBAR_SLOT_STYLE_NO_KEY_LABEL : 0u);
    const uint32_t frame = FrameCreate(m_frameId, style, code, SkillbarSlotProc, nullptr);
    if (!frame)
        return 0;
    // The slot number travels by address of a parameter, so that address is only good while this
    // call runs.
    FrameSendMsg(frame, SKILLBAR_SLOT_MSG_SET_SLOT, &slot, nullptr);
    FrameSendMsg(frame, SKILLBAR_SLOT_MSG_SET_CHARACTER, GetCharacter(), nullptr);
    if (opacity != 1.0f)
        FrameSetOpacity(frame, opacity);
    if (depth >= 0)
        FrameSetDepth(frame, depth);
    return frame;
}

// Takes the centre of the slot and converts it to the corner the frame call wants: a size of 38
// centred on (120, 18) is placed at (101, -1). A child that does not exist is skipped.
void CAsProfessionDisplay::PlaceSlot(uint32_t code, float cx, float cy, float size) const {
    if (const uint32_t frame = Child(code))
        FrameSetPosSize(frame, Coord2f{cx - size / 2, cy - size / 2}, Coord2f{size, size});
}

// A missing character or skill bar counts as an empty slot, so displays made before the skill bar
// exists start with empty slots and catch up in a later Step.
bool CAsProfessionDisplay::SlotHolds(uint32_t slot) const {
    const CharClient::CCharacter* character = GetCharacter();
    const CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    return bar && bar->GetSlotSkillDef(slot) != nullptr;
}

void CAsProfessionDisplay::ShowTip(const char16_t* coded) {
    // The child test keeps a repeated mouse-over from making a second tooltip under the same child
    // code. The text of a tooltip that is already up therefore stays as it was when it opened.
    if (!coded || !coded[0] || Child(AS_PROFESSION_TOOLTIP_CHILD))
        return;
    CtlTooltipCreateText(m_frameId, AS_PROFESSION_TOOLTIP_CHILD, CtlTooltipText{coded, AS_PROFESSION_TOOLTIP_STYLE});
}

void CAsProfessionDisplay::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_UPDATE: Step(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f); break;
    case FRAME_MSG_HIT_TEST: {
        const Rect2f area = HitArea();
        auto* test = static_cast<FrameHitTestRecord*>(in);
        // A display with an empty hit area leaves the result as it found it. Otherwise the lower
        // edges count as inside and the upper edges as outside.
        if (area.x1 > area.x0 && test->result) {
            const Coord2f p = test->point;
            *test->result = p.x >= area.x0 && p.x < area.x1 && p.y >= area.y0 && p.y < area.y1 ? 1 : 0;
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in))
            Hover();
        else
            FrameDestroyIfValid(Child(AS_PROFESSION_TOOLTIP_CHILD));
        break;
    default: break;
    }
}

// ---- Guardian ----

void CAsProfessionGuardian::Init() {
    for (uint32_t i = 0; i < 3; ++i)
        CreateSlot(i, 12 + i);
}

void CAsProfessionGuardian::OnArrange(FrameArrangeRecord*) {
    // The three centres are 120, 160 and 200.
    for (uint32_t i = 0; i < 3; ++i)
        PlaceSlot(i, 120.0f + 40.0f * static_cast<float>(i), 18);
}

// ---- Engineer ----

void CAsProfessionEngineer::Init() {
    for (uint32_t i = 0; i < 5; ++i)
        CreateSlot(i, 12 + i);
    // Run once at creation so that locked slots are hidden before the first update arrives.
    Step(0);
}

void CAsProfessionEngineer::Step(float) {
    const CharClient::CProfession* record = GetRecord();
    for (uint32_t i = 0; i < 5; ++i)
        if (const uint32_t frame = Child(i)) {
            // A slot the mechanic keeps locked hides; it keeps its place.
            const bool open = record && record->IsSkillSlotEnabled(12 + i);
            // Shows or hides only on a change, since this runs on every update.
            if (FrameIsShown(frame) != open)
                FrameShow(frame, open);
        }
}

void CAsProfessionEngineer::OnArrange(FrameArrangeRecord*) {
    // The centres run from 50 to 230 in steps of 45. They are fixed per slot, so hiding one does
    // not shift its neighbours.
    for (uint32_t i = 0; i < 5; ++i)
        PlaceSlot(i, 50.0f + 45.0f * static_cast<float>(i), 18);
}

// ---- Stormcaller ----

void CAsProfessionElemental::Init() {
    const CharClient::CProfession* record = GetRecord();
    // The attunement is read before the targets are set and the sizes are copied from them, so a
    // new display opens at its final sizes instead of growing into them.
    m_state = record ? record->GetAttunement() : 0;
    Targets();
    for (uint32_t i = 0; i < 4; ++i) {
        m_size[i] = m_target[i];
        m_velocity[i] = 0;
        // Every attunement whose slot holds a skill stands from the start.
        m_held[i] = SlotHolds(12 + i);
        if (m_held[i])
            CreateSlot(i, 12 + i);
    }
}

// Attunements count from 1 and children from 0: attunement 2 enlarges child 1, which is slot 13.
// Attunement 0, also used when there is no record, leaves all four small.
void CAsProfessionElemental::Targets() {
    for (uint32_t i = 0; i < 4; ++i)
        m_target[i] = m_state == i + 1 ? LARGE : SMALL;
}

void CAsProfessionElemental::Step(float dt) {
    const CharClient::CProfession* record = GetRecord();
    const uint32_t state = record ? record->GetAttunement() : 0;
    if (state != m_state) {
        m_state = state;
        Targets();
    }
    // The attunement slots 12 to 15 (16 is none of them).
    for (uint32_t i = 0; i < 4; ++i) {
        const bool held = SlotHolds(12 + i);
        if (held == m_held[i])
            continue;
        m_held[i] = held;
        if (held) {
            // A slot that emptied earlier was only faded out, so its frame may still occupy this
            // child code. It has to go before a new one is made with the same code.
            FrameDestroyIfValid(Child(i));
            CreateSlot(i, 12 + i);
            FrameTweenOpacity(Child(i), 0, 1, 0.2f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        } else if (const uint32_t frame = Child(i)) {
            // The frame is faded but not destroyed, so it keeps its place in the row and still
            // counts as a child when the display is measured.
            FrameTweenOpacity(frame, 1, 0, 0.2f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        }
        // Slot 13 carries the first attunement's slot with it.
        if (i == 1)
            if (const uint32_t first = Child(0))
                FrameTweenOpacity(first, held ? 0.0f : 1.0f, held ? 1.0f : 0.0f, 0.2f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        FrameInvalidateArrange(m_frameId);
    }
    // Layout is requested only while some slot is more than half a unit from its target. The
    // springs themselves go on stepping below that.
    bool moving = false;
    for (uint32_t i = 0; i < 4; ++i) {
        Spring(SMOOTH_TIME, dt, m_target[i], &m_size[i], &m_velocity[i]);
        moving = moving || std::fabs(m_size[i] - m_target[i]) > 0.5f;
    }
    if (moving) {
        FrameInvalidateArrange(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }
}

void CAsProfessionElemental::OnArrange(FrameArrangeRecord* record) {
    // Side by side on a common baseline 12 above the bottom (frame
    // coordinates grow upwards: the bottom is the rectangle's y0).
    (void)record;
    constexpr float BASELINE = 12;
    float x = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t frame = Child(i);
        // The row ends at the first missing child, so a gap also leaves the slots after it
        // unplaced.
        if (!frame)
            break;
        FrameSetPosSize(frame, Coord2f{x, BASELINE}, Coord2f{m_size[i], m_size[i]});
        x += m_size[i];
    }
}

// Reports a size only once all four slot frames exist; until then the record keeps the size it
// came with. At rest with an attunement active the width is one large slot and three small ones.
void CAsProfessionElemental::OnMeasure(FrameMeasureRecord* record) {
    for (uint32_t i = 0; i < 4; ++i)
        if (!Child(i))
            return;
    float sum = 0, largest = 0;
    for (float size : m_size) {
        sum += size;
        largest = std::max(largest, size);
    }
    *record->nativeSize = Coord2f{sum, largest};
}

// ---- Illusionist ----

void CAsProfessionIllusionist::Init() {
    FrameSetMouseInput(m_frameId, 0x100);
    for (uint32_t i = 0; i < 5; ++i)
        CreateSlot(i, 12 + i);
    // Settles whether the fifth slot shows before the first draw, because the strip's position
    // depends on it.
    Step(0);
}

AsPipStrip CAsProfessionIllusionist::Strip() const {
    const CharClient::CProfession* record = GetRecord();
    const float value = record ? record->GetResourceValue() : 0.0f;
    const float maximum = record ? record->GetResourceMaximum() : 0.0f;
    // The maximum rounds to the nearest pip while the value rounds down, so a pip fills only when
    // it is fully earned: a maximum of 3 and a value of 2.9 give 3 pips with 2 filled. The filled
    // count is also held to the pip count.
    const uint32_t count = AsProfessionPipCount(maximum, true);
    const uint32_t filled = std::min(count, AsProfessionPipCount(value, false));
    const uint32_t last = Child(4);
    // Asks the frame whether it is shown, not the skill bar, so the strip moves together with the
    // slot that Step shows or hides.
    return AsIllusionistStrip(filled, count, last && FrameIsShown(last));
}

void CAsProfessionIllusionist::Step(float) {
    // The fifth slot shows while it holds a skill; the pips move over for it.
    if (const uint32_t last = Child(4)) {
        const bool held = SlotHolds(16);
        if (FrameIsShown(last) != held)
            FrameShow(last, held);
    }
    FrameInvalidate(m_frameId);
}

void CAsProfessionIllusionist::Draw(const Rect2f& rect) {
    const AsPipStrip strip = Strip();
    // Trims 4 texels from each edge of the 64 x 64 art.
    const Rect2f texture{4.0f / 64, 4.0f / 64, 60.0f / 64, 60.0f / 64};
    for (uint32_t i = 0; i < strip.count; ++i) {
        const float x = strip.x0 + strip.side * static_cast<float>(i);
        const Rect2f pip{x, strip.y0, x + strip.side, strip.y0 + strip.side};
        AsDrawArt(m_frameId, 0, Offset(pip, rect), texture, 0xFFFFFFFF,
                  i < strip.filled ? AS_ILLUSIONIST_ART_FULL : AS_ILLUSIONIST_ART_EMPTY, AS_PIP_DIMS);
    }
    // A divider between the fourth and the fifth slot, while the fifth holds a skill.
    if (SlotHolds(16))
        AsDrawArtWhole(m_frameId, 1, Offset(Rect2f{206.5f, -2, 208.5f, 38}, rect), 0xFF000000, AS_PROFESSION_ART_WHITE,
                       Coord2f{8, 8});
}

Rect2f CAsProfessionIllusionist::HitArea() const {
    const AsPipStrip strip = Strip();
    // Follows the strip as it moves for the fifth slot. With no pips the area is empty and the
    // base leaves the hit test alone.
    return strip.count ? Rect2f{strip.x0, strip.y0, strip.x0 + 100, strip.y0 + strip.side} : Rect2f{0, 0, 0, 0};
}

void CAsProfessionIllusionist::Hover() {
    ShowTip(TextEncodeStrWithParams(AS_ILLUSIONIST_TEXT_TIP, {TextParam::Number(1, Strip().filled)}).words);
}

void CAsProfessionIllusionist::OnArrange(FrameArrangeRecord*) {
    // The last gap is 55 where the others are 45, which leaves room for the divider: its middle,
    // 207.5, is halfway between 180 and 235.
    static constexpr float CENTRES[5] = {45, 90, 135, 180, 235};
    for (uint32_t i = 0; i < 5; ++i)
        PlaceSlot(i, CENTRES[i], 18);
}

// ---- Thief ----

void CAsProfessionThief::Init() {
    CreateSlot(0, 12);
    CreateSlot(1, 13);
    FrameSetMouseInput(m_frameId, 0x100);
    const CharClient::CProfession* record = GetRecord();
    // The value starts at the current resource, so a new display does not animate up from zero.
    m_value = m_target = record ? record->GetResourceValue() : 0.0f;
    Step(0);
}

void CAsProfessionThief::Step(float dt) {
    const CharClient::CProfession* record = GetRecord();
    const float v = record ? record->GetResourceValue() : 0.0f;
    // A drop falls smoothly; a rise shows at once.
    if (m_value > v) {
        m_target = v;
    } else {
        m_value = m_target = v;
        m_velocity = 0;
    }
    Spring(SMOOTH_TIME, dt, m_target, &m_value, &m_velocity);
    // Both slot frames follow slot 12 alone; whether slot 13 holds a skill is not asked here.
    const bool shown = SlotHolds(12);
    for (uint32_t code : {0u, 1u})
        if (const uint32_t frame = Child(code); frame && FrameIsShown(frame) != shown)
            FrameShow(frame, shown);
    FrameInvalidate(m_frameId);
}

void CAsProfessionThief::Draw(const Rect2f& rect) {
    const CharClient::CProfession* record = GetRecord();
    const float maximum = record ? record->GetResourceMaximum() : 0.0f;
    const uint32_t count = AsProfessionPipCount(maximum, false);
    // Counts the smoothed value, not the record's, which is what makes a drop visible pip by pip.
    const uint32_t filled = AsProfessionPipCount(m_value, false);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = AsThiefPipX(i, count);
        AsDrawArtWhole(m_frameId, 0, Offset(Rect2f{x, 5, x + 21, 26}, rect), 0xFFFFFFFF,
                       i < filled ? AS_THIEF_ART_FULL : AS_THIEF_ART_EMPTY, AS_PIP_DIMS);
    }
}

void CAsProfessionThief::Hover() { ShowTip(TextEncodeStr(AS_THIEF_TEXT_TIP).words); }

void CAsProfessionThief::OnArrange(FrameArrangeRecord*) {
    // The first slot lies mostly left of the frame's origin, from -35 to 3, and the second from 6
    // to 44, so both end before the first pip at 45.
    if (const uint32_t frame = Child(0))
        FrameSetPosSize(frame, Coord2f{-35, 0}, Coord2f{38, 38});
    if (const uint32_t frame = Child(1))
        FrameSetPosSize(frame, Coord2f{6, 0}, Coord2f{38, 38});
}

// ---- Necromancer ----

void CAsProfessionNecro::Init() {
    // Slots 13 to 16 start invisible and fade in from Step once they hold a skill.
    for (uint32_t i = 0; i < 5; ++i)
        CreateSlot(i, 12 + i, i == 0 ? 1.0f : 0.0f);
    const uint32_t text = FrameCreate(m_frameId, 0x10, CHILD_TEXT, CtlTextProc, nullptr);
    ASSERTMSG(text, "textFrameId");
    if (text) {
        CtlTextSetFont(text, 6);
        CtlTextSetColor(text, 0xFFFFFFFF);
        FrameSetDepth(text, 1);
    }
    const CharClient::CProfession* record = GetRecord();
    // Must follow the making of the text child, because the number is remembered even when there
    // is no text to receive it.
    SetNumber(record ? record->GetResourceValue() : 0.0f);
    FrameSetMouseInput(m_frameId, 0x100);
}

void CAsProfessionNecro::SetNumber(float value) {
    // Compares the rounded number, so the text is encoded again only when the visible figure
    // changes: going from 41.2 to 41.9 keeps 42.
    const float shown = static_cast<float>(RoundedUp(value));
    if (shown == m_number)
        return;
    m_number = shown;
    if (const uint32_t text = Child(CHILD_TEXT))
        CtlTextSetCodedText(
            text, TextEncodeStrWithParams(AS_PROFESSION_TEXT_NUMBER, {TextParam::Number(1, RoundedUp(value))}).words);
}

void CAsProfessionNecro::Step(float dt) {
    for (uint32_t j = 0; j < 5; ++j) {
        const bool held = SlotHolds(12 + j);
        // m_held keeps one bit per slot, bit 0 for slot 12. Only a slot whose bit differs from the
        // skill bar starts a fade.
        if (held == ((m_held >> j) & 1))
            continue;
        m_held ^= 1u << j;
        // Each fade takes its share of two seconds from where it stands.
        if (const uint32_t frame = Child(j)) {
            const float g = FrameGetOpacity(frame);
            // A slot at opacity 0.25 takes 1.5 s to fade in or 0.5 s to fade out, so a fade
            // reversed midway keeps the same speed and does not jump.
            FrameTweenOpacity(frame, g, held ? 1.0f : 0.0f, 2.0f * (held ? 1.0f - g : g), AS_PROFESSION_TWEEN_FROM_SOURCE);
        }
        FrameInvalidateArrange(m_frameId);
    }
    const CharClient::CProfession* record = GetRecord();
    const float current = record ? record->GetResourceValue() : 0.0f;
    const float maximum = record ? record->GetResourceMaximum() : 0.0f;
    // The fill is a share from 0 to 1, and a maximum of 0 or less counts as empty. The number
    // below uses the raw value, so it changes at once while the fill glides.
    m_target = maximum > 0 ? std::clamp(current / maximum, 0.0f, 1.0f) : 0.0f;
    Spring(SMOOTH_TIME, dt, m_target, &m_value, &m_velocity);
    SetNumber(current);
    FrameInvalidate(m_frameId);
}

void CAsProfessionNecro::Draw(const Rect2f& rect) {
    // The area is 246 x 75, the same as the art's dimensions, and reaches 5 units outside the
    // frame at the left and bottom.
    const Rect2f area = Offset(Rect2f{-5, -5, 241, 70}, rect);
    const Coord2f dims{246, 75};
    AsDrawArtWhole(m_frameId, 0, area, 0xFFFFFFFF, AS_NECRO_ART_FRAME, dims);
    AsDrawMeterFill(m_frameId, 1, area, Rect2f{0, 0, 1, 1}, 0x80FFFFFF, AS_NECRO_ART_FILL, dims,
                    std::clamp(m_value, 0.0f, 1.0f));
}

void CAsProfessionNecro::Hover() {
    const CharClient::CProfession* record = GetRecord();
    char16_t values[64];
    // The tip takes the record's values, not the smoothed fill, so it is exact even while the
    // meter is still moving.
    AsProfessionFormatValues(record ? record->GetResourceValue() : 0.0f, record ? record->GetResourceMaximum() : 0.0f,
                             values);
    ShowTip(TextEncodeStrWithParams(AS_NECRO_TEXT_TIP, {TextParam::Literal(7, TextLiteral{values})}).words);
}

void CAsProfessionNecro::OnArrange(FrameArrangeRecord*) {
    // Only the first slot held anything: it stands alone on the right.
    const bool alone = (m_held & 0x1E) == 0;
    for (uint32_t j = 0; j < 5; ++j) {
        if (alone)
            PlaceSlot(j, j == 0 ? 230.0f : 80.0f + 50.0f * static_cast<float>(j - 1), 18);
        else
            PlaceSlot(j, 30.0f + 50.0f * static_cast<float>(j), 48);
    }
    if (const uint32_t text = Child(CHILD_TEXT))
        FrameSetPosSize(text, Coord2f{-5, 1}, Coord2f{227, 22});
}

// ---- Warrior ----

CAsProfessionWarrior::Levels CAsProfessionWarrior::LevelsOf(const CharClient::CProfession* record) {
    // Works out how many bars are full and how far the next one is. With a maximum of 30 each bar
    // holds 10, so 25 gives level 2 and fraction 0.5. A full 30 gives level 3, one past the last
    // bar, and fraction 0, and AsWarriorBarFill then fills all three. Without a record or a
    // positive maximum the level and fraction stay 0.
    Levels levels{0, 0, 0, 0};
    if (!record)
        return levels;
    levels.current = std::max(record->GetResourceValue(), 0.0f);
    levels.maximum = std::max(record->GetResourceMaximum(), 0.0f);
    if (levels.maximum <= 0)
        return levels;
    // The maximum splits into three bars.
    const float per = levels.maximum / BARS;
    const float bars = std::min(levels.current / per, static_cast<float>(BARS));
    levels.level = static_cast<uint32_t>(bars);
    levels.fraction = levels.level < BARS ? bars - static_cast<float>(levels.level) : 0.0f;
    return levels;
}

void CAsProfessionWarrior::Init() {
    CharClient::CCharacter* character = GetCharacter();
    CombatClient::ICombatant* combatant = character ? character->GetCombatant() : nullptr;
    const CombatClient::ICombatContext* combat = CombatClient::CombatGetContext();
    m_state = combatant && combat && combat->GetHandleState(combatant->GetCombatHandle(), AS_WARRIOR_STATE);
    // Set straight to its end value, so a display made while the state is already on opens on that
    // face without flipping.
    m_flip = m_state ? 1.0f : 0.0f;
    // Slot 12 starts dimmed, slot 13 hidden: the first step fades neither
    // from full opacity.
    CreateSlot(0, 12, 0.6f);
    CreateSlot(1, 13, 0.0f, 1);
    m_dimmed = true;
    m_hidden13 = true;
    FrameSetMouseInput(m_frameId, 0x100);
}

void CAsProfessionWarrior::Step(float dt) {
    m_elapsed += 1000.0f * dt;
    CharClient::CCharacter* character = GetCharacter();
    CombatClient::ICombatant* combatant = character ? character->GetCombatant() : nullptr;
    const CombatClient::ICombatContext* combat = CombatClient::CombatGetContext();
    const bool state = combatant && combat && combat->GetHandleState(combatant->GetCombatHandle(), AS_WARRIOR_STATE);
    // Acting only on a change keeps the flip from being started again on every update.
    if (state != m_state) {
        m_state = state;
        FrameTweenStart(m_frameId, &m_flip, 0.5f, state ? 1.0f : 0.0f, 0, FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
    }
    const bool slot13 = SlotHolds(13);
    if (slot13 != m_slot13) {
        m_slot13 = slot13;
        FrameInvalidateArrange(m_frameId);
    }
    const Levels levels = LevelsOf(GetRecord());
    for (uint32_t i = 0; i < BARS; ++i) {
        Spring(0.1f, dt, 1.0f, &m_presence[i], &m_presenceVelocity[i]);
        // The springs track the empty share of each bar, so their target is 1 minus the fill; Draw
        // turns it back.
        Spring(0.05f, dt, 1.0f - AsWarriorBarFill(i, levels.level, levels.fraction), &m_empty[i], &m_emptyVelocity[i]);
    }
    // The share of the whole resource rather than of one bar; it feeds the single meter on the
    // flipped face.
    const float burst = levels.maximum > 0 ? std::clamp(levels.current / levels.maximum, 0.0f, 1.0f) : 0.0f;
    Spring(0.25f, dt, burst, &m_burst, &m_burstVelocity);
    m_level = levels.level;
    // Slot 12 brightens once the resource or the state makes it usable.
    if (const uint32_t frame = Child(0)) {
        // The two flags start each fade once per change. After brightening, nothing happens until
        // both the level is 0 and the state is off, and only then does the dimming start.
        if (!m_brightened && (levels.level > 0 || state)) {
            m_brightened = true;
            m_dimmed = false;
            FrameTweenOpacity(frame, 0.6f, 1.0f, 2.0f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        } else if (!m_dimmed && levels.level == 0 && !state) {
            m_dimmed = true;
            m_brightened = false;
            FrameTweenOpacity(frame, 1.0f, 0.6f, 2.0f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        }
    }
    if (const uint32_t frame = Child(1)) {
        if (!m_shown13 && slot13) {
            m_shown13 = true;
            m_hidden13 = false;
            FrameTweenOpacity(frame, 0.0f, 1.0f, 0.5f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        } else if (!m_hidden13 && !slot13) {
            m_hidden13 = true;
            m_shown13 = false;
            FrameTweenOpacity(frame, 1.0f, 0.0f, 0.5f, AS_PROFESSION_TWEEN_FROM_SOURCE);
        }
    }
    FrameInvalidate(m_frameId);
}

void CAsProfessionWarrior::Draw(const Rect2f& rect) {
    const float w = BarWidth(), h = 64, t = m_flip;
    const bool flipped = t > 0.5f;
    // k rises from 0 to 0.5 in the first half of the flip and falls back in the second, and the
    // height is 64 x (1 - 2k). At t = 0.25 the art is 32 high, at 0.5 it has no height, and at
    // 0.75 it is 32 high again with the other face. The face changes at the moment it cannot be
    // seen.
    const float k = flipped ? 1.0f - t : t;
    // A card flip: the art squeezes to a line at the middle and opens again.
    const Rect2f bars = Offset(Rect2f{-5, -25 + k * h, -5 + w, (-25 + h) - k * h}, rect);
    const Coord2f dims{256, 64};
    AsDrawArtWhole(m_frameId, 0, bars, 0xFFFFFFFF, flipped ? AS_WARRIOR_ART_BASE_STATE : AS_WARRIOR_ART_BASE, dims);
    if (flipped) {
        AsDrawMeterFill(m_frameId, 1, bars, Rect2f{0, 0, 1, 1}, 0xFFFFFFFF, AS_WARRIOR_ART_STATE_FILL, dims, m_burst);
        return;
    }
    // Each bar takes its third of the area; its filled part is what its
    // empty part's spring leaves.
    const float third = (bars.x1 - bars.x0) / BARS;
    // Elapsed time is in milliseconds, so the glow swings between alpha 0 and 255 about once every
    // 987 ms (2 pi x 157.08).
    const float alpha = std::round((std::sin(m_elapsed / 157.07964f) * 0.5f + 0.5f) * 255.0f);
    for (uint32_t i = 0; i < BARS; ++i) {
        const Rect2f bar{bars.x0 + third * static_cast<float>(i), bars.y0, bars.x0 + third * static_cast<float>(i + 1), bars.y1};
        const float fill = std::clamp(1.0f - m_empty[i], 0.0f, 1.0f) * std::clamp(m_presence[i], 0.0f, 1.0f);
        // Fills use the indices 1, 3 and 5 and glows 2, 4 and 6, so none shares one with another
        // or with the base art at 0.
        AsDrawMeterFill(m_frameId, 1 + 2 * i, bar, Rect2f{0, 0, 1, 1}, 0xFFFFFFFF, AS_WARRIOR_ART_BAR + i, dims, fill);
        // Only completely filled bars glow: at level 2 bars 0 and 1 pulse and bar 2 does not. The
        // level comes from the last Step and does not wait for the fill's spring.
        if (i < m_level)
            AsDrawArtWhole(m_frameId, 2 + 2 * i, bar, (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFF,
                           AS_WARRIOR_ART_GLOW + i, dims);
    }
}

void CAsProfessionWarrior::Hover() {
    // Reads the record afresh, so the tip gives the true amounts whatever the springs show.
    const Levels levels = LevelsOf(GetRecord());
    const TextCoded values = TextEncodeStrWithParams(
        AS_WARRIOR_TEXT_VALUES, {TextParam::Number(1, RoundedUp(levels.current)), TextParam::Number(2, RoundedUp(levels.maximum))});
    ShowTip(TextEncodeStrWithParams(AS_WARRIOR_TEXT_TIP, {TextParam::Coded(13, values)}).words);
}

void CAsProfessionWarrior::OnArrange(FrameArrangeRecord*) {
    // Slot 12 makes room when slot 13 holds a skill: the pair then stands at 184 and 228.
    // Otherwise slot 12 stands at 231, and slot 13's frame is still placed 44 further on while it
    // is faded out.
    const float x = m_slot13 ? 184.0f : 231.0f;
    PlaceSlot(0, x, 18);
    PlaceSlot(1, x + 44, 18);
}

// Each of these functions ties one display class to the plain procedure type that frames are
// created with.
void AsProfessionGuardianProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionGuardian>::Proc(hdr, in, out);
}
void AsProfessionEngineerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionEngineer>::Proc(hdr, in, out);
}
void AsProfessionElementalProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionElemental>::Proc(hdr, in, out);
}
void AsProfessionIllusionistProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionIllusionist>::Proc(hdr, in, out);
}
void AsProfessionThiefProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionThief>::Proc(hdr, in, out);
}
void AsProfessionNecroProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionNecro>::Proc(hdr, in, out);
}
void AsProfessionWarriorProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionWarrior>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
