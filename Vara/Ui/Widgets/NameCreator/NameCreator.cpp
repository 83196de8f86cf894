// The name entry, its rules checklist and the two joined.

#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Services/VaraLib/GmName.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"

namespace Ui {

namespace {

// Lets a player type a name and shows which naming rules it meets while it is typed. The entry
// owns the edit box and the name mode, runs NameCreatorCheck after each change and stores the
// failed flags and the vacant count. The checklist keeps no result of its own: Refresh pulls the
// results through its host and shows one row per rule. CNameCreator is the host of both and links
// them, so a change runs from the edit box to the entry's check, then to the owner, then to the
// checklist. The entry must have checked before the checklist refreshes.
constexpr uint32_t NC_TEXT_NO_MODE = 49800;
constexpr uint32_t NC_TEXT_SUMMARY_TOO_LONG = 47946, NC_TEXT_SUMMARY_VACANT = 47404, NC_TEXT_SUMMARY_OK = 46589;
// The style bits a host may add to the edit box. BuildEdit asserts on others and masks them off,
// so a host cannot override the styles chosen from the name rules.
constexpr uint32_t NC_ALLOWED_CLIENT_STYLES = 0x1000 | 0x200000 | 0x2000000;
constexpr float NC_ROW_ICON = 16;

// The unit for the gaps between parts. The fallback of 16 keeps the spacing usable when the font
// reports no height.
float NcLineHeight() {
    const float h = FrameGetFontHeight(0);
    return h > 0 ? h : 16;
}

// Places the frame at its native size (at most the width) with its top at
// *top (y grows upwards) and moves *top below it.
void NcStackBelow(uint32_t frameId, float x, float width, float* top) {
    // A missing or hidden frame takes no room and leaves *top as it is; a gap the caller has
    // already subtracted stays.
    if (!frameId || !FrameIsShown(frameId))
        return;
    // The height offered is practically unlimited, so the frame reports what it needs at this
    // width. With *top at 200 and a height of 30, the frame goes to y 170 and the next one starts
    // below that.
    const Coord2f n = FrameMeasureOrZero(frameId, Coord2f{width, 100000});
    const Coord2f size{std::min(n.x, width), n.y};
    *top -= size.y;
    FrameSetPosSize(frameId, Coord2f{x, *top}, size);
}

// A missing or hidden frame counts as zero size, so callers can add sizes without testing each
// child, and can read a height of 0 as absent.
Coord2f NcNative(uint32_t frameId, Coord2f max) {
    return frameId && FrameIsShown(frameId) ? FrameMeasureOrZero(frameId, max) : Coord2f{0, 0};
}

// The number is passed as parameter 1 of the text and is ignored when withNumber is false.
void NcSetText(uint32_t frameId, uint32_t textId, bool withNumber, uint32_t number) {
    if (!frameId)
        return;
    const TextCoded coded = withNumber ? TextEncodeStrWithParams(textId, {TextParam::Number(1, number)})
                                       : TextEncodeStr(textId);
    CtlTextSetCodedText(frameId, coded.words);
}

}  // namespace

// ---- the rules ----

bool NameCreatorYotd() { return ParamGetFlag(PARAM_FLAG_YOTD) != 0; }

// The yotd flag wins over the creator type. Otherwise the first mode listed for the type is taken,
// and English when the list is null or empty.
uint32_t NameCreatorMode(uint32_t creatorType, bool yotd) {
    if (yotd)
        return NAME_MODE_CHS;
    unsigned count = 0;
    const uint32_t* modes = GmNameGetModesForType(creatorType, 1, &count);
    return modes && count ? modes[0] : NAME_MODE_ENGLISH;
}

// Validates the text and marks the characters that are not accepted. The validator writes its
// version of the name into a buffer, and each typed character is then compared with that copy by
// position. A null text is checked as an empty one and gives no marks.
void NameCreatorCheck(uint32_t creatorType, uint32_t nameMode, const char16_t* text, NameCreatorCheckResult* out) {
    unsigned cchMin = 0, cchMax = 0;
    GmNameGetLimits(creatorType, nameMode, &cchMin, &cchMax);
    TArray<char16_t> copy;
    copy.SetCount(cchMax + 1);
    // The zero fill keeps the copy terminated wherever the validator stops writing, which the
    // length count below depends on.
    std::fill(copy.begin(), copy.end(), char16_t{0});
    unsigned vacant = 0;
    out->failed = 0;
    GmNameValidate(creatorType, copy.Data(), text ? text : u"", cchMax + 1, nameMode, &out->failed, &vacant);
    out->vacant = vacant;
    uint32_t copyLength = 0;
    // The bound on Count ends the search even if the buffer was filled to its last place.
    while (copyLength < copy.Count() && copy[copyLength])
        ++copyLength;
    out->marks.Clear();
    // One mark per typed character. If five characters come back as a copy of three, positions 3
    // and 4 are marked because they lie past its end; within the copy, a position is marked where
    // it holds NAME_REJECTED_CHAR.
    for (uint32_t i = 0; text && text[i]; ++i)
        out->marks.Add(i >= copyLength || copy[i] == NAME_REJECTED_CHAR ? 1u : 0u);
}

// Maps a checklist row to its rule flags. Row 2 covers three of them, 0xB0 together, so failing
// any one fails the row. The 0 at the end belongs to a row without a rule flag, and a row out of
// range gives 0 too.
uint32_t NameCreatorRowBits(uint32_t row) {
    static constexpr uint32_t BITS[NAME_CREATOR_RULE_CHECKS] = {0x01, 0x02, 0x10 | 0x20 | 0x80, 0x04, 0x08, 0x40, 0};
    return row < NAME_CREATOR_RULE_CHECKS ? BITS[row] : 0;
}

uint32_t NameCreatorRowText(uint32_t row, uint32_t nameMode, uint32_t creatorType, uint32_t state) {
    // Handled before the mode test because the availability text does not depend on the mode. It
    // has three states, and larger values are clamped to 2.
    if (row == NAME_CREATOR_ROW_AVAILABLE) {
        static constexpr uint32_t AVAILABLE[3] = {237374, 237373, 237376};
        return AVAILABLE[std::min(state, 2u)];
    }
    // Must precede the tables below, which are indexed by the mode.
    if (nameMode >= NAME_MODES)
        return NC_TEXT_NO_MODE;
    const bool passed = state != 0;
    // {passed, failed} by row, and by mode for rows 2 and 3.
    static constexpr uint32_t CHARS[NAME_MODES][2] = {
        {49159, 46729}, {49501, 49063}, {47958, 48983}, {48438, 46385}, {48260, 46740}};
    // A pair of zeros means that the mode has no text for this row.
    static constexpr uint32_t NATIVE[NAME_MODES][2] = {{48186, 47118}, {47736, 48552}, {0, 0}, {46435, 48738},
                                                       {48912, 47113}};
    switch (row) {
        case 0: return passed ? 48874 : 48556;
        case 1: return passed ? 48382 : 47565;
        case 2:
            // Creator type 5 has its own pair of texts here, whatever the mode.
            if (creatorType == 5)
                return passed ? 46632 : 46687;
            return CHARS[nameMode][passed ? 0 : 1];
        case 3: return NATIVE[nameMode][passed ? 0 : 1];
        case 4: return passed ? 46326 : 47690;
        case 5: return passed ? 47653 : 46314;
        default: return 0;
    }
}

// Builds a bit set with one bit per row to show. A row appears when at least one of its flags
// applies: flags 0x01 and 0x20 select rows 0 and 2, which gives 5. The availability row has no
// flag and is added by the caller's choice.
uint32_t NameCreatorRows(uint32_t creatorType, uint32_t nameMode, bool availability) {
    const uint32_t flags = GmNameGetRuleFlags(creatorType, nameMode);
    uint32_t rows = 0;
    for (uint32_t row = 0; row < NAME_CREATOR_ROW_AVAILABLE; ++row)
        if (flags & NameCreatorRowBits(row))
            rows |= 1u << row;
    if (availability)
        rows |= 1u << NAME_CREATOR_ROW_AVAILABLE;
    return rows;
}

// Excess length takes precedence over vacant places. The summary names no other broken rule; those
// show in their rows.
uint32_t NameCreatorSummaryText(uint32_t failed, uint32_t vacant) {
    if (failed & NAME_RULE_FLAG_MAXIMUM_CHARS)
        return NC_TEXT_SUMMARY_TOO_LONG;
    return vacant ? NC_TEXT_SUMMARY_VACANT : NC_TEXT_SUMMARY_OK;
}

// Returns 0 for no hint: for creator type 5, for mode 0 and for a mode out of range. Refresh hides
// the hint line on 0.
uint32_t NameCreatorModeHint(uint32_t creatorType, uint32_t nameMode) {
    static constexpr uint32_t HINTS[NAME_MODES] = {0, 46590, 47588, 49306, 46636};
    if (creatorType == 5 || nameMode >= NAME_MODES)
        return 0;
    return HINTS[nameMode];
}

// ---- the entry ----

void CNameCreatorEntry::OnCreate(void* createParam) {
    // The create parameter has to be a pointer to the host interface itself, since the cast from
    // void* adjusts nothing. It may be null.
    m_host = static_cast<INameCreatorEntryHost*>(createParam);
    const uint32_t code = FrameGetChildCode(m_frameId);
    m_type = m_host ? m_host->CreatorType(code, this) : 0;
    ASSERTMSG(m_type < NAME_CREATOR_TYPES, "creatorType < NAME_CREATOR_TYPES");
    if (m_type >= NAME_CREATOR_TYPES)
        m_type = 0;
    // The list comes first because it settles m_mode, which decides the styles and the length
    // limit of the edit box.
    BuildModeList();
    BuildEdit();
}

void CNameCreatorEntry::BuildModeList() {
    const bool yotd = NameCreatorYotd();
    const uint32_t list = FrameCreate(m_frameId, 48, NAME_CREATOR_ENTRY_CHILD_MODES, CtlDropListStdProc, nullptr);
    const uint32_t label = FrameCreate(m_frameId, 48, NAME_CREATOR_ENTRY_CHILD_MODE_LABEL, CtlTextProc, nullptr);
    NcSetText(label, NAME_CREATOR_TEXT_MODE_LABEL, false, 0);
    unsigned count = 0;
    const uint32_t* modes =
        GmNameGetModesForType(m_type, yotd ? NAME_CREATOR_MODE_LIST_YOTD : NAME_CREATOR_MODE_LIST, &count);
    ASSERTMSG(modes, "nameModes");
    ASSERTMSG(count, "nameModeCount");
    // NAME_MODES serves as the mark for no usable mode found; real modes are smaller.
    uint32_t first = NAME_MODES;
    for (unsigned i = 0; modes && i < count; ++i) {
        if (modes[i] >= NAME_MODES)
            continue;
        // The mode number is the entry's value, so a later selection gives back the mode directly,
        // even when some modes were skipped.
        if (list)
            CtlDropListAddText(list, static_cast<int32_t>(modes[i]), TextEncodeStr(NAME_CREATOR_TEXT_MODES[modes[i]]));
        if (first == NAME_MODES)
            first = modes[i];
    }
    // "yotd" checks in mode 0 whatever the list holds; otherwise the list's
    // first mode is the one in use.
    m_mode = yotd || first == NAME_MODES ? NameCreatorMode(m_type, yotd) : first;
    // m_mode is already set, so a notification for this selection normally finds no change. Under
    // yotd the two may differ, and SelectNameMode then refuses the switch.
    if (list && first != NAME_MODES)
        CtlDropListSetSelection(list, static_cast<int32_t>(first));
    // A list that offers a mode stays out of sight with its label: the
    // mode is chosen for the player.
    const bool offered = first != NAME_MODES;
    FrameShow(list, !offered);
    FrameShow(label, !offered);
}

// Replaces the edit box, because its styles are given at creation and depend on the mode. The
// typed text is not carried over, and the closing Check brings the stored results in line with the
// new box.
void CNameCreatorEntry::BuildEdit() {
    FrameDestroyIfValid(GetEdit());
    const uint32_t flags = GmNameGetRuleFlags(m_type, m_mode);
    uint32_t client = m_host ? m_host->ClientEditStyles(FrameGetChildCode(m_frameId), this) : 0;
    ASSERTMSG(!(client & ~NC_ALLOWED_CLIENT_STYLES), "!IS_TRUE(clientStyles & ~allowedClientStyles)");
    client &= NC_ALLOWED_CLIENT_STYLES;
    // The flags pick the style bits: a rule that forbids punctuation or digits leaves out the
    // matching bit. With none of the three flags set the result is 0x12E00 with 0x400000 and
    // 0x80000, or 0x492E00, before the host's bits and 0x30.
    uint32_t style = (flags & NAME_RULE_FLAG_ANY_CASE) ? 0x12200 : 0x12E00;
    if (!(flags & NAME_RULE_FLAG_NO_PUNCTUATION))
        style |= 0x400000;
    if (!(flags & NAME_RULE_FLAG_NO_DIGITS))
        style |= 0x80000;
    const uint32_t edit =
        FrameCreate(m_frameId, style | client | 0x30, NAME_CREATOR_ENTRY_CHILD_EDIT, CtlEditBoxProc, nullptr);
    // The box takes slightly more than the rules allow, so that an overlong name can be typed,
    // marked and reported instead of being cut off silently.
    unsigned cchMin = 0, cchMax = 0;
    GmNameGetLimits(m_type, m_mode, &cchMin, &cchMax);
    // The edit's limit counts the terminator: cchMax + 3 characters fit.
    CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, cchMax + NAME_CREATOR_EXTRA_CHARS + 1);
    // A new box does not know the font set earlier through SetFont, so the kept value is applied
    // again.
    CtlEditSetFont(edit, m_font);
    Check();
}

