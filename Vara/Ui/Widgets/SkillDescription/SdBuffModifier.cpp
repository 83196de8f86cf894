// One buff modifier: its icon, name and texts, and the widget that shows them.

#include "Vara/Ui/Widgets/SkillDescription/SdBuffModifier.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Math.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// Turns an evaluation type, a profession and a value into an icon, a name and signed texts, and
// shows them in a small widget. The free functions at the top are table lookups and text builders;
// the widget calls them again whenever its stored data or mode changes. SetData and SetDisplayMode
// store the new state first and then run the Refresh methods, which read it back from the members
// and push it into the child frames. Hovering a compact widget opens a tooltip whose content is a
// second instance of the same class, fed with a copy of the same data.
constexpr uint32_t SD_BM_K1 = TEXT_PARAM_CODED_FIRST, SD_BM_N1 = TEXT_PARAM_NUMBER_FIRST;
constexpr int32_t SD_BM_FONT = 22;
constexpr float SD_BM_ICON_ART = 32;

bool SD_BM_In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

struct SdBmIconPair {
    uint32_t large, small;
};

// The icon of a profession; {0, 0} for one outside 1 to 9.
SdBmIconPair SD_BM_ProfessionIcon(uint32_t profession) {
    switch (profession) {
    case 1: return {0x55366, 0x30501};
    case 2: return {0x55372, 0x3050D};
    case 3: return {0x55365, 0x30500};
    case 4: return {0x5536E, 0x30509};
    case 5: return {0x5536F, 0x3050A};
    case 6: return {0x55364, 0x304FF};
    case 7: return {0x55369, 0x30504};
    // Only the large icon depends on the flag; the small one is the same either way.
    case 8: return {ParamGetFlag(PARAM_FLAG_YOTD) ? 0x5536Bu : 0x5536Au, 0x30506};
    case 9: return {0x8FFBB, 0x8FFB9};
    default: return {0, 0};
    }
}

// The icon by type; {0, 0} for a type without one, {1, 1} for the types
// that show the profession's.
SdBmIconPair SD_BM_TypeIcon(uint32_t t) {
    if (SD_BM_In(t, 1, 3) || t == 6 || t == 7) return {0x55361, 0x304FD};
    if (t == 4 || t == 5 || t == 23) return {0x55360, 0x304FC};
    if (t == 8 || t == 9 || t == 24) return {0x55362, 0x304FE};
    if (t == 10 || t == 11) return {0x55363, 0x201EF};
    if (t == 12 || t == 13) return {0x55367, 0x30502};
    if (t == 14 || t == 15) return {0x5536C, 0x30507};
    if (t == 16 || t == 17) return {0x5536D, 0x30508};
    if (t == 18 || t == 19) return {0x55370, 0x3050B};
    if (t == 20 || t == 21) return {0x55371, 0x3050C};
    if (t == 22) return {0x8FFBA, 0x8FFB8};
    // The pair {1, 1} is a marker and not a file id. SdBuffModifierGetIcon tests for it before it
    // returns anything from this table.
    if (t == 47 || t == 60 || t == 61 || t == 71 || t == 88) return {1, 1};
    return {0, 0};
}

