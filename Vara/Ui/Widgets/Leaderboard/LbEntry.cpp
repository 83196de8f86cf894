// One row of a leaderboard's table.

#include "Vara/Ui/Widgets/Leaderboard/LbEntry.h"

#include <algorithm>
#include <string>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "Vara/World/Leaderboard/LbCliContext.h"

namespace Ui {

namespace CS = ContentSchema;

namespace {

constexpr uint32_t STYLE_HEADER = 2352, STYLE_VALUE = 2864, STYLE_NAME = 560;
constexpr int32_t LB_CELL_FONT = 6;
// The mark on the local client's row: a check cut from the status art.
constexpr uint32_t LB_MARK_ART = 197012;
constexpr Rect2f LB_MARK_RECT{8, 14, 24, 22};

// Copies the coded words into a string the caller owns, so the text no longer depends on the
// encoder's storage. Null words give an empty string.
std::u16string LbEntryKept(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }

// Looks the leader up by id in the portal context: the user type among users, every other type
// among groups, so callers must sort out the types first. Returns null when there is no context,
// no leader or no record for the id. The name is not copied, so it should be used at once.
const char16_t* LeaderName(const PortalClient::CLeader* leader) {
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal || !leader)
        return nullptr;
    if (leader->GetType() == PORTAL_LEADER_TYPE_USER) {
        const PortalClient::CUser* user = portal->FindUser(leader->GetLeaderId());
        return user ? user->GetName() : nullptr;
    }
    const PortalClient::CGroup* group = portal->FindGroup(leader->GetLeaderId());
    return group ? group->GetName() : nullptr;
}

}  // namespace

// The grid arrives as a pointer, taken from the preset create value when that is nonzero and from
// the create parameter otherwise. The row doesn't own it: it only registers for its notifications,
// and OnDestroy must undo that.
void LbEntry::OnCreate(void* createParam) {
    m_grid = static_cast<CtlGridSizer*>(reinterpret_cast<void*>(m_createValue ? m_createValue
                                                                              : reinterpret_cast<uintptr_t>(createParam)));
    ASSERTMSG(m_grid, "m_grid");
    if (m_grid)
        m_grid->AddNotify(this);
}

// Unregisters before the row goes away, so the grid keeps no pointer to a dead row. The grid must
// therefore still exist here.
void LbEntry::OnDestroy() {
    if (m_grid)
        m_grid->RemoveNotify(this);
    m_grid = nullptr;
}

// Makes one text cell under the given child code and returns its frame, or 0 if creation fails.
// Null words still leave a cell, just an empty one, which OnMeasure and Place go on to treat like
// the others.
uint32_t LbEntry::Text(uint32_t code, uint32_t style, const char16_t* coded, bool grey) {
    // The texts take their words after creation, not as a preset.
    const uint32_t text = FrameCreate(m_frameId, style & ~FRAME_STYLE_INSTANCE_PRESET, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, LB_CELL_FONT);
    if (coded)
        CtlTextSetCodedText(text, coded);
    if (grey)
        CtlTextSetColor(text, LB_ENTRY_GREY);
    return text;
}

