// The doll-button grid: the choices of one option as pictures of the
// character with each choice, in a grid that scrolls by whole pages of
// columns.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Content/ContentTypes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/World/Item/ItemConst.h"

namespace {

// The grid and each doll take mouse input with this mask, while the arrows, and the number label
// inside a doll, are given 0.
constexpr uint32_t CA_DOLL_MOUSE_INPUT = 0x11F;
constexpr uint32_t CA_DOLL_TOOLTIP_CHILD = 1;
// Used for both the in and the out time of a doll's selection and hover wipes.
constexpr float CA_DOLL_WIPE_SECONDS = 0.3f;
// A column at the edge of the grid, fading in or out during a scroll, accepts input only above
// this opacity; see Layout.
constexpr float CA_DOLL_INPUT_OPACITY = 0.9f;
// The first column starts at arrow width plus margin, 64 + 10 = 74. CA_DOLL_SIDE is spare width in
// the measure and in the column count.
constexpr float CA_DOLL_ARROW_WIDTH = 64, CA_DOLL_MARGIN = 10, CA_DOLL_SIDE = 20;
// GetSize picks one of these by m_sizeKind, and the doll's stage is created at the same size, so
// the layout cell and the rendered picture agree.
constexpr Coord2f CA_DOLL_FULL{128, 180}, CA_DOLL_HEAD{128, 128};
// Bounds the local index arrays in Populate as well as m_count; raising one without the other
// would overrun or drop choices.
constexpr uint32_t CA_DOLL_MOST = 64;
// The adjustment type for which the grid holds two dolls, one per sex, in place of a token list.
constexpr uint32_t CA_ADJUST_SEX = 39;
// The composite's flags (its extra and main models, low resolution).
constexpr uint32_t CA_DOLL_COMPOSITE_FLAGS =
    COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL | COMPOSITE_CREATE_LOW_RESOLUTION;

// Switches both the flag that marks an entry as offered and the sort key used in Populate. While
// it returns false, the plain flag and sortKey apply.
bool CaDollYotd() { return false; }

// Whether a list entry is offered in the mode.
bool CaEntryOffered(uint32_t flags, uint32_t mode) {
    // All the include bits must be set and none of the exclude bits. Change-only entries are
    // therefore left out in create mode and kept in other modes, where exclude is 0.
    const uint32_t include = CaDollYotd() ? Content::CHAR_CREATE_ENTRY_OFFERED_YOTD : Content::CHAR_CREATE_ENTRY_OFFERED;
    const uint32_t exclude = mode == CHAR_APPEARANCE_MODE_CREATE ? Content::CHAR_CREATE_ENTRY_CHANGE_ONLY : 0;
    return (flags & include) == include && (flags & exclude) == 0;
}

// The composite index of a token in the race's list of the byte (the
// list's own index when the composite data does not know it).
uint8_t CaCompositeIndexOf(uint32_t byte, uint64_t token, Token64 race, uint8_t fallback) {
    // Numbers are stripped from both sides before comparing, because the number is a separate part
    // of the choice: Populate stores it as the second value.
    const Token64 bare = Token64(token).WithNumber(0);
    unsigned count = 0;
    // Stays null for bytes without a composite list, which skips the search below and returns the
    // fallback.
    Token64 (*get)(unsigned, Token64) = nullptr;
    switch (byte) {
    case 0: count = CompositeGetBeardCount(race), get = CompositeGetBeard; break;
    case 4: count = CompositeGetEarsCount(race), get = CompositeGetEars; break;
    case 12: count = CompositeGetFaceCount(race), get = CompositeGetFace; break;
    case 16: count = CompositeGetHairCount(race), get = CompositeGetHair; break;
    default: break;
    }
    // The limit of 256 keeps the index within the uint8_t that is returned.
    for (unsigned i = 0; get && i < count && i < 256; ++i)
        if (get(i, race).WithNumber(0) == bare)
            return static_cast<uint8_t>(i);
    return fallback;
}

}  // namespace

// ================================ the grid ==================================

void CCharAppearanceDollButtons::OnCreate(void*) { m_owner = static_cast<CCharAppearanceOption*>(m_notifyTarget); }

// Runs once per grid, as the assert on m_content demands. The steps depend on each other: the
// count decides how many dolls are created, the first doll gives the cell size for UpdateCounts,
// and the row count found there decides the order in which Populate hands out the choices.
void CCharAppearanceDollButtons::InitOption(const CharCreateOption* option, uint32_t mode) {
    ASSERTMSG(option, "option");
    ASSERTMSG(option->GetType() == Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON,
              "option->GetType() == Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON");
    ASSERTMSG(!m_content, "!m_content");
    m_content = option;
    m_mode = mode;
    uint8_t appearance[CHAR_APPEARANCES];
    CaOptionRead(m_owner, appearance, false, 0);
    m_race = appearance[CHAR_APPEARANCE_INDEX_RACE];
    m_sex = appearance[CHAR_APPEARANCE_INDEX_SEX];
    if (m_race >= CHAR_RACES || m_sex >= CHAR_SEXES) {
        // The record may be the server's: no dolls for a race or sex no model has.
        LogPrintfA(LOG_ERROR, "Vl2: no doll buttons for race %u sex %u", m_race, m_sex);
        // CHAR_RACES serves as the mark for "no dolls"; Populate checks for it and leaves the
        // entries empty.
        m_race = CHAR_RACES;
        return;
    }
    // Must come before the children are created, since exactly m_count dolls are made and later
    // loops find them by CHAR_APPEARANCE_FIRST_DOLL + i.
    Count();
    for (uint32_t i = 0; i < m_count; ++i)
        CtlInstanceCreateChild<CCharAppearanceDollButton>(m_frameId, FRAME_STYLE_INSTANCE_PRESET, CHAR_APPEARANCE_FIRST_DOLL + i,
                                                          this);
    // The arrows are plain text frames with mouse input off; OnFrameMsg turns clicks at the grid's
    // sides into scrolling.
    for (uint32_t arrow : {CHAR_APPEARANCE_DOLL_LEFT, CHAR_APPEARANCE_DOLL_RIGHT}) {
        char16_t label[2] = {arrow == CHAR_APPEARANCE_DOLL_LEFT ? u'<' : u'>', 0};
        const uint32_t frame = FrameCreate(m_frameId, 0, arrow, CtlTextProc, nullptr);
        CtlTextSetCodedText(frame, UiLiteral(label).Data());
        FrameSetMouseInput(frame, 0);
    }
    // Needs the first doll to exist, because the cell size is read from it; without a doll it
    // returns and changes nothing.
    UpdateCounts();
    // When one page holds all the choices there is nothing to scroll to: 3 columns by 2 rows hold
    // 6, so 6 choices hide both arrows and 7 do not.
    if (m_columns * m_rows >= m_count) {
        FrameShow(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_LEFT), false);
        FrameShow(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_RIGHT), false);
    }
    FrameSetMouseInput(m_frameId, CA_DOLL_MOUSE_INPUT);
    Populate();
    FrameInvalidate(m_frameId);
}

