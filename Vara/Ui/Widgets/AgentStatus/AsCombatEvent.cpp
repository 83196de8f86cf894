// One piece of floating combat text.

#include "Vara/Ui/Widgets/AgentStatus/AsCombatEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"

namespace Ui::AgentStatus {

namespace {

// The digit sheets: 256 x 256 of 64 x 64 cells; the digits' cells are
// trimmed by 14 texels each side, the symbol's (13) used whole.
constexpr Coord2f AS_DIGIT_SHEET{256, 256}, AS_DIGIT_CELL{64, 64};
constexpr uint32_t AS_DIGIT_SYMBOL = 13;
constexpr float AS_DIGIT_TRIM = 14;
constexpr uint32_t AS_SECOND_ROW_SHEET = 16974637;
constexpr uint32_t AS_SECOND_ROW_GREY = 0xFFC0C0C0;
constexpr uint32_t AS_LABEL_RED = 0xFFED4848, AS_LABEL_GREY = 0xFFD2D2D2;
// The label and the experience bonus's text: child codes, style, fonts.
constexpr uint32_t AS_COMBAT_CHILD_LABEL = 0, AS_COMBAT_CHILD_BONUS = 1;
constexpr uint32_t AS_COMBAT_LABEL_STYLE = 48, AS_COMBAT_LABEL_FONT = 10, AS_COMBAT_LABEL_DRAW_FLAGS = 8;
constexpr uint32_t AS_COMBAT_BONUS_FONT = 3;
constexpr uint32_t AS_COMBAT_BONUS_TEXT_FIRST = 230308, AS_COMBAT_BONUS_TEXT_OTHER = 230310;
// The experience bonus's line sits under the label, this far apart.
constexpr float AS_COMBAT_BONUS_GAP = 15;
// The icon: 128 x 128 art drawn 128 x 128 (a condition's or boon's 128 x
// 64), moved right by 30 beside the digits.
constexpr float AS_ICON_ART = 128, AS_ICON_HALF = 64, AS_ICON_SHIFT = 30;
// A condition's or boon's icon fades out past the digits through its mask:
// a strip of the mask's width centred this far right of the icon's left
// edge plus the digits' width.
constexpr uint32_t AS_ICON_MASK_ART = 17127744, AS_ICON_MASK_KIND = 32;
constexpr float AS_ICON_MASK_WIDTH = 64, AS_ICON_MASK_OFFSET = 40;
// The configuration's two boons and the flag of the skills whose hits merge.
constexpr uint32_t AS_CONFIG_BOON_FIRST = 79, AS_CONFIG_BOON_SECOND = 16;
constexpr uint32_t AS_SKILL_FLAG_ACCUMULATES = 0x100000;

// Digits come out 64 - 28 = 36 wide, the symbol 64. The limit of 12 must stay the same as in
// GlyphUv, or the texels would be stretched over a quad of another width.
float GlyphWidth(uint32_t cell) { return cell <= 12 ? AS_DIGIT_CELL.x - 2 * AS_DIGIT_TRIM : AS_DIGIT_CELL.x; }

Rect2f GlyphUv(uint32_t cell) {
    Rect2f uv;
    UiMathGridCellUv(&uv, cell, AS_DIGIT_SHEET, AS_DIGIT_CELL);
    // Takes 14 / 256 of the sheet off each side, which leaves the same 36 texels that GlyphWidth
    // lays out.
    if (cell <= 12) {
        uv.x0 += AS_DIGIT_TRIM / AS_DIGIT_SHEET.x;
        uv.x1 -= AS_DIGIT_TRIM / AS_DIGIT_SHEET.x;
    }
    return uv;
}

// A row of three digits and the symbol is 3 x 36 + 64 = 172 wide, before scaling.
float RowWidth(const AsGlyphRow& row) {
    float width = 0;
    for (uint32_t cell : row)
        width += GlyphWidth(cell);
    return width;
}

// The scales of an animation type: at the start, in the hold, at the end.
void AnimationScales(uint32_t animation, bool compact, float* start, float* hold, float* end) {
    // Only animation 0 depends on the compact option. Animations 1 and 4 both take the default,
    // which starts oversized and shrinks.
    switch (animation) {
    case 0: *start = 0.25f, *hold = compact ? 0.45f : 0.8f, *end = 0.25f; break;
    case 2: *start = 0.65f, *hold = 0.75f, *end = 0.5f; break;
    case 3: *start = 0.6f, *hold = 0.75f, *end = 0.85f; break;
    default: *start = 1.2f, *hold = 0.9f, *end = 0.75f; break;
    }
}

}  // namespace

// These types take animation 3 whatever their skill, since AsCombatEventAnimation asks this before
// it looks at the subtype.
bool AsCombatEventIsGain(uint32_t type) { return type == 11 || type == 25 || type == 30 || type == 33 || type == 46; }

// The test subtracts from the maximum, so it cannot wrap itself: for a = 4294967290 and b = 10 the
// limit is 4294967285, a is above it and the result is UINT32_MAX.
uint32_t AsSaturatingAdd(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// A 0 means the type has no digits: RebuildGlyphs then leaves both rows empty, whatever the values
// are.
uint32_t AsCombatEventSheet(uint32_t type) {
    switch (type) {
    case 8: return 16974633;
    case 11: case 33: return 16974634;
    case 12: return 16974635;
    case 13: case 14: case 15: case 16: case 42: return 16974636;
    case 17: case 18: case 19: case 20: case 43: return 16974637;
    case 25: return 16974638;
    default: return 0;
    }
}

// Sorts a skill into 0 for a condition, 1 and 2 for the two configured boons, 3 for a skill whose
// hits merge and 4 for the rest, among them no skill or one without facts. Scale, animation and
// icon are all chosen by this number.
uint32_t AsCombatEventSubType(const void* skill) {
    if (!skill)
        return 4;
    IAsEnv& env = AsEnv();
    AsSkillFacts facts;
    if (!env.SkillFacts(skill, &facts))
        return 4;
    if (facts.buff) {
        // The configured skills are compared by pointer and before the category, so they win over
        // it. A buff that matches none of the three tests falls through to the flag below.
        if (skill == env.ConfigSkill(AS_CONFIG_BOON_FIRST))
            return 1;
        if (skill == env.ConfigSkill(AS_CONFIG_BOON_SECOND))
            return 2;
        if (facts.buffCategory == AS_BUFF_CATEGORY_CONDITION)
            return 0;
    }
    return facts.flags & AS_SKILL_FLAG_ACCUMULATES ? 3 : 4;
}

// Multiplies the animation's scale. Types 14 and 18 are absent from the list and keep 1, though
// they lie within the range 13 to 20. A type 13 event of subtype 0 holds at 0.8 x 0.45 = 0.36 in
// the normal text and at 0.45 x 1 = 0.45 in the compact one.
float AsCombatEventScaleMultiplier(uint32_t type, uint32_t subType, bool compact) {
    switch (type) {
    case 12: return 0.65f;
    case 13: case 15: case 16: case 17: case 19: case 20:
        switch (subType) {
        case 0: return compact ? 1.0f : 0.45f;
        case 1: case 2: return 0.45f;
        case 3: return 1.0f;
        default: return 0.65f;
        }
    default: return 1.0f;
    }
}

uint32_t AsCombatEventAnimation(uint32_t type, uint32_t subType, bool compact) {
    // Without a valid type the result is 4, which AnimationScales and AsCombatEventTimes treat
    // like 1.
    if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES)
        return 4;
    if (AsCombatEventIsGain(type))
        return 3;
    if (type >= 13 && type <= 20) {
        switch (subType) {
        case 0: return 0;
        case 1: case 2: return compact ? 1 : 0;
        case 3: return 2;
        default: return 1;
        }
    }
    return 1;
}

// The three phases add up to the floater's life: 0.6 for animation 0 (0.45 compact), 1.065 for 2,
// 1.35 for 3, and 0.45 for the others or 0.7 with a label, which gives longer to read it.
void AsCombatEventTimes(uint32_t animation, float* fadeIn, float* hold, float* fadeOut, bool labelled,
                        bool compact) {
    switch (animation) {
    case 0: *fadeIn = 0.2f, *hold = compact ? 0.15f : 0.3f, *fadeOut = 0.1f; break;
    case 2: *fadeIn = 0.065f, *hold = 0.75f, *fadeOut = 0.25f; break;
    case 3: *fadeIn = 0.2f, *hold = 0.75f, *fadeOut = 0.4f; break;
    default: *fadeIn = 0.05f, *hold = labelled ? 0.5f : 0.25f, *fadeOut = 0.15f; break;
    }
}

// An empty result means no label. The colour is written in every case: the first switch sets it by
// type and some cases of the second replace it. The parameter second is the floater's second
// value; types 30 and 46 put it into the text, while type 11 only asks whether it is zero.
TextCoded AsCombatEventLabel(uint32_t type, uint32_t second, const void* skill, const void* content,
                             const void* secondContent, uint32_t* color) {
    // Red for what the controlled character suffers, grey for what it does.
    switch (type) {
    case 0: case 2: case 4: case 6: case 9: case 21: case 23: case 26: case 28: case 31: case 34: case 36: case 38:
    case 40: case 44: *color = AS_LABEL_RED; break;
    default: *color = AS_LABEL_GREY; break;
    }
    switch (type) {
    case 0: return TextEncodeStr(48051);
    case 1: return TextEncodeStr(47497);
    case 2: return TextEncodeStr(48142);
    case 3: return TextEncodeStr(48871);
    case 4: case 5: {
        // A record without a name falls back to a fixed text, so a nameless one is still labelled.
        const TextCoded name = AsEnv().RecordName(content);
        return name.IsEmpty() ? TextEncodeStr(191255) : name;
    }
    case 6: return TextEncodeStr(47176);
    case 7: return TextEncodeStr(46523);
    case 9: return TextEncodeStr(48809);
    case 10: return TextEncodeStr(46866);
    case 11: *color = 0xFFE1E622; return second ? TextEncodeStr(225285) : TextCoded{};
    case 15: *color = AS_LABEL_RED; return TextEncodeStr(47091);
    case 19: *color = AS_LABEL_GREY; return TextEncodeStr(47166);
    case 21: return TextEncodeStr(321550);
    case 22: return TextEncodeStr(321551);
    case 23: return TextEncodeStr(48718);
    case 24: return TextEncodeStr(47154);
    case 26: return TextEncodeStr(49349);
    case 27: return TextEncodeStr(49276);
    case 28: return TextEncodeStr(46252);
    case 29: return TextEncodeStr(46581);
    case 30:
        *color = 0xFFE1D200;
        return TextEncodeStrWithParams(278875, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, second)});
    case 31: return TextEncodeStr(47807);
    case 32: return TextEncodeStr(46955);
    // The one label taken from the second content record; for other types that record has no
    // effect on the text.
    case 33: *color = AS_LABEL_GREY; return AsEnv().RecordName(secondContent);
    case 34: return TextEncodeStr(47432);
    case 35: return TextEncodeStr(48994);
    case 36: return TextEncodeStr(49636);
    case 37: return TextEncodeStr(49635);
    case 38: return TextEncodeStr(47672);
    case 39: return TextEncodeStr(48160);
    case 40: return TextEncodeStr(47109);
    case 41: return TextEncodeStr(47168);
    case 42: {
        *color = AS_LABEL_RED;
        // A skill without a name has no label (the text needs its parameter).
        const char16_t* name = CombatTrackerSkillInfo(skill).codedName;
        // A coded name that fails validation is treated like a missing one, so it never becomes a
        // parameter of the text.
        if (!name || !TextValidateCoded(name))
            return TextCoded{};
        return TextEncodeStrWithParams(46826, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name})});
    }
    case 44: return TextEncodeStr(49179);
    case 45: return TextEncodeStr(48335);
    case 46:
        *color = 0xFF3C82D2;
        return TextEncodeStrWithParams(242627, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, second)});
    default: return TextCoded{};
    }
}

