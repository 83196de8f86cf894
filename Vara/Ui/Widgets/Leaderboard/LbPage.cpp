// The leaderboard page.

#include "Vara/Ui/Widgets/Leaderboard/LbPage.h"

#include <algorithm>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlStripedList.h"
#include "Vara/Ui/Widgets/Leaderboard/LbEntry.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "Vara/Ui/Widgets/Leaderboard/LbRewards.h"

namespace Ui {

namespace CS = ContentSchema;

namespace {

constexpr uint32_t STYLE_ROW = 48, STYLE_DIVIDER = 1072, STYLE_LIST = 1072, STYLE_DESCRIPTION = 560;
// The rank of an entry that is not on the board at all. It differs from 0, which is an entry
// without a rank that still gets a row.
constexpr uint32_t RANK_NONE = 0xFFFFFFFFu;
constexpr int32_t FONT_DESCRIPTION = 4, FONT_TAB = 5;

// The index travels with the rank through the sort, so that a sorted row still finds its entry in
// the caller's array.
struct Ranked {
    unsigned index;
    uint32_t rank;
};

// Ranked entries first, the smaller rank first; unranked (0) last.
bool RanksBefore(const Ranked& a, const Ranked& b) {
    // Exactly one of the two is ranked, and that one goes first. A plain comparison would put 0
    // ahead of rank 1.
    if ((a.rank != 0) != (b.rank != 0))
        return a.rank != 0;
    // Two unranked entries compare as equal, which keeps this a valid order for the sort; being
    // stable, the sort then leaves them as they came.
    return a.rank != 0 && a.rank < b.rank;
}

}  // namespace

void LbPage::OnCreate(void*) {
    // Made with FRAME_STYLE_INSTANCE_PRESET, the parameter's first word (now
    // the notify target) is the owner.
    m_owner = static_cast<ILbPageOwner*>(m_notifyTarget);
    // The notice is what fills the table when the board arrives later than SetLeaderboard, through
    // OnBoardReceived.
    if ((m_context = LbClient::LbClientContext()))
        m_context->AddNotify(this);
    FrameCreate(m_frameId, STYLE_LIST, LB_PAGE_CHILD_ROWS, CtlFrameListProc, nullptr);
    CtlCreateParam rewards{nullptr, 0};
    FrameCreate(m_frameId, 48 | FRAME_STYLE_INSTANCE_PRESET, LB_PAGE_CHILD_REWARDS, LbRewardsProc, &rewards);
    if (const uint32_t text = FrameCreate(m_frameId, STYLE_DESCRIPTION, LB_PAGE_CHILD_DESCRIPTION, CtlTextProc, nullptr)) {
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, FONT_DESCRIPTION);
        CtlTextSetDrawFlags(text, 64);
        // Hidden until SetLeaderboard finds a description text in the definition.
        FrameShow(text, false);
    }
}

void LbPage::OnDestroy() {
    // The rows go first: they leave the grid as they go.
    FrameDestroyIfValid(FrameGetChild(m_frameId, LB_PAGE_CHILD_ROWS));
    // The context does not say when it goes; one the thread no longer
    // holds is gone.
    if (m_context && m_context == LbClient::LbClientContext())
        m_context->RemoveNotify(this);
    m_context = nullptr;
    m_leaderboard = nullptr;
}

void LbPage::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumnPlaced(3, 0, true);
    layout->AddFramePlaced(LB_PAGE_CHILD_DESCRIPTION, 1, 0, true)->SetInsets(0, 5, 0, 0);
    layout->AddFramePlaced(LB_PAGE_CHILD_TABS, 3, 0, true)->SetInsets(0, 10, 0, 0);
    layout->AddFramePlaced(LB_PAGE_CHILD_ROWS, 1, 0, true);
    layout->AddSpacePlaced(15, 1, 0);
    layout->AddFramePlaced(LB_PAGE_CHILD_REWARDS, 3, 0, true);
    layout->End();
}