// Applies the same offered test as Populate, but only counts. The result fixes the number of doll
// frames, so a change to the filter has to be made for both methods.
void CCharAppearanceDollButtons::Count() {
    ASSERTMSG(m_content, "m_content");
    m_count = 0;
    const uint32_t byte = CaFirstByte(m_content);
    if (m_content->adjustmentType == CA_ADJUST_SEX) {
        // One doll for each of the two sexes; no token list is consulted.
        m_count = 2;
        return;
    }
    // A sex at or past CHAR_SEX_NONE has no configuration of its own here and uses that of sex 0.
    // Populate makes the same substitution.
    const Content::CharCreateConfigDef* def = CharAppearanceConfig(m_race, m_sex < CHAR_SEX_NONE ? m_sex : 0);
    uint32_t count = 0;
    const Content::CharCreateConfigToken* tokens = ConstCharCreateTokenList(def, byte, &count);
    for (uint32_t i = 0; tokens && i < count; ++i)
        if (CaEntryOffered(tokens[i].flags, m_mode))
            ++m_count;
    // For byte 2 the offered bodies of the configuration are added to whatever the token list
    // gave.
    if (byte == 2 && def)
        for (uint32_t i = 0; i < def->bodyCount; ++i)
            if (CaEntryOffered(def->bodies[i].flags, m_mode))
                ++m_count;
    // Keeps the count within the fixed arrays of Populate.
    m_count = std::min(m_count, CA_DOLL_MOST);
}

// All dolls share one size, so the first stands for the rest. Without a doll the result is zero,
// which UpdateCounts takes as a reason to stop.
Coord2f CCharAppearanceDollButtons::ButtonSize() const {
    const uint32_t first = FrameGetChild(m_frameId, CHAR_APPEARANCE_FIRST_DOLL);
    const auto* button = first ? static_cast<const CCharAppearanceDollButton*>(FrameGetInstance(first)) : nullptr;
    return button ? button->GetSize() : Coord2f{0, 0};
}

// Fits the page to the screen. It runs on each update message, so a changed screen size or grid
// position is picked up without a separate notification.
void CCharAppearanceDollButtons::UpdateCounts() {
    const Coord2f size = ButtonSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const auto* data = static_cast<const Content::CharCreateConfigDollButton*>(m_content->data);
    // Missing data or a zero limit counts as 1, so the limits can't reduce the page to nothing.
    const uint32_t maxColumns = data && data->columns ? data->columns : 1, maxRows = data && data->rows ? data->rows : 1;
    // Outside create mode the column count stays at 2, whatever the width or the content's limit.
    uint32_t columns = 2, rows = 1;
    const Rect2f screen = FrameGetScreenRect(m_frameId);
    const Coord2f screenSize = FrameGetScreenSize();
    if (m_mode == CHAR_APPEARANCE_MODE_CREATE) {
        // Only the space to the right of the grid's left edge counts, less one extra doll width
        // and CA_DOLL_SIDE. With 128-wide dolls and 600 available, d is 600 - 148 = 452, and 452 /
        // 128 gives 3 columns before the limit. The comparison with size.x comes first, so a
        // negative d is never converted to unsigned.
        const float available = screenSize.x - screen.x0;
        const float d = available - (size.x + CA_DOLL_SIDE);
        columns = size.x > d ? 1 : std::min(static_cast<uint32_t>(d / size.x), maxColumns);
    }
    // The grid's top stays where it is: rows fit in the height above its bottom.
    const float availableHeight = screenSize.y - (screenSize.y - screen.y1);
    // The subtractions above cancel out, leaving screen.y1 as the height; the 20 equals the two
    // margins. For a height of 500 and dolls 128 high, 480 / 128 gives 3 rows before the limit.
    // When not even one doll fits, the result is 1 and the conversion of a possibly negative
    // number is skipped.
    rows = size.y > availableHeight - 2 * CA_DOLL_MARGIN ? 1
                                                       : std::min(static_cast<uint32_t>((availableHeight - 20) / size.y), maxRows);
    // Scroll, Layout and the update message divide by m_rows, so a zero must not get through.
    columns = std::max(columns, 1u);
    rows = std::max(rows, 1u);
    // Measure and arrange are invalidated only on a real change; as this runs on each update,
    // doing it unconditionally would force a new layout each time.
    if (columns != m_columns || rows != m_rows) {
        m_columns = columns, m_rows = rows;
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
        FrameInvalidate(m_frameId);
    }
}

// An index past the filled entries yields 0 for both values, which can't be told apart from a real
// choice of 0, so callers should stay within the entries.
uint8_t CCharAppearanceDollButtons::ButtonValue(uint32_t index, uint8_t* second) const {
    *second = index < m_entries.Count() ? m_entries[index].second : 0;
    return index < m_entries.Count() ? m_entries[index].value : 0;
}

