// One line of a skill description: its icons, its text and a stack count.

#include "Vara/Ui/Widgets/SkillDescription/SdFact.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// Shows one description line through child frames for icons, text and stack count. A content
// setter first compares its kind, skill and source with what the line holds; if they differ it
// records the new ones and passes icons and text to SetContent, which fills the children and asks
// for a new layout. OnMeasure and OnArrange then work from the children that are shown. OnCreate
// has to run before a setter, since it makes all children but the second icon, which SetContent
// adds when first needed.
constexpr int32_t SD_FACT_TEXT_FONT = 22, SD_FACT_COUNT_FONT = 3;
constexpr uint32_t SD_FACT_TEXT_NUMBER = 49780, SD_FACT_TEXT_NO_NAME = 49800;
constexpr uint32_t SD_FACT_TEXT_FLAG_LINE = 171917, SD_FACT_TEXT_SKILL_FLAG = 49151;
constexpr uint32_t SD_FACT_ICON_SKILL_FLAG = 0x3053B, SD_FACT_ICON_INTERACT_TYPE = 0x3053E,
                   SD_FACT_ICON_AREA_TYPE = 0x3053D, SD_FACT_ICON_ABILITY_VALUE = 0x30546;
// Between the icons and the text.
constexpr float SD_FACT_TEXT_GAP = 4;

SimpleImage* SdFactMakeIcon(uint32_t parent, uint32_t code) {
    SimpleImage* icon = CtlInstanceCreateChild<SimpleImage>(
        parent, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, code, nullptr);
    if (icon)
        FrameSetMouseInput(FrameGetChild(parent, code), 0);
    return icon;
}

// Gives null while the child does not exist. The cast relies on the two icon codes being used for
// SimpleImage children only, as SdFactMakeIcon makes them.
SimpleImage* SdFactIcon(uint32_t parent, uint32_t code) {
    const uint32_t frame = FrameGetChild(parent, code);
    return frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr;
}

// An icon's size in the line: 0 for a missing or hidden one (a line
// without an icon hides it).
Coord2f SdFactIconSize(uint32_t parent, uint32_t code) {
    const uint32_t frame = FrameGetChild(parent, code);
    // Measuring and arranging both take icon sizes from here, so the width set aside matches the
    // width used. The image's own size plays no part.
    return frame && FrameIsShown(frame) ? Coord2f{SD_FACT_ICON_SIZE, SD_FACT_ICON_SIZE} : Coord2f{0, 0};
}

}  // namespace

uint32_t SdMakeText(uint32_t parent, uint32_t code, int32_t font) {
    const uint32_t text = FrameCreate(parent, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, code,
                                      CtlTextProc, nullptr);
    CtlTextSetFont(text, font);
    FrameSetMouseInput(text, 0);
    return text;
}

void SdFact::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t text = SdMakeText(m_frameId, SD_FACT_CHILD_TEXT, SD_FACT_TEXT_FONT);
    CtlTextSetColor(text, SD_FACT_TEXT_COLOR);
    const uint32_t count = SdMakeText(m_frameId, SD_FACT_CHILD_COUNT, SD_FACT_COUNT_FONT);
    // The count overlaps an icon, so it gets a depth of its own. It stays hidden until SetContent
    // receives a count above 1.
    FrameSetDepth(count, 1);
    FrameShow(count, false);
    SdFactMakeIcon(m_frameId, SD_FACT_CHILD_ICON);
}

// Skill and source are compared by address, the fact by value. A source whose character has
// changed since still counts as the same one.
bool SdFact::Holds(const void* skillDef, const SdFactView* fact, CSdSource* source) const {
    if (skillDef != m_skillDef || source != m_source.Get() || (fact != nullptr) != m_fact.has_value())
        return false;
    // The presence test above has already matched, so m_fact has a value whenever fact is given.
    return !fact || SdFactSame(*fact, *m_fact);
}

// Copies the view, so the caller's SdFactView need not outlive the call, and keeps a CSdSourceRef
// of its own on the source.
void SdFact::Keep(const void* skillDef, const SdFactView* fact, CSdSource* source) {
    m_skillDef = skillDef;
    m_fact = fact ? std::optional<SdFactView>(*fact) : std::nullopt;
    m_source = CSdSourceRef(source);
}