// Works once per page: the same leaderboard again is ignored, while null or a second one asserts
// and, should execution go on, leaves the page as it was.
void LbPage::SetLeaderboard(LbClient::CLeaderboard* leaderboard) {
    if (leaderboard && leaderboard == m_leaderboard)
        return;
    ASSERTMSG(leaderboard, "leaderboard");
    ASSERTMSG(!m_leaderboard, "!m_leaderboard");
    if (!leaderboard || m_leaderboard)
        return;
    // Set before the tabs are made, because OnTabSelected and ShowBoard read the boards through
    // it.
    m_leaderboard = leaderboard;
    const void* def = leaderboard->GetDef();
    const unsigned boards = LbBoardCount(def);
    if (boards > 1) {
        // The cast picks the page's ITabsNotify part, whose address can differ from that of the
        // page itself under multiple inheritance.
        CtlCreateParam param{static_cast<ITabsNotify*>(this), 0};
        const uint32_t tabsFrame = FrameCreate(m_frameId, 48 | FRAME_STYLE_INSTANCE_PRESET, LB_PAGE_CHILD_TABS, TabsProc,
                                               &param);
        if (Tabs* tabs = TabsGet(tabsFrame)) {
            for (unsigned i = 0; i < boards; ++i) {
                const uint8_t* board = LbBoard(def, i);
                // The host may supply a tab's content for each board; without a host, or where it
                // returns null, the tab shows the board's name as text. A procedure found here
                // also proves m_owner is set for the SetupTab call.
                const FrameProc proc = m_owner ? m_owner->GetTabFrameProc(board) : nullptr;
                if (proc) {
                    const uint32_t tab = tabs->AddTab(LB_PAGE_TAB_SIZE, proc);
                    m_owner->SetupTab(FrameGetChild(tab, TAB_BUTTON_CHILD_CONTENT), board);
                } else if (const uint32_t tab = tabs->AddTabText(LB_PAGE_TAB_SIZE,
                                                                 LbBoardU32(board, CS::LEADERBOARD_ENTRY_NAME))) {
                    if (const uint32_t text = FrameGetChild(tab, TAB_BUTTON_CHILD_CONTENT))
                        CtlTextSetFont(text, FONT_TAB);
                }
            }
            tabs->SelectFirst();
        }
    }
    const uint32_t description = FrameGetChild(m_frameId, LB_PAGE_CHILD_DESCRIPTION);
    if (const uint32_t textId = LbDefU32(def, CS::LEADERBOARD_DEF_DESCRIPTION); textId && description) {
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, textId);
        CtlTextSetCodedText(description, coded.Data());
        if (uint32_t color = 0; m_owner && m_owner->GetDescriptionColor(&color))
            CtlTextSetColor(description, color);
        FrameShow(description, true);
    } else if (description) {
        FrameShow(description, false);
    }
    // Called whether or not there are tabs, since a definition with a single board has no tab to
    // select it.
    ShowBoard(0);
    // The layout is built anew because the tab strip did not exist when the page was created.
    m_layout.Clear();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
}

void LbPage::OnTabSelected(int32_t index) {
    const unsigned boards = m_leaderboard ? LbBoardCount(m_leaderboard->GetDef()) : 0;
    // Without a leaderboard the count is 0, so every index is refused. The sign is tested before
    // the cast to unsigned.
    if (!DATA_CHECK_OK(index >= 0 && static_cast<unsigned>(index) < boards, "index < m_count"))
        return;
    ShowBoard(static_cast<unsigned>(index));
}