// Rebuilds the entry list from the option's current look and passes each doll its own look. Entry
// k, doll k and m_selected = k all refer to the same position in the grid.
void CCharAppearanceDollButtons::Populate() {
    m_entries.Clear();
    // -1 equals no doll index, so if no choice matches the current look, the last loop leaves all
    // dolls unselected.
    m_selected = -1;
    if (m_race >= CHAR_RACES)
        return;
    uint8_t appearance[CHAR_APPEARANCES];
    CaOptionRead(m_owner, appearance, false, 0);
    const uint32_t byte = CaFirstByte(m_content), second = CaSecondByte(m_content);
    const auto button = [&](uint32_t i) {
        const uint32_t frame = FrameGetChild(m_frameId, CHAR_APPEARANCE_FIRST_DOLL + i);
        return frame ? static_cast<CCharAppearanceDollButton*>(FrameGetInstance(frame)) : nullptr;
    };
    if (m_content->adjustmentType == CA_ADJUST_SEX) {
        for (uint32_t i = 0; i < 2 && i < m_count; ++i) {
            uint8_t look[CHAR_APPEARANCES];
            CaOptionRead(m_owner, look, true, i);
            // Written over whatever look was read, so that doll i shows sex i in any case.
            look[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(i);
            m_entries.Add(Entry{static_cast<uint8_t>(i), 0, false});
            if (CCharAppearanceDollButton* doll = button(i))
                doll->SetAppearance(look, static_cast<uint8_t>(i), 0, false);
            if (appearance[CHAR_APPEARANCE_INDEX_SEX] == i)
                m_selected = static_cast<int32_t>(i);
        }
    } else {
        const uint32_t sex = appearance[CHAR_APPEARANCE_INDEX_SEX];
        const Content::CharCreateConfigDef* def = CharAppearanceConfig(m_race, sex < CHAR_SEX_NONE ? sex : 0);
        uint32_t count = 0;
        const Content::CharCreateConfigToken* tokens = ConstCharCreateTokenList(def, byte, &count);
        // With no token list n stays 0 below, and the loops that would index tokens do not run.
        if (!tokens && m_count) {
            LogPrintfA(LOG_ERROR, "Vl2: the doll buttons of byte %u have no token list", byte);
        }
        // The offered entries, sorted, then laid down the columns.
        uint32_t offered[CA_DOLL_MOST], n = 0;
        // Stops at the array size and also at the number of dolls, since an entry past m_count
        // would have no frame to show it.
        for (uint32_t i = 0; tokens && i < count && n < CA_DOLL_MOST && n < m_count; ++i)
            if (CaEntryOffered(tokens[i].flags, m_mode))
                offered[n++] = i;
        // Stable, so entries with equal keys keep the order of the content's list.
        std::stable_sort(offered, offered + n, [&](uint32_t a, uint32_t b) {
            return CaDollYotd() ? tokens[a].altSortKey < tokens[b].altSortKey : tokens[a].sortKey < tokens[b].sortKey;
        });
        uint32_t order[CA_DOLL_MOST];
        // order[k] says which of the sorted entries doll k shows, so a token is reached through
        // two lookups: with offered holding 3, 5, 8 and order[1] being 2, doll 1 shows tokens[8].
        CharAppearanceDollOrder(n, m_rows ? m_rows : 1, order);
        // For a sex without a model the token stays at its default.
        const Token64 race = m_race < CHAR_RACES && sex < CHAR_SEX_NONE ? ConstCharModelToken(m_race, sex) : Token64();
        for (uint32_t k = 0; k < n; ++k) {
            const Content::CharCreateConfigToken& entry = tokens[offered[order[k]]];
            // Byte 31 takes the entry's stored value directly. The other bytes take the
            // composite's index of the token, falling back to the entry's index in the content's
            // list.
            const bool composite = byte != 31;
            const uint8_t value = composite ? CaCompositeIndexOf(byte, entry.token, race, static_cast<uint8_t>(offered[order[k]]))
                                            : entry.value;
            // The number carried in the token becomes the second value; it is written only if the
            // option has a second byte.
            const uint8_t secondValue = composite ? static_cast<uint8_t>(Token64(entry.token).Number()) : 0;
            uint8_t look[CHAR_APPEARANCES];
            // Each doll starts from the current look and differs only in the option's own bytes,
            // so the other choices already made show on all dolls.
            std::memcpy(look, appearance, CHAR_APPEARANCES);
            // Content may name a byte outside the appearance array, in particular for an option
            // without a second one; such a byte is not written.
            if (byte < CHAR_APPEARANCES)
                look[byte] = value;
            if (second < CHAR_APPEARANCES)
                look[second] = secondValue;
            const bool changeOnly = (entry.flags & Content::CHAR_CREATE_ENTRY_CHANGE_ONLY) != 0;
            m_entries.Add(Entry{value, secondValue, changeOnly});
            if (CCharAppearanceDollButton* doll = button(k))
                doll->SetAppearance(look, value, secondValue, changeOnly);
            // Both bytes have to match, unless there is no second byte. If several entries match,
            // the last one is selected.
            if (byte < CHAR_APPEARANCES && appearance[byte] == value &&
                (second >= CHAR_APPEARANCES || appearance[second] == secondValue))
                m_selected = static_cast<int32_t>(k);
        }
    }
    // Covers all dolls, not just those given an entry, so a doll selected earlier loses its mark.
    for (uint32_t i = 0; i < m_count; ++i)
        if (CCharAppearanceDollButton* doll = button(i))
            doll->SetSelected(static_cast<int32_t>(i) == m_selected);
}

// Moves only the target; the shown position follows through Advance on later updates. The column
// count rounds up: 10 choices in 2 rows make 5 columns. With 3 visible, the furthest scroll is 2,
// so paging right from 0 goes to min(0 + 3, 2) = 2, and paging left from there goes to max(2 - 3,
// 0) = 0.
void CCharAppearanceDollButtons::Scroll(uint32_t arrow) {
    const uint32_t total = (m_count + m_rows - 1) / m_rows, visible = m_columns;
    const float most = total > visible ? static_cast<float>(total - visible) : 0.0f;
    if (arrow == CHAR_APPEARANCE_DOLL_RIGHT)
        m_scroll.target = std::min(m_scroll.target + static_cast<float>(visible), most);
    else
        m_scroll.target = std::max(m_scroll.target - static_cast<float>(visible), 0.0f);
}

// Called by a doll when it is clicked. The selection marks change at once, before the choice is
// written to the option, so the wipes start without waiting for the grid to be filled again.
void CCharAppearanceDollButtons::Select(uint32_t childCode, uint8_t value, uint8_t secondValue) {
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t frame = FrameGetChild(m_frameId, CHAR_APPEARANCE_FIRST_DOLL + i);
        if (auto* doll = frame ? static_cast<CCharAppearanceDollButton*>(FrameGetInstance(frame)) : nullptr)
            doll->SetSelected(CHAR_APPEARANCE_FIRST_DOLL + i == childCode);
    }
    if (m_owner)
        CaOptionWrite(m_owner, m_content, value, secondValue, true);
}