// Refreshes the stored results and the marks in the box. It tells the host nothing; callers that
// need that do it afterwards, when the results are current. Vacant places do not affect m_valid.
// Without an edit box an empty text is checked.
void CNameCreatorEntry::Check() {
    TArray<char16_t> text;
    GetText(&text);
    NameCreatorCheckResult result;
    NameCreatorCheck(m_type, m_mode, text.Data(), &result);
    m_failed = result.failed;
    m_vacant = result.vacant;
    m_valid = m_failed == 0;
    if (const uint32_t edit = GetEdit()) {
        // The marks point into a local result, so they are valid only while the message is being
        // sent.
        CtlEditHighlights marks{result.marks.Count(), result.marks.Data()};
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_HIGHLIGHTS, &marks, nullptr);
    }
}

// The array ends with a terminator on return, even when there is no edit box: an empty array gets
// a single 0. Check relies on this when it passes the bare pointer on.
void CNameCreatorEntry::GetText(TArray<char16_t>* text) const {
    text->Clear();
    if (const uint32_t edit = GetEdit())
        CtlEditGetTextArray(edit, text);
    if (!text->Count() || text->Data()[text->Count() - 1])
        text->Add(0);
}

uint32_t CNameCreatorEntry::GetTextLength() const {
    const uint32_t edit = GetEdit();
    return edit ? CtlEditGetTextLength(edit) : 0;
}

