#pragma once
// The account summary shown before any character is in the world
// (achievement points, map completion, story milestones, PvP and WvW
// figures, daily, monthly and permanent achievement counts, play time and
// VIP state), recomputed from the controlled player's managers and kept
// across restarts in the account preference chunk "plrs". With the guesting
// state it forms the account preferences of the character context, which
// registers with the preference context through CAccountPrefs.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliGuest.h"
#include "Vara/Pref/Pref.h"

struct PrefPackPlayerSummary;

namespace CharClient {

constexpr uint32_t CHAR_SUMMARY_CATEGORIES = 3;
constexpr uint32_t CHAR_SUMMARY_VIP_LEVEL_MAX = 20;

// Medal dirty bits: which medals changed tier since the character-select
// screen last showed them.
constexpr uint32_t CHAR_MEDAL_LEGENDARY = 0x01;
constexpr uint32_t CHAR_MEDAL_MAP = 0x02;
constexpr uint32_t CHAR_MEDAL_PVP_GLORY = 0x04;
constexpr uint32_t CHAR_MEDAL_STORY_0 = 0x08;
constexpr uint32_t CHAR_MEDAL_STORY_1 = 0x10;
constexpr uint32_t CHAR_MEDAL_STORY_2 = 0x20;
constexpr uint32_t CHAR_MEDAL_WVW_KILLS = 0x40;

struct SummaryCategory {
    uint32_t id;
    uint32_t count;
    bool operator==(const SummaryCategory&) const = default;
};

struct AccountSummary {
    uint32_t awesomePoints = 0;
    uint32_t legendaryItems = 0;
    float mapProgress = 0.0f;
    uint32_t pvpGlory = 0;
    uint32_t storyComplete = 0;
    uint32_t wvwKills = 0;
    uint32_t charSelectMedalDirtyBits = 0;
    uint32_t addictionPlayTimeSeconds = 0;
    uint32_t addictionTimeStampSecondsUtc2001 = 0;
    uint32_t achDailyCompleteCount = 0;
    uint32_t achDailyExpirationTimeStampSecondsUtc2001 = 0;
    uint32_t achMonthlyCompleteCount = 0;
    uint32_t achMonthlyExpirationTimeStampSecondsUtc2001 = 0;
    TArray<SummaryCategory> permanentCategories{32};
    uint32_t achUnlockedRewardBits = 0;
    uint32_t masteryStat = 0;
    uint32_t pvpStat = 0;
    uint32_t wvwStat = 1;
    uint32_t vipLevel = 0;
    bool vipActive = false;
};

// The progress records the summary reads, with the part whose value 8 it takes.
struct SummaryProgressRecord {
    uint32_t words[4];
    unsigned part;
};
constexpr SummaryProgressRecord CHAR_SUMMARY_MAP = {{0x282B59DC, 0x492FC9AA, 0x3E044DA7, 0xD04CD7E6}, 2};
constexpr SummaryProgressRecord CHAR_SUMMARY_STORY[3] = {
    {{0x0D596930, 0x47B6B53D, 0xC050A1AA, 0x6CAC5566}, 0},
    {{0x08F1C132, 0x493AA169, 0xCB974DAE, 0xA1A85FA8}, 1},
    {{0xC905490A, 0x418DBCB2, 0x79B33688, 0x522116DF}, 0},
};
constexpr SummaryProgressRecord CHAR_SUMMARY_WVW_KILLS = {{0x3B295693, 0x4BE18309, 0x17BFA692, 0xFB7CDD34}, 2};
constexpr SummaryProgressRecord CHAR_SUMMARY_LEGENDARY = {{0x3ABCE8A9, 0x43FA812A, 0xBFB31E9D, 0x913B381B}, 1};
Guid CharSummaryRecordGuid(const SummaryProgressRecord& record);

// The figures of the controlled player's managers (achievements, account,
// training, WvW abilities) that the summary copies.
struct SummaryAccountFigures {
    uint32_t achievementPoints = 0;
    uint32_t dailyCount = 0;
    uint32_t dailyTimeLeftMs = 0;
    uint32_t monthlyCount = 0;
    uint32_t monthlyTimeLeftMs = 0;
    // The first three permanent-content categories in their order, with the
    // completion counts.
    SummaryCategory categories[CHAR_SUMMARY_CATEGORIES] = {};
    unsigned categoryCount = 0;
    uint32_t pvpGlory = 0;
    uint32_t masteryStat = 0;
    uint32_t pvpStat = 0;
    uint32_t wvwLevel = 0;
    uint32_t vipLevel = 0;
    bool vipActive = false;
};

// What the summary reads: the progress and achievement managers, the
// account manager, and the tier and rank tables of the character constants.
// The managers' module installs it.
class IAccountSummarySource {
public:
    // A controlled player whose data is complete.
    virtual bool IsReady() = 0;
    // Value 8 of the part of the progress record; false without the record.
    virtual bool GetProgressValue(const Guid& record, unsigned part, uint32_t* value) = 0;
    virtual void GetAccountFigures(SummaryAccountFigures* figures) = 0;
    // Rewards already unlocked in the next achievement-point reward tier
    // above the points (asked only when the points changed or on a full
    // refresh: it reads the reward tiers).
    virtual uint32_t GetUnlockedRewardBits(uint32_t points) = 0;
    // The medal tier of a value (medal: one CHAR_MEDAL_ bit).
    virtual uint32_t GetMedalTier(uint32_t medal, uint32_t value) = 0;
    // The WvW rank constant of a level, and the largest rank.
    virtual uint32_t GetWvwRank(uint32_t level) = 0;
    virtual uint32_t GetWvwRankMax() = 0;

protected:
    ~IAccountSummarySource() = default;
};

// The "plrs" byte of map completion: round(v × 255) for v in 0..1, and 255
// for anything above (completion may reach 100).
uint8_t CharSummaryPackMapProgress(float mapProgress);
// Story milestone flags 0x01, 0x02, 0x04 and their packed byte; other flags
// have no packed form.
uint8_t PackStoryMilestoneFlags(uint32_t flags);
uint32_t UnpackStoryMilestoneFlags(uint8_t packed);

class CAccountPrefs final : public IPrefNotify {
public:
    // ---- Guesting ----
    // At the game connection's server time.
    bool GuestingCanJoin(uint32_t worldId, uint32_t* secondsRemaining) const;
    unsigned GuestingGetWorlds(TArray<uint32_t>* worlds) const { return m_guesting.GetWorlds(worlds); }
    // Asks for a save when taken.
    bool GuestingSetWorlds(const uint32_t* shardIds, unsigned shardCount, const uint32_t* unlockTimes,
                           unsigned timeCount);
    CGuestingState& GetGuesting() { return m_guesting; }