// Places the visible page for the current scroll position. Dolls are numbered along the rows, with
// all columns of row 0 first, while Populate has arranged the choices so that they read down the
// columns.
void CCharAppearanceDollButtons::Layout() {
    const Coord2f size = ButtonSize();
    const Coord2f own = FrameGetSize(m_frameId);
    const uint32_t total = (m_count + m_rows - 1) / m_rows, visible = m_columns;
    // All dolls start invisible and disabled; only those reached below are turned on again, so one
    // that scrolled out can't keep taking clicks.
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t frame = FrameGetChild(m_frameId, CHAR_APPEARANCE_FIRST_DOLL + i);
        FrameSetOpacity(frame, 0);
        FrameEnable(frame, false);
    }
    const float x0 = CA_DOLL_ARROW_WIDTH + CA_DOLL_MARGIN;
    // The whole part is the column at the left edge, and f is how far that column has already slid
    // out: 1.25 means column 1 is leftmost and a quarter gone.
    const float whole = std::floor(m_scroll.value), f = m_scroll.value - whole;
    uint32_t index = static_cast<uint32_t>(whole);
    for (uint32_t row = 0; row < m_rows && index < m_count; ++row) {
        // Runs one column past the page (<=), for the doll that fades in on the right during a
        // scroll. With 5 columns, 3 visible and no scroll, row 0 takes dolls 0 to 3, then 5 - 3 -
        // 1 = 1 is skipped, and row 1 starts at doll 5.
        for (uint32_t column = 0; column <= visible && index < m_count; ++column, ++index) {
            const uint32_t frame = FrameGetChild(m_frameId, CHAR_APPEARANCE_FIRST_DOLL + index);
            const float x = (static_cast<float>(column) - f) * size.x + x0;
            // Rows stack upwards from the bottom edge. In a grid 276 high with 128-high dolls, row
            // 0 is at 276 - 128 - 10 = 138 and row 1 at 10.
            const float y = own.y - size.y * static_cast<float>(row + 1) - CA_DOLL_MARGIN;
            FrameSetPosSize(frame, Coord2f{x, y}, size);
            // The edge columns cross-fade by cubes: halfway through a column, at f = 0.5, both
            // stand at 0.125. At rest f is 0, so the left column is fully shown and the extra one
            // is invisible.
            float opacity = 1;
            if (column == 0)
                opacity = (1 - f) * (1 - f) * (1 - f);
            else if (column == visible)
                opacity = f * f * f;
            FrameSetOpacity(frame, opacity);
            // Inner columns always take input. The left one does so only while (1 - f) cubed
            // exceeds 0.9, that is for f below about 0.034, so a doll sliding out can't be picked
            // by accident.
            FrameEnable(frame, (column > 0 && column < visible) || opacity > CA_DOLL_INPUT_OPACITY);
        }
        // The rest of the row is out of view.
        index += total > visible + 1 ? total - visible - 1 : 0;
    }
}

// Reserves one doll width beyond the columns, which matches the extra column in Layout. For 3
// columns and 2 rows of 128 by 128 dolls this gives 3 * 128 + 20 + 128 = 532 by 2 * 128 + 20 =
// 276.
void CCharAppearanceDollButtons::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f size = ButtonSize();
    *record->nativeSize = Coord2f{m_columns * size.x + CA_DOLL_SIDE + size.x, m_rows * size.y + 2 * CA_DOLL_MARGIN};
}

void CCharAppearanceDollButtons::OnArrange(FrameArrangeRecord* record) {
    if (!m_count)
        return;
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_LEFT), Coord2f{0, record->height / 2 - 16},
                    Coord2f{CA_DOLL_ARROW_WIDTH, 32});
    // Starts half an arrow width, 32, before the right edge and so reaches past it. The click test
    // in OnFrameMsg uses the same half width; change both together.
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_RIGHT),
                    Coord2f{record->width - CA_DOLL_ARROW_WIDTH / 2, record->height / 2 - 16}, Coord2f{CA_DOLL_ARROW_WIDTH, 32});
    // The dolls stand where they are shown from the first frame on.
    Layout();
}

