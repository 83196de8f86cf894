// The ladder's bar, division segment, tiers, pips, badges, emblem and rule
// lines.

#include "Vara/Ui/Widgets/Ladder/LdrWidgets.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui::Ladder {

namespace LadderFile {

// Draws a ladder position as a bar of division segments, and a division's rules as lines with
// symbols. Data runs downward: LdrBar::SetPosition turns a position into points, base and repeats,
// a segment splits the points over its tiers, and a tier sets its pips and badge. Completion runs
// upward: a segment that has finished counting calls OnSegmentDone, the bar slides to the next
// segment, and OnScrollDone counts that one to its real points. Children are found again by code,
// so codes and child types must match those used at creation.
constexpr uint32_t CHILD_STYLES = 0x130;
constexpr float PIP_W = 16, PIP_H = 64, BADGE_W = 64, BADGE_H = 32, BADGE_OVERLAP = 4, BADGE_MIN_H = 18;
constexpr float TIER_SPACE = 15, NAME_H = 20, ICON_W = 512 * 0.33f, ICON_H = 432 * 0.33f;

// A colour of 0 or coded text without words leaves that setting alone, so a caller can create an
// empty text and fill it later, as the badge does. Returns 0 when the frame could not be made.
uint32_t Text(uint32_t parent, uint32_t code, int32_t font, TextCoded coded, uint32_t color = 0) {
    const uint32_t text = FrameCreate(parent, 0x30, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, font);
    if (color)
        CtlTextSetColor(text, color);
    if (coded.words)
        CtlTextSetCodedText(text, coded.words);
    return text;
}

// A plain quad filling its frame.
SimpleImage* Quad(uint32_t parent, uint32_t code, uint32_t color) {
    auto* image = CtlInstanceCreateChild<SimpleImage>(parent, 0x30, code, nullptr);
    if (image) {
        image->SetFill();
        image->SetColor(color);
    }
    return image;
}

void Fill(uint32_t parent, uint32_t code, const FrameArrangeRecord& r) {
    if (const uint32_t child = FrameGetChild(parent, code))
        FrameSetPosSize(child, Coord2f{0, 0}, Coord2f{r.width, r.height});
}

// The cast is unchecked: T must be the class the child was created with under that code. A missing
// child gives null, so callers test the result.
template <class T>
T* Child(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    return child ? static_cast<T*>(FrameGetInstance(child)) : nullptr;
}

}  // namespace LadderFile
using namespace LadderFile;

// The record is raw bytes, so the value is copied out rather than read through a pointer that
// might be misaligned. A null record gives 0.
uint32_t LdrDisplayName(const uint8_t* display) {
    uint32_t v = 0;
    if (display)
        std::memcpy(&v, display + ContentSchema::SeasonRecord::DIVISION_NAME_TEXT, 4);
    return v;
}

uint32_t LdrDisplayColor(const uint8_t* display) {
    uint32_t v = 0;
    if (display)
        std::memcpy(&v, display + ContentSchema::SeasonRecord::DIVISION_COLOR, 4);
    return v;
}

// ---- the pip ----

void LdrPip::OnCreate(void*) { Quad(m_frameId, 0, LDR_PIP_EMPTY_COLOR); }

// The pip keeps the pointer and reads the record again at each Paint, so the record must outlive
// the pip.
void LdrPip::SetDisplay(const uint8_t* display) {
    m_display = display;
    Paint();
}

// A changed state needs measuring as well as painting, because states 2 and 3 are half as tall as
// the rest.
void LdrPip::SetState(uint32_t state, bool animate) {
    (void)animate;
    if (state == m_state)
        return;
    m_state = state;
    Paint();
    FrameInvalidateMeasure(m_frameId);
}

void LdrPip::Paint() {
    // The filled looks show the division's colour, the empty ones the frame.
    const bool filled = m_state == 1 || m_state == 4 || m_state == 6 || m_state == 7 || m_state == 9 || m_state == 10;
    // A division colour of 0 counts as none, so a filled pip without a usable record keeps the
    // empty colour.
    const uint32_t color = filled && LdrDisplayColor(m_display) ? LdrDisplayColor(m_display) : LDR_PIP_EMPTY_COLOR;
    if (auto* quad = SimpleImageGet(FrameGetChild(m_frameId, 0)))
        quad->SetColor(color);
}

