#pragma once
// The panel that shows one leaderboard: an optional description, a strip of
// tabs when the definition has more than one board, the ranked entries of
// the selected board as a table of rows (LbEntry) and the board's reward
// tiers below it (LbRewards). A host makes it (style bit 256: the first word
// of the create parameter, a CtlCreateParam, is its ILbPageOwner) and calls SetLeaderboard once.
// The table fills when the leaderboard context hears the board arrive.
//
//   const uint32_t page = FrameCreate(host, 48 | 0x100, 1, LbPageProc, &param);
//   LbPageGet(page)->SetLeaderboard(LbClient::LbClientContext()->RequestBoardDefault(def));
//
// Rows: the header (code 0), a divider (code 1), then the entries sorted by
// rank (unranked last, entries not on the board left out), a divider before
// every gap in the ranks, the rows of a block of consecutive ranks banded
// in turn. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlGridSizer.h"
#include "Vara/Ui/Widgets/Common/Tabs/Tabs.h"
#include "Vara/World/Leaderboard/LbCliContext.h"

namespace Ui {

enum LbPageChild : uint32_t {
    LB_PAGE_CHILD_ROWS = 0,
    LB_PAGE_CHILD_REWARDS = 1,
    LB_PAGE_CHILD_TABS = 2,
    LB_PAGE_CHILD_DESCRIPTION = 3,
};
constexpr float LB_PAGE_DIVIDER_OPACITY = 150.0f / 255.0f;
constexpr Coord2f LB_PAGE_TAB_SIZE{100, 50};

// What a host may add to the page.
class ILbPageOwner {
public:
    // The description's colour (false: the text's own).
    virtual bool GetDescriptionColor(uint32_t* color) = 0;
    // A tab of the board's own making (null: a text tab of its name).
    virtual FrameProc GetTabFrameProc(const uint8_t* board) = 0;
    // A custom tab was made: its content frame and board.
    virtual void SetupTab(uint32_t tabContent, const uint8_t* board) = 0;

protected:
    ~ILbPageOwner() = default;
};

// Rows the page made for a board, in list order (what a test or dump reads).
struct LbPageRow {
    uint32_t childCode;
    bool divider;
    uint32_t rank;  // 0 for the header, dividers and unranked entries
    bool stripe;
};

// The table's rows for entries of the ranks given (0: unranked, all bits
// set: not on the board): the header and its divider, then the entries in
// rank order; index is each entry row's entry (ranks[index]), UINT32_MAX
// for the header and dividers.
struct LbPageRowPlan {
    LbPageRow row;
    unsigned index;
};
void LbPagePlanRows(const uint32_t* ranks, unsigned count, TArray<LbPageRowPlan>* plan);

void LbPageProc(const FrameMsgHeader* hdr, void* in, void* out);

class LbPage final : public CtlInstanceBase, private ITabsNotify, private LbClient::ILeaderboardContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = LbPageProc;

    void SetLeaderboard(LbClient::CLeaderboard* leaderboard);
    void ShowBoard(unsigned index);
    LbClient::CLeaderboard* GetLeaderboard() const { return m_leaderboard; }
    unsigned GetShownBoard() const { return m_board; }
    const TArray<LbPageRow>& GetRows() const { return m_rows; }
    CtlGridSizer* GetGrid() { return &m_grid; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    void OnTabSelected(int32_t index) override;
    void OnBoardReceived(LbClient::CLeaderboard* board, uint32_t reason) override;
    void RebuildRows(const uint8_t* board);

    ILbPageOwner* m_owner = nullptr;
    LbClient::CLeaderboard* m_leaderboard = nullptr;
    LbClient::CContext* m_context = nullptr;
    CtlGridSizer m_grid;
    TArray<LbPageRow> m_rows;
    unsigned m_board = 0;
};

inline LbPage* LbPageGet(uint32_t frameId) {
    return frameId ? static_cast<LbPage*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