// Gives the file id of the art behind the digits, 0 for none. Types 0, 1, 4, 5, 14 and 18 have a
// fixed icon; types 13, 16, 17 and 20 go on to choose by subtype, where 3 and 4 have none.
uint32_t AsCombatEventIcon(uint32_t type, uint32_t subType, const void* skill, bool compact) {
    switch (type) {
    case 0: case 1: return 16974640;
    case 4: case 5: return 16974641;
    case 14: case 18: return 17068180;
    case 13: case 16: case 17: case 20: break;
    default: return 0;
    }
    switch (subType) {
    case 0: {
        if (compact || !skill)
            return 0;
        // The conditions' icons, by the skill a configuration entry names.
        static constexpr uint32_t CONDITION_ICONS[][2] = {{75, 0},        {76, 17127736}, {77, 17127737},
                                                          {78, 17474428}, {81, 17127738}, {82, 17127740},
                                                          {84, 17127741}};
        IAsEnv& env = AsEnv();
        // Matched by pointer against the skill each entry names. Entry 75 is listed with icon 0,
        // so it ends up without an icon, like a skill that is not in the table.
        for (const auto& [entry, icon] : CONDITION_ICONS)
            if (skill == env.ConfigSkill(entry))
                return icon;
        return 0;
    }
    case 1: return compact ? 16974642 : 17127742;
    case 2: return compact ? 17086071 : 17127743;
    default: return 0;
    }
}