void SdFact::SetSkillFact(const void* skillDef, const SdFactView* fact, uint32_t skillbarSlot, CSdSource* source) {
    ASSERTMSG(source, "data");
    // Both may be null together; the line then shows the missing-name text.
    ASSERTMSG((skillDef != nullptr) == (fact != nullptr), "IS_TRUE(skillDef != NULL) == IS_TRUE(skillFact)");
    ShowFact(skillDef, fact, skillbarSlot, source);
}

void SdFact::SetFact(const SdFactView* fact, CSdSource* source) {
    ASSERTMSG(source, "data");
    ShowFact(nullptr, fact, 0, source);
}

void SdFact::ShowFact(const void* skillDef, const SdFactView* fact, uint32_t skillbarSlot, CSdSource* source) {
    // The kind is tested too, because the other kinds also keep a skill and source without a fact,
    // and Holds alone could take one of them for a line with a null fact.
    if (m_kind == Kind::Fact && Holds(skillDef, fact, source))
        return;
    m_kind = Kind::Fact;
    // Cleared so that the getters do not report the types of an earlier interact or area line.
    m_areaType = SD_FACT_NO_AREA_TYPE;
    m_interactType = SD_FACT_NO_INTERACT_TYPE;
    m_skillbarSlot = skillbarSlot;
    Keep(skillDef, fact, source);
    // Has to return here, as the calls below dereference the fact.
    if (!fact) {
        SetContent({}, {}, TextEncodeStr(SD_FACT_TEXT_NO_NAME), 0);
        return;
    }
    // The style is read only when the content is built. Setting it later does not change a line
    // that already holds the same fact.
    const bool brief = FrameTestStyles(m_frameId, SD_FACT_STYLE_BRIEF);
    SetContent(SdFactGetIcon(*fact), SdFactGetSecondIcon(*fact), SdFactGetText(*fact, brief, skillDef, source),
               SdFactGetStackCount(*fact));
}

void SdFact::SetFactForCharacter(const SdFactView* fact, CharClient::CCharacter* character) {
    ASSERTMSG(character, "character");
    if (!character)
        return;
    // The new source has another address than the one the line still holds, so Holds fails and the
    // text is worked out afresh even for the same fact and character.
    CSdSourceRef source(new CSdCharacter(character));
    SetFact(fact, source.Get());
}

// A true result obliges the caller to call SetContent: the new line is already recorded as shown,
// so without it the old content would stay and the next equal call would return early.
bool SdFact::BeginLine(Kind kind, const void* skillDef, CSdSource* source, uint32_t areaType,
                       uint32_t interactType) {
    // A line of the same kind for the same skill and source stays: its
    // kind's value (a duration, a flag) is not compared.
    if (m_kind == kind && Holds(skillDef, nullptr, source) && m_areaType == areaType &&
        m_interactType == interactType)
        return false;
    m_kind = kind;
    m_skillbarSlot = 0;
    m_areaType = areaType;
    m_interactType = interactType;
    Keep(skillDef, nullptr, source);
    return true;
}

void SdFact::SetDurationLine(const void* skillDef, CSdSource* source, uint32_t milliseconds) {
    if (BeginLine(Kind::Duration, skillDef, source, SD_FACT_NO_AREA_TYPE, SD_FACT_NO_INTERACT_TYPE))
        SetContent(CtlArtFileName(SD_FACT_DEFAULT_ICON).chars, {}, SdActivationLineText(milliseconds), 0);
}

void SdFact::SetFlagLine(const void* skillDef, uint32_t kind, CSdSource* source) {
    if (BeginLine(Kind::Flag, skillDef, source, SD_FACT_NO_AREA_TYPE, SD_FACT_NO_INTERACT_TYPE))
        SetContent(CtlArtFileName(SD_FACT_DEFAULT_ICON).chars, {},
                   TextEncodeStr(kind == SD_FACT_FLAG_LINE_KIND ? SD_FACT_TEXT_FLAG_LINE : SD_FACT_TEXT_NO_NAME), 0);
}

