// The account summary's source over the controlled player's managers.

#include "Vara/Char/Cli/CharCliSummarySource.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharTraitConst.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
#include "Vara/Char/Cli/CharCliSummary.h"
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

// The reward tier next above the points: the first of the tiers in point
// order (CContentLookups) that asks for more. Bit i: its reward i is a
// progress record the player holds.
uint32_t CPlayerSummarySource::GetUnlockedRewardBits(uint32_t points) {
    namespace AS = CharAchieveSchema;
    // Without content loaded there are no reward lists to read.
    if (!ContentContext())
        return 0;
    const void* next = nullptr;
    for (const void* list : m_context->GetLookups().GetSortedContent()) {
        if (ProgressContentU32(list, AS::REWARD_LIST_POINTS) > points) {
            next = list;
            break;
        }
    }
    if (!next)
        return 0;
    return AchievementRewardHeldBits(m_player->GetProgressMgr(), next);
}

// The first three categories of the permanent group by their order key
// (equal keys in content order). While they are the ones the summary holds,
// each keeps its count unless an achievement of it marked as the next
// candidate reports other progress; a new set takes the categories'
// completed achievements.
void CPlayerSummarySource::PermanentCategories(SummaryAccountFigures* figures) const {
    namespace AS = CharAchieveSchema;
    Guid guid;
    std::memcpy(&guid, CHAR_SUMMARY_PERMANENT_GROUP, sizeof guid);
    const Content::CContext* content = ContentContext();
    const void* group = content ? content->FindByGuid(guid) : nullptr;
    if (!group)
        return;
    // The group's categories depend on the content alone: the lookups keep
    // them in order.
    const TArray<const void*>& ordered = m_context->GetLookups().GetCategoriesByOrder(group);
    const unsigned count = ordered.Count() < CHAR_SUMMARY_CATEGORIES ? ordered.Count() : CHAR_SUMMARY_CATEGORIES;
    const void* const* kept = ordered.Data();
    const CAchievementMgr& achievements = m_player->GetAchievementMgr();
    const TArray<SummaryCategory>& stored = m_prefs->GetAccountSummary().permanentCategories;
    bool same = stored.Count() == count;
    for (unsigned i = 0; same && i < count; ++i)
        same = stored[i].id == ProgressContentId(kept[i]);
    figures->categoryCount = count;
    for (unsigned i = 0; i < count; ++i) {
        const void* category = kept[i];
        SummaryCategory& out = figures->categories[i];
        out.id = ProgressContentId(category);
        if (!same) {
            AchievementCategoryProgress progress = {};
            achievements.GetCategoryProgress(category, &progress);
            out.count = progress.achievementsDone;
            continue;
        }
        out.count = stored[i].count;
        if (!DATA_CHECK_OK(ProgressContentU32(category, AS::CATEGORY_TYPE) == AS::CATEGORY_TYPE_PERMANENT &&
                               ProgressContentSlot(category, AS::CATEGORY_PERMANENT),
                           "summary: category %u is not permanent", out.id))
            continue;
        const uint32_t entries = ProgressContentU32(category, AS::CATEGORY_ACHIEVEMENT_COUNT);
        for (uint32_t e = 0; e < entries; ++e) {
            const void* achievement =
                ProgressContentSlot(ProgressContentElement(category, AS::CATEGORY_ACHIEVEMENTS, e, 4), 0, AS::RECORD_BYTES);
            if (!DATA_CHECK_OK(achievement, "summary: category %u entry %u", out.id, e))
                break;
            if (!(ProgressContentU32(achievement, AS::FLAGS) & AS::FLAG_NEXT_CANDIDATE))
                continue;
            AchievementStats stats;
            achievements.GetStats(achievement, &stats);
            out.count = stats.currentProgress;
        }
    }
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
    PermanentCategories(figures);
    const CAccountMgr& account = m_player->GetAccountMgr();
    figures->pvpGlory = static_cast<uint32_t>(account.GetTripletPair());
    figures->pvpStat = account.GetTripletFirst();
    figures->masteryStat = m_player->GetTrainingMgr().GetPointsTotal();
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