    // ---- Summary ----
    const AccountSummary& GetAccountSummary() const { return m_summary; }
    // Clears the medal dirty bits and asks for a save.
    void ResetSummarySaved();
    // -1 clears the play time and its stamp; another value is stored with now.
    void SetSummaryTimer(int32_t seconds);
    // Asks the preference context to save the account chunks.
    void RequestSummarySave() { RequestSave(); }
    // Recomputes from the source; changedRecord is the progress record whose
    // change caused the call (null: a full recomputation).
    void RefreshAccountSummary(const Guid* changedRecord);
    void SetSource(IAccountSummarySource* source) { m_source = source; }

    // ---- The chunks ----
    void ImportSummary(IPackFile* pack);
    void ExportSummary(IPackFile* writer) const;
    // The record as "plrs" holds it.
    void PackSummary(PrefPackPlayerSummary* record) const;

    // The save request (the preference context's account export); none
    // until one is set.
    void SetSaveRequest(void (*save)(void*), void* context) {
        m_save = save;
        m_saveContext = context;
    }
    // Registers with the preference context and saves through it.
    void Attach(CPrefContext* prefs);
    void Detach();
    bool IsAttached() const { return m_prefs != nullptr; }

    // IPrefNotify
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void* data, uint32_t size) override;

private:
    void RequestSave() {
        if (m_save)
            m_save(m_saveContext);
    }
    bool RefreshAchievements(const SummaryAccountFigures& figures, bool force);
    bool RefreshFigure(const SummaryProgressRecord& record, const Guid* changedRecord, uint32_t* value);

    CGuestingState m_guesting;
    AccountSummary m_summary;
    IAccountSummarySource* m_source = nullptr;
    CPrefContext* m_prefs = nullptr;
    void (*m_save)(void*) = nullptr;
    void* m_saveContext = nullptr;
};

}  // namespace CharClient