// Asked at each use and not stored in the floater, so scale and icon follow a change of the option
// in flight. The stored m_animation does not: it stays until the next RecomputeAnimation.
static bool AsCombatTextCompact() { return AsEnv().UiFlag(AS_UI_FLAG_COMPACT_COMBAT_TEXT); }

void CAsCombatEvent::Times(float* in, float* hold, float* out) const {
    // Only the condition's animation holds shorter in the compact text: the
    // others' times are read without asking for the option.
    AsCombatEventTimes(m_animation, in, hold, out, m_labelled, m_animation == 0 && AsCombatTextCompact());
}

// Not a constant: with the default animation, gaining a label in flight stretches it from 0.45 to
// 0.7, and GetWorldPosition then spreads the path over the longer time.
float CAsCombatEvent::GetLifetime() const {
    float a, b, c;
    Times(&a, &b, &c);
    return a + b + c;
}

// Rises during the fade-in, stays at 1 in the hold and falls to 0 in the fade-out. For animation 3
// at age 1.15 the fade-out is 0.2 of 0.4 through, so the result is 0.5.
float CAsCombatEvent::GetOpacity() const {
    float in, hold, out;
    Times(&in, &hold, &out);
    // Animation 2 skips the fade-in and is opaque from the start; only its scale changes in that
    // phase.
    if (m_age < in)
        return m_animation == 2 ? 1.0f : m_age / in;
    // The small margin absorbs rounding in the sum. GetScale uses the same one, so both enter the
    // last phase at the same age.
    if (m_age + 0.00001f < in + hold)
        return 1.0f;
    return std::clamp(1 - (m_age - in - hold) / out, 0.0f, 1.0f);
}