void CNameCreatorEntry::Focus() {
    if (const uint32_t edit = GetEdit())
        FrameSetFocus(edit);
}

// Null clears the text. The direct call to Check makes the results current on return, whether or
// not the box sends a change notification.
void CNameCreatorEntry::SetText(const char16_t* text) {
    if (const uint32_t edit = GetEdit())
        CtlEditSetText(edit, text ? text : u"");
    Check();
}

void CNameCreatorEntry::SetFont(int32_t font) {
    m_font = font;
    if (const uint32_t edit = GetEdit())
        CtlEditSetFont(edit, font);
}

// Switches the mode and rebuilds the box, which empties it. A mode out of range is ignored, and
// under yotd the mode is fixed.
void CNameCreatorEntry::SelectNameMode(uint32_t mode) {
    if (mode >= NAME_MODES || NameCreatorYotd())
        return;
    // Has to happen before the list selection: the notification handler compares the chosen mode
    // with m_mode and would otherwise call this method again.
    m_mode = mode;
    // The list shows the mode in use (its notification finds it so).
    if (const uint32_t list = GetModeList(); list && CtlDropListHasEntry(list, static_cast<int32_t>(mode)))
        CtlDropListSetSelection(list, static_cast<int32_t>(mode));
    BuildEdit();
    FrameInvalidateMeasure(m_frameId);
    // The host is told last, when the new box has been checked, so the flags it reads belong to
    // the new mode.
    if (m_host)
        m_host->NameModeChanged(FrameGetChildCode(m_frameId), this, mode);
}