void LdrPip::OnArrange(FrameArrangeRecord* record) {
    // A narrow gap on each side keeps neighbouring pips apart.
    const float gap = record->width > 6 ? std::min(2.0f, record->width / 8) : 0.0f;
    // At the native width of 16 the gap is 2 and the quad 12 wide, and at a width of 8 they are 1
    // and 6. From a width of 6 down there is no gap, so thin pips do not lose more of themselves.
    if (const uint32_t quad = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(quad, Coord2f{gap, 0}, Coord2f{record->width - 2 * gap, record->height});
}

void LdrPip::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{PIP_W, m_state == 2 || m_state == 3 ? PIP_H / 2 : PIP_H};
}

// ---- the tier badge ----

void LdrTierBadge::OnCreate(void*) {
    Quad(m_frameId, 1, LDR_PIP_EMPTY_COLOR);
    // The number is child 0 and the plate child 1, so the depth is what puts the number in front.
    if (const uint32_t text = Text(m_frameId, 0, 3, TextCoded{}, LDR_BADGE_UNLIT))
        FrameSetDepth(text, 1);
}

void LdrTierBadge::SetNumber(uint32_t number) {
    CtlTextSetCodedText(FrameGetChild(m_frameId, 0),
                        TextEncodeStrWithParams(LDR_TEXT_NUMBER, {TextParam::Number(1, number)}).words);
}

void LdrTierBadge::SetLit(bool lit, bool animate) {
    (void)animate;
    // OnCreate paints the unlit colours, so this early return relies on m_lit starting out false.
    if (lit == m_lit)
        return;
    m_lit = lit;
    CtlTextSetColor(FrameGetChild(m_frameId, 0), lit ? LDR_BADGE_LIT : LDR_BADGE_UNLIT);
    if (auto* quad = SimpleImageGet(FrameGetChild(m_frameId, 1)))
        quad->SetColor(lit ? 0xFFE8D8A0 : LDR_PIP_EMPTY_COLOR);
}

void LdrTierBadge::OnArrange(FrameArrangeRecord* record) {
    Fill(m_frameId, 1, *record);
    if (const uint32_t text = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(text, Coord2f{0, -1}, Coord2f{record->width, record->height});
}

void LdrTierBadge::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, 0);
    // The extra 1 in the height makes up for the -1 by which OnArrange shifts the text.
    const Coord2f n = text ? FrameGetNativeSizeOrZero(text) : Coord2f{0, 0};
    *record->nativeSize = Coord2f{std::max(BADGE_W, n.x), std::max(BADGE_H, n.y + 1)};
}

// ---- the tier ----

void LdrTier::Setup(uint32_t number, uint32_t pipCount, const uint8_t* display) {
    ASSERTMSG(display, "display");
    // The tier is built from scratch, so the new pips are in their starting state and SetFill has
    // to follow. Pips take the codes 0 to pipCount - 1, and LDR_TIER_BADGE must lie outside that
    // range.
    FrameDestroyChildren(m_frameId);
    m_pips = pipCount;
    if (auto* badge = CtlInstanceCreateChild<LdrTierBadge>(m_frameId, 0x30, LDR_TIER_BADGE, nullptr))
        badge->SetNumber(number);
    for (uint32_t i = 0; i < pipCount; ++i)
        if (auto* pip = CtlInstanceCreateChild<LdrPip>(m_frameId, CHILD_STYLES, i, nullptr))
            pip->SetDisplay(display);
    FrameInvalidateMeasure(m_frameId);
    FrameSetMouseInput(m_frameId, 0x100);
}