uint32_t SD_BM_Name(uint32_t t, uint32_t profession) {
    struct Range {
        uint32_t first, last, text;
    };
    // Both ends of a range count, and no two ranges overlap, so the order of the rows does not
    // change the result. Types in the gaps, such as 48, 49 and 70, fall through to the
    // missing-name text.
    static constexpr Range NAMES[] = {
        {0, 0, 237381},   {1, 3, 216712},   {4, 5, 559190},   {6, 7, 78179},    {8, 9, 561958},
        {10, 11, 300349}, {12, 13, 333814}, {14, 15, 20124},  {16, 17, 24207},  {18, 19, 24208},
        {20, 21, 56267},  {22, 22, 523941}, {23, 23, 187876}, {24, 24, 187877}, {25, 25, 588050},
        {26, 26, 29380},  {27, 27, 179993}, {28, 28, 187494}, {29, 29, 591592}, {30, 30, 187494},
        {31, 31, 634651}, {32, 32, 300347}, {33, 33, 280517}, {34, 34, 280516}, {35, 35, 187878},
        {36, 36, 187879}, {37, 37, 590579}, {38, 38, 632161}, {39, 45, 187880}, {46, 46, 252572},
        {47, 47, 187881}, {50, 50, 187309}, {51, 51, 323111}, {52, 53, 171560}, {54, 54, 255454},
        {55, 55, 172864}, {56, 56, 176680}, {57, 57, 187880}, {58, 58, 186852}, {59, 59, 632425},
        {60, 60, 187501}, {62, 63, 187451}, {64, 64, 300348}, {65, 65, 589493}, {66, 66, 300348},
        {67, 67, 187487}, {68, 68, 187873}, {69, 69, 187874}, {71, 71, 187883}, {72, 72, 187496},
        {73, 73, 187498}, {74, 75, 187875}, {76, 76, 316473}, {80, 80, 641321}, {89, 90, 187888},
        {91, 91, 187889}, {92, 92, 288162}, {97, 97, 237383},
    };
    // Types 61 and 88 have no row in NAMES because their names depend on the profession, so they
    // must be answered before the table is searched.
    if (t == 61)
        return profession == 8 ? 187902 : 187872;
    if (t == 88) {
        switch (profession) {
        case 1: return 187897;
        case 2: return 255452;
        case 3: return 187895;
        case 5: return 187896;
        case 6: return 187894;
        case 7: return 205344;
        // Professions 4, 8 and 9 share this name with values outside 1 to 9.
        default: return 187882;
        }
    }
    for (const Range& r : NAMES)
        if (SD_BM_In(t, r.first, r.last))
            return r.text;
    return SD_TEXT_MISSING_NAME;
}

// The text alone, or appended to existing text (encoded in place rather
// than made apart and copied over).
TextCoded SD_BM_WithNameAndMagnitude(uint32_t textId, uint32_t evalType, uint32_t profession, float value,
                                     TextCoded existing = TextCoded{}) {
    // The name is encoded on its own and then nested as a coded parameter, so the sentence's text
    // decides where the name stands.
    const TextCoded name = TextEncodeStr(SdBuffModifierGetNameText(evalType, profession));
    // A named initializer_list keeps its backing array alive to the end of the function, so both
    // branches of the return can read it.
    const std::initializer_list<TextParam> params = {TextParam::Coded(SD_BM_K1, name),
                                                     TextParam::Number(SD_BM_N1, SdBuffModifierMagnitude(value))};
    return existing.words ? TextAppendStrWithParams(existing, textId, params) : TextEncodeStrWithParams(textId, params);
}


}  // namespace

// The result selects between two families of sentences in the text functions below. A type not
// listed here gives 1, and so does one past the known range.
uint32_t SdBuffModifierFormatClass(uint32_t t) {
    const bool flat = SD_BM_In(t, 1, 21) || t == 25 || t == 27 || t == 35 || t == 48 || t == 50 || t == 51 ||
                      SD_BM_In(t, 53, 56) || t == 60 || t == 67 || t == 68 || t == 71 || t == 87 ||
                      SD_BM_In(t, 98, 100);
    return flat ? 0 : 1;
}

bool SdBuffModifierIsCountScaled(uint32_t t) {
    // Keeps the "none" type, 105, and anything above it from counting as scaled; below that, a
    // type is scaled unless it is listed.
    if (t >= SD_BUFF_MODIFIER_EVAL_TYPES)
        return false;
    return !(t == 3 || t == 58 || t == 62 || t == 70 || SD_BM_In(t, 74, 77) || t == 88 || t == 89 || t == 91);
}

uint32_t SdBuffModifierGetIcon(uint32_t evalType, uint32_t profession, bool large, const SdBuffModifierIcons* icons) {
    const SdBmIconPair byType = SD_BM_TypeIcon(evalType);
    // Any pair but the marker is final, including {0, 0}: a type without an icon returns 0 here,
    // and neither the caller's record nor the profession is looked at.
    if (byType.large != 1)
        return large ? byType.large : byType.small;
    // For marker types the record's own icon comes first. If bit 0 is clear, the wanted size is
    // null or its name gives file id 0, the profession's icon is used. For example, type 60 with
    // profession 2, no record and large false gives 0x3050D.
    if (icons && (icons->flags & 1)) {
        const char16_t* own = large ? icons->large : icons->small;
        if (own)
            if (const uint32_t id = CtlArtFileId(own))
                return id;
    }
    const SdBmIconPair byProfession = SD_BM_ProfessionIcon(profession);
    return large ? byProfession.large : byProfession.small;
}