// Returns 0 when the label is hidden, which both layout methods take as no mode row. Otherwise it
// is the taller of label and list plus a quarter line: heights of 18 and 24 with a line of 16 give
// 28.
float CNameCreatorEntry::ModeRowHeight(float width) const {
    const uint32_t label = GetModeLabel();
    if (!label || !FrameIsShown(label))
        return 0;
    const Coord2f l = NcNative(label, Coord2f{width, 100000});
    const Coord2f m = NcNative(GetModeList(), Coord2f{std::max(width - l.x, 0.0f), 100000});
    return std::max(l.y, m.y) + 0.25f * NcLineHeight();
}

// Asks for at least NAME_CREATOR_EDIT_MAX_WIDTH and goes below that only when less is offered. The
// mode row's height is taken off before the edit box is measured.
void CNameCreatorEntry::OnMeasure(FrameMeasureRecord* record) {
    const float top = ModeRowHeight(record->maxWidth);
    const Coord2f edit = NcNative(GetEdit(), Coord2f{std::min(record->maxWidth, NAME_CREATOR_EDIT_MAX_WIDTH),
                                                     std::max(record->maxHeight - top, 0.0f)});
    *record->nativeSize =
        Coord2f{std::min(std::max(edit.x, NAME_CREATOR_EDIT_MAX_WIDTH), record->maxWidth), top + edit.y};
}