// count is what remains of the points after the earlier tiers. With 5 pips, 3 fills three, 7 fills
// all five, 0 fills none but still lights the badge, and -2 fills none and leaves the badge unlit.
void LdrTier::SetFill(int32_t count, bool animate) {
    const uint32_t n = static_cast<uint32_t>(std::max(count, 0));
    for (uint32_t i = 0; i < m_pips; ++i)
        if (auto* pip = Child<LdrPip>(m_frameId, i))
            pip->SetState(i < n ? LDR_PIP_FILLED : LDR_PIP_EMPTY, animate);
    // A tier the count reached lights its number, even at 0 points.
    if (auto* badge = Child<LdrTierBadge>(m_frameId, LDR_TIER_BADGE))
        badge->SetLit(count >= 0, animate);
}

uint32_t LdrTier::FilledPips() const {
    uint32_t filled = 0;
    for (uint32_t i = 0; i < m_pips; ++i)
        if (const auto* pip = Child<LdrPip>(m_frameId, i))
            filled += pip->GetState() == LDR_PIP_FILLED;
    return filled;
}

void LdrTier::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{std::max(BADGE_W, PIP_W * static_cast<float>(m_pips)), PIP_H + BADGE_H - BADGE_OVERLAP};
}

void LdrTier::OnArrange(FrameArrangeRecord* record) {
    // The pips side by side, shrunk to the frame, over the badge (y grows
    // upward); the badge overlaps them by 4.
    const float n = static_cast<float>(std::max(m_pips, 1u));
    // Five pips in a frame 40 wide and 92 high would need 80, so s is 0.5. The badge would shrink
    // to 16 but is held at 18 high, and the pips become 8 wide and 32 high, starting at y 16,
    // which is 2 below the badge's top. The badge comes out 36 wide at x 2. A tier without pips
    // counts as one here, which avoids a division by zero.
    const float s = std::min({1.0f, record->width / (PIP_W * n),
                              record->height / (PIP_H + BADGE_H - BADGE_OVERLAP)});
    // The badge keeps room for its number however far the pips shrink.
    const float badgeH = std::max(BADGE_H * s, std::min(BADGE_MIN_H, record->height * 0.4f));
    // The badge's least height does not shrink with s, so the pips are also held to the height the
    // badge leaves, and to no less than 0.
    const float pipH = std::max(0.0f, std::min(PIP_H * s, record->height - badgeH + BADGE_OVERLAP * s));
    const float pipW = PIP_W * s;
    const float left = (record->width - pipW * n) / 2;
    for (uint32_t i = 0; i < m_pips; ++i)
        if (const uint32_t pip = FrameGetChild(m_frameId, i))
            FrameSetPosSize(pip, Coord2f{left + pipW * static_cast<float>(i), badgeH - BADGE_OVERLAP * s},
                            Coord2f{pipW, pipH});
    if (const uint32_t badge = FrameGetChild(m_frameId, LDR_TIER_BADGE)) {
        const float w = std::min(record->width, std::max(BADGE_W * s, 2 * badgeH));
        FrameSetPosSize(badge, Coord2f{(record->width - w) / 2, 0}, Coord2f{w, badgeH});
        FrameSetDepth(badge, 1);
    }
}

// ---- the division emblem ----

void LdrDivisionIcon::OnCreate(void*) { Quad(m_frameId, 0, 0); }

void LdrDivisionIcon::SetDimmed(bool dimmed) {
    m_dimmed = dimmed;
    FrameSetOpacity(m_frameId, dimmed ? 0.5f : 1.0f);
}

void LdrDivisionIcon::SetDisplay(uint32_t color) {
    m_color = color;
    if (auto* quad = SimpleImageGet(FrameGetChild(m_frameId, 0)))
        quad->SetColor(color);
}

void LdrDivisionIcon::OnArrange(FrameArrangeRecord* record) { Fill(m_frameId, 0, *record); }

void LdrDivisionIcon::OnMeasure(FrameMeasureRecord* record) {
    const float k = FrameTestStyles(m_frameId, LDR_STYLE_LARGE) ? 2.0f : 1.0f;
    *record->nativeSize = Coord2f{ICON_W * k, ICON_H * k};
}

// ---- the division segment ----