// Rebuilds the row from nothing, so it can be called again for another entry. A null entry makes
// the header row, with column titles in place of values.
void LbEntry::Setup(LbClient::CLeaderboard* leaderboard, PortalClient::CLeader* entry, const uint8_t* board,
                    bool stripe) {
    // Clears the whole code range, ends included, since the new content may lack cells the old one
    // had. A new child code must lie between these two to be cleaned up as well.
    for (uint32_t code = LB_ENTRY_CHILD_ICON; code <= LB_ENTRY_CHILD_BAND; ++code)
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    m_flags = 0;
    const void* def = leaderboard ? leaderboard->GetDef() : nullptr;
    // The board passed in serves only as a lookup key into the definition. If nothing is found,
    // the row stays without children and with both flags clear.
    board = LbFindBoard(def, board);
    if (!board) {
        FrameInvalidate(m_frameId);
        return;
    }
    const PortalClient::CLeaderboard* ladder = leaderboard->GetLadderBoard();
    if (entry) {
        Guid focus = {};
        leaderboard->GetFocus(&focus);
        // The ids must match and the focus must have sub-id 0; a focus on a sub-entry highlights
        // no row here.
        if (GuidEqual(entry->GetLeaderId(), focus) && leaderboard->GetFocusSubId() == 0)
            m_flags |= FLAG_FOCUS;
    }
    if (stripe)
        m_flags |= FLAG_STRIPE;
    const bool own = entry && entry->GetIsClient();
    const bool grey = !own;

    // The band behind the cells: the focus entry's highlight replaces the stripe.
    if (m_flags & (FLAG_FOCUS | FLAG_STRIPE))
        if (auto* band = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0, LB_ENTRY_CHILD_BAND, nullptr)) {
            band->SetFill();
            band->SetColor(m_flags & FLAG_FOCUS ? LB_ENTRY_FOCUS_COLOR : LB_ENTRY_STRIPE_COLOR);
            FrameSetDepth(band->m_frameId, -1);
            FrameSetMouseInput(band->m_frameId, 0);
        }

    // Name.
    if (!entry) {
        Text(LB_ENTRY_CHILD_NAME, STYLE_HEADER, LbEntryKept(TextEncodeStr(LB_TEXT_NAME)).c_str(), true);
    } else if (entry->GetType() == PORTAL_LEADER_TYPE_USER || entry->GetType() == PORTAL_LEADER_TYPE_GROUP) {
        const char16_t* name = LeaderName(entry);
        // A missing or empty name shows as a question mark. The temporary literal lives until the
        // end of this statement, long enough for Text to read it. Leaders of neither type get no
        // name cell.
        Text(LB_ENTRY_CHILD_NAME, STYLE_NAME, UiLiteral(name && name[0] ? name : u"?").Data(), grey);
    }

    // Rank.
    if (entry) {
        const uint32_t rank = ladder ? entry->RankOn(ladder) : 0;
        std::u16string text;
        // Rank 0 means unranked, as does a missing ladder board, and leaves the cell empty.
        if (rank) {
            text = LbEntryKept(TextEncodeStrWithParams(LB_TEXT_NUMBER, {TextParam::Number(1, rank)}));
            // The number is encoded first and then nested in the percent text as a coded
            // parameter. The old string stays valid while it is read, because the assignment
            // happens only after the right side is finished.
            if (LbBoardU32(board, CS::LEADERBOARD_ENTRY_RANKING) == LB_RANKING_PERCENTILE)
                text = LbEntryKept(TextEncodeStrWithParams(
                    LB_TEXT_PERCENT, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{text.c_str()})}));
        }
        Text(LB_ENTRY_CHILD_RANK, STYLE_VALUE, text.empty() ? nullptr : text.c_str(), grey);
    } else {
        Text(LB_ENTRY_CHILD_RANK, STYLE_HEADER, LbEntryKept(TextEncodeStr(LB_TEXT_RANK)).c_str(), true);
    }

    // Values: the entry's value stands in the first column (the portal
    // keeps one value per member); further columns are empty for entries.
    uint32_t code = LB_ENTRY_CHILD_VALUE_FIRST;
    // Component i goes to the cell LB_ENTRY_CHILD_VALUE_FIRST + i. Components that would run past
    // the last cell code are dropped.
    for (unsigned i = 0, n = LbComponentCount(def); i < n && code < LB_ENTRY_CHILD_CELLS_END; ++i, ++code) {
        const uint8_t* component = LbComponent(def, i);
        if (!entry) {
            Text(code, STYLE_HEADER, LbEntryKept(TextEncodeStr(LbPartU32(component, CS::LEADERBOARD_COMPONENT_NAME))).c_str(),
                 true);
            continue;
        }
        std::u16string text;
        if (i == 0) {
            const uint32_t value = leaderboard->GetEntryValue(entry->GetLeaderId());
            text = LbIntFormatValue(LbPartU32(component, CS::LEADERBOARD_COMPONENT_TYPE), value,
                                    static_cast<double>(value), true);
        }
        Text(code, STYLE_VALUE, text.empty() ? nullptr : text.c_str(), grey);
    }

    // The local client's mark while the board's status is 1 or 2.
    const uint32_t status = leaderboard->GetValue();
    if (own && (status == 1 || status == 2))
        if (auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 304, LB_ENTRY_CHILD_ICON, nullptr)) {
            icon->SetImage(CtlArtFileName(LB_MARK_ART).chars, Coord2f{32, 32}, LB_MARK_RECT);
            icon->SetColor(LB_ENTRY_ICON_COLOR);
        }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