// Not const, because it shifts the stored path: both ends move by what the agent has moved since
// the last call. A second call with the agent in the same place adds nothing, so it may be called
// any number of times per frame.
Coord3f CAsCombatEvent::GetWorldPosition() {
    // A floater that follows its agent moves with it.
    Coord3f at;
    float height;
    // When the agent cannot be placed, the path stays where it is and m_trackedAt keeps the last
    // known place; a later success then adds the whole distance at once.
    if (m_path.trackedAgent && AsEnv().Place(m_path.trackedAgent, &at, &height)) {
        const Coord3f d{at.x - m_trackedAt.x, at.y - m_trackedAt.y, at.z - m_trackedAt.z};
        m_path.start = Coord3f{m_path.start.x + d.x, m_path.start.y + d.y, m_path.start.z + d.z};
        m_path.end = Coord3f{m_path.end.x + d.x, m_path.end.y + d.y, m_path.end.z + d.z};
        m_trackedAt = at;
    }
    // The path runs over the whole lifetime, fades included, so the end is reached just as the
    // floater is destroyed.
    const float u = std::clamp(m_age / GetLifetime(), 0.0f, 1.0f);
    return Coord3f{m_path.start.x + (m_path.end.x - m_path.start.x) * u,
                   m_path.start.y + (m_path.end.y - m_path.start.y) * u,
                   m_path.start.z + (m_path.end.z - m_path.start.z) * u};
}

float CAsCombatEvent::GetScale() const {
    float in, hold, out, start, held, end;
    Times(&in, &hold, &out);
    const bool compact = AsCombatTextCompact();
    AnimationScales(m_animation, compact, &start, &held, &end);
    float scale = held;
    if (m_age < in)
        scale = start + (held - start) * (m_age / in);
    else if (m_age + 0.00001f >= in + hold) {
        // The opacity serves as the blend weight, so the scale leaves the held value as the
        // floater fades and arrives at the end value when it is gone. For animation 3 at opacity
        // 0.5 that is 0.75 x 0.5 + 0.85 x 0.5 = 0.8.
        const float opacity = GetOpacity();
        scale = held * opacity + end * (1 - opacity);
    }
    return scale * AsCombatEventScaleMultiplier(m_type, m_subType, compact);
}

void CAsCombatEvent::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // Invisible until a type, a restart or an update sets the opacity from the age.
    FrameSetOpacity(m_frameId, 0);
}

void CAsCombatEvent::OnDestroy() { CtlArtForget(m_frameId); }