void LdrDivisionSegment::SetDivision(const LadderDivisionDef* division, const uint8_t* display, uint32_t points,
                                     uint32_t base, uint32_t repeats, bool animate, bool isCurrent) {
    ASSERTMSG(division, "division");
    if (!division)
        return;
    // A segment's first division does not count as a change, so an animated count then starts from
    // the old m_target and not from 0.
    const bool divisionChanged = m_division && division != m_division;
    const bool pointsChanged = points != m_target;
    m_current = isCurrent;
    // The children are rebuilt for a different division alone; a call for the same one keeps its
    // frames. Tiers are numbered on from base, so a base of 6 with three tiers gives 7, 8 and 9.
    if (division != m_division) {
        m_division = division;
        FrameDestroyChildren(m_frameId);
        for (uint32_t i = 0; i < division->tierCount; ++i)
            if (auto* tier = CtlInstanceCreateChild<LdrTier>(m_frameId, CHILD_STYLES, LDR_SEGMENT_TIERS + i, nullptr))
                if (display)
                    tier->Setup(base + 1 + i, division->tiers[i].points, display);
        const uint32_t nameText = LdrDisplayName(display);
        Text(m_frameId, LDR_SEGMENT_NAME, 0, ContentTextEncode(&nameText), LDR_NAME_COLOR);
        if (division->flags & LADDER_DIVISION_REPEATABLE)
            Text(m_frameId, LDR_SEGMENT_REPEAT, 0,
                 TextEncodeStrWithParams(LDR_TEXT_REPEAT, {TextParam::Number(1, repeats + 1)}), LDR_NAME_COLOR);
        if (FrameTestStyles(m_frameId, LDR_STYLE_LARGE))
            if (auto* icon = CtlInstanceCreateChild<LdrDivisionIcon>(m_frameId, CHILD_STYLES, LDR_SEGMENT_ICON, nullptr))
                icon->SetDisplay(LdrDisplayColor(display));
    }
    // With nothing to count, an animated call still reports Done at once, because the bar waits
    // for that report before it slides. Filling the first tier with 0 lights its number for a
    // current division without points.
    if (!divisionChanged && !pointsChanged) {
        if (m_current && points == 0 && division->tierCount)
            if (auto* tier = Child<LdrTier>(m_frameId, LDR_SEGMENT_TIERS))
                tier->SetFill(0, false);
        FrameInvalidateArrange(m_frameId);
        if (animate)
            Done();
        return;
    }
    // Timers of an earlier count are stopped first, or they would step the new count as well or
    // report its end too early.
    FrameKillTimer(m_frameId, TIMER_DONE);
    FrameKillTimer(m_frameId, TIMER_STEP);
    const uint32_t previous = m_target;
    m_target = points;
    if (animate) {
        m_shown = divisionChanged ? 0 : previous;
        if (divisionChanged)
            FillTiers(0, false);
        FrameSetTimer(m_frameId, TIMER_STEP, LDR_STEP_SECONDS);
    } else {
        m_shown = points;
        FillTiers(points, false);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void LdrDivisionSegment::FillTiers(uint32_t points, bool animate) {
    if (!m_division)
        return;
    // The sum is signed and 64 bits wide because a tier the points have not reached needs a
    // negative count: with two tiers of 5, 3 points give them 3 and -2.
    int64_t before = 0;
    for (uint32_t i = 0; i < m_division->tierCount; ++i) {
        if (auto* tier = Child<LdrTier>(m_frameId, LDR_SEGMENT_TIERS + i))
            tier->SetFill(static_cast<int32_t>(std::clamp<int64_t>(points - before, INT32_MIN, INT32_MAX)), animate);
        before += m_division->tiers[i].points;
    }
}

void LdrDivisionSegment::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_TIMER || !in)
        return;
    const uint32_t id = static_cast<const FrameTimerRecord*>(in)->id;
    // The step timer is set again after a step until the target is reached. The other timer then
    // holds the finished count for LDR_DONE_SECONDS before Done is reported.
    if (id == TIMER_STEP) {
        // One point a step towards the target.
        m_shown = m_target < m_shown ? m_shown - 1 : m_shown + 1;
        FillTiers(m_shown, true);
        if (m_shown != m_target)
            FrameSetTimer(m_frameId, TIMER_STEP, LDR_STEP_SECONDS);
        else
            FrameSetTimer(m_frameId, TIMER_DONE, LDR_DONE_SECONDS);
    } else if (id == TIMER_DONE) {
        Done();
    }
}