uint32_t SdBuffModifierGetNameText(uint32_t evalType, uint32_t profession) { return SD_BM_Name(evalType, profession); }

// A value from content may be any float: past the rounding's range it shows
// as the largest whole number that range holds, and one that is no number
// as 0.
uint32_t SdBuffModifierMagnitude(float value) {
    constexpr float LARGEST = 0x003FFFFF;
    const float m = std::fabs(value);
    // The limit is applied before the conversion, so a huge finite value never reaches the
    // rounding. The sign is dropped because the callers express it by their choice of text: -2.5
    // gives 3. Infinity is not finite and gives 0, as NaN does.
    return std::isfinite(m) ? MathCeilToUnsigned(std::min(m, LARGEST)) : 0;
}

namespace {

uint32_t SD_BM_LineTextId(uint32_t evalType, float value) {
    // The sign picks the text and the format class picks the pair. Type 1 with -5 is flat and
    // negative, so it gives 71081, shown with magnitude 5. Zero takes the non-negative text.
    return SdBuffModifierFormatClass(evalType) ? (value < 0 ? 71511 : 82509) : (value < 0 ? 71081 : 71083);
}

}  // namespace

TextCoded SdBuffModifierGetLineText(uint32_t evalType, uint32_t profession, float value) {
    return SD_BM_WithNameAndMagnitude(SD_BM_LineTextId(evalType, value), evalType, profession, value);
}

TextCoded SdBuffModifierAppendLineText(TextCoded text, uint32_t evalType, uint32_t profession, float value) {
    // Null words tell the shared helper to start a new text, so an append needs a text that
    // already exists.
    ASSERTMSG(text.words, "text");
    return SD_BM_WithNameAndMagnitude(SD_BM_LineTextId(evalType, value), evalType, profession, value, text);
}

TextCoded SdBuffModifierGetShortText(uint32_t evalType, float value) {
    // These texts receive only the number and no name, which is why the function takes no
    // profession.
    const uint32_t id = SdBuffModifierFormatClass(evalType) ? (value < 0 ? 190054 : 190055) : (value < 0 ? 190052 : 190053);
    return TextEncodeStrWithParams(id, {TextParam::Number(SD_BM_N1, SdBuffModifierMagnitude(value))});
}

TextCoded SdBuffModifierGetTooltipText(uint32_t evalType, uint32_t profession, float value) {
    // The four ids must stay consecutive: class 1 uses 187905 and 187906, flat amounts 187907 and
    // 187908, with the negative form second in each pair. Type 1 with -3 gives 187905 + 2 + 1 =
    // 187908.
    const uint32_t id = 187905 + (SdBuffModifierFormatClass(evalType) ? 0 : 2) + (value < 0 ? 1 : 0);
    return SD_BM_WithNameAndMagnitude(id, evalType, profession, value);
}

// ---- the widget ----

void SdBuffModifier::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t text = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                      SD_BUFF_MODIFIER_CHILD_TEXT, CtlTextProc, nullptr);
    FrameSetDepth(text, 2);
    CtlTextSetFont(text, SD_BM_FONT);
    CtlTextSetColor(text, 0x00000000);
    FrameSetMouseInput(text, 0);
    if (SimpleImage* icon = CtlInstanceCreateChild<SimpleImage>(
            m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, SD_BUFF_MODIFIER_CHILD_ICON, nullptr)) {
        (void)icon;
        const uint32_t frame = FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_ICON);
        FrameSetDepth(frame, 1);
        FrameSetMouseInput(frame, 0);
    }
    // The setters return early when nothing changes, so the starting state has to be applied here.
    // With the member defaults this hides the icon, turns the mouse off and shows the missing-name
    // text until SetData is called.
    RefreshIcon();
    RefreshMouse();
    RefreshText();
}

