/*
 * Shows the selected character as a name above a stack of icon lines for level, guild, progress,
 * map and world. SetCharacter hides everything, then shows the name and, if the summary decodes,
 * fills the other lines; the guild line waits for SetGuildText. m_valid records that a summary was
 * decoded and gates later changes to the guild and world lines. Measuring and arranging both go by
 * which lines are shown, so hidden ones leave no gap. Each line is a small control of its own that
 * holds its icon, text and tooltip.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectInfo.h"

#include <algorithm>
#include <cmath>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Layout/MlCliContext.h"

namespace {

constexpr uint32_t INFO_TEXT_LEVEL_LINE = 59821;
constexpr uint32_t INFO_TEXT_PROGRESS_LINE = 59823;
constexpr uint32_t INFO_TEXT_NO_PROFESSION = 49800;
constexpr uint32_t INFO_TEXT_OTHER_WORLD = 216732;
constexpr uint32_t INFO_TOOLTIP_PROGRESS = 216728, INFO_TOOLTIP_GUILD = 216735, INFO_TOOLTIP_MAP = 216723, INFO_TOOLTIP_WORLD = 216716;
// Slots that the texts refer to. The level line takes the race in 13 and the profession in 14, and
// the other-world text uses 13 again for the world's name.
constexpr uint32_t INFO_PARAM_NUMBER = 1, INFO_PARAM_CODED_FIRST = 13, INFO_PARAM_CODED_SECOND = 14;

constexpr uint32_t INFO_NAME_FONT = 9, INFO_LINE_FONT = 5;
constexpr uint32_t INFO_CHILD_STYLES = 0x10;
constexpr float INFO_LINE_ICON = 32;
constexpr float INFO_LINE_HEIGHT = 36;
constexpr float INFO_INDENT = 40;
constexpr float INFO_ICON_GAP = 5;
constexpr float INFO_NAME_HEIGHT = 40;
constexpr float INFO_NAME_GAP = 7;
constexpr float INFO_ART_TOP = 20;
constexpr float INFO_WIDTH = 360;

// The lines from the top down.
constexpr uint32_t INFO_LINES[] = {CHAR_SELECT_INFO_LEVEL, CHAR_SELECT_INFO_GUILD, CHAR_SELECT_INFO_PROGRESS,
                              CHAR_SELECT_INFO_MAP, CHAR_SELECT_INFO_WORLD};
// The world line takes the default, so a code newly added to INFO_LINES shows the world icon until
// it has a case here.
uint32_t InfoLineIcon(uint32_t code) {
    switch (code) {
    case CHAR_SELECT_INFO_LEVEL: return 197165;
    case CHAR_SELECT_INFO_GUILD: return 197163;
    case CHAR_SELECT_INFO_PROGRESS: return 197162;
    case CHAR_SELECT_INFO_MAP: return 197164;
    default: return 197166;
    }
}

// Valid only for the codes in INFO_LINES: the cast relies on the child having been made with
// CharSelectInfoLineProc, which the name's text frame was not.
CharSelectInfoLine* InfoLine(uint32_t panel, uint32_t code) {
    const uint32_t frame = FrameGetChild(panel, code);
    return frame ? static_cast<CharSelectInfoLine*>(FrameGetInstance(frame)) : nullptr;
}

// The local buffer may go at the end because SetTooltip copies the text.
void InfoTooltip(uint32_t panel, uint32_t code, uint32_t textId) {
    TArray<char16_t> text;
    TextSetBufferStr(&text, textId);
    if (CharSelectInfoLine* line = InfoLine(panel, code))
        line->SetTooltip(text.Data());
}

}  // namespace

void CharSelectInfoProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectInfo>::Proc(hdr, in, out);
}
void CharSelectInfoLineProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectInfoLine>::Proc(hdr, in, out);
}

void CharSelectInfo::OnDestroy() { CtlArtForget(m_frameId); }

void CharSelectInfo::OnCreate(void*) {
    const uint32_t name = FrameCreate(m_frameId, INFO_CHILD_STYLES, CHAR_SELECT_INFO_NAME, CtlTextProc, nullptr);
    CtlTextSetFont(name, INFO_NAME_FONT);
    // The name and all lines start hidden, so the panel stays blank until SetCharacter is given an
    // entry.
    FrameShow(name, false);
    for (uint32_t code : INFO_LINES) {
        // The file id itself travels in the pointer value; CharSelectInfoLine::OnCreate casts it
        // back and must not dereference it.
        uintptr_t icon = InfoLineIcon(code);
        const uint32_t line = FrameCreate(m_frameId, INFO_CHILD_STYLES, code, CharSelectInfoLineProc,
                                          reinterpret_cast<void*>(icon));
        FrameShow(line, false);
    }
}

// Resets first and fills afterwards, so each early return leaves a consistent panel: nothing for a
// null entry, only the name for a summary that does not decode. The guild line is hidden here and
// not shown again, so SetGuildText has to follow each call.
void CharSelectInfo::SetCharacter(const CharListEntry* entry) {
    FrameShow(FrameGetChild(m_frameId, CHAR_SELECT_INFO_NAME), false);
    for (uint32_t code : INFO_LINES)
        FrameShow(FrameGetChild(m_frameId, code), false);
    // Read from the entry's flags and not from the summary, so the reserved mark also appears when
    // the summary does not decode.
    m_reserved = entry && (CharListEntryFlags(*entry) & CHAR_LIST_FLAG_RESERVED);
    m_valid = false;
    // Done before the null check, because clearing the selection must redraw and arrange the panel
    // too.
    FrameInvalidate(m_frameId);
    FrameInvalidateArrange(m_frameId);
    if (!entry)
        return;
    char16_t name[NET_CHARACTER_NAME_CHARS];
    StrCopy(name, entry->name, NET_CHARACTER_NAME_CHARS);
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{name})});
    const uint32_t nameFrame = FrameGetChild(m_frameId, CHAR_SELECT_INFO_NAME);
    CtlTextSetCodedText(nameFrame, text.Data());
    FrameShow(nameFrame, true);
    FrameInvalidateMeasure(nameFrame);
    CharSelectSummary summary;
    // On failure m_race and the lines' texts keep their earlier values, so they count only while
    // m_valid is set.
    if (!CharSelectDecodeSummary(*entry, &summary))
        return;
    m_valid = true;
    m_race = summary.Race();
    for (uint32_t code : {CHAR_SELECT_INFO_LEVEL, CHAR_SELECT_INFO_PROGRESS, CHAR_SELECT_INFO_MAP,
                          CHAR_SELECT_INFO_WORLD})
        FrameShow(FrameGetChild(m_frameId, code), true);
    // Level, race and profession.
    TArray<char16_t> profession, race;
    const uint32_t p = summary.Profession();
    // Professions 1 to 10 have a name; 0 or 11, for example, gets the no-profession text.
    TextSetBufferStr(&profession, p >= 1 && p <= 10 ? ConstCharProfessionTextId(p) : INFO_TEXT_NO_PROFESSION);
    TextSetBufferStr(&race, ConstCharNameOfRace(m_race));
    TextSetBufferStrWithParams(&text, INFO_TEXT_LEVEL_LINE,
                               {TextParam::Number(INFO_PARAM_NUMBER, summary.Level()),
                                TextParam::Coded(INFO_PARAM_CODED_FIRST, TextCoded(race.Data())),
                                TextParam::Coded(INFO_PARAM_CODED_SECOND, TextCoded(profession.Data()))});
    if (CharSelectInfoLine* line = InfoLine(m_frameId, CHAR_SELECT_INFO_LEVEL))
        line->SetText(text.Data());
    // Progress as a whole percentage.
    const uint32_t percent = static_cast<uint32_t>(std::lround(summary.Progress() * 100.0 / 255.0));
    // Progress runs on a scale of 255 and is rounded to the nearest percent: 128 gives 50.2 and
    // shows 50, while 254 gives 99.6 and already shows 100.
    TextSetBufferStrWithParams(&text, INFO_TEXT_PROGRESS_LINE, {TextParam::Number(INFO_PARAM_NUMBER, percent)});
    if (CharSelectInfoLine* line = InfoLine(m_frameId, CHAR_SELECT_INFO_PROGRESS))
        line->SetText(text.Data());
    InfoTooltip(m_frameId, CHAR_SELECT_INFO_PROGRESS, INFO_TOOLTIP_PROGRESS);
    // The map, when the content and the map layout know it.
    const Content::CContext* content = ContentContext();
    const void* map = content ? content->GetMapDef(summary.MapId()) : nullptr;
    const MapLayoutClient::CContext* layout = MapLayoutClientContext();
    if (map && layout) {
        if (CharSelectInfoLine* line = InfoLine(m_frameId, CHAR_SELECT_INFO_MAP))
            line->SetText(layout->GetMapName(map).words);
        InfoTooltip(m_frameId, CHAR_SELECT_INFO_MAP, INFO_TOOLTIP_MAP);
    } else {
        // The loop above has already shown this line, so it must be hidden again here, or it would
        // keep the previous character's map.
        FrameShow(FrameGetChild(m_frameId, CHAR_SELECT_INFO_MAP), false);
    }
    InfoTooltip(m_frameId, CHAR_SELECT_INFO_GUILD, INFO_TOOLTIP_GUILD);
    // Uses the world last given to SetWorld, which this method does not reset; a caller changing
    // the character sets its world as well, before or after.
    WriteWorldLine();
    InfoTooltip(m_frameId, CHAR_SELECT_INFO_WORLD, INFO_TOOLTIP_WORLD);
    FrameInvalidateArrange(m_frameId);
}

// Null or empty text hides the line, and so does a character without a decoded summary. Call it
// after SetCharacter, since that both sets m_valid and hides this line.
void CharSelectInfo::SetGuildText(const char16_t* coded) {
    const bool shown = m_valid && coded && coded[0];
    if (shown)
        if (CharSelectInfoLine* line = InfoLine(m_frameId, CHAR_SELECT_INFO_GUILD))
            line->SetText(coded);
    FrameShow(FrameGetChild(m_frameId, CHAR_SELECT_INFO_GUILD), shown);
    FrameInvalidateArrange(m_frameId);
}

void CharSelectInfo::SetWorld(uint32_t worldId) {
    // Kept even while no summary is valid, so that a later SetCharacter can write the line from
    // it.
    m_characterWorld = worldId;
    if (m_valid)
        WriteWorldLine();
}

void CharSelectInfo::WriteWorldLine() {
    // A nonzero m_homeWorld takes precedence over the account's home shard.
    const uint32_t home = m_homeWorld ? m_homeWorld : NetVaraClientAccountGetHomeShardId();
    TArray<char16_t> text;
    TextSetBufferCodedWithParamArray(&text, Ui::UiCommonWorldName(home), nullptr, 0);
    // With home world 5, a character world of 0 or 5 shows just the home world's name. A character
    // world of 7 adds a space and the other-world text with the name of world 7.
    if (m_characterWorld && m_characterWorld != home) {
        // The buffer holds coded text, so even the single space has to be encoded before it is
        // appended.
        TextAppendCodedToBuffer(&text, TextEncodeStrWithParams(UI_TEXT_LITERAL_LINE,
                                                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL,
                                                                                   TextLiteral{u" "})}));
        TextAppendCodedToBuffer(&text, TextEncodeStrWithParams(INFO_TEXT_OTHER_WORLD,
                                                               {TextParam::Coded(INFO_PARAM_CODED_FIRST,
                                                                                 Ui::UiCommonWorldName(m_characterWorld))}));
    }
    if (CharSelectInfoLine* line = InfoLine(m_frameId, CHAR_SELECT_INFO_WORLD))
        line->SetText(text.Data());
}

void CharSelectInfo::OnMeasure(FrameMeasureRecord* record) {
    // The name's height counts even while it is hidden. With three lines shown the panel is 40 + 7
    // + 3 * 36 + 20 = 175 high.
    float height = INFO_NAME_HEIGHT + INFO_NAME_GAP;
    for (uint32_t code : INFO_LINES)
        if (FrameIsShown(FrameGetChild(m_frameId, code)))
            height += INFO_LINE_HEIGHT;
    *record->nativeSize = Coord2f{INFO_WIDTH, height + INFO_ART_TOP};
}

void CharSelectInfo::OnArrange(FrameArrangeRecord* record) {
    // Works downwards from the top edge, with y counting up from the bottom. At height 175 the
    // name takes 115 to 155, and three shown lines start at 72, 36 and 0.
    float top = record->height - INFO_ART_TOP;
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_INFO_NAME), Coord2f{INFO_INDENT, top - INFO_NAME_HEIGHT},
                    Coord2f{record->width - INFO_INDENT, INFO_NAME_HEIGHT});
    top -= INFO_NAME_HEIGHT + INFO_NAME_GAP;
    for (uint32_t code : INFO_LINES) {
        const uint32_t line = FrameGetChild(m_frameId, code);
        // Skipped without moving top, so the lines below close up; this must match the lines that
        // OnMeasure counts.
        if (!FrameIsShown(line))
            continue;
        FrameSetPosSize(line, Coord2f{0, top - INFO_LINE_HEIGHT}, Coord2f{record->width, INFO_LINE_HEIGHT});
        top -= INFO_LINE_HEIGHT;
    }
}

void CharSelectInfo::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT)
        return;
    const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
    // Comes before the check for a shown name, so that a panel without a character begins its
    // content anew and adds no art.
    CtlArtBeginContent(m_frameId);
    // The name frame doubles as the sign that a character is set, since SetCharacter shows it for
    // each entry that is not null.
    if (!FrameIsShown(FrameGetChild(m_frameId, CHAR_SELECT_INFO_NAME)))
        return;
    CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0, r.y0, r.x1, r.y1 - INFO_ART_TOP}, 0xC0FFFFFF, 2, {CHAR_SELECT_INFO_ART},
                   Coord2f{512, 512});
    // The mark is a 32 by 32 square in the upper right corner, 8 in from the right edge and 8
    // below the top of the background art.
    if (m_reserved)
        CtlArtAddFiles(m_frameId, 1, Rect2f{r.x1 - 40, r.y1 - INFO_ART_TOP - 40, r.x1 - 8, r.y1 - INFO_ART_TOP - 8}, 0x7FFFFFFF,
                       2, {CHAR_SELECT_INFO_RESERVED_ART}, Coord2f{32, 32});
}

// ---- a line ----

void CharSelectInfoLine::OnCreate(void* createParam) {
    const auto icon = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(createParam));
    if (Ui::SimpleImage* image = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, INFO_CHILD_STYLES, 0, nullptr)) {
        const CtlArtName name = CtlArtFileName(icon);
        image->SetImageWhole(name.chars, Coord2f{INFO_LINE_ICON, INFO_LINE_ICON});
        FrameSetMouseInput(image->m_frameId, 0);
    }
    const uint32_t text = FrameCreate(m_frameId, INFO_CHILD_STYLES, 1, CtlTextProc, nullptr);
    CtlTextSetFont(text, INFO_LINE_FONT);
    FrameSetMouseInput(text, 0);
    // The icon and the text take no mouse input, so hovering over either reaches the line itself,
    // which owns the tooltip.
    FrameSetMouseInput(m_frameId, 0x100);
}

void CharSelectInfoLine::SetText(const char16_t* coded) {
    const uint32_t text = FrameGetChild(m_frameId, 1);
    CtlTextSetCodedText(text, coded);
    // New text can change the text frame's size, so it is measured again before the line is
    // arranged.
    FrameInvalidateMeasure(text);
    FrameInvalidateArrange(m_frameId);
}

// Stores a copy that is read at the next mouse-over message; a tooltip already open is not
// rebuilt.
void CharSelectInfoLine::SetTooltip(const char16_t* coded) { CtlCopyText(&m_tooltip, coded); }

void CharSelectInfoLine::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{INFO_WIDTH, INFO_LINE_HEIGHT};
}

void CharSelectInfoLine::OnArrange(FrameArrangeRecord* record) {
    const float y = (record->height - INFO_LINE_ICON) / 2;
    FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{INFO_INDENT, y}, Coord2f{INFO_LINE_ICON, INFO_LINE_ICON});
    // The text starts at 40 + 32 + 5 = 77, which leaves 283 of a width of 360. The clamp keeps the
    // width from going negative on a narrower line.
    const float x = INFO_INDENT + INFO_LINE_ICON + INFO_ICON_GAP;
    FrameSetPosSize(FrameGetChild(m_frameId, 1), Coord2f{x, 0}, Coord2f{std::max(0.0f, record->width - x), record->height});
}

void CharSelectInfoLine::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // Removing the old tooltip first covers both cases: leaving the line closes it, and a repeated
    // enter does not create a second child 2.
    FrameDestroyIfValid(FrameGetChild(m_frameId, 2));
    // Count is tested before the first character is read, because the array is empty until
    // SetTooltip has stored a text.
    if (CtlMsgUnsigned(in) != 0 && m_tooltip.Count() && m_tooltip[0])
        CtlTooltipCreateText(m_frameId, 2, CtlTooltipText{m_tooltip.Data(), 0});
}