void CCharAppearanceDollButtons::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        // Updates can arrive before InitOption has set the option, and UpdateCounts reads its
        // data.
        if (!m_content)
            break;
        // The page size is settled first, as the arrows and Layout both depend on it; Layout comes
        // last so that it uses the scroll value just advanced.
        UpdateCounts();
        m_scroll.Advance(CharAppearanceElapsed(in), 0.0001f);
        if (m_count) {
            const uint32_t total = (m_count + m_rows - 1) / m_rows;
            // Arrows follow the target rather than the moving value, so they change as soon as a
            // page is turned. With 5 columns and 3 visible, a target of 2 hides the right arrow,
            // because 2 + 3 is not below 5.
            FrameShow(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_LEFT), m_scroll.target > 0);
            FrameShow(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_RIGHT),
                      m_scroll.target + static_cast<float>(m_columns) < static_cast<float>(total));
        }
        Layout();
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        // The arrows are texts: a click on the grid's side pages it.
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // The arrow must be shown for its side to count, so a click there does nothing when no
        // page lies in that direction.
        const Coord2f own = FrameGetSize(m_frameId);
        if (mouse->button == 0 && mouse->x < CA_DOLL_ARROW_WIDTH && FrameIsShown(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_LEFT)))
            Scroll(CHAR_APPEARANCE_DOLL_LEFT);
        else if (mouse->button == 0 && mouse->x > own.x - CA_DOLL_ARROW_WIDTH / 2 &&
                 FrameIsShown(FrameGetChild(m_frameId, CHAR_APPEARANCE_DOLL_RIGHT)))
            Scroll(CHAR_APPEARANCE_DOLL_RIGHT);
        break;
    }
    default: break;
    }
}

// =============================== a doll button ==============================

void CCharAppearanceDollButton::OnCreate(void*) {
    // The grid passes itself as the notify target when it creates the dolls; clicks go back to it
    // through this pointer.
    m_owner = static_cast<CCharAppearanceDollButtons*>(m_notifyTarget);
    m_selectWipe.Init(CA_DOLL_WIPE_SECONDS, CA_DOLL_WIPE_SECONDS, nullptr);
    m_hoverWipe.Init(CA_DOLL_WIPE_SECONDS, CA_DOLL_WIPE_SECONDS, nullptr);
    FrameSetMouseInput(m_frameId, CA_DOLL_MOUSE_INPUT);
    // The owner is still making its option's grid: its option is known.
    m_sizeKind = 1;
    // GetSize depends on m_sizeKind, which therefore has to be set first. The kind chosen here
    // gives a stage of 128 by 128.
    const Coord2f size = GetSize();
    m_stage.Create(Coord2u{static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y)});
    // Child 0 is the number label that SetLabel and the arrange message look up; the tooltip uses
    // child 1.
    const uint32_t label = FrameCreate(m_frameId, 0, 0, CtlTextProc, nullptr);
    FrameSetMouseInput(label, 0);
}

// The model is taken out of the scene before the stage is released.
void CCharAppearanceDollButton::OnDestroy() {
    CtlArtForget(m_frameId);
    ReleaseModel();
    m_stage.Release();
}

// Drops the reference held in m_placed first, then the composite's model and the composite itself.
// Calling it again, or without a composite, does no harm, since both pointers end up null.
void CCharAppearanceDollButton::ReleaseModel() {
    Place(nullptr);
    if (!m_composite)
        return;
    // GetModel hands out a reference that the caller has to give back, hence the Release here and
    // after the other calls to it.
    if (IModel* model = m_composite->GetModel()) {
        model->SetScene(nullptr, 0);
        model->Release();
    }
    m_composite->Release();
    m_composite = nullptr;
}

// The model stands alone in the doll's scene at the origin, playing the
// idle; the one it replaces leaves the scene.
void CCharAppearanceDollButton::Place(IModel* model) {
    // Keeps a model that is already standing from being put in the scene again and restarting its
    // idle.
    if (model == m_placed)
        return;
    if (m_placed) {
        m_placed->SetScene(nullptr, 0);
        m_placed->Release();
    }
    m_placed = model;
    if (!model)
        return;
    // m_placed holds its own reference, independent of the one from GetModel; it is given back
    // when the model is replaced or Place(nullptr) is called.
    model->AddRef();
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    model->SetTransform(identity);
    if (m_stage.scene)
        model->SetScene(m_stage.scene, 0);
    model->SetVisible(true);
    model->SetLodEnabled(false);
    ModelAnimPlayDesc idle;
    idle.Init(Token64(CHAR_APPEARANCE_DOLL_IDLE).Bits());
    idle.flags = 0x80;
    model->PlayAnimation(0, idle);
}

// Puts the default underlayers on where nothing else covers the body and returns how many pieces
// were added. It gives 0 for a null composite or when no defaults exist for the race and sex. worn
// may be null; otherwise the pieces are appended so the caller can remove them later.
unsigned CharAppearanceWearUnderlayers(CompositePlayer* composite, uint32_t race, uint32_t sex, bool chestCovered,
                                       bool legsCovered, TArray<Token64>* worn) {
    ItemConstUnderlayers underlayers;
    if (!composite || !ItemConstGetDefaultUnderlayers(race, sex, &underlayers))
        return 0;
    unsigned count = 0;
    const auto wear = [&](Token64 piece) {
        CompositeChannelColors colors;
        for (unsigned c = 0; c < ConstItem::COLOR_SLOTS; ++c) {
            // The composite's channel mode picks the dye's material: 0-2
            // are materials 1-3; any other keeps the first.
            const unsigned mode = CompositeGetChannelMode(c, composite->GetRaceToken(), piece);
            // A slot without a colour leaves its channel at the default.
            if (const void* colorDef = underlayers.colors[c]) {
                const CharColorShift shift = DyeColorGetMaterialShift(colorDef, mode <= 2 ? mode + 1 : 1);
                colors.channel[c] = CompositeColor{shift.brightness, shift.contrast, shift.hue, shift.saturation,
                                                   shift.lightness};
            }
        }
        composite->SetComponent(piece, colors);
        if (worn)
            worn->Add(piece);
        ++count;
    };
    // The upper piece is for the female sex only, the lower one for either. With nothing covered,
    // a female figure gets 2 pieces and a male one gets 1.
    if (sex == CHAR_SEX_FEMALE && !chestCovered)
        wear(underlayers.upper);
    if (!legsCovered)
        wear(underlayers.lower);
    return count;
}

namespace {
// These slot numbers are also bit positions in bareSlots: bit 5 set there leaves the helm off.
constexpr uint32_t OUTFIT_SLOT_FIRST = 2, OUTFIT_SLOT_LAST = 7;
constexpr uint32_t OUTFIT_SLOT_CHEST = 2, OUTFIT_SLOT_HELM = 5, OUTFIT_SLOT_LEGS = 6;
}  // namespace