void LbPage::ShowBoard(unsigned index) {
    if (!m_leaderboard)
        return;
    // Null for an index past the end. The tier count is then 0, so the reward strip is hidden.
    const uint8_t* board = LbBoard(m_leaderboard->GetDef(), index);
    m_board = index;
    bool rewarded = false;
    // One tier with a reward type is enough to show the strip. LbRewards::SetBoard skips tiers by
    // the same test, so a visible strip has something to list.
    for (unsigned t = 0, n = LbTierCount(board); t < n && !rewarded; ++t)
        rewarded = LbPartU32(LbTier(board, t), CS::LEADERBOARD_TIER_REWARD_TYPE) != 0;
    const uint32_t rewards = FrameGetChild(m_frameId, LB_PAGE_CHILD_REWARDS);
    FrameShow(rewards, rewarded);
    if (LbRewards* panel = LbRewardsGet(rewards))
        panel->SetBoard(m_leaderboard, board);
    RebuildRows(board);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

// Works on the ranks alone and makes no frames. Ranks {3, 1, not on the board, 0, 2, 7} give
// header 0, divider 1, then ranks 1, 2 and 3 as codes 2 to 4 striped on, off, on, a divider 5,
// rank 7 as code 6 striped, and the unranked entry as code 7 without a stripe.
void LbPagePlanRows(const uint32_t* ranks, unsigned count, TArray<LbPageRowPlan>* plan) {
    plan->Clear();
    plan->Add(LbPageRowPlan{LbPageRow{0, false, 0, false}, UINT32_MAX});
    plan->Add(LbPageRowPlan{LbPageRow{1, true, 0, false}, UINT32_MAX});
    TArray<Ranked> ranked;
    for (unsigned i = 0; i < count; ++i)
        if (ranks[i] != RANK_NONE)
            ranked.Add(Ranked{i, ranks[i]});
    std::stable_sort(ranked.Data(), ranked.Data() + ranked.Count(), RanksBefore);
    // Codes 0 and 1 are taken by the header and its divider. With previous at 0 a table that
    // starts at rank 1 gets no further divider, while one that starts at rank 5 does.
    uint32_t code = 2, previous = 0;
    bool stripe = true;
    for (unsigned i = 0; i < ranked.Count(); ++i) {
        const uint32_t rank = ranked[i].rank;
        // Equal or consecutive ranks stay in one block; 1, 1, 3 gets a divider before the 3. An
        // unranked 0 can't exceed previous + 1, so those entries join the last block. The sum does
        // not wrap, as the all-bits-set rank was left out above.
        if (rank > previous + 1) {
            plan->Add(LbPageRowPlan{LbPageRow{code++, true, 0, false}, UINT32_MAX});
            stripe = true;
        }
        plan->Add(LbPageRowPlan{LbPageRow{code++, false, rank, stripe}, ranked[i].index});
        stripe = !stripe;
        previous = rank;
    }
}

void LbPage::RebuildRows(const uint8_t* board) {
    const uint32_t list = FrameGetChild(m_frameId, LB_PAGE_CHILD_ROWS);
    // The old rows go before the grid is reset, because they still belong to it until they are
    // destroyed. This happens even when there is nothing to show afterwards.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    m_rows.Clear();
    m_grid.Reset();
    if (!m_leaderboard || !list)
        return;
    // Without the ladder board: the header and its divider only.
    PortalClient::CLeaderboard* ladder = m_leaderboard->GetLadderBoard();
    TArray<PortalClient::CLeader*> leaders;
    TArray<uint32_t> ranks;
    for (unsigned i = 0; ladder && i < ladder->EntryCount(); ++i)
        if (PortalClient::CLeader* leader = ladder->EntryAt(i)) {
            // Both arrays grow together, so an index in the plan fits the one as well as the
            // other, even where the ladder board had a null entry.
            leaders.Add(leader);
            ranks.Add(leader->RankOn(ladder));
        }
    TArray<LbPageRowPlan> plan;
    LbPagePlanRows(ranks.Data(), ranks.Count(), &plan);
    for (unsigned i = 0; i < plan.Count(); ++i) {
        const LbPageRow& row = plan[i].row;
        m_rows.Add(row);
        if (row.divider) {
            if (const uint32_t divider =
                    CtlFrameListAddItem(list, STYLE_DIVIDER, row.childCode, CtlDividerProc, nullptr))
                FrameSetOpacity(divider, LB_PAGE_DIVIDER_OPACITY);
            continue;
        }
        // The header's index is UINT32_MAX, which fails the test and gives null, and a null entry
        // is what makes LbEntry::Setup build the header.
        PortalClient::CLeader* leader = plan[i].index < leaders.Count() ? leaders[plan[i].index] : nullptr;
        if (LbEntry* entry = LbEntryGet(CtlFrameListAddItem(list, STYLE_ROW, row.childCode, LbEntryProc, &m_grid)))
            entry->Setup(m_leaderboard, leader, board, row.stripe);
    }
}

void LbPage::OnBoardReceived(LbClient::CLeaderboard* board, uint32_t) {
    // The ladder board arrived: the first board is shown again.
    if (m_leaderboard && board == m_leaderboard)
        ShowBoard(0);
}

void LbPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<LbPage>::Proc(hdr, in, out); }

}  // namespace Ui