void SdFact::SetSkillFlagLine(const void* skillDef, uint32_t flag, CSdSource* source) {
    if (!BeginLine(Kind::SkillFlag, skillDef, source, SD_FACT_NO_AREA_TYPE, SD_FACT_NO_INTERACT_TYPE))
        return;
    // Compares the whole value, not a bit: 0x20 has its own line, while 0x21 gets the missing-name
    // text.
    const bool known = flag == SD_FACT_SKILL_FLAG_LINE;
    SetContent(CtlArtFileName(known ? SD_FACT_ICON_SKILL_FLAG : SD_FACT_DEFAULT_ICON).chars, {},
               TextEncodeStr(known ? SD_FACT_TEXT_SKILL_FLAG : SD_FACT_TEXT_NO_NAME), 0);
}

void SdFact::SetInteractType(const void* skillDef, uint32_t interactType, CSdSource* source) {
    // The type is part of the comparison, so another interact type for the same skill and source
    // does rebuild the line.
    if (BeginLine(Kind::Interact, skillDef, source, SD_FACT_NO_AREA_TYPE, interactType))
        SetContent(CtlArtFileName(SD_FACT_ICON_INTERACT_TYPE).chars, {}, SdInteractTypeLineText(interactType), 0);
}

void SdFact::SetAreaType(const void* skillDef, uint32_t areaType, CSdSource* source) {
    if (BeginLine(Kind::Area, skillDef, source, areaType, SD_FACT_NO_INTERACT_TYPE))
        SetContent(CtlArtFileName(SD_FACT_ICON_AREA_TYPE).chars, {}, SdAreaTypeLineText(areaType), 0);
}

void SdFact::SetAbilityValueLine(const void* skillDef, CSdSource* source) {
    if (!BeginLine(Kind::AbilityValue, skillDef, source, SD_FACT_NO_AREA_TYPE, SD_FACT_NO_INTERACT_TYPE))
        return;
    // The ability test comes first, so the line value is asked only of a skill that has an
    // ability.
    SetContent(CtlArtFileName(SD_FACT_ICON_ABILITY_VALUE).chars, {},
               CharClient::SkillHasAbility(skillDef) ? SdAbilityValueLineText(SdSkillAbilityLineValue(skillDef))
                                                     : TextEncodeStr(SD_FACT_TEXT_NO_NAME),
               0);
}

// Separate from the line's content: the setters neither compare nor set a colour, and OnCreate
// gives the first one.
void SdFact::SetTextColor(uint32_t color) { CtlTextSetColor(FrameGetChild(m_frameId, SD_FACT_CHILD_TEXT), color); }