void LdrDivisionSegment::Done() {
    if (m_notifyTarget)
        static_cast<ILdrSegmentNotify*>(m_notifyTarget)->OnSegmentDone(FrameGetChildCode(m_frameId));
}

void LdrDivisionSegment::OnMeasure(FrameMeasureRecord* record) {
    if (!m_division) {
        *record->nativeSize = Coord2f{0, 0};
        return;
    }
    // The 32 is a margin of 16 on either side. Three tiers of 80 with two gaps of 15 give 32 + 240
    // + 30 = 302. The name's width is not counted.
    float w = 32;
    for (uint32_t i = 0; i < m_division->tierCount; ++i)
        if (const uint32_t tier = FrameGetChild(m_frameId, LDR_SEGMENT_TIERS + i))
            w += FrameGetNativeSizeOrZero(tier).x + (i ? TIER_SPACE : 0);
    *record->nativeSize = Coord2f{w, NAME_H + 3 + PIP_H + BADGE_H - BADGE_OVERLAP + 7};
}

void LdrDivisionSegment::OnArrange(FrameArrangeRecord* record) {
    if (!m_division)
        return;
    // The name (and the repeat line beside it) along the top, the tiers
    // under it side by side, shrunk to the width.
    const float top = record->height - NAME_H - 7;
    if (const uint32_t name = FrameGetChild(m_frameId, LDR_SEGMENT_NAME)) {
        const Coord2f n = FrameGetNativeSizeOrZero(name);
        const float left = FrameTestStyles(m_frameId, LDR_STYLE_CENTRED) ? (record->width - n.x) / 2 : 16;
        FrameSetPosSize(name, Coord2f{left, top}, Coord2f{n.x, NAME_H});
        if (const uint32_t repeat = FrameGetChild(m_frameId, LDR_SEGMENT_REPEAT))
            FrameSetPosSize(repeat, Coord2f{left + n.x + 16, top}, Coord2f{FrameGetNativeSizeOrZero(repeat).x, NAME_H});
    }
    const uint32_t count = m_division->tierCount;
    float natural = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t tier = FrameGetChild(m_frameId, LDR_SEGMENT_TIERS + i))
            natural += FrameGetNativeSizeOrZero(tier).x;
    // Margins and gaps keep their size and the tiers alone shrink. Three tiers of 80 in a width of
    // 182 have 120 left for their 240, so s is 0.5 and they stand 40 wide at x 16, 71 and 126,
    // ending 16 short of the edge.
    const float room = std::max(0.0f, record->width - 32 - TIER_SPACE * static_cast<float>(count ? count - 1 : 0));
    const float s = natural > room && natural > 0 ? room / natural : 1.0f;
    // At the native height of 122 this leaves 92, which is a tier's own native height.
    const float h = std::max(0.0f, top - 3);
    float x = 16;
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t tier = FrameGetChild(m_frameId, LDR_SEGMENT_TIERS + i)) {
            const float w = FrameGetNativeSizeOrZero(tier).x * s;
            FrameSetPosSize(tier, Coord2f{x, 0}, Coord2f{w, h});
            x += w + TIER_SPACE;
        }
}

// ---- the bar ----