// Works in two passes: it reports this row's cell sizes to the grid, then sums the widths the grid
// holds. The row's width thus follows the shared columns and not only its own text.
void LbEntry::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t row = FrameGetChildCode(m_frameId);
    // A limit of 0 is none (the list measures its rows so).
    const float maxWidth = record->maxWidth > 0 ? record->maxWidth : SIZE_LIMIT;
    const float maxHeight = record->maxHeight > 0 ? record->maxHeight : SIZE_LIMIT;
    float available = maxWidth - LB_ENTRY_PAD, height = 0;
    for (uint32_t code = LB_ENTRY_CHILD_RANK; code < LB_ENTRY_CHILD_CELLS_END; ++code) {
        const uint32_t cell = FrameGetChild(m_frameId, code);
        if (!cell)
            continue;
        // Each cell is measured in what the earlier ones left over. The floor of 1 keeps the limit
        // positive once the space is used up: with -5 left, the cell is offered 1.
        const Coord2f size = FrameMeasure(cell, Coord2f{std::max(1.0f, available), maxHeight});
        const float width = size.x + LB_ENTRY_CELL_PAD;
        available -= width;
        height = std::max(height, size.y);
        if (m_grid)
            m_grid->SetColumnWidth(code, width);
    }
    // The row's height is only ever raised here: a measured 18 against a stored 20 keeps 20.
    if (m_grid)
        m_grid->SetRowHeight(row, std::max(height, m_grid->GetRowHeight(row)));
    float width = LB_ENTRY_PAD;
    for (uint32_t code = LB_ENTRY_CHILD_RANK; code < LB_ENTRY_CHILD_CELLS_END; ++code)
        width += m_grid ? m_grid->GetColumnWidth(code) : 0;
    // The upper limit is applied last, so it wins when it is smaller than the minimum width.
    width = std::min(std::max(width, LB_ENTRY_MIN_WIDTH), maxWidth);
    *record->nativeSize = Coord2f{width, m_grid ? m_grid->GetRowHeight(row) : height};
}

// Puts a cell inside its column, inset by 2 on both sides and centred vertically. For a column
// from 100 to 160, the inner span is 102 to 158; a text 30 wide runs from 115 to 145 when centred,
// or starts at 102 when left-aligned.
void LbEntry::Place(uint32_t code, const Rect2f& column, bool left) {
    const uint32_t cell = FrameGetChild(m_frameId, code);
    if (!cell)
        return;
    const Rect2f inner{column.x0 + 2, column.y0, column.x1 - 2, column.y1};
    const Coord2f size = FrameMeasure(cell, Coord2f{std::max(1.0f, inner.x1 - inner.x0), SIZE_LIMIT});
    // Reports the size found at the real column width back to the grid, as OnMeasure does with its
    // own estimate.
    if (m_grid) {
        m_grid->SetColumnWidth(code, size.x + LB_ENTRY_CELL_PAD);
        m_grid->SetRowHeight(FrameGetChildCode(m_frameId),
                             std::max(size.y, m_grid->GetRowHeight(FrameGetChildCode(m_frameId))));
    }
    const float w = std::min(size.x, inner.x1 - inner.x0), h = std::min(size.y, inner.y1 - inner.y0);
    const float x = left ? inner.x0 : (inner.x0 + inner.x1 - w) / 2;
    const float y = (inner.y0 + inner.y1 - h) / 2;
    FrameSetRect(cell, Rect2f{x, y, x + w, y + h});
}

void LbEntry::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& r = record->content;
    if (const uint32_t band = FrameGetChild(m_frameId, LB_ENTRY_CHILD_BAND))
        FrameSetRect(band, r);
    float right = r.x1;
    // Value columns are laid from the right edge inwards. With a right edge of 400 and widths of
    // 60 and 80, the last takes 340 to 400 and the one before it 260 to 340. The counter is
    // unsigned, so the first value code must stay above 0 for the loop to end.
    for (uint32_t code = LB_ENTRY_CHILD_CELLS_END - 1; code >= LB_ENTRY_CHILD_VALUE_FIRST; --code) {
        const float width = m_grid ? m_grid->GetColumnWidth(code) : 0;
        Place(code, Rect2f{right - width, r.y0, right, r.y1}, false);
        right -= width;
    }
    const float rankWidth = m_grid ? m_grid->GetColumnWidth(LB_ENTRY_CHILD_RANK) : 0;
    const float nameWidth = m_grid ? m_grid->GetColumnWidth(LB_ENTRY_CHILD_NAME) : 0;
    const float rankLeft = r.x0 + LB_ENTRY_PAD / 2;
    Place(LB_ENTRY_CHILD_RANK, Rect2f{rankLeft, r.y0, rankLeft + rankWidth, r.y1}, false);
    const float nameLeft = rankLeft + rankWidth + LB_ENTRY_PAD;
    // The name stops at its column's width or at the leftmost value column, whichever comes first:
    // starting at 60 with a width of 200, it ends at 220 if the values begin there.
    Place(LB_ENTRY_CHILD_NAME, Rect2f{nameLeft, r.y0, std::max(nameLeft, std::min(right, nameLeft + nameWidth)), r.y1},
          true);
    if (const uint32_t icon = FrameGetChild(m_frameId, LB_ENTRY_CHILD_ICON)) {
        const float cy = (r.y0 + r.y1) / 2;
        // The mark is a 16 by 16 square ending where the rank column starts, so it takes no width
        // from the cells.
        FrameSetRect(icon, Rect2f{rankLeft - 16, cy - 8, rankLeft, cy + 8});
    }
}

void LbEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<LbEntry>::Proc(hdr, in, out); }

}  // namespace Ui