// The one place where the setters' content reaches the children. An empty icon name means no icon,
// and a count of 0 or 1 shows no number.
void SdFact::SetContent(const std::u16string& icon, const std::u16string& secondIcon, const TextCoded& text,
                        uint32_t count) {
    if (SimpleImage* image = SdFactIcon(m_frameId, SD_FACT_CHILD_ICON)) {
        const float size = icon.empty() ? 0 : SD_FACT_ICON_SIZE;
        image->SetImageWhole(icon.empty() ? nullptr : icon.c_str(), Coord2f{size, size});
        // Hiding matters for layout as well: SdFactIconSize gives a hidden icon no width, so the
        // text moves left.
        FrameShow(FrameGetChild(m_frameId, SD_FACT_CHILD_ICON), !icon.empty());
    }
    SimpleImage* second = SdFactIcon(m_frameId, SD_FACT_CHILD_SECOND_ICON);
    // Made only for the first line that needs it; later lines reuse the child.
    if (!second && !secondIcon.empty())
        second = SdFactMakeIcon(m_frameId, SD_FACT_CHILD_SECOND_ICON);
    if (second) {
        // A line without a second icon keeps the child it once made, empty.
        second->SetImageWhole(secondIcon.empty() ? nullptr : secondIcon.c_str(),
                              secondIcon.empty() ? Coord2f{0, 0} : Coord2f{SD_FACT_ICON_SIZE, SD_FACT_ICON_SIZE});
        FrameShow(FrameGetChild(m_frameId, SD_FACT_CHILD_SECOND_ICON), !secondIcon.empty());
    }
    CtlTextSetCodedText(FrameGetChild(m_frameId, SD_FACT_CHILD_TEXT), text.words);
    // Keeps the number as given for GetStackCount, even when it is too small to be shown.
    m_count = count;
    const uint32_t countFrame = FrameGetChild(m_frameId, SD_FACT_CHILD_COUNT);
    CtlTextSetCodedText(countFrame,
                        TextEncodeStrWithParams(SD_FACT_TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, count)})
                            .words);
    FrameShow(countFrame, count > 1);
    // Both are needed: new text can change the line's height, and an icon shown or hidden moves
    // the text.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void SdFact::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f icon = SdFactIconSize(m_frameId, SD_FACT_CHILD_ICON);
    const Coord2f second = SdFactIconSize(m_frameId, SD_FACT_CHILD_SECOND_ICON);
    // One icon takes 32 + 4 = 36 and two take 64 + 4 = 68. Without icons there is no gap either.
    const float icons = icon.x + second.x > 0 ? icon.x + second.x + SD_FACT_TEXT_GAP : 0;
    // With a maximum width of 300 and one icon the text gets 264. A line narrower than its icons
    // gives 0, not a negative width.
    const float left = std::max(0.0f, record->maxWidth - icons);
    // The large height leaves the width as the practical limit. The count is not measured because
    // it lies over an icon and adds no room.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, SD_FACT_CHILD_TEXT), Coord2f{left, 10000});
    *record->nativeSize = Coord2f{icons + text.x, std::max({icon.y, second.y, text.y})};
}

void SdFact::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    // The icons from the top-left corner (y grows upward), the text in what
    // is left, centred on the line's height, and the count on the last
    // icon's top-right corner.
    float left = R.x0;
    // Starts as an empty rectangle in the top-left corner and is replaced by each icon placed, so
    // with two icons the count goes on the second.
    Rect2f lastIcon{R.x0, R.y1, R.x0, R.y1};
    for (uint32_t code : {SD_FACT_CHILD_ICON, SD_FACT_CHILD_SECOND_ICON}) {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        if (!frame || !FrameIsShown(frame))
            continue;
        // In content 40 high an icon covers y 8 to 40; a second one starts at x 32 beside it.
        const Coord2f n = SdFactIconSize(m_frameId, code);
        FrameSetPosSize(frame, Coord2f{left, R.y1 - n.y}, n);
        lastIcon = Rect2f{left, R.y1 - n.y, left + n.x, R.y1};
        left += n.x;
    }
    if (const uint32_t count = FrameGetChild(m_frameId, SD_FACT_CHILD_COUNT); count && FrameIsShown(count)) {
        const Coord2f n = FrameMeasureOrZero(count, Coord2f{1000, 1000});
        // Lines up the right and top edges: a count of 10 by 12 on an icon from (0, 8) to (32, 40)
        // is placed at (22, 28).
        FrameSetPosSize(count, Coord2f{lastIcon.x1 - n.x, lastIcon.y1 - n.y}, n);
    }
    // The same gap as in OnMeasure, added only after an icon; a change to one must be made in the
    // other, or the text wraps at another width than measured.
    if (left > R.x0)
        left += SD_FACT_TEXT_GAP;
    if (const uint32_t text = FrameGetChild(m_frameId, SD_FACT_CHILD_TEXT)) {
        const float width = std::max(0.0f, R.x1 - left);
        // Measured again because the width given can differ from the one OnMeasure was offered,
        // which changes the height.
        const Coord2f n = FrameMeasureOrZero(text, Coord2f{width, 10000});
        // Text 20 high in content from 0 to 40 starts at y 10. The frame takes the whole remaining
        // width, not just the text's.
        FrameSetPosSize(text, Coord2f{left, (R.y0 + R.y1 - n.y) / 2}, Coord2f{width, n.y});
    }
}

void SdFactProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SdFact>::Proc(hdr, in, out); }

}  // namespace Ui