namespace LadderFile {

struct SegmentArgs {
    uint32_t points = 0, repeats = 0, base = 0;
};

// A selected division other than the position's own shows how much of it the points cover: with a
// start of 20 and a total of 15, 10 points give 0, 27 give 7 and 50 give 15. The start is compared
// first because the subtraction is unsigned. For the own division, base carries the tier numbers
// on across rounds: 3 tiers after 2 repetitions give 6.
SegmentArgs ArgsOf(const LadderProgress& position, const LadderDivisionDef* selected) {
    SegmentArgs args;
    const LadderDivisionDef* own = LadderProgressGetDivision(position);
    if (selected && selected != own) {
        const LadderIndex* index = LadderGetIndex(position.ladder);
        const uint32_t start = LadderIndexDivisionStart(index, selected);
        const uint32_t total = LadderIndexDivisionTotal(index, selected);
        args.points = position.points <= start ? 0 : position.points - start < total ? position.points - start : total;
        return args;
    }
    args.points = position.pointsInto;
    args.repeats = position.repetitions;
    args.base = own ? own->tierCount * position.repetitions : 0;
    return args;
}

}  // namespace LadderFile
using namespace LadderFile;

LdrDivisionSegment* LdrBar::Segment() const {
    const uint32_t frame = Newest();
    return frame ? static_cast<LdrDivisionSegment*>(FrameGetInstance(frame)) : nullptr;
}

LdrDivisionSegment* LdrBar::Outgoing() const {
    const uint32_t frame = Older();
    return frame ? static_cast<LdrDivisionSegment*>(FrameGetInstance(frame)) : nullptr;
}

// A scroll position of its own makes the bar clip its sliding segments.
void LdrBar::OnCreate(void*) { FrameSetScrollPos(m_frameId, Coord2f{0, 0}); }

// The segment takes the next running code, which makes it the newest and the former newest the
// older one. The large and centred styles are handed down because the segment tests them on its
// own frame.
uint32_t LdrBar::NewSegment() {
    const uint32_t styles = 0x30 | FrameTestStyles(m_frameId, LDR_STYLE_LARGE | LDR_STYLE_CENTRED);
    CtlInstanceCreateChild<LdrDivisionSegment>(m_frameId, styles, m_segments++, static_cast<ILdrSegmentNotify*>(this));
    return Newest();
}

// Destroys the segment on its way out and leaves the newest, so the next change starts from a
// single one.
void LdrBar::StopSlide() {
    m_slide = 0;
    m_sliding = m_backwards = false;
    FrameDestroyIfValid(Older());
}

