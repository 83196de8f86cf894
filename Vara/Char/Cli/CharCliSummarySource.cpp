// The account summary's source over the controlled player's managers.

#include "Vara/Char/Cli/CharCliSummarySource.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharTraitConst.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"

namespace CharClient {

namespace {

uint32_t ClampMs(uint64_t ms) { return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms); }

}  // namespace

void CPlayerSummarySource::Follow(CPlayer* player) {
    if (player == m_player)
        return;
    if (m_player) {
        m_player->GetProgressMgr().RemoveNotify(this);
        m_player->GetAchievementMgr().RemoveNotify(this);
        m_player->GetWvwAbilityMgr().RemoveNotify(this);
    }
    m_player = player;
    if (player) {
        player->GetProgressMgr().AddNotify(this);
        player->GetAchievementMgr().AddNotify(this);
        player->GetWvwAbilityMgr().AddNotify(this);
    }
}

bool CPlayerSummarySource::IsReady() {
    // Every figure names its record in the content, so none is read before
    // content is loaded.
    return m_player && m_player == m_context->GetControlledPlayer() && m_context->IsPlayerDataReady() &&
           ContentContext();
}

bool CPlayerSummarySource::GetProgressValue(const Guid& record, unsigned part, uint32_t* value) {
    // A progress record here has one value per lifetime and no parts: every
    // figure reads the account lifetime.
    (void)part;
    const CProgress* progress = m_player ? m_player->GetProgressMgr().FindByGuid(record) : nullptr;
    if (!progress)
        return false;
    *value = progress->GetValue(PROGRESS_LIFETIME_ACCOUNT);
    return true;
}

uint32_t CPlayerSummarySource::CompletionCount(const uint32_t (&guidWords)[4]) const {
    Guid guid;
    static_assert(sizeof guid == sizeof guidWords);
    std::memcpy(&guid, guidWords, sizeof guid);
    const Content::CContext* content = ContentContext();
    const void* achievement = content ? content->FindByGuid(guid) : nullptr;
    if (!achievement || ProgressContentU32(achievement, ContentSchema::RECORD_TYPE) != Content::CONTENT_TYPE_ACHIEVEMENT)
        return 0;
    AchievementStats stats;
    m_player->GetAchievementMgr().GetStats(achievement, &stats);
    return stats.countDone;
}

// The reward tier next above the points is the one whose required points
// are the lowest of those above them (the first such list in content order
// on a tie). Bit i: its reward i is a progress record the player holds.
uint32_t CPlayerSummarySource::GetUnlockedRewardBits(uint32_t points) {
    namespace AS = CharAchieveSchema;
    const void* next = nullptr;
    uint32_t nextPoints = 0;
    uint32_t cursor = 0;
    // Without content loaded there are no reward lists to read.
    const Content::CContext* content = ContentContext();
    if (!content)
        return 0;
    while (const void* list = content->GetNext(AS::CONTENT_TYPE_REWARD_LIST, &cursor)) {
        const uint32_t required = ProgressContentU32(list, AS::REWARD_LIST_POINTS);
        if (required > points && (!next || required < nextPoints)) {
            next = list;
            nextPoints = required;
        }
    }
    if (!next)
        return 0;
    const CProgressMgr& progress = m_player->GetProgressMgr();
    const uint32_t count = ProgressContentU32(next, ContentSchema::LIST_COUNT);
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count && i < 32; ++i) {
        const void* slot = ProgressContentElement(next, ContentSchema::LIST_SLOT, i, 4);
        const void* reward = slot ? ProgressContentSlot(slot, 0) : nullptr;
        if (!reward || ProgressContentU32(reward, ContentSchema::RECORD_TYPE) != CharProgressSchema::CONTENT_TYPE_PROGRESS)
            continue;
        const CProgress* record = progress.FindByDef(reward);
        if (record && record->GetValue(PROGRESS_LIFETIME_ACCOUNT))
            bits |= 1u << i;
    }
    return bits;
}

void CPlayerSummarySource::GetAccountFigures(SummaryAccountFigures* figures) {
    *figures = {};
    if (!m_player)
        return;
    const CAchievementMgr& achievements = m_player->GetAchievementMgr();
    figures->achievementPoints = achievements.GetReportedTotal();
    figures->dailyCount = CompletionCount(CHAR_SUMMARY_DAILY);
    figures->dailyTimeLeftMs = ClampMs(achievements.GetFirstResetRemaining());
    figures->monthlyCount = CompletionCount(CHAR_SUMMARY_MONTHLY);
    figures->monthlyTimeLeftMs = ClampMs(achievements.GetSecondResetRemaining());
    const CAccountMgr& account = m_player->GetAccountMgr();
    figures->pvpGlory = static_cast<uint32_t>(account.GetTripletPair());
    figures->pvpStat = account.GetTripletFirst();
    figures->masteryStat = m_player->GetProgressStates().Training().GetValue();
    figures->wvwLevel = m_player->GetWvwAbilityMgr().GetWvwLevel();
    figures->vipLevel = account.GetVipLevel();
    figures->vipActive = account.IsVipCountdownRunning();
}

uint32_t CPlayerSummarySource::GetMedalTier(uint32_t medal, uint32_t value) {
    (void)medal;
    return ConstCharAwardTierOf(value);
}

// No table of WvW rank constants exists in the client yet: the rank is the
// level itself.
uint32_t CPlayerSummarySource::GetWvwRank(uint32_t level) { return level; }
uint32_t CPlayerSummarySource::GetWvwRankMax() { return UINT32_MAX; }

void CPlayerSummarySource::OnProgressChanged(CProgress* record) {
    const void* def = record ? record->GetDefinition() : nullptr;
    if (!def)
        return;
    Guid guid;
    std::memcpy(&guid, static_cast<const uint8_t*>(def) + ContentSchema::RECORD_GUID, sizeof guid);
    m_prefs->RefreshAccountSummary(&guid);
}

void CPlayerSummarySource::OnReportedWordsChanged(uint32_t, uint32_t, uint32_t) {
    m_prefs->RefreshAccountSummary(nullptr);
}

void CPlayerSummarySource::OnLevelInfo(CPlayer* player, uint32_t, uint32_t, uint32_t) {
    // Only the followed player's manager is listened to.
    ASSERTMSG(player && player == m_player, "player == m_controlledPlayer");
    (void)player;
    m_prefs->RefreshAccountSummary(nullptr);
}

}  // namespace CharClient