// Turns the two values into rows of sheet cells, lowest digit first, because Draw lays a row out
// from the right: 120 is stored as 0, 2, 1. The symbol goes in before the digits and so stands at
// their right.
void CAsCombatEvent::RebuildGlyphs() {
    for (AsGlyphRow& row : m_rows)
        row.Clear();
    if (m_type < AGENT_STATUS_COMBAT_EVENT_TYPES && AsCombatEventSheet(m_type)) {
        const bool symbol = m_type == 11 || m_type == 25;
        if (symbol)
            m_rows[0].Add(AS_DIGIT_SYMBOL);
        // A second value of 0 has no row at all, unlike the first, which shows a single 0 below.
        if (m_values[1]) {
            if (symbol)
                m_rows[1].Add(AS_DIGIT_SYMBOL);
            for (uint32_t n = m_values[1]; n; n /= 10)
                m_rows[1].Add(n % 10);
        }
        // The digit loop adds nothing for 0, so that case needs its own branch. Types with a
        // symbol then show the symbol alone.
        if (m_values[0])
            for (uint32_t n = m_values[0]; n; n /= 10)
                m_rows[0].Add(n % 10);
        else if (!symbol)
            m_rows[0].Add(0);
    }
    // The rows decide both the measured size and what is drawn, so both are out of date.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

// Must run whenever m_type or m_skill changes, and before anything that reads the times: lifetime,
// opacity, scale and position all depend on m_animation.
void CAsCombatEvent::RecomputeAnimation() {
    m_subType = AsCombatEventSubType(m_skill);
    m_animation = AsCombatEventAnimation(m_type, m_subType, AsCombatTextCompact());
}

uint32_t CAsCombatEvent::GetIcon() const {
    return AsCombatEventIcon(m_type, m_subType, m_skill, AsCombatTextCompact());
}

uint32_t CAsCombatEvent::TextChild(uint32_t code, uint32_t font, uint32_t color) {
    const uint32_t child = FrameCreate(m_frameId, AS_COMBAT_LABEL_STYLE, code, CtlTextProc, nullptr);
    FrameSetDepth(child, 0);
    CtlTextSetFont(child, font);
    // A colour of 0 leaves the text's own colour, as the bonus line does.
    if (color)
        CtlTextSetColor(child, color);
    CtlTextSetDrawFlags(child, AS_COMBAT_LABEL_DRAW_FLAGS);
    Coord2f screen;
    float depth = 0;
    // The depth is taken once, when the child is made. A place that does not project, or a depth
    // that is not finite, leaves the parameter unset.
    if (AsEnv().Project(GetWorldPosition(), &screen, &depth) && std::isfinite(depth))
        CtlTextSetModelParam(child, depth);
    return child;
}

void CAsCombatEvent::RefreshBonus() {
    // An experience gain says which bonus the player's experience earns.
    const uint32_t bonus = m_type == 11 ? AsEnv().ExperienceBonus() : 0;
    // m_bonused still tells here whether a child was made earlier; it has to be read before the
    // next line overwrites it.
    uint32_t child = m_bonused ? FrameGetChild(m_frameId, AS_COMBAT_CHILD_BONUS) : 0;
    m_bonused = bonus != 0;
    if (!m_bonused) {
        // The bonus has gone, or the type is no longer 11: the line is removed and its room given
        // back.
        if (child) {
            FrameDestroy(child);
            FrameInvalidateMeasure(m_frameId);
        }
        return;
    }
    if (!child)
        child = TextChild(AS_COMBAT_CHILD_BONUS, AS_COMBAT_BONUS_FONT, 0);
    AsSetText(child, TextEncodeStr(bonus == 1 ? AS_COMBAT_BONUS_TEXT_FIRST : AS_COMBAT_BONUS_TEXT_OTHER));
    FrameInvalidateMeasure(m_frameId);
}

void CAsCombatEvent::RefreshLabels() {
    // m_bonused is tested besides the type so that a floater changed from 11 to another type still
    // gets its old bonus line removed.
    if (m_type < AGENT_STATUS_COMBAT_EVENT_TYPES && (m_type == 11 || m_bonused))
        RefreshBonus();
    uint32_t color = 0;
    const TextCoded text = m_type < AGENT_STATUS_COMBAT_EVENT_TYPES
                               ? AsCombatEventLabel(m_type, m_values[1], m_skill, m_content, m_secondContent, &color)
                               : TextCoded{};
    // No label before and none now: nothing to measure again.
    if (text.IsEmpty() && !m_labelled)
        return;
    uint32_t label = FrameGetChild(m_frameId, AS_COMBAT_CHILD_LABEL);
    // Besides the child's presence this sets the hold time of the default animation, so it affects
    // lifetime and opacity too.
    m_labelled = !text.IsEmpty();
    if (!m_labelled) {
        if (label)
            FrameDestroy(label);
        FrameInvalidateMeasure(m_frameId);
        return;
    }
    if (!label)
        label = TextChild(AS_COMBAT_CHILD_LABEL, AS_COMBAT_LABEL_FONT, color);
    AsSetText(label, text);
    FrameInvalidateMeasure(m_frameId);
}

// Only the text children are placed here; digits and icon are drawn in Draw. Each placement takes
// its height off the margins, so the bonus has to come first to end up at the bottom with the
// label over it.
void CAsCombatEvent::OnArrange(FrameArrangeRecord* record) {
    const uint32_t label = m_labelled ? FrameGetChild(m_frameId, AS_COMBAT_CHILD_LABEL) : 0;
    const uint32_t bonus = m_bonused ? FrameGetChild(m_frameId, AS_COMBAT_CHILD_BONUS) : 0;
    Rect2f margins = record->content;
    FrameMarginsParams params{0, 0, 0};
    const uint32_t bottom = FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_CONSUME_VERTICAL;
    // The bonus's line at the bottom, the label over it.
    if (bonus) {
        FrameSetMargins(bonus, bottom | FRAME_MARGINS_PLACE_CENTER, &margins, &params);
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &margins, AS_COMBAT_BONUS_GAP);
    }
    // With type 11 the label keeps to the left, since the second row of digits is drawn from the
    // right edge at that height; other types centre it.
    if (label)
        FrameSetMargins(label, bottom | (m_type == 11 ? FRAME_MARGINS_PLACE_LEFT : FRAME_MARGINS_PLACE_CENTER),
                        &margins, &params);
}