void LdrBar::SetPosition(const LadderProgress& position, const LadderDivisionDef* selected, bool animate) {
    // A position of another ladder shows nothing new.
    const bool valid = m_position.ladder != nullptr;
    ASSERTMSG(!valid || position.ladder == m_position.ladder,
              "!m_position.IsValid() || position.GetLadderDef() == m_position.GetLadderDef()");
    if (!position.ladder || (valid && position.ladder != m_position.ladder))
        return;
    if (valid && LadderProgressEquals(position, m_position) && selected == m_selected)
        return;
    if (!valid) {
        // The first position: shown at once at the start of its division,
        // then counted up from there.
        LadderProgressInitPoints(&m_position, position.ladder, 0);
        // m_position has its ladder by now, so the nested call does not enter this branch again.
        if (animate)
            SetPosition(LadderProgressBefore(position, position.pointsInto), selected, false);
    }
    StopSlide();
    // What is shown now is read before m_selected and m_position are overwritten, since the
    // direction and the outgoing segment depend on it.
    const LadderDivisionDef* oldShown = m_selected ? m_selected : LadderProgressGetDivision(m_position);
    const SegmentArgs before = ArgsOf(m_position, m_selected);
    const bool gaining = position.points >= m_position.points;
    const LadderProgress old = m_position;
    m_selected = selected;
    m_position = position;
    const LadderDivisionDef* current = LadderProgressGetDivision(position);
    const LadderDivisionDef* shown = selected ? selected : current;
    if (!shown)
        return;
    const LadderDef* ladder = position.ladder;
    const SegmentArgs after = ArgsOf(position, selected);
    if (!Newest())
        NewSegment();
    LdrDivisionSegment* newest = Segment();
    if (!newest)
        return;
    // One segment is enough when nothing is animated or when the same division counts on within
    // the same round.
    if (!animate || !oldShown || (oldShown == shown && before.repeats == after.repeats) ||
        !LadderProgressGetDivision(old)) {
        newest->SetDivision(shown, LadderDivisionRecord(ladder, shown), after.points, after.base, after.repeats, animate,
                            shown == current);
        FrameInvalidateMeasure(m_frameId);
        return;
    }
    // A change of division (or of round): the older segment counts to the
    // end of its division, then the two slide.
    m_backwards = !(gaining && LadderDivisionIndex(ladder, shown) >= LadderDivisionIndex(ladder, oldShown));
    const LadderIndex* index = LadderGetIndex(ladder);
    // Without a selection and going forwards, a division of 15 that stands at 13 and gains 5
    // counts up to 15, the next one slides in at 0, and OnScrollDone counts it to 3. Backwards the
    // old division empties and the other slides in full. With a selection, both keep their own
    // points.
    uint32_t outPoints = before.points, inPoints = after.points;
    if (!selected) {
        outPoints = m_backwards ? 0 : LadderIndexDivisionTotal(index, oldShown);
        inPoints = m_backwards ? LadderIndexDivisionTotal(index, shown) : 0;
    }
    // The new segment must exist before the outgoing one gets its division. That call can report
    // Done at once, and OnSegmentDone ignores a report from the segment with the newest code.
    NewSegment();
    if (LdrDivisionSegment* outgoing = Outgoing())
        outgoing->SetDivision(oldShown, LadderDivisionRecord(ladder, oldShown), outPoints, before.base, before.repeats,
                              true, oldShown == current);
    if (LdrDivisionSegment* incoming = Segment())
        incoming->SetDivision(shown, LadderDivisionRecord(ladder, shown), inPoints, after.base, after.repeats, false,
                              shown == current);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void LdrBar::OnSegmentDone(uint32_t code) {
    // The newest segment's own count ends without a slide, and a report during a slide must not
    // start it over.
    if (code + 1 == m_segments || m_sliding || !Older())
        return;
    m_slide = 0;
    m_sliding = true;
}

void LdrBar::OnScrollDone() {
    const LadderDivisionDef* shown = m_selected ? m_selected : LadderProgressGetDivision(m_position);
    m_slide = 0;
    m_sliding = false;
    FrameDestroyIfValid(Older());
    if (LdrDivisionSegment* segment = shown ? Segment() : nullptr) {
        // The segment that slid in may have stood at 0 or at its full total, so it is now counted
        // to the real points, worked out afresh from m_position.
        const SegmentArgs args = ArgsOf(m_position, m_selected);
        segment->SetDivisionKeepCurrent(shown, LadderDivisionRecord(m_position.ladder, shown), args.points, args.base,
                                        args.repeats, true);
    }
    FrameInvalidateArrange(m_frameId);
}

void LdrBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_UPDATE || !in || !m_sliding)
        return;
    // m_slide goes from 0 to 1 by elapsed time, and the cap keeps a long frame from carrying the
    // segments past their places.
    m_slide = std::min(1.0f, m_slide + static_cast<const FrameUpdateRecord*>(in)->elapsed / SLIDE_SECONDS);
    FrameInvalidateArrange(m_frameId);
    if (m_slide >= 1.0f)
        OnScrollDone();
}

void LdrBar::OnArrange(FrameArrangeRecord* record) {
    // Forwards the outgoing segment leaves to the left and the incoming one
    // comes in from the right; backwards the other way.
    const float w = record->width, f = m_slide;
    const uint32_t older = Older(), newest = Newest();
    // With a width of 400 and f at 0.25, out is -100 and in is 300 forwards, or 100 and -300
    // backwards. At f 0 the incoming segment lies wholly outside the bar, which hides it while the
    // outgoing one is still counting.
    const float out = m_backwards ? f * w : -f * w;
    const float in = m_backwards ? -(w - f * w) : w - f * w;
    if (older)
        FrameSetPosSize(older, Coord2f{out, 0}, Coord2f{w, record->height});
    if (newest)
        FrameSetPosSize(newest, Coord2f{older ? in : 0, 0}, Coord2f{w, record->height});
}