void CNameCreatorEntry::OnArrange(FrameArrangeRecord* record) {
    Rect2f rest = record->content;
    const float width = rest.x1 - rest.x0;
    if (const float top = ModeRowHeight(width)) {
        // The label and the list side by side at the top-left (y grows upwards).
        const uint32_t label = GetModeLabel();
        const Coord2f l = NcNative(label, Coord2f{width, 100000});
        FrameSetPosSize(label, Coord2f{rest.x0, rest.y1 - l.y}, l);
        const Coord2f m = NcNative(GetModeList(), Coord2f{std::max(width - l.x, 0.0f), 100000});
        FrameSetPosSize(GetModeList(), Coord2f{rest.x0 + l.x, rest.y1 - m.y}, m);
        // The edit box gets what is left below the mode row. In a frame shorter than that row, the
        // clamp leaves it zero height rather than a negative one.
        rest.y1 = std::max(rest.y1 - top, rest.y0);
    }
    if (const uint32_t edit = GetEdit())
        FrameSetRect(edit, rest);
}

void CNameCreatorEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    const uint32_t code = FrameGetChildCode(m_frameId);
    switch (msgId) {
        case FRAME_MSG_ENABLE:
            // Children follow the enabled state of this frame.
            for (const uint32_t child : {GetModeList(), GetModeLabel(), GetEdit()})
                if (child)
                    FrameEnable(child, FrameIsEnabled(m_frameId));
            break;
        case FRAME_MSG_FOCUS:
            // Focus given to the entry is handed on to the edit box. The check runs before the
            // host is told, so a host that reads the results sees current ones.
            if (FrameHasKeyFocus(m_frameId)) {
                Focus();
                Check();
                if (m_host)
                    m_host->TextChanged(code, this);
            }
            break;
        case FRAME_MSG_NOTIFY: {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            if (record->childCode == NAME_CREATOR_ENTRY_CHILD_MODES) {
                // The player's choice of another mode: a new box.
                int32_t mode = -1;
                // Only a real change rebuilds the box; choosing the mode already in use would
                // otherwise throw away the typed name.
                if (record->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION &&
                    CtlDropListGetSelection(GetModeList(), &mode) && mode >= 0 &&
                    static_cast<uint32_t>(mode) != m_mode)
                    SelectNameMode(static_cast<uint32_t>(mode));
                break;
            }
            if (record->childCode != NAME_CREATOR_ENTRY_CHILD_EDIT)
                break;
            if (record->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                // Check must run first, because the host's reaction refreshes the checklist from
                // the results stored here.
                Check();
                if (m_host)
                    m_host->TextChanged(code, this);
            } else if (record->notifyId == CTL_EDIT_NOTIFY_ENTER && m_host) {
                // Enter is passed on whatever the result of the check, so the host has to decide
                // whether the name will do.
                m_host->EnterPressed(code, this);
            } else if (record->notifyId == CTL_EDIT_NOTIFY_TAB && m_host) {
                m_host->EditNotify(code, this);
            }
            break;
        }
        default: break;
    }
}

// ---- the checklist ----

void CNameCreatorRules::OnCreate(void* createParam) {
    m_host = static_cast<INameCreatorRulesHost*>(createParam);
    // Both texts have to exist before Refresh, which looks them up by code to fill them.
    FrameCreate(m_frameId, 48, NAME_CREATOR_RULES_CHILD_HINT, CtlTextProc, nullptr);
    FrameCreate(m_frameId, 48, NAME_CREATOR_RULES_CHILD_SUMMARY, CtlTextProc, nullptr);
    Refresh();
}

void CNameCreatorRules::SetNameMode(uint32_t mode) {
    ASSERTMSG(mode < NAME_MODES, "nameMode < NAME_MODES");
    if (mode >= NAME_MODES)
        return;
    m_mode = mode;
    Refresh();
}