void SdBuffModifier::RefreshMouse() {
    // Mouse input is needed only in compact mode, the one mode in which RefreshTooltip opens a
    // tooltip.
    FrameSetMouseInput(m_frameId, m_displayMode == SD_BUFF_MODIFIER_COMPACT ? 0x100 : 0);
}

void SdBuffModifier::RefreshIcon() {
    const uint32_t frame = FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_ICON);
    auto* icon = frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr;
    if (!icon)
        return;
    const bool compact = m_displayMode == SD_BUFF_MODIFIER_COMPACT;
    if (compact) {
        // The "none" type is turned into file 0 here, which becomes a null image below.
        const uint32_t file = m_evalType < SD_BUFF_MODIFIER_EVAL_TYPES
                                  ? SdBuffModifierGetIcon(m_evalType, m_profession, false, Icons())
                                  : 0;
        const CtlArtName art = CtlArtFileName(file);
        // The rectangle spans the middle 24 by 24 of the 32 by 32 art, 4 in from each side.
        icon->SetImage(file ? art.chars : nullptr, Coord2f{SD_BM_ICON_ART, SD_BM_ICON_ART}, Rect2f{4, 4, 28, 28});
    }
    // In tooltip mode the image is left as it was and the child is only hidden. OnMeasure and
    // OnArrange test that visibility, so the text then takes the whole width.
    FrameShow(frame, compact);
}

void SdBuffModifier::RefreshText() {
    TextCoded text;
    if (m_evalType >= SD_BUFF_MODIFIER_EVAL_TYPES)
        text = TextEncodeStr(SD_TEXT_MISSING_NAME);
    else if (m_displayMode == SD_BUFF_MODIFIER_COMPACT)
        text = SdBuffModifierGetShortText(m_evalType, m_value);
    else
        text = SdBuffModifierGetTooltipText(m_evalType, m_profession, m_value);
    CtlTextSetCodedText(FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_TEXT), text.words);
    // A new text can have a different size, and both the widget's own size and the child positions
    // depend on it.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void SdBuffModifier::RefreshTooltip() {
    // An open tooltip is always dropped and rebuilt, never updated. That lets one method serve
    // hovering, leaving and a change of data under the pointer: without mouse focus it stops after
    // the destroy.
    FrameDestroyIfValid(FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_TOOLTIP));
    // A tooltip-mode widget is a tooltip's content: it never opens one itself.
    if (m_displayMode != SD_BUFF_MODIFIER_COMPACT || !FrameHasMouseFocus(m_frameId))
        return;
    const uint32_t tooltip = CtlTooltipCreate(m_frameId, SD_BUFF_MODIFIER_CHILD_TOOLTIP,
                                              CtlTooltipContent{0, SdBuffModifierProc, nullptr});
    const uint32_t content = tooltip ? CtlTooltipGetContentFrame(tooltip) : 0;
    if (auto* inner = content ? static_cast<SdBuffModifier*>(FrameGetInstance(content)) : nullptr) {
        inner->SetDisplayMode(SD_BUFF_MODIFIER_TOOLTIP);
        // The inner widget copies the icon record into its own strings, so it does not depend on
        // this one's. Its SetData also calls RefreshTooltip, which ends at the mode test, so
        // tooltips do not nest.
        inner->SetData(m_evalType, m_value, m_profession, Icons());
    }
}

void SdBuffModifier::SetDisplayMode(uint32_t mode) {
    if (mode == m_displayMode)
        return;
    // Must be stored before the refreshes, since each of the four reads it.
    m_displayMode = mode;
    RefreshIcon();
    RefreshMouse();
    RefreshText();
    RefreshTooltip();
    FrameInvalidateArrange(m_frameId);
}

bool SdBuffModifier::HoldsIcons(const SdBuffModifierIcons* icons) const {
    if (!icons || !m_hasIcons)
        return !icons && !m_hasIcons;
    // Names are compared by content, so a caller may pass a new record with equal text without
    // causing a refresh. The held pointer is tested as well because null, meaning no icon, must
    // match only null.
    const auto same = [](const char16_t* given, const char16_t* held, const std::u16string& copy) {
        return given ? held && copy == given : !held;
    };
    return icons->flags == m_icons.flags && same(icons->large, m_icons.large, m_iconLarge) &&
           same(icons->small, m_icons.small, m_iconSmall);
}