void LdrBar::OnMeasure(FrameMeasureRecord* record) {
    Coord2f size{0, 0};
    for (uint32_t segment : {Older(), Newest()})
        if (segment) {
            const Coord2f n = FrameGetNativeSizeOrZero(segment);
            // Taking the larger of the two segments leaves room for both while they slide.
            size = Coord2f{std::max(size.x, n.x), std::max(size.y, n.y)};
        }
    *record->nativeSize = size;
}

// ---- the rule lines ----

void LdrDivisionRules::SetDivision(const LadderDivisionDef* division, const uint8_t* display) {
    FrameDestroyChildren(m_frameId);
    if (!division)
        return;
    const bool large = FrameTestStyles(m_frameId, LDR_STYLE_LARGE) != 0;
    Text(m_frameId, CHILD_HEADER, large ? 0 : 18, TextEncodeStr(LDR_TEXT_RULES), large ? LDR_NAME_COLOR : 0);
    // The first two rules are stated either way, with the flag choosing the text, while the third
    // appears for a repeatable division alone.
    Text(m_frameId, CHILD_RULE_1, 3, TextEncodeStr(LadderFlagTextId(1, division->flags & 1)));
    if (auto* pip = CtlInstanceCreateChild<LdrPip>(m_frameId, CHILD_STYLES, CHILD_PIP, nullptr)) {
        pip->SetDisplay(display);
        pip->SetState(LDR_PIP_FILLED, false);
    }
    Text(m_frameId, CHILD_RULE_2, 3, TextEncodeStr(LadderFlagTextId(2, division->flags & 2)));
    if (auto* badge = CtlInstanceCreateChild<LdrTierBadge>(m_frameId, CHILD_STYLES, CHILD_BADGE, nullptr))
        badge->SetLit(true, false);
    if (division->flags & LADDER_DIVISION_REPEATABLE)
        Text(m_frameId, CHILD_RULE_3, 3, TextEncodeStr(LadderFlagTextId(4, true)));
    FrameInvalidateMeasure(m_frameId);
}

void LdrDivisionRules::OnMeasure(FrameMeasureRecord* record) {
    float w = 0, h = 0;
    for (uint32_t code : {CHILD_HEADER, CHILD_RULE_1, CHILD_RULE_2, CHILD_RULE_3})
        if (const uint32_t text = FrameGetChild(m_frameId, code)) {
            const Coord2f n = FrameGetNativeSizeOrZero(text);
            w = std::max(w, n.x + (code == CHILD_HEADER ? 0 : 28));
            // Each line present takes 24 and a gap of 4, just as OnArrange spends them, so four
            // lines give 112. The 28 added to a rule's width is its indent.
            h += 24 + 4;
        }
    *record->nativeSize = Coord2f{w, h};
}

void LdrDivisionRules::OnArrange(FrameArrangeRecord* record) {
    // The header, then each rule under it with its symbol in front.
    float top = record->height;
    // A symbol of 0 means none, so the codes of the pip and the badge must not be 0. A line
    // without its text takes no height, and its symbol is not placed.
    const struct {
        uint32_t text, symbol;
    } lines[] = {{CHILD_HEADER, 0}, {CHILD_RULE_1, CHILD_PIP}, {CHILD_RULE_2, CHILD_BADGE}, {CHILD_RULE_3, 0}};
    for (const auto& line : lines) {
        const uint32_t text = FrameGetChild(m_frameId, line.text);
        if (!text)
            continue;
        top -= 24;
        const float indent = line.text == CHILD_HEADER ? 0 : 28;
        FrameSetPosSize(text, Coord2f{indent, top}, Coord2f{std::max(0.0f, record->width - indent), 24});
        // Both symbols stay inside the indent of 28: the pip covers x 8 to 16 and the badge x 0 to
        // 24.
        if (const uint32_t symbol = line.symbol ? FrameGetChild(m_frameId, line.symbol) : 0)
            FrameSetPosSize(symbol, Coord2f{line.symbol == CHILD_PIP ? 8.0f : 0.0f, top},
                            Coord2f{line.symbol == CHILD_PIP ? 8.0f : 24.0f, line.symbol == CHILD_PIP ? 24.0f : 12.0f});
        top -= 4;
    }
}

}  // namespace Ui::Ladder