// Returns whether the wardrobe shows an outfit, not whether a piece was worn: it is true even if
// all slots were skipped. The caller relies on this to leave the armour off whenever an outfit is
// shown. out is reset first, so it can be read after a false return too.
bool CharAppearanceWearOutfit(CompositePlayer* composite, const CharClient::CWardrobeMgr& wardrobe, bool showHelm,
                              TArray<Token64>* worn, CharAppearanceOutfitWorn* out, uint64_t bareSlots) {
    *out = CharAppearanceOutfitWorn{};
    if (!composite || !wardrobe.IsOutfitShown())
        return false;
    const uint64_t race = composite->GetRaceToken().Bits();
    for (uint32_t slot = OUTFIT_SLOT_FIRST; slot <= OUTFIT_SLOT_LAST; ++slot) {
        ASSERT(ConstCharEquipSlotIsOutfitSkin(slot));
        if ((slot == OUTFIT_SLOT_HELM && !showHelm) || (bareSlots >> slot) & 1)
            continue;
        // A slot with no skin, an unknown or hidden one, or one without a piece is passed over and
        // not marked as covered, so the underlayers can still fill it.
        const uint32_t skinId = wardrobe.GetOutfitSkin(slot);
        CharSelectSkin skin;
        if (!skinId || !CharSelectContentDressSource()->FindSkin(skinId, &skin) || skin.hidden || !skin.piece.IsValid())
            continue;
        // The channels in the outfit's dyes; a skin the wardrobe cannot
        // colour (logged there) is worn undyed.
        CharClient::WardrobeMaterial materials[CharClient::WARDROBE_COLOR_SLOTS];
        CompositeChannelColors colors;
        // The 64-bit race token is passed as its low and high halves. If this fails, colors keeps
        // its defaults.
        if (wardrobe.GetSkinMaterials(static_cast<uint32_t>(race), static_cast<uint32_t>(race >> 32), skinId, materials,
                                      CharClient::WARDROBE_COLOR_SLOTS, 0))
            for (unsigned c = 0; c < CharClient::WARDROBE_COLOR_SLOTS; ++c) {
                const float* v = materials[c].values;
                colors.channel[c] = CompositeColor{v[0], v[1], v[2], v[3], v[4]};
            }
        composite->SetComponent(skin.piece, colors);
        if (worn)
            worn->Add(skin.piece);
        // Only a piece actually worn gets this far, so the covered flags never hide an underlayer
        // behind an empty slot.
        ++out->pieces;
        out->chestCovered |= slot == OUTFIT_SLOT_CHEST;
        out->legsCovered |= slot == OUTFIT_SLOT_LEGS;
    }
    return true;
}

// Maps an equipment slot back to its armour index. A slot not in the table gives
// CHAR_APPEARANCE_ARMOR_INDEXES, one past the last index, which callers must check before using it
// on an array.
uint32_t CharAppearanceArmorIndex(uint32_t equipSlot) {
    for (uint32_t index = 0; index < CHAR_APPEARANCE_ARMOR_INDEXES; ++index)
        if (CHAR_APPEARANCE_ARMOR_SLOT[index] == equipSlot)
            return index;
    return CHAR_APPEARANCE_ARMOR_INDEXES;
}

// Dresses in layers: the outfit if one is shown, otherwise the equipped armour, then the garments
// worn over them, and finally underlayers where chest or legs are still uncovered. worn must not
// be null here: it brings in what the previous call put on and leaves with what this one did.
void CharAppearanceDressCharacter(CompositePlayer* composite, CharClient::CCharacter* character, uint32_t race,
                                  uint32_t sex, const CharAppearanceDressing& dressing, TArray<Token64>* worn) {
    if (!composite)
        return;
    // Takes off the previous call's pieces first; otherwise a garment dropped from the new
    // dressing would stay on the composite.
    for (const Token64& garment : *worn)
        composite->RemoveComponent(garment);
    worn->Clear();
    // A garment worn over a slot keeps the slot's own look off it.
    uint64_t bare = dressing.bareSlots;
    for (uint32_t index = 0; index < CHAR_APPEARANCE_ARMOR_INDEXES; ++index)
        if (dressing.over[index].token.IsValid())
            bare |= uint64_t{1} << CHAR_APPEARANCE_ARMOR_SLOT[index];
    // The helm is off when its slot is bare or covered by another garment.
    const bool helm = !((bare >> CHAR_APPEARANCE_ARMOR_SLOT[CHAR_APPEARANCE_ARMOR_HELM]) & 1);
    bool shown[CHAR_APPEARANCE_ARMOR_INDEXES] = {};
    bool outfitShown = false;
    // Without a character only the garments in dressing.over and the underlayers are worn.
    if (character && dressing.outfit) {
        CharAppearanceOutfitWorn outfit;
        outfitShown = CharAppearanceWearOutfit(composite, character->GetWardrobeMgr(), helm, worn, &outfit, bare);
        shown[CHAR_APPEARANCE_ARMOR_CHEST] = outfit.chestCovered;
        shown[CHAR_APPEARANCE_ARMOR_LEGS] = outfit.legsCovered;
    }
    // A null inventory skips the armour loop, which is also how a shown outfit replaces the armour
    // as a whole, even in slots the outfit leaves empty.
    CharClient::CInventory* inventory = character && dressing.armor && !outfitShown ? character->GetInventory() : nullptr;
    for (uint32_t index = 0; inventory && index < CHAR_APPEARANCE_ARMOR_INDEXES; ++index) {
        if ((bare >> CHAR_APPEARANCE_ARMOR_SLOT[index]) & 1)
            continue;
        const CharClient::CInvItem* item = inventory->GetEquippedItem(CHAR_APPEARANCE_ARMOR_SLOT[index]);
        const AgentView::AvItemDef* def = item ? AgentView::AvCharContent()->GetItemDef(item->GetDef()) : nullptr;
        if (!def || !def->compositePiece.IsValid())
            continue;
        CompositeChannelColors colors;
        AgentView::AvCharContent()->GetItemDyes(item, colors.channel);
        composite->SetComponent(def->compositePiece, colors);
        worn->Add(def->compositePiece);
        shown[index] = true;
    }
    for (uint32_t index = 0; index < CHAR_APPEARANCE_ARMOR_INDEXES; ++index) {
        const CharAppearanceGarment& over = dressing.over[index];
        if (!over.token.IsValid())
            continue;
        composite->SetComponent(over.token, over.colors);
        worn->Add(over.token);
        shown[index] = true;
    }
    // Must come last, because shown is only complete once outfit, armour and garments have all
    // been worn.
    CharAppearanceWearUnderlayers(composite, race, sex, shown[CHAR_APPEARANCE_ARMOR_CHEST],
                                  shown[CHAR_APPEARANCE_ARMOR_LEGS], worn);
}