void SdBuffModifier::KeepIcons(const SdBuffModifierIcons* icons) {
    m_hasIcons = icons != nullptr;
    m_iconLarge = icons && icons->large ? icons->large : u"";
    m_iconSmall = icons && icons->small ? icons->small : u"";
    m_icons.flags = icons ? icons->flags : 0;
    // The pointers refer to the widget's own strings, so they are taken after the assignments
    // above, which may move the characters. Any later change to those strings must set the
    // pointers again.
    m_icons.large = icons && icons->large ? m_iconLarge.c_str() : nullptr;
    m_icons.small = icons && icons->small ? m_iconSmall.c_str() : nullptr;
}

void SdBuffModifier::SetData(uint32_t evalType, float value, uint32_t profession, const SdBuffModifierIcons* icons) {
    const bool sameIcons = HoldsIcons(icons);
    if (evalType == m_evalType && value == m_value && profession == m_profession && sameIcons)
        return;
    // Worked out before the members are overwritten. The animation marks a new number on the same
    // statistic: type 1 going from 5 to 8 gets it, while a change of type, including the first
    // data after creation, does not. The test on the value is needed because a change of icons
    // alone also gets this far.
    const bool onlyValue = evalType == m_evalType && profession == m_profession && value != m_value;
    if (onlyValue && !FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_ATTENTION))
        AttentionAnimationCreate(m_frameId, SD_BUFF_MODIFIER_CHILD_ATTENTION, ATTENTION_STYLE_PLAIN, 0);
    m_evalType = evalType;
    m_value = value;
    m_profession = profession;
    // Has to precede RefreshIcon and RefreshTooltip, which read the kept record through Icons().
    if (!sameIcons)
        KeepIcons(icons);
    RefreshIcon();
    RefreshText();
    RefreshTooltip();
}

void SdBuffModifier::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t icon = FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_ICON);
    const Coord2f i = icon && FrameIsShown(icon) ? FrameMeasureOrZero(icon, Coord2f{record->maxWidth, record->maxHeight})
                                                 : Coord2f{0, 0};
    // The text gets the width the icon leaves, never less than 0. With 200 available and an icon
    // 24 wide, it is measured against 176.
    const Coord2f t = FrameMeasureOrZero(FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_TEXT),
                                         Coord2f{std::max(0.0f, record->maxWidth - i.x), record->maxHeight});
    *record->nativeSize = Coord2f{i.x + t.x, std::max(i.y, t.y)};
}

void SdBuffModifier::OnArrange(FrameArrangeRecord* record) {
    // A copy, because its left edge is moved past the icon below while the record stays as it was.
    Rect2f R = record->content;
    const float midY = (R.y0 + R.y1) / 2;
    const uint32_t icon = FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_ICON);
    if (icon && FrameIsShown(icon)) {
        const Coord2f n = FrameGetNativeSizeOrZero(icon);
        FrameSetPosSize(icon, Coord2f{R.x0, midY - n.y / 2}, n);
        R.x0 += n.x;
    }
    const uint32_t text = FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_TEXT);
    // Measured again because the width given here can differ from the one offered in OnMeasure.
    const Coord2f n = FrameMeasureOrZero(text, Coord2f{std::max(0.0f, R.x1 - R.x0), R.y1 - R.y0});
    FrameSetPosSize(text, Coord2f{R.x0, midY - n.y / 2}, n);
    // R.x0 is past the icon by now, so the animation is centred on the text and not on the whole
    // widget.
    if (FrameGetChild(m_frameId, SD_BUFF_MODIFIER_CHILD_ATTENTION))
        AttentionAnimationSetPos(m_frameId, SD_BUFF_MODIFIER_CHILD_ATTENTION, Coord2f{R.x0 + n.x / 2, midY});
}

void SdBuffModifier::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId == FRAME_MSG_MOUSE_OVER)
        RefreshTooltip();
}

void SdBuffModifierProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<SdBuffModifier>::Proc(hdr, in, out);
}

}  // namespace Ui
