// Handlers of the progression messages: progress records, reward tracks,
// task regions and world-versus-world abilities of the players.

#include <cstring>

#include "Vara/Char/Cli/CharCliContext.h"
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

}  // namespace

const CharMsgHandlerEntry g_charMsgProgressHandlers[] = {
    {370, &Recv370},
    {371, &Recv371},
    {372, &Recv372},
    {418, &Recv418},
    {419, &Recv419},
    {420, &Recv420},
    {421, &Recv421},
    {422, &Recv422},
};
const unsigned g_charMsgProgressHandlerCount = sizeof g_charMsgProgressHandlers / sizeof g_charMsgProgressHandlers[0];