// Returns true only when a new composite was made, which then wears nothing and needs dressing.
// False means either that the existing one took the new look or that creation failed; composite is
// null in the second case.
bool CharAppearanceDollFigure::Build(CharAppearanceDollStage& stage, const CharModelDesc& desc, uint32_t flags) {
    CompositeAppearance appearance;
    ConstCharModelToComposite(desc, &appearance);
    // A composite is reused only for the same race token; for another token it is released and
    // made anew.
    if (composite && race == desc.raceToken) {
        composite->SetAppearance(appearance);
        return false;
    }
    Release(stage);
    composite = CompositeCreate(appearance, flags, Token64());
    if (!composite)
        return false;
    race = desc.raceToken;
    stage.Attach(composite);
    return true;
}

// Gives back the placed model and detaches the composite from the stage before releasing it, so
// the stage is told while the composite still exists.
void CharAppearanceDollFigure::Release(CharAppearanceDollStage& stage) {
    if (placed)
        placed->Release();
    placed = nullptr;
    if (!composite)
        return;
    stage.Detach(composite);
    composite->Release();
    composite = nullptr;
}

// Returns the model with the reference from GetModel, which the caller has to release; placed
// keeps a second one of its own. fresh is only ever set to true, so the caller must clear it
// beforehand.
IModel* CharAppearanceDollFigure::Model(Token64 animation, bool* fresh) {
    IModel* model = composite ? composite->GetModel() : nullptr;
    if (!model || model == placed)
        return model;
    // A new model (the composite regrouped its parts) plays the animation.
    if (placed)
        placed->Release();
    // Has to be set before Play, which works on placed.
    placed = model;
    model->AddRef();
    Play(animation);
    *fresh = true;
    return model;
}

void CharAppearanceDollFigure::Play(Token64 animation) {
    // With no model yet, nothing is played; Model starts the animation it is given once a model
    // appears.
    if (!placed)
        return;
    ModelAnimPlayDesc play;
    play.Init(animation.Bits());
    play.flags = 0x80;
    placed->PlayAnimation(0, play);
}

// Changes the look of an existing composite or creates the first one. SetAppearance releases the
// composite beforehand if the race token differs, so reuse here is always within one token.
void CCharAppearanceDollButton::BuildModel() {
    CompositeAppearance appearance;
    ConstCharModelToComposite(m_desc, &appearance);
    if (m_composite) {
        m_composite->SetAppearance(appearance);
        return;
    }
    m_composite = CompositeCreate(appearance, CA_DOLL_COMPOSITE_FLAGS, Token64());
    if (!m_composite)
        return;
    // The doll stands in its plain outfit: the underlayers only.
    CharAppearanceWearUnderlayers(m_composite, m_appearance[CHAR_APPEARANCE_INDEX_RACE],
                                  m_appearance[CHAR_APPEARANCE_INDEX_SEX], false, false, nullptr);
    // Counts composites created, not changes of look on an existing one.
    ++m_modelsMade;
    // There may be no model at this point; Render then places it when it turns up.
    if (IModel* model = m_composite->GetModel()) {
        Place(model);
        model->Release();
    }
}

// Works from m_renderState: any set bit means a picture is due, and bit 2 also means the doll had
// a figure before, so its old picture stays up while the new look loads. Without bit 2 the target
// is cleared until then.
void CCharAppearanceDollButton::Render() {
    IModel* model = m_composite ? m_composite->GetModel() : nullptr;
    if (!model) {
        CharAppearanceClearDoll(m_stage.target);
        return;
    }
    if (model != m_placed) {
        // A new model: its picture is taken once it has loaded.
        Place(model);
        m_renderState |= 1;
    }
    if (m_composite->IsReady() && model->IsLoaded()) {
        // A device reset calls for a new picture even though the look is unchanged.
        if (m_stage.DeviceWasReset())
            m_renderState |= 1;
        // The state is cleared only after a successful render, so a failed one is tried again on
        // the next update.
        if (m_renderState && m_stage.Render(model, m_sizeKind, 1.0f)) {
            ++m_renders;
            m_renderState = 0;
        }
    } else if (!(m_renderState & 2)) {
        // A new model still loading: nothing stands in its place.
        CharAppearanceClearDoll(m_stage.target);
    }
    model->Release();
}

Coord2f CCharAppearanceDollButton::GetSize() const { return m_sizeKind == 0 ? CA_DOLL_FULL : CA_DOLL_HEAD; }

