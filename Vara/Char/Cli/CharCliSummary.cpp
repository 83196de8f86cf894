// The account summary, its recomputation and the account preference chunks
// of the character context.

#include "Vara/Char/Cli/CharCliSummary.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Pref/PrChunks.h"

namespace CharClient {

namespace {

// (flag, packed bit) rows of the story milestones.
constexpr uint32_t STORY_MILESTONE_PACKING[][2] = {{0x01, 0x01}, {0x02, 0x02}, {0x04, 0x04}};

// Parallel to CHAR_SUMMARY_STORY: entry i belongs to the same milestone as bit i of storyComplete.
constexpr uint32_t MEDAL_STORY[3] = {CHAR_MEDAL_STORY_0, CHAR_MEDAL_STORY_1, CHAR_MEDAL_STORY_2};

// Tells whether the field really changed, so callers can add up the results and ask for a save
// only when needed.
template <class T>
bool Store(T* field, T value) {
    if (*field == value)
        return false;
    *field = value;
    return true;
}

}  // namespace

Guid CharSummaryRecordGuid(const SummaryProgressRecord& record) {
    Guid guid;
    // The bytes are copied as they are, so the two sizes must match exactly.
    static_assert(sizeof guid == sizeof record.words);
    std::memcpy(&guid, record.words, sizeof guid);
    return guid;
}

uint8_t CharSummaryPackMapProgress(float mapProgress) {
    // Written as a negated comparison so that NaN also gives 0, along with zero and negatives.
    if (!(mapProgress > 0.0f))
        return 0;
    // Maps 0 to 1 onto a byte: 0.5 becomes 127.5 and rounds to 128. Anything that reaches 255 is
    // capped before the cast, which could not represent a larger value.
    const float scaled = std::round(mapProgress * 255.0f);
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// Flags without a row in the table are dropped: 0x0D packs to 0x05. Unpacking uses the same rows
// backwards, so a new milestone needs only a new row, as long as its packed bit fits in a byte.
uint8_t PackStoryMilestoneFlags(uint32_t flags) {
    uint32_t packed = 0;
    for (const auto& row : STORY_MILESTONE_PACKING)
        if (flags & row[0])
            packed |= row[1];
    ASSERTMSG(packed <= 255, "packed <= MAX_BYTE");
    return static_cast<uint8_t>(packed);
}

uint32_t UnpackStoryMilestoneFlags(uint8_t packed) {
    uint32_t flags = 0;
    for (const auto& row : STORY_MILESTONE_PACKING)
        if (packed & row[1])
            flags |= row[0];
    return flags;
}

// ---- Guesting ----

bool CAccountPrefs::GuestingCanJoin(uint32_t worldId, uint32_t* secondsRemaining) const {
    return m_guesting.CanJoin(worldId, NetVaraClientGetServerTime(), secondsRemaining);
}

// A save is requested only if the guesting state accepts the worlds; a refusal returns false and
// leaves the preferences unmarked.
bool CAccountPrefs::GuestingSetWorlds(const uint32_t* shardIds, unsigned shardCount, const uint32_t* unlockTimes,
                                      unsigned timeCount) {
    if (!m_guesting.SetWorlds(shardIds, shardCount, unlockTimes, timeCount))
        return false;
    RequestSave();
    return true;
}

// ---- Summary ----

void CAccountPrefs::ResetSummarySaved() {
    // Only the medal marks are cleared; the figures stay, so the next refresh marks a medal again
    // only if its tier or milestone changes from here.
    m_summary.charSelectMedalDirtyBits = 0;
    RequestSave();
}

void CAccountPrefs::SetSummaryTimer(int32_t seconds) {
    // -1 clears the play time and its time stamp together. Other values are stamped with the
    // current time, so a reader can tell how old the play time is. Neither path requests a save.
    if (seconds == -1) {
        m_summary.addictionPlayTimeSeconds = 0;
        m_summary.addictionTimeStampSecondsUtc2001 = 0;
        return;
    }
    m_summary.addictionPlayTimeSeconds = static_cast<uint32_t>(seconds);
    m_summary.addictionTimeStampSecondsUtc2001 = TimeGetSecondsSince2001Utc();
}

// The value is filled in whatever the result; a record that is not found leaves it 0. True means
// that the value was found and its record is the one reported as changed, so a full refresh, with
// a null changedRecord, gets false for each figure.
bool CAccountPrefs::RefreshFigure(const SummaryProgressRecord& record, const Guid* changedRecord, uint32_t* value) {
    const Guid guid = CharSummaryRecordGuid(record);
    *value = 0;
    const bool found = m_source->GetProgressValue(guid, record.part, value);
    return found && changedRecord && std::memcmp(changedRecord, &guid, sizeof guid) == 0;
}

// Recomputes all the figures on each call; changedRecord only decides whether a progress figure
// counts as a reason to save. Null means a full refresh. Nothing happens until the source is
// ready, so loaded values are not overwritten with zeros.
void CAccountPrefs::RefreshAccountSummary(const Guid* changedRecord) {
    if (!m_source || !m_source->IsReady())
        return;
    SummaryAccountFigures figures;
    m_source->GetAccountFigures(&figures);
    bool changed = RefreshAchievements(figures, changedRecord == nullptr);
    AccountSummary& s = m_summary;
    // Marks a medal when its tier differs in either direction. Each call must come before the new
    // value is stored, because the old one is read from the summary.
    auto tierChange = [&](uint32_t medal, uint32_t before, uint32_t after) {
        if (m_source->GetMedalTier(medal, before) != m_source->GetMedalTier(medal, after))
            s.charSelectMedalDirtyBits |= medal;
    };

    uint32_t value = 0;
    changed |= RefreshFigure(CHAR_SUMMARY_MAP, changedRecord, &value);
    // The record counts in hundredths: 4250 becomes 42.5, and 12000 is held at 100.
    float map = static_cast<float>(value) / 100.0f;
    map = map < 0.0f ? 0.0f : map > 100.0f ? 100.0f : map;
    // Tiers are compared on whole numbers, so going from 42.5 to 42.9 compares 42 with 42 and
    // marks nothing.
    tierChange(CHAR_MEDAL_MAP, static_cast<uint32_t>(s.mapProgress), static_cast<uint32_t>(map));
    s.mapProgress = map;

    for (unsigned i = 0; i < 3; ++i) {
        changed |= RefreshFigure(CHAR_SUMMARY_STORY[i], changedRecord, &value);
        // A milestone is only ever added here. Once its bit is set, a later value of 0 does not
        // clear it and its medal is not marked a second time.
        if (!(s.storyComplete & (1u << i)) && value) {
            s.storyComplete |= 1u << i;
            s.charSelectMedalDirtyBits |= MEDAL_STORY[i];
        }
    }
    changed |= RefreshFigure(CHAR_SUMMARY_WVW_KILLS, changedRecord, &value);
    tierChange(CHAR_MEDAL_WVW_KILLS, s.wvwKills, value);
    s.wvwKills = value;
    changed |= RefreshFigure(CHAR_SUMMARY_LEGENDARY, changedRecord, &value);
    // Only the low byte is kept, the width the saved record has for it; the tier test uses the
    // same masked value that is stored.
    tierChange(CHAR_MEDAL_LEGENDARY, s.legendaryItems, value & 0xFF);
    s.legendaryItems = value & 0xFF;

    // The figures from here on do not set changed, so on their own they request no save and are
    // written with the next one.
    tierChange(CHAR_MEDAL_PVP_GLORY, s.pvpGlory, figures.pvpGlory);
    s.pvpGlory = figures.pvpGlory;
    s.masteryStat = figures.masteryStat;
    s.pvpStat = figures.pvpStat;
    // Levels below 1 are looked up as 1.
    s.wvwStat = m_source->GetWvwRank(figures.wvwLevel > 1 ? figures.wvwLevel : 1);
    s.vipActive = figures.vipActive;
    s.vipLevel = figures.vipLevel;
    if (changed)
        RequestSave();
}

// Returns true when the points, the reward bits or the category list changed. With force the
// reward bits are looked up even if the points are the same, as a full refresh wants.
bool CAccountPrefs::RefreshAchievements(const SummaryAccountFigures& figures, bool force) {
    AccountSummary& s = m_summary;
    bool changed = Store(&s.awesomePoints, figures.achievementPoints);
    if (changed || force)
        changed |= Store(&s.achUnlockedRewardBits, m_source->GetUnlockedRewardBits(figures.achievementPoints));
    // The time left is turned into an absolute time: 5400000 ms becomes now plus 5400 seconds.
    // These stamps are rebuilt on each refresh, so they are left out of the result; counting them
    // could request a save each time the clock moved.
    const uint32_t now = TimeGetSecondsSince2001Utc();
    s.achDailyCompleteCount = figures.dailyCount;
    s.achDailyExpirationTimeStampSecondsUtc2001 = figures.dailyTimeLeftMs / 1000 + now;
    s.achMonthlyCompleteCount = figures.monthlyCount;
    s.achMonthlyExpirationTimeStampSecondsUtc2001 = figures.monthlyTimeLeftMs / 1000 + now;
    const unsigned count = figures.categoryCount < CHAR_SUMMARY_CATEGORIES ? figures.categoryCount
                                                                            : CHAR_SUMMARY_CATEGORIES;
    // The list is compared in order, so the same categories in another order count as a change.
    // The count test comes first and stops the loop from indexing past the stored list.
    bool same = s.permanentCategories.Count() == count;
    for (unsigned i = 0; same && i < count; ++i)
        same = s.permanentCategories[i] == figures.categories[i];
    if (!same) {
        s.permanentCategories.Clear();
        for (unsigned i = 0; i < count; ++i)
            s.permanentCategories.Add(figures.categories[i]);
        changed = true;
    }
    return changed;
}

// ---- "plrs" ----

void CAccountPrefs::PackSummary(PrefPackPlayerSummary* r) const {
    const AccountSummary& s = m_summary;
    // Also zeroes the category entries that are not filled below; ImportSummary takes a category
    // id of 0 as an empty entry.
    std::memset(r, 0, sizeof *r);
    r->awesomePoints = s.awesomePoints;
    r->legendaryItems = static_cast<uint8_t>(s.legendaryItems);
    r->mapProgress = CharSummaryPackMapProgress(s.mapProgress);
    r->pvpGlory = s.pvpGlory;
    r->storyComplete = PackStoryMilestoneFlags(s.storyComplete);
    r->wvwKills = s.wvwKills;
    r->charSelectMedalDirtyBits = s.charSelectMedalDirtyBits;
    r->addictionPlayTimeSeconds = s.addictionPlayTimeSeconds;
    r->addictionTimeStampSecondsUtc2001 = s.addictionTimeStampSecondsUtc2001;
    r->achDailyCompleteCount = static_cast<uint8_t>(s.achDailyCompleteCount);
    r->achDailyExpirationTimeStampSecondsUtc2001 = s.achDailyExpirationTimeStampSecondsUtc2001;
    r->achMonthlyCompleteCount = static_cast<uint8_t>(s.achMonthlyCompleteCount);
    r->achMonthlyExpirationTimeStampSecondsUtc2001 = s.achMonthlyExpirationTimeStampSecondsUtc2001;
    // Bounded by the record's fixed arrays as well as by the list. Each count is stored as one
    // byte beside its id.
    for (unsigned i = 0; i < s.permanentCategories.Count() && i < CHAR_SUMMARY_CATEGORIES; ++i) {
        r->achLivingWorldCompleteCount[i] = static_cast<uint8_t>(s.permanentCategories[i].count);
        r->achLivingWorldCategoryId[i] = s.permanentCategories[i].id;
    }
    r->achUnlockedRewardBits = s.achUnlockedRewardBits;
    r->masteryStat = s.masteryStat;
    r->pvpStat = s.pvpStat;
    r->wvwStat = s.wvwStat;
    r->vipLevel = s.vipLevel;
    r->vipActive = s.vipActive ? 1 : 0;
}

void CAccountPrefs::ExportSummary(IPackFile* writer) const {
    PrefPackPlayerSummary record;
    PackSummary(&record);
    writer->WriteChunk(PREF_CHUNK_PLAYER_SUMMARY, PREF_PLAYER_SUMMARY_VERSION, PREF_PACK_PLAYER_SUMMARY_V3, &record);
}

void CAccountPrefs::ImportSummary(IPackFile* pack) {
    uint32_t bytes = 0;
    const auto* r = pack ? static_cast<const PrefPackPlayerSummary*>(
                               pack->LockChunk(PREF_CHUNK_PLAYER_SUMMARY, PREF_PLAYER_SUMMARY_VERSION, &bytes))
                         : nullptr;
    AccountSummary& s = m_summary;
    // The reset comes before the check, so a null pack or a missing chunk leaves a default summary
    // instead of the previous account's values. It also empties the category list that is appended
    // to below.
    s = AccountSummary{};
    if (!r)
        return;
    s.awesomePoints = r->awesomePoints;
    s.legendaryItems = r->legendaryItems;
    s.mapProgress = static_cast<float>(r->mapProgress) / 255.0f;
    s.pvpGlory = r->pvpGlory;
    s.storyComplete = UnpackStoryMilestoneFlags(r->storyComplete);
    s.wvwKills = r->wvwKills;
    s.charSelectMedalDirtyBits = r->charSelectMedalDirtyBits;
    s.addictionPlayTimeSeconds = r->addictionPlayTimeSeconds;
    s.addictionTimeStampSecondsUtc2001 = r->addictionTimeStampSecondsUtc2001;
    s.achDailyCompleteCount = r->achDailyCompleteCount;
    s.achDailyExpirationTimeStampSecondsUtc2001 = r->achDailyExpirationTimeStampSecondsUtc2001;
    s.achMonthlyCompleteCount = r->achMonthlyCompleteCount;
    s.achMonthlyExpirationTimeStampSecondsUtc2001 = r->achMonthlyExpirationTimeStampSecondsUtc2001;
    for (unsigned i = 0; i < CHAR_SUMMARY_CATEGORIES; ++i) {
        if (r->achLivingWorldCategoryId[i])
            s.permanentCategories.Add(SummaryCategory{r->achLivingWorldCategoryId[i], r->achLivingWorldCompleteCount[i]});
    }
    s.achUnlockedRewardBits = r->achUnlockedRewardBits;
    s.masteryStat = r->masteryStat;
    s.pvpStat = r->pvpStat;
    // Read as signed, so 0 and values with the top bit set both become rank 1. The upper bound can
    // be applied only when a source is there to give it.
    const int32_t wvw = static_cast<int32_t>(r->wvwStat);
    s.wvwStat = wvw <= 0 ? 1 : r->wvwStat;
    if (m_source && s.wvwStat > m_source->GetWvwRankMax())
        s.wvwStat = m_source->GetWvwRankMax();
    s.vipLevel = r->vipLevel > CHAR_SUMMARY_VIP_LEVEL_MAX ? CHAR_SUMMARY_VIP_LEVEL_MAX : r->vipLevel;
    s.vipActive = r->vipActive != 0;
    // Reached only when the lock succeeded; everything needed has been copied out of the record by
    // now.
    pack->UnlockChunk(PREF_CHUNK_PLAYER_SUMMARY);
}

// ---- The preference context ----

void CAccountPrefs::Attach(CPrefContext* prefs) {
    // The context must not be null and must outlive the attachment, since both the listener entry
    // and the save request refer to it until Detach.
    m_prefs = prefs;
    prefs->AddNotify(this);
    // The lambda captures nothing, so it can be passed as a plain function with the context as its
    // argument. A save request only marks the account preferences dirty.
    SetSaveRequest([](void* context) { static_cast<CPrefContext*>(context)->SetDirty(PREF_LOCATION_ACCOUNT, 0); },
                   prefs);
}

// Can be called without a prior Attach. Clearing the save request matters as much as
// unregistering: a later RequestSave would otherwise still use the old context.
void CAccountPrefs::Detach() {
    if (m_prefs)
        m_prefs->RemoveNotify(this);
    m_prefs = nullptr;
    SetSaveRequest(nullptr, nullptr);
}

// The summary and the guesting state share the account location and are read from the same pack;
// imports of other locations leave both untouched.
void CAccountPrefs::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    ImportSummary(pack);
    m_guesting.Import(pack, NetVaraClientAccountGetHomeShardId());
}

// Writes the same two parts that OnPrefImport reads, so a part added to one has to be added to the
// other.
void CAccountPrefs::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    ExportSummary(writer);
    m_guesting.Export(writer, heap);
}

// Character preferences are not interpreted here; the bytes go on to the character context as they
// came.
void CAccountPrefs::OnPrefCharacterData(const void* data, uint32_t size) {
    CharClientContext()->StorePreferences(static_cast<const uint8_t*>(data), size);
}

}  // namespace CharClient