void CAsCombatEvent::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t label = m_labelled ? FrameGetChild(m_frameId, AS_COMBAT_CHILD_LABEL) : 0;
    const uint32_t bonus = m_bonused ? FrameGetChild(m_frameId, AS_COMBAT_CHILD_BONUS) : 0;
    // With nothing to show the floater still gets a size of 50 x 50.
    if (!m_rows[0].Count() && !m_rows[1].Count() && !label && !bonus) {
        *record->nativeSize = Coord2f{50, 50};
        return;
    }
    // The digits above; below them the label, the second row at its right,
    // and the bonus's line under them.
    const Coord2f text = label ? FrameMeasure(label, Coord2f{0, 0}) : Coord2f{0, 0};
    const Coord2f line = bonus ? FrameMeasure(bonus, Coord2f{0, 0}) : Coord2f{0, 0};
    // The label and the second row share a line, so their widths add up. With a first row of 172,
    // a label of 100 and a second row of two digits and the symbol, 136, the width is max(172,
    // 236) = 236.
    const float width = std::max({RowWidth(m_rows[0]), text.x + RowWidth(m_rows[1]), line.x});
    // The shared line is as high as the taller of its two parts, and the gap counts only when both
    // texts are there. The digits enter unscaled; the scale is applied when drawing and never
    // changes the measured size.
    const float height = (m_rows[0].Count() ? AS_DIGIT_CELL.y : 0) +
                         std::max(text.y, m_rows[1].Count() ? AS_DIGIT_CELL.y : 0.0f) + line.y +
                         (label && bonus ? AS_COMBAT_BONUS_GAP : 0.0f);
    *record->nativeSize = Coord2f{width, height};
}