// Rebuilds the display from the host's current answers. Existing rows are hidden first and the
// needed ones shown again, so a row left over from another mode disappears. Rows are created when
// first needed and then kept.
void CNameCreatorRules::Refresh() {
    for (uint32_t row = 0; row < NAME_CREATOR_RULE_CHECKS; ++row)
        if (const uint32_t frame = GetRow(row))
            FrameShow(frame, false);
    const uint32_t type = m_host ? m_host->CreatorType() : 0;
    const bool availability = m_host && m_host->ShowAvailability();
    // Without a host every flag counts as failed, so no row can claim that a rule is met.
    const uint32_t failed = m_host ? m_host->FailedRuleFlags() : 0xFFFFFFFF;
    const uint32_t vacant = m_host ? m_host->VacantCount() : 0;
    const uint32_t rows = m_mode < NAME_MODES ? NameCreatorRows(type, m_mode, availability) : 0;
    for (uint32_t row = 0; row < NAME_CREATOR_RULE_CHECKS; ++row) {
        if (!(rows >> row & 1))
            continue;
        uint32_t frame = GetRow(row);
        if (!frame) {
            // The parameter lives only in this block; the row copies both values while it is being
            // created.
            CNameCreatorRuleRow::Param param{row, type};
            frame = FrameCreate(m_frameId, 48, NAME_CREATOR_RULES_CHILD_ROW + row, NameCreatorRuleRowProc, &param);
        }
        auto* r = static_cast<CNameCreatorRuleRow*>(FrameGetInstance(frame));
        if (!r)
            continue;
        FrameShow(frame, true);
        r->SetNameMode(m_mode);
        // m_host is not null here: this row is selected only when availability is true, and that
        // requires a host. For other rows, any shared bit means failed: flag 0x20 fails row 2,
        // whose mask is 0xB0.
        if (row == NAME_CREATOR_ROW_AVAILABLE)
            r->SetAvailability(m_host->AvailabilityState());
        else
            r->SetPassed(!(failed & NameCreatorRowBits(row)));
    }
    const uint32_t summaryText = NameCreatorSummaryText(failed, vacant);
    // The number is handed over only for the vacant text.
    NcSetText(FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_SUMMARY), summaryText,
            summaryText == NC_TEXT_SUMMARY_VACANT, vacant);
    const uint32_t hint = FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_HINT);
    const uint32_t hintText = NameCreatorModeHint(type, m_mode);
    const bool wasShown = hint && FrameIsShown(hint);
    if (hint) {
        if (hintText)
            NcSetText(hint, hintText, false, 0);
        FrameShow(hint, hintText != 0);
    }
    // The hint appearing or going changes the height of the whole checklist, so it is measured
    // again. The arrangement is redone in either case.
    if (wasShown != (hintText != 0))
        FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Has to add up the same gaps as OnArrange: a full line before the hint and half a line before
// each row. With a line of 16, a summary and a hint of 20 each and two rows of 16 give 20 + 36 +
// 48 = 104.
void CNameCreatorRules::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f max{record->maxWidth, record->maxHeight};
    const float F = NcLineHeight();
    Coord2f size = NcNative(FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_SUMMARY), max);
    if (const Coord2f hint = NcNative(FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_HINT), max); hint.y > 0) {
        size.x = std::max(size.x, hint.x);
        size.y += F + hint.y;
    }
    for (uint32_t row = 0; row < NAME_CREATOR_RULE_CHECKS; ++row)
        if (const Coord2f r = NcNative(GetRow(row), max); r.y > 0) {
            size.x = std::max(size.x, r.x);
            size.y += 0.5f * F + r.y;
        }
    *record->nativeSize = size;
}

void CNameCreatorRules::OnArrange(FrameArrangeRecord* record) {
    const float F = NcLineHeight(), width = record->width;
    // Starts at the full height and works down, since y grows upwards.
    float top = record->height;
    NcStackBelow(FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_SUMMARY), 0, width, &top);
    if (const uint32_t hint = FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_HINT); hint && FrameIsShown(hint)) {
        top -= F;
        NcStackBelow(hint, 0, width, &top);
    }
    for (uint32_t row = 0; row < NAME_CREATOR_RULE_CHECKS; ++row)
        if (const uint32_t frame = GetRow(row); frame && FrameIsShown(frame)) {
            top -= 0.5f * F;
            NcStackBelow(frame, 0, width, &top);
        }
}

// ---- a rule row ----

void CNameCreatorRuleRow::OnCreate(void* createParam) {
    // The parameter is required, but a null one falls back to row 0 and type 0. An excessive row
    // is clamped to the last one after the assertion.
    ASSERTMSG(createParam, "msg.createParam");
    const auto* param = static_cast<const Param*>(createParam);
    m_row = param ? param->row : 0;
    m_type = param ? param->creatorType : 0;
    ASSERTMSG(m_type < NAME_CREATOR_TYPES, "m_creatorType < NAME_CREATOR_TYPES");
    ASSERTMSG(m_row < NAME_CREATOR_RULE_CHECKS, "m_rulesCheck < RULE_CHECKS");
    m_row = std::min(m_row, NAME_CREATOR_RULE_CHECKS - 1);
    FrameCreate(m_frameId, 48, 1, CtlTextProc, nullptr);
    Redraw();
}

void CNameCreatorRuleRow::OnDestroy() { CtlArtForget(m_frameId); }

// NAME_MODES itself is accepted and means that no mode is chosen; NameCreatorRowText then gives
// its text for that case.
void CNameCreatorRuleRow::SetNameMode(uint32_t mode) {
    ASSERTMSG(mode <= NAME_MODES, "nameMode <= NAME_MODES");
    if (mode == m_mode)
        return;
    m_mode = mode;
    Redraw();
}

