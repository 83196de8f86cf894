// Handlers of the progression messages: progress records, reward tracks,
// task regions and world-versus-world abilities of the players.

#include <cstring>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"

using namespace CharClient;

namespace {

constexpr unsigned PROGRESS_COUNTS_MAX = 4;
constexpr unsigned PROGRESS_WORDS_MAX = 255;

// The progress manager of the controlled player and the definition of the
// message's progress id; null (dropped) when either is missing.
CProgressMgr* ProgressTarget(uint32_t msgId, uint32_t progressId, const void** def) {
    CPlayer* player = CharMsgControlledPlayer(msgId, false);
    if (!player)
        return nullptr;
    *def = ProgressDefFind(progressId);
    if (!*def) {
        CharMsgDrop(msgId, "progressDef != NULL");
        return nullptr;
    }
    return &player->GetProgressMgr();
}

bool Recv370(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv370>(record);
    const void* def = nullptr;
    CProgressMgr* progress = ProgressTarget(370, m.progressId, &def);
    if (progress && !progress->SetBits(def, m.bits))
        return CharMsgDrop(370, "GetProgressType() == Content::PROGRESS_DATA_TYPE_BIT");
    return true;
}

bool Recv371(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv371>(record);
    const void* def = nullptr;
    CProgressMgr* progress = ProgressTarget(371, m.progressId, &def);
    if (!progress)
        return true;
    uint32_t words[PROGRESS_WORDS_MAX];
    for (unsigned i = 0; i < m.v1Count; ++i)
        std::memcpy(&words[i], &m.v1[i].v0, sizeof words[i]);
    if (!progress->SetBitMask(def, words, m.v1Count))
        return CharMsgDrop(371, "unsignedCount == 0 || count % unsignedCount == 0");
    return true;
}

bool Recv372(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv372>(record);
    const void* def = nullptr;
    CProgressMgr* progress = ProgressTarget(372, m.progressId, &def);
    if (!progress)
        return true;
    uint32_t counts[PROGRESS_COUNTS_MAX];
    for (unsigned i = 0; i < m.v1Count; ++i)
        std::memcpy(&counts[i], &m.v1[i].v0, sizeof counts[i]);
    if (!progress->SetCounts(def, counts, m.v1Count))
        return CharMsgDrop(372, "lifetimesFound == countsSize");
    return true;
}

// The reward-track manager of a player; null (dropped) without one.
CRewardTrackMgr* RewardTracks(uint32_t msgId, CPlayer* player) {
    if (!player)
        return nullptr;
    if (!player->GetRewardTrackMgr())
        CharMsgDrop(msgId, "m_rewardTrackMgr");
    return player->GetRewardTrackMgr();
}

bool Recv418(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv418>(record);
    CRewardTrackMgr* tracks = RewardTracks(418, CharMsgControlledPlayer(418, true));
    if (!tracks)
        return true;
    if (m.slot >= CHAR_REWARD_TRACK_SLOTS)
        return CharMsgDrop(418, "slot < CHAR_REWARD_TRACK_SLOTS");
    if (m.reason != REWARD_TRACK_REASON_REPORTED)
        return CharMsgDrop(418, "reason == REWARD_TRACK_REASON_REPORTED");
    tracks->NotifyTrackEvent(m.slot, m.trackId, m.reason);
    return true;
}

bool Recv419(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv419>(record);
    CPlayer* player = CharMsgPlayer(419, m.playerId);
    if (!player)
        return true;
    uint32_t ids[CHAR_REWARD_TRACK_SLOTS];
    for (unsigned i = 0; i < CHAR_REWARD_TRACK_SLOTS; ++i)
        std::memcpy(&ids[i], &m.v1[i].v0, sizeof ids[i]);
    player->CreateRewardTrackMgr()->SetSlotTracks(ids);
    return true;
}

bool Recv420(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv420>(record);
    CRewardTrackMgr* tracks = RewardTracks(420, CharMsgPlayer(420, m.playerId));
    if (tracks && !tracks->SetMapTrack(m.mapId, m.trackIndex))
        return CharMsgDrop(420, "mapDef->GetRewardTrackCount() > trackIndex");
    return true;
}

bool Recv421(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv421>(record);
    if (CRewardTrackMgr* tracks = RewardTracks(421, CharMsgPlayer(421, m.playerId)))
        tracks->SetServerValue(m.trackId, m.value, m.expiry);
    return true;
}

bool Recv422(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv422>(record);
    CRewardTrackMgr* tracks = RewardTracks(422, CharMsgPlayer(422, m.playerId));
    if (tracks && !tracks->SetSlotTrack(m.trackId, m.slot))
        return CharMsgDrop(422, "slot < arrsize(m_tracks)");
    return true;
}

// ---- Achievements ----

bool Recv95(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv95>(record);
    if (CPlayer* player = CharMsgControlledPlayer(95, true))
        player->GetAchievementMgr().SetTier(m.achievementId, m.tier, m.extra);
    return true;
}

bool Recv96(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv96>(record);
    CPlayer* player = CharMsgPlayer(96, m.playerId);
    if (!player)
        return true;
    uint32_t ids[ACHIEVEMENT_RECENT_MAX];
    uint8_t tiers[ACHIEVEMENT_RECENT_MAX];
    for (unsigned i = 0; i < ACHIEVEMENT_RECENT_MAX; ++i) {
        std::memcpy(&ids[i], &m.ids[i].v0, sizeof ids[i]);
        std::memcpy(&tiers[i], &m.tiers[i].v0, sizeof tiers[i]);
    }
    uint32_t words[PROGRESS_WORDS_MAX];
    for (unsigned i = 0; i < m.doneBitsCount; ++i)
        std::memcpy(&words[i], &m.doneBits[i].v0, sizeof words[i]);
    player->GetAchievementMgr().SetRecent(ids, tiers, words, m.doneBitsCount);
    return true;
}

bool Recv97(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv97>(record);
    if (CPlayer* player = CharMsgPlayer(97, m.playerId))
        player->GetAchievementMgr().SetReportedWords(m.a, m.b, m.c);
    return true;
}

bool Recv98(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv98>(record);
    if (CPlayer* player = CharMsgControlledPlayer(98, true))
        player->GetAchievementMgr().NotifyAchievement(m.achievementId);
    return true;
}

bool Recv99(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv99>(record);
    CPlayer* player = CharMsgPlayer(99, m.playerId);
    if (!player)
        return true;
    const uint32_t seconds[ACHIEVEMENT_RESETS] = {m.duration1, m.duration2, m.duration3};
    player->GetAchievementMgr().SetRotation(m.firstKey, m.secondKey, seconds, m.level1, m.level2);
    return true;
}

bool Recv167(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv167>(record);
    if (CPlayer* player = CharMsgPlayer(167, m.playerId))
        player->GetAchievementMgr().SetServerWord(m.value);
    return true;
}

// ---- Task regions ----

#define TASK_TARGET(Type, id)                             \
    const auto& m = CharMsgRecord<Type>(record);          \
    CPlayer* player = CharMsgPlayer(id, m.playerId);      \
    if (!player)                                          \
        return true;                                      \
    CTaskMgr& tasks = player->GetTaskMgr()

template <class E>
unsigned CopyWords(const E* elements, unsigned count, uint32_t (&words)[PROGRESS_WORDS_MAX]) {
    for (unsigned i = 0; i < count; ++i)
        std::memcpy(&words[i], &elements[i].v0, sizeof words[i]);
    return count;
}

bool Recv473(void*, const void* record) {
    TASK_TARGET(CharMsgSrv473, 473);
    if (!tasks.NotifySubRegion(m.regionId, m.dataId, m.value))
        return CharMsgDrop(473, "taskRegion, subRegion");
    return true;
}

bool Recv474(void*, const void* record) {
    TASK_TARGET(CharMsgSrv474, 474);
    uint32_t words[PROGRESS_WORDS_MAX];
    tasks.SetTaskState(m.first, m.completed, words, CopyWords(m.v3, m.v3Count, words));
    return true;
}

bool Recv475(void*, const void* record) {
    TASK_TARGET(CharMsgSrv475, 475);
    uint32_t words[PROGRESS_WORDS_MAX];
    tasks.SetKnownSubRegions(words, CopyWords(m.v1, m.v1Count, words));
    return true;
}

bool Recv476(void*, const void* record) {
    TASK_TARGET(CharMsgSrv476, 476);
    tasks.ResetTaskRegions();
    return true;
}

bool Recv477(void*, const void* record) {
    TASK_TARGET(CharMsgSrv477, 477);
    if (!tasks.AddTaskRegion(m.regionId, m.value))
        return CharMsgDrop(477, "!GetActiveTaskRegion(regionId)");
    return true;
}

bool Recv478(void*, const void* record) {
    TASK_TARGET(CharMsgSrv478, 478);
    tasks.ResetRepeatableTasks();
    return true;
}

bool Recv479(void*, const void* record) {
    TASK_TARGET(CharMsgSrv479, 479);
    tasks.ClearTaskRegions();
    return true;
}

bool Recv480(void*, const void* record) {
    TASK_TARGET(CharMsgSrv480, 480);
    if (!tasks.CompleteTask(m.regionId, m.dataId, m.value))
        return CharMsgDrop(480, "taskRegion");
    return true;
}

bool Recv481(void*, const void* record) {
    TASK_TARGET(CharMsgSrv481, 481);
    if (!tasks.SetActiveSubRegion(m.commonId))
        return CharMsgDrop(481, "commonDef");
    return true;
}

bool Recv482(void*, const void* record) {
    TASK_TARGET(CharMsgSrv482, 482);
    if (!tasks.ClearActiveSubRegion(m.commonId))
        return CharMsgDrop(482, "commonDef");
    return true;
}

bool Recv483(void*, const void* record) {
    TASK_TARGET(CharMsgSrv483, 483);
    uint32_t ids[PROGRESS_WORDS_MAX];
    const unsigned count = CopyWords(m.ids, m.idsCount, ids);
    if (!tasks.AddSubRegion(m.regionId, m.value, m.first, m.second, ids, count, m.commonId))
        return CharMsgDrop(483, "activeTaskRegion, m_subRegionCommonDef");
    return true;
}

#undef TASK_TARGET

// ---- WvW abilities ----

bool Recv514(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv514>(record);
    if (CPlayer* player = CharMsgPlayer(514, m.playerId))
        player->GetWvwAbilityMgr().SetLevel(m.key, m.level, m.points);
    return true;
}

bool Recv515(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv515>(record);
    CPlayer* player = CharMsgControlledPlayer(515, true);
    if (!player)
        return true;
    CWvwAbilityMgr& wvw = player->GetWvwAbilityMgr();
    wvw.SetEarnedPoints(m.earned);
    wvw.SetServerObject(m.object);
    wvw.SetLevel(m.key, m.level, m.points);
    return true;
}

bool Recv516(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv516>(record);
    CPlayer* player = CharMsgPlayer(516, m.playerId);
    if (!player)
        return true;
    const void* ability = ContentContext()->FindByDataId(CONTENT_TYPE_WVW_ABILITY, m.abilityId);
    if (!ability)
        return CharMsgDrop(516, "wvwAbilityProgressDef");
    player->GetWvwAbilityMgr().SetAbilityRank(ability, m.rank);
    return true;
}

}  // namespace

const CharMsgHandlerEntry g_charMsgProgressHandlers[] = {
    {95, &Recv95},
    {96, &Recv96},
    {97, &Recv97},
    {98, &Recv98},
    {99, &Recv99},
    {167, &Recv167},
    {370, &Recv370},
    {371, &Recv371},
    {372, &Recv372},
    {418, &Recv418},
    {419, &Recv419},
    {420, &Recv420},
    {421, &Recv421},
    {422, &Recv422},
    {473, &Recv473},
    {474, &Recv474},
    {475, &Recv475},
    {476, &Recv476},
    {477, &Recv477},
    {478, &Recv478},
    {479, &Recv479},
    {480, &Recv480},
    {481, &Recv481},
    {482, &Recv482},
    {483, &Recv483},
    {514, &Recv514},
    {515, &Recv515},
    {516, &Recv516},
};
const unsigned g_charMsgProgressHandlerCount = sizeof g_charMsgProgressHandlers / sizeof g_charMsgProgressHandlers[0];
