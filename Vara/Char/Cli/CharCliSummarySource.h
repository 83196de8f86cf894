#pragma once
// The account summary's view of the controlled player: the figures it copies
// come from that player's progress, achievement, account, training and WvW
// ability managers, and the summary is recomputed when those managers say
// something changed (a progress record, the reported achievement words, the
// WvW level). The character context owns one and follows its controlled
// player with it.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Char/Cli/CharCliWvwAbility.h"

namespace CharClient {

class CAccountPrefs;
class CContext;
class CPlayer;

// The achievements whose completion counts the summary shows as the daily
// and the monthly count.
constexpr uint32_t CHAR_SUMMARY_DAILY[4] = {0x20508E27, 0x40FFB20A, 0x2B42E09F, 0x95358149};
constexpr uint32_t CHAR_SUMMARY_MONTHLY[4] = {0xAE3E6CE1, 0x4BCD6EF1, 0x3707D9B8, 0xA2D22E7A};
// The category group whose first three categories (by their order key) the
// summary shows as the permanent categories.
constexpr uint32_t CHAR_SUMMARY_PERMANENT_GROUP[4] = {0x647D3B02, 0x41F02302, 0x886DA388, 0xCF556FBB};

class CPlayerSummarySource final : public IAccountSummarySource,
                                   public IProgressNotify,
                                   public IAchievementMgrNotify,
                                   public IWvwAbilityMgrNotify {
public:
    CPlayerSummarySource(CContext* context, CAccountPrefs* prefs) : m_context(context), m_prefs(prefs) {}
    ~CPlayerSummarySource() { Follow(nullptr); }
    CPlayerSummarySource(const CPlayerSummarySource&) = delete;
    CPlayerSummarySource& operator=(const CPlayerSummarySource&) = delete;

    // Leaves the managers of the player followed so far and listens to
    // those of the player given (none: listens to nothing).
    void Follow(CPlayer* player);
    CPlayer* GetFollowed() const { return m_player; }

    // IAccountSummarySource
    bool IsReady() override;
    bool GetProgressValue(const Guid& record, unsigned part, uint32_t* value) override;
    void GetAccountFigures(SummaryAccountFigures* figures) override;
    uint32_t GetUnlockedRewardBits(uint32_t points) override;
    uint32_t GetMedalTier(uint32_t medal, uint32_t value) override;
    uint32_t GetWvwRank(uint32_t level) override;
    uint32_t GetWvwRankMax() override;

    // IProgressNotify
    void OnProgressChanged(CProgress* record) override;
    // IAchievementMgrNotify
    void OnReportedWordsChanged(uint32_t a, uint32_t b, uint32_t c) override;
    // IWvwAbilityMgrNotify
    void OnLevelInfo(CPlayer* player, uint32_t key, uint32_t level, uint32_t gain) override;

private:
    uint32_t CompletionCount(const uint32_t (&guidWords)[4]) const;
    void PermanentCategories(SummaryAccountFigures* figures) const;

    CContext* m_context;
    CAccountPrefs* m_prefs;
    CPlayer* m_player = nullptr;
};

}  // namespace CharClient