// For the rule rows, with state 0 for failed and 1 for passed. An unchanged state returns early,
// which spares a redraw each time the checklist refreshes while typing.
void CNameCreatorRuleRow::SetPassed(bool passed) {
    ASSERTMSG(m_row != NAME_CREATOR_ROW_AVAILABLE, "m_rulesCheck != RULES_CHECK_NAME_AVAILABLE");
    if (m_state == static_cast<uint32_t>(passed))
        return;
    m_state = passed;
    Redraw();
}

void CNameCreatorRuleRow::SetAvailability(uint32_t state) {
    ASSERTMSG(m_row == NAME_CREATOR_ROW_AVAILABLE, "m_rulesCheck == RULES_CHECK_NAME_AVAILABLE");
    // Clamped to the three states that have a text and an icon.
    state = std::min(state, 2u);
    if (state == m_state)
        return;
    m_state = state;
    Redraw();
}

void CNameCreatorRuleRow::Redraw() {
    m_text = NameCreatorRowText(m_row, m_mode, m_type, m_state);
    unsigned cchMin = 0, cchMax = 0;
    GmNameGetLimits(m_type, m_mode, &cchMin, &cchMax);
    // Only the first two rows carry a number, the longest length in row 0 and the shortest in row
    // 1. Without a valid mode the text is the one for no mode, which gets none.
    const bool number = m_mode < NAME_MODES && m_row < 2;
    NcSetText(FrameGetChild(m_frameId, 1), m_text, number, m_row == 0 ? cchMax : cchMin);
    FrameInvalidate(m_frameId);
    // Another text may wrap differently and need a different height, while the call above covers
    // the icon, which follows the state.
    FrameInvalidateMeasure(m_frameId);
}

// The text gets the width beside the 16 wide icon and a gap of 4, and the row is at least as high
// as the icon: a text of 100 by 12 gives 120 by 16.
void CNameCreatorRuleRow::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f text = NcNative(FrameGetChild(m_frameId, 1), Coord2f{record->maxWidth - NC_ROW_ICON - 4, record->maxHeight});
    *record->nativeSize = Coord2f{NC_ROW_ICON + 4 + text.x, std::max(NC_ROW_ICON, text.y)};
}

void CNameCreatorRuleRow::OnArrange(FrameArrangeRecord* record) {
    // The text right of the icon, centred on the row.
    if (const uint32_t text = FrameGetChild(m_frameId, 1)) {
        const float x = NC_ROW_ICON + 4;
        // Measured again with the width really granted, which may be less than was asked for.
        const Coord2f n = FrameMeasureOrZero(text, Coord2f{std::max(record->width - x, 0.0f), record->height});
        FrameSetPosSize(text, Coord2f{x, (record->height - n.y) / 2}, n);
    }
}

void CNameCreatorRuleRow::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT)
        return;
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    CtlArtBeginContent(m_frameId);
    // States 0 and 1 come from SetPassed or SetAvailability; the waiting art is reached only
    // through an availability state of 2.
    const uint32_t art = m_state == 0   ? NAME_CREATOR_ART_FAILED
                         : m_state == 1 ? NAME_CREATOR_ART_PASSED
                                        : NAME_CREATOR_ART_WAITING;
    // The icon is centred on the row's height: for y from 0 to 30 the centre is 15, and the icon
    // reaches from 7 to 23.
    const float cy = (r.y0 + r.y1) / 2;
    AgentStatus::AsDrawArtWhole(m_frameId, 0, Rect2f{r.x0, cy - NC_ROW_ICON / 2, r.x0 + NC_ROW_ICON, cy + NC_ROW_ICON / 2},
                                0xFFFFFFFF, art, Coord2f{32, 32});
}

// ---- the two joined ----

CNameCreatorEntry* CNameCreator::GetEntry() const {
    const uint32_t child = FrameGetChild(m_frameId, NAME_CREATOR_CHILD_ENTRY);
    return child ? static_cast<CNameCreatorEntry*>(FrameGetInstance(child)) : nullptr;
}

CNameCreatorRules* CNameCreator::GetRules() const {
    const uint32_t child = FrameGetChild(m_frameId, NAME_CREATOR_CHILD_RULES);
    return child ? static_cast<CNameCreatorRules*>(FrameGetInstance(child)) : nullptr;
}