// Decides between three cases: the same look keeps everything, a new look of the same race token
// reuses the composite, and a different token rebuilds it. If no model description can be built,
// the figure is released and the doll goes without one.
void CCharAppearanceDollButton::SetAppearance(const uint8_t* appearance, uint8_t value, uint8_t secondValue,
                                              bool changeOnly) {
    m_value = value, m_second = secondValue, m_changeOnly = changeOnly;
    // The grid gives every doll its look again after each choice: a doll
    // whose look is the one it shows keeps its figure and its picture.
    const bool same = m_hasModel && m_composite && std::memcmp(m_appearance, appearance, CHAR_APPEARANCES) == 0;
    // Must follow the comparison above, which needs the previous look.
    std::memcpy(m_appearance, appearance, CHAR_APPEARANCES);
    if (same) {
        SetLabel(value);
        return;
    }
    CharModelDesc desc;
    const bool built = CharConstBuildModelDesc(appearance, &desc);
    if (m_hasModel && built && desc.raceToken != m_desc.raceToken) {
        // Another race or sex than the doll was made for (a sex choice before
        // the grid rebuilds): the old doll goes and a new one is made.
        m_hasModel = false;
        // Leaves m_composite null, so BuildModel creates a new one for the new token.
        ReleaseModel();
    }
    // Reads m_hasModel before it is updated: 2 if a figure is already there to keep showing, 1 if
    // the doll starts from nothing.
    m_renderState = m_hasModel ? 2 : 1;
    m_hasModel = built;
    m_desc = desc;
    if (built)
        BuildModel();
    else
        ReleaseModel();
    SetLabel(value);
}

void CCharAppearanceDollButton::SetLabel(uint8_t value) {
    char text[32];
    // Labels count from 1: value 0 reads "1", and 255 reads "256" because the sum is done in
    // unsigned, not in eight bits.
    StrPrintf(text, sizeof text, "%u", unsigned{value} + 1);
    char16_t wide[32];
    StrConvertUtf8ToWide(wide, text, 32);
    CtlTextSetCodedText(FrameGetChild(m_frameId, 0), UiLiteral(wide).Data());
    FrameInvalidate(m_frameId);
}

// Only sets the direction of the wipe; the update message moves it along.
void CCharAppearanceDollButton::SetSelected(bool on) {
    m_selected = on;
    m_selectWipe.SetState(on ? Ui::WIPE_STATE_IN : Ui::WIPE_STATE_OUT);
}

void CCharAppearanceDollButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = GetSize(); }

// Layers from the bottom: plate 0, the figure or its marker 1, selection 2, hover 3.
void CCharAppearanceDollButton::Draw(const Rect2f& r) {
    CtlArtBeginContent(m_frameId);
    // The highlights reach 5 units beyond the doll on each side, so they frame it.
    const Rect2f g{r.x0 - 5, r.y0 - 5, r.x1 + 5, r.y1 + 5};
    CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4}, 0xFFFFFFFF, 2,
                   {CHAR_APPEARANCE_PLATE_ART}, Coord2f{128, 128});
    if (m_stage.picture) {
        // The choice's figure as the doll renderer drew it, inside the plate.
        const float inset = m_sizeKind == 0 ? 16.0f : 8.0f;
        CharAppearanceDrawDollPicture(m_frameId, m_stage, 1, Rect2f{r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset},
                                      CHAR_APPEARANCE_ICON_ART);
        CharAppearanceDrawHighlight(m_frameId, m_selectWipe, g, 2, CHAR_APPEARANCE_SELECT_ART);
        CharAppearanceDrawHighlight(m_frameId, m_hoverWipe, g, 3, CHAR_APPEARANCE_HOVER_ART);
        return;
    }
    // Without a rendered figure (no device, a model still loading) the
    // choice's marker: its colours from the look's bytes.
    const uint32_t tint = 0xFF000000u | uint32_t{static_cast<uint8_t>(90 + m_appearance[16] * 50)} << 16 |
                          uint32_t{static_cast<uint8_t>(110 + m_appearance[12] * 40)} << 8 |
                          static_cast<uint8_t>(140 + m_appearance[14] * 30);
    const float cx = (r.x0 + r.x1) / 2;
    // Each tint channel keeps only the low eight bits of its sum, so large bytes wrap: a 4 in byte
    // 16 gives 90 + 200 = 290, stored as 34.
    CtlArtAddFiles(m_frameId, 1, Rect2f{cx - 24, r.y0 + 40, cx + 24, r.y0 + 88}, tint, 2, {CHAR_APPEARANCE_ICON_ART},
                   Coord2f{32, 32});
    CharAppearanceDrawHighlight(m_frameId, m_selectWipe, g, 2, CHAR_APPEARANCE_SELECT_ART);
    CharAppearanceDrawHighlight(m_frameId, m_hoverWipe, g, 3, CHAR_APPEARANCE_HOVER_ART);
}

void CCharAppearanceDollButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        m_selectWipe.Advance(CharAppearanceElapsed(in));
        m_hoverWipe.Advance(CharAppearanceElapsed(in));
        // Rendering is limited to shown dolls that have a figure; otherwise the target is cleared.
        if (m_hasModel && FrameIsShown(m_frameId))
            Render();
        else
            CharAppearanceClearDoll(m_stage.target);
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_ARRANGE:
        FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{8, 6}, Coord2f{40, 20});
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (static_cast<const FrameMouseRecord*>(in)->button != 0)
            break;
        CtlUiPlaySound(CHAR_APPEARANCE_SOUND_BUTTON);
        // Passes the stored values along with the child code, so the grid can write the choice
        // without looking up the entry.
        if (m_owner)
            m_owner->Select(FrameGetChildCode(m_frameId), m_value, m_second);
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Non-zero means the mouse has come onto the doll, zero that it has left.
        if (CtlMsgUnsigned(in) != 0) {
            m_hoverWipe.SetState(Ui::WIPE_STATE_IN);
            if (m_changeOnly)
                CtlTooltipCreateText(m_frameId, CA_DOLL_TOOLTIP_CHILD,
                                     CtlTooltipText{TextEncodeStr(CHAR_APPEARANCE_TEXT_CHANGE_ONLY).words, 0});
        } else {
            m_hoverWipe.SetState(Ui::WIPE_STATE_OUT);
            // Only change-only choices get a tooltip, so there may be none to destroy.
            FrameDestroyIfValid(FrameGetChild(m_frameId, CA_DOLL_TOOLTIP_CHILD));
        }
        break;
    default: break;
    }
}
