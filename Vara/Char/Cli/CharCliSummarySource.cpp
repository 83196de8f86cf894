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
    return m_player && m_player == m_context->GetControlledPlayer() && m_context->IsPlayerDataReady();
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
    const void* achievement = ContentContext()->FindByGuid(guid);
    if (!achievement || ProgressContentU32(achievement, ContentSchema::RECORD_TYPE) != Content::CONTENT_TYPE_ACHIEVEMENT)
        return 0;
    AchievementStats stats;
    m_player->GetAchievementMgr().GetStats(achievement, &stats);
    return stats.countDone;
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