// The type comes from the host, or from the parent through a notification that fills in the value.
// It is settled before the children are created, because both ask for it during their own
// creation. A type out of range becomes 0.
void CNameCreator::OnCreate(void* createParam) {
    m_host = static_cast<INameCreatorHost*>(createParam);
    if (m_host) {
        m_type = m_host->CreatorType();
    } else {
        uint32_t type = 0;
        FrameNotify(m_frameId, NAME_CREATOR_NOTIFY_TYPE, 0, &type);
        m_type = type;
    }
    if (m_type >= NAME_CREATOR_TYPES)
        m_type = 0;
    // The cast to the interface matters: the child turns the void pointer back into exactly that
    // type. The entry is created first, as the checklist reads its results as soon as it exists.
    FrameCreate(m_frameId, 304, NAME_CREATOR_CHILD_ENTRY, NameCreatorEntryProc, static_cast<INameCreatorEntryHost*>(this));
    FrameCreate(m_frameId, 304, NAME_CREATOR_CHILD_RULES, NameCreatorRulesProc, static_cast<INameCreatorRulesHost*>(this));
    // The entry announces a mode only when it is switched later, so the checklist gets its first
    // one here.
    if (CNameCreatorRules* rules = GetRules())
        rules->SetNameMode(NameCreatorYotd() ? NAME_MODE_CHS : NAME_MODE_ENGLISH);
}

// The owner hears of the change before the checklist refreshes, so whatever it alters in response
// is already in place when the rows are read.
void CNameCreator::TextChanged(uint32_t, CNameCreatorEntry*) {
    if (m_host)
        m_host->TextChanged();
    else
        FrameNotify(m_frameId, NAME_CREATOR_NOTIFY_CHANGED, 0, nullptr);
    if (CNameCreatorRules* rules = GetRules())
        rules->Refresh();
}

void CNameCreator::EnterPressed(uint32_t, CNameCreatorEntry*) {
    if (m_host)
        m_host->EnterPressed();
    else
        FrameNotify(m_frameId, NAME_CREATOR_NOTIFY_ENTER, 0, nullptr);
}

// The entry has already rebuilt and checked its box at this point, so the refresh inside
// SetNameMode shows results for the new mode. The owner is not told.
void CNameCreator::NameModeChanged(uint32_t, CNameCreatorEntry*, uint32_t mode) {
    if (CNameCreatorRules* rules = GetRules())
        rules->SetNameMode(mode);
}

// Without an entry every flag is set, so the checklist shows its rules as failed rather than met.
uint32_t CNameCreator::FailedRuleFlags() {
    const CNameCreatorEntry* entry = GetEntry();
    return entry ? entry->GetFailedRuleFlags() : 0xFFFFFFFF;
}

uint32_t CNameCreator::VacantCount() {
    const CNameCreatorEntry* entry = GetEntry();
    return entry ? entry->GetVacantCount() : 0;
}

// The half line between the parts is the same gap that OnArrange leaves; the two have to change
// together.
void CNameCreator::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f max{record->maxWidth, record->maxHeight};
    const Coord2f entry = NcNative(FrameGetChild(m_frameId, NAME_CREATOR_CHILD_ENTRY), max);
    const Coord2f rules = NcNative(FrameGetChild(m_frameId, NAME_CREATOR_CHILD_RULES), max);
    *record->nativeSize = Coord2f{std::max(entry.x, rules.x), entry.y + 0.5f * NcLineHeight() + rules.y};
}

void CNameCreator::OnArrange(FrameArrangeRecord* record) {
    float top = record->height;
    NcStackBelow(FrameGetChild(m_frameId, NAME_CREATOR_CHILD_ENTRY), 0, record->width, &top);
    top -= 0.5f * NcLineHeight();
    NcStackBelow(FrameGetChild(m_frameId, NAME_CREATOR_CHILD_RULES), 0, record->width, &top);
}

void CNameCreator::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    CNameCreatorEntry* entry = GetEntry();
    switch (msgId) {
        case FRAME_MSG_ENABLE:
            for (uint32_t code : {NAME_CREATOR_CHILD_ENTRY, NAME_CREATOR_CHILD_RULES})
                if (const uint32_t child = FrameGetChild(m_frameId, code))
                    FrameEnable(child, FrameIsEnabled(m_frameId));
            break;
        case FRAME_MSG_FOCUS:
            // Focus goes straight to the entry's edit box; the checklist takes none.
            if (entry && FrameHasKeyFocus(m_frameId))
                entry->Focus();
            break;
        default: (void)in, (void)out; break;
    }
}

// ---- the procedures ----

void NameCreatorEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // GetEntry casts the child's instance to this class, so procedure and class have to stay
    // paired.
    TCtlInstance<CNameCreatorEntry>::Proc(hdr, in, out);
}
void NameCreatorRulesProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CNameCreatorRules>::Proc(hdr, in, out);
}
void NameCreatorRuleRowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Refresh casts each row's instance to this class in the same way.
    TCtlInstance<CNameCreatorRuleRow>::Proc(hdr, in, out);
}
void NameCreatorProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CNameCreator>::Proc(hdr, in, out); }

}  // namespace Ui