void CAsCombatEvent::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const uint32_t sheet = AsCombatEventSheet(m_type);
    const float scale = GetScale();
    const Coord2f c{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    // Scales a rectangle about the centre of the content. It is used for the digits only: the icon
    // keeps its size, and the text children are frames of their own.
    const auto scaled = [&](const Rect2f& r) {
        return Rect2f{c.x + (r.x0 - c.x) * scale, c.y + (r.y0 - c.y) * scale, c.x + (r.x1 - c.x) * scale,
                      c.y + (r.y1 - c.y) * scale};
    };
    // Laid out right to left: a row's first glyph is its rightmost. The
    // first row at the top (y grows upward), the second one glyph lower.
    float x = c.x + RowWidth(m_rows[0]) / 2;
    // The steps are taken in unscaled units and each quad is scaled afterwards, so neighbours stay
    // in touch at any scale. In a row 172 wide the symbol spans 22 to 86 right of the centre and
    // three digits of 36 go on down to -86.
    for (uint32_t cell : m_rows[0]) {
        const float w = GlyphWidth(cell);
        AsDrawArt(m_frameId, 1, scaled(Rect2f{x - w, rect.y1 - AS_DIGIT_CELL.y, x, rect.y1}), GlyphUv(cell),
                  0xFFFFFFFF, sheet, AS_DIGIT_SHEET);
        x -= w;
    }
    // Types 13 to 16 take their second row from the sheet that types 17 to 20 use, and all eight
    // draw it in grey. Other types use their own sheet, untinted.
    const uint32_t second = m_type >= 13 && m_type <= 16 ? AS_SECOND_ROW_SHEET : sheet;
    const uint32_t color = m_type >= 13 && m_type <= 20 ? AS_SECOND_ROW_GREY : 0xFFFFFFFF;
    // The second row is flush with the right edge instead of centred, which leaves the left to the
    // label, as OnMeasure allows for.
    x = rect.x1;
    for (uint32_t cell : m_rows[1]) {
        const float w = GlyphWidth(cell);
        AsDrawArt(m_frameId, 1,
                  scaled(Rect2f{x - w, rect.y1 - 2 * AS_DIGIT_CELL.y, x, rect.y1 - AS_DIGIT_CELL.y}),
                  GlyphUv(cell), color, second, AS_DIGIT_SHEET);
        x -= w;
    }
    // The icon under the digits: a condition's or boon's half height beside
    // them, to their left.
    if (const uint32_t icon = GetIcon()) {
        const bool compact = AsCombatTextCompact();
        // Subtypes 0 to 2, the condition and the two configured boons.
        const bool beside = m_subType <= 2;
        const Coord2f half{AS_ICON_HALF, beside && !compact ? AS_ICON_HALF / 2 : AS_ICON_HALF};
        const Rect2f model{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
        // Other icons are drawn whole and centred, without a mask.
        if (!beside) {
            AsDrawArtWhole(m_frameId, 0, model, 0xFFFFFFFF, icon, Coord2f{AS_ICON_ART, AS_ICON_ART});
            return;
        }
        // Beside the digits it fades out past them through the mask, the
        // second texture: a strip over the icon's height (its own texture
        // set, in the icon's units).
        const float digits = RowWidth(m_rows[0]) * scale;
        const float shift = AS_ICON_SHIFT - digits / 2;
        const Rect2f moved{model.x0 + shift, model.y0, model.x1 + shift, model.y1};
        const float width = moved.x1 - moved.x0;
        // The mask's left edge as a fraction of the icon's width. With digits 38.88 wide it is (40
        // + 38.88 - 32) / 128 = 0.36625, that is 46.88 right of the icon's left edge.
        const float strip = (AS_ICON_MASK_OFFSET + digits - AS_ICON_MASK_WIDTH / 2) / width;
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(moved);
        params.SetColor(0xFFFFFFFF);
        params.SetTextureRects(Rect2f{0, 0, 1, 1});
        // Maps the icon's quad into the mask's units, so that the mask runs from 0 to 1 exactly
        // across its strip. In the same example the quad goes from -0.7325 to 1.2675, a span of 2
        // because the icon is twice as wide as the mask.
        params.SetTextureRect(1, Rect2f{-strip * width / AS_ICON_MASK_WIDTH, 0,
                                        (1 - strip) * width / AS_ICON_MASK_WIDTH, 1});
        params.materialDims = Coord2f{AS_ICON_ART, AS_ICON_ART};
        // The order matters: the icon goes with texture rectangle 0 and the mask with rectangle 1.
        const uint32_t files[2] = {icon, AS_ICON_MASK_ART};
        CtlArtAddQuad(m_frameId, &params, AS_ICON_MASK_KIND, files, 2);
    }
}

// The setters may come in any order. Until a valid type is set they only store what they get;
// SET_TYPE then builds animation, glyphs and label from it. Setting the same value again does
// nothing for the type, skill, values and content records.
void CAsCombatEvent::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case COMBAT_EVENT_MSG_GET_POSITION:
        ASSERTMSG(out, "point");
        if (out)
            *static_cast<Coord3f*>(out) = GetWorldPosition();
        break;
    case COMBAT_EVENT_MSG_SET_CONTENT:
    case COMBAT_EVENT_MSG_SET_SECOND_CONTENT: {
        // The message's pointer is the record itself and is kept without a copy, to be read at
        // each later RefreshLabels, so the record must stay valid that long.
        const void*& record = hdr->msgId == COMBAT_EVENT_MSG_SET_CONTENT ? m_content : m_secondContent;
        if (record == in)
            break;
        record = in;
        if (m_type < AGENT_STATUS_COMBAT_EVENT_TYPES)
            RefreshLabels();
        break;
    }
    case COMBAT_EVENT_MSG_SET_PATH:
        if (in) {
            // The path, unlike the records, is copied, since GetWorldPosition shifts its ends.
            m_path = *static_cast<const AsCombatEventPath*>(in);
            float height;
            // Takes the place from which later movement is counted. An agent that cannot be placed
            // now is no longer followed; otherwise the first shift would be counted from a stale
            // place.
            if (m_path.trackedAgent && !AsEnv().Place(m_path.trackedAgent, &m_trackedAt, &height))
                m_path.trackedAgent = 0;
        }
        break;
    case COMBAT_EVENT_MSG_SET_SKILL:
        if (m_skill == in)
            break;
        m_skill = in;
        if (m_type < AGENT_STATUS_COMBAT_EVENT_TYPES) {
            // The animation goes first: a label made by RefreshLabels is projected at
            // GetWorldPosition, which depends on the lifetime.
            RecomputeAnimation();
            RefreshLabels();
        }
        break;
    case COMBAT_EVENT_MSG_SET_TYPE: {
        // The type number travels in the pointer argument itself; nothing is dereferenced.
        const auto type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        ASSERTMSG(type < AGENT_STATUS_COMBAT_EVENT_TYPES, "type < AGENT_STATUS_COMBAT_EVENT_TYPES");
        // A type out of range is dropped here as well as asserted, so m_type keeps its last value.
        if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES || type == m_type)
            break;
        m_type = type;
        RecomputeAnimation();
        RebuildGlyphs();
        RefreshLabels();
        // Comes last, because the opacity depends on the animation and, through the hold time, on
        // whether there is a label.
        FrameSetOpacity(m_frameId, GetOpacity());
        break;
    }
    case COMBAT_EVENT_MSG_SET_VALUES:
        // The pointer leads to two numbers, the first for the upper row and the second for the
        // lower row and the label.
        if (const auto* values = static_cast<const uint32_t*>(in);
            values && (values[0] != m_values[0] || values[1] != m_values[1])) {
            m_values[0] = values[0];
            m_values[1] = values[1];
            // Without a type there are no glyphs and no label: the type
            // makes them when it comes.
            if (m_type < AGENT_STATUS_COMBAT_EVENT_TYPES) {
                RebuildGlyphs();
                if (m_values[1])
                    RefreshLabels();
            }
        }
        break;
    case COMBAT_EVENT_MSG_ADD_VALUES:
        // A merged floater is restarted for as long as hits come: its
        // totals stop at the largest value instead of wrapping to small.
        if (const auto* values = static_cast<const uint32_t*>(in); values && (values[0] || values[1])) {
            m_values[0] = AsSaturatingAdd(m_values[0], values[0]);
            m_values[1] = AsSaturatingAdd(m_values[1], values[1]);
            // Needs no test of the type: RebuildGlyphs leaves the rows empty and RefreshLabels
            // makes no label while there is none.
            RebuildGlyphs();
            if (m_values[1])
                RefreshLabels();
        }
        break;
    case COMBAT_EVENT_MSG_RESTART:
        // Only the age goes back; values, skill and path stay. The animation is chosen again, so a
        // changed compact option takes hold here, and the opacity returns to 0, or to 1 for
        // animation 2.
        m_age = 0;
        RecomputeAnimation();
        RebuildGlyphs();
        RefreshLabels();
        FrameSetOpacity(m_frameId, GetOpacity());
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsCombatEvent::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        return;
    }
    if (msgId != FRAME_MSG_UPDATE)
        return;
    // The update carries the elapsed time; without one the age stands still.
    m_age += in ? *static_cast<const float*>(in) : 0.0f;
    if (m_age >= GetLifetime()) {
        // The floater ends its own life here and returns at once, so no member is touched after
        // its frame is destroyed.
        FrameDestroy(m_frameId);
        return;
    }
    // A hidden floater still ages and expires above; only the opacity and the redraw are skipped.
    // The redraw is needed at each step because Draw applies the scale, which changes with the
    // age.
    if (FrameIsShown(m_frameId)) {
        FrameSetOpacity(m_frameId, GetOpacity());
        FrameInvalidate(m_frameId);
    }
}

void AsCombatEventProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsCombatEvent>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
