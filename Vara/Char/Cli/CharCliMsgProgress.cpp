// Handlers of the progression messages: progress records, reward tracks,
// task regions and world-versus-world abilities of the players.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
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
    for (unsigned i = 0; i < m.wordsCount; ++i)
        std::memcpy(&words[i], &m.words[i].word, sizeof words[i]);
    if (!progress->SetBitMask(def, words, m.wordsCount))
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
    for (unsigned i = 0; i < m.countsCount; ++i)
        std::memcpy(&counts[i], &m.counts[i].count, sizeof counts[i]);
    if (!progress->SetCounts(def, counts, m.countsCount))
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
        std::memcpy(&ids[i], &m.tracks[i].trackId, sizeof ids[i]);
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
        std::memcpy(&ids[i], &m.ids[i].id, sizeof ids[i]);
        std::memcpy(&tiers[i], &m.tiers[i].tier, sizeof tiers[i]);
    }
    uint32_t words[PROGRESS_WORDS_MAX];
    for (unsigned i = 0; i < m.doneBitsCount; ++i)
        std::memcpy(&words[i], &m.doneBits[i].word, sizeof words[i]);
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

// ---- Rewards, surveys and training ----

const void* Find(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }

// ---- Quests and storylines ----

#define QUEST_TARGET(Type, id)                            \
    const auto& m = CharMsgRecord<Type>(record);          \
    CPlayer* player = CharMsgPlayer(id, m.playerId);      \
    if (!player)                                          \
        return true;                                      \
    CQuestState& quests = player->GetProgressStates().Quests()

// The active quest of the player's quest state; null (dropped) without one.
#define ACTIVE_QUEST_TARGET(Type, id)                    \
    QUEST_TARGET(Type, id);                              \
    if (!quests.GetActiveQuest())                        \
        return CharMsgDrop(id, "m_activeQuest")

const void* QuestDef(uint32_t id) { return ContentContext()->FindByDataId(CONTENT_TYPE_QUEST, id); }

template <class E>
unsigned QuestList(uint32_t msgId, const E* elements, unsigned count, const void* (&quests)[64]) {
    unsigned found = 0;
    for (unsigned i = 0; i < count; ++i) {
        uint16_t id = 0;
        std::memcpy(&id, &elements[i].questId, sizeof id);
        if (const void* quest = QuestDef(id))
            quests[found++] = quest;
        else
            CharMsgDrop(msgId, "questDef");  // that quest is left out
    }
    return found;
}

bool Recv385(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv385, 385);
    const void* quest = QuestDef(m.questId);
    if (!quest)
        return CharMsgDrop(385, "questDef");
    if (quests.IsCompleted(quest))
        return CharMsgDrop(385, "the quest is complete already");
    const CActiveQuest* active = quests.GetActiveQuest();
    if (active && active->GetQuestDef() == quest && !active->IsComplete())
        return CharMsgDrop(385, "IsComplete()");
    quests.Complete(quest);
    return true;
}

bool Recv386(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv386, 386);
    const void* quest = QuestDef(m.questId);
    if (!quest)
        return CharMsgDrop(386, "questDef");
    quests.UpdateQuest(quest, m.value);
    return true;
}

bool Recv387(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv387, 387);
    quests.GetActiveQuest()->CountOperation();
    quests.Notify(&IQuestNotify::OnActiveQuestUpdated);
    return true;
}

bool Recv388(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv388, 388);
    quests.SetSections({m.a.x, m.a.y, m.a.z, m.a.section}, {m.b.x, m.b.y, m.b.z, m.b.section});
    return true;
}

bool Recv389(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv389, 389);
    CActiveQuest* active = quests.GetActiveQuest();
    if (ProgressContentId(active->GetQuestDef()) != m.questId)
        return CharMsgDrop(389, "m_activeQuest->GetQuestDef()->GetDataId() == questDataId");
    // The quest joins the completed list with the server's 385.
    active->SetComplete();
    return true;
}

bool Recv390(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv390, 390);
    const void* successor = QuestDef(m.successorQuestId);
    if (m.successorQuestId && !successor)
        return CharMsgDrop(390, "successorQuestDef");
    if (quests.SetGuestCompletion(m.isAvailable != 0, successor))
        player->Notify(&IPlayerNotify::OnQuestStateChanged);
    return true;
}

bool Recv391(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv391, 391);
    quests.GetActiveQuest()->Operate(m.value, 0, 0);
    return true;
}

bool Recv392(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv392, 392);
    const void* quest = QuestDef(m.questId);
    if (!quest)
        return CharMsgDrop(392, "questDef");
    quests.AddCompleted(quest);
    return true;
}

bool Recv393(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv393, 393);
    const void* list[64];
    quests.ReplaceCompleted(list, QuestList(393, m.quests, m.questsCount, list));
    return true;
}

bool Recv394(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv394, 394);
    const void* list[64];
    quests.ReplaceSecond(list, QuestList(394, m.quests, m.questsCount, list));
    return true;
}

// The quest context's own operation; no player.
bool Recv395(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv395>(record);
    CharQuestContextOperate(m.a, m.b);
    return true;
}

bool Recv396(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv396, 396);
    if (quests.Initialize(CharClientContext()))
        player->Notify(&IPlayerNotify::OnQuestStateChanged);
    return true;
}

bool Recv397(void*, const void*) {
    if (CPlayer* player = CharMsgControlledPlayer(397, true))
        player->GetProgressStates().Quests().Operate(0, 0);
    return true;
}

bool Recv398(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv398>(record);
    if (CPlayer* player = CharMsgControlledPlayer(398, true))
        player->GetProgressStates().Quests().SetStoryline(m.storylineId);
    return true;
}

bool Recv399(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv399, 399);
    if (!quests.Shutdown())
        return CharMsgDrop(399, "m_flags.TestBit(BIT_INITIALIZED)");
    return true;
}

bool Recv400(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv400, 400);
    quests.GetActiveQuest()->SetStep(m.stepId);
    return true;
}

bool Recv401(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv401, 401);
    quests.GetActiveQuest()->Operate(m.a, m.b, 0);
    return true;
}

bool Recv402(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv402, 402);
    quests.GetActiveQuest()->Operate(m.a, m.b, m.c);
    return true;
}

bool Recv403(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv403, 403);
    quests.Operate(m.a, m.b);
    return true;
}

bool Recv404(void*, const void* record) {
    ACTIVE_QUEST_TARGET(CharMsgSrv404, 404);
    quests.GetActiveQuest()->SetSecondStep(m.stepId);
    return true;
}

bool Recv405(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv405, 405);
    quests.RemoveCompleted(QuestDef(m.questId));
    return true;
}

bool Recv406(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv406>(record);
    if (CPlayer* player = CharMsgControlledPlayer(406, true))
        player->GetProgressStates().Quests().AddStoryline(m.storylineId);
    return true;
}

bool Recv407(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv407>(record);
    if (CPlayer* player = CharMsgControlledPlayer(407, true))
        player->GetProgressStates().Quests().RemoveStoryline(m.storylineId);
    return true;
}

#undef ACTIVE_QUEST_TARGET
#undef QUEST_TARGET

CRewardState* RewardTarget(uint32_t msgId) {
    CPlayer* player = CharMsgControlledPlayer(msgId, true);
    return player ? &player->GetProgressStates().Rewards() : nullptr;
}

bool Recv410(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv410>(record);
    CRewardState* rewards = RewardTarget(410);
    if (!rewards)
        return true;
    const void* const groups[] = {m.achievementPoints, m.achievement,    m.v8,          m.typeGenericDataId,
                                  m.guildMission,      m.guildMissionOp, m.typeLadder,  m.typeLeaderboard,
                                  m.typeLevelUp,       m.typeMap,        m.typeMonthly, m.typeTourn,
                                  m.typeRankUp,        m.typeRewardCoordinator,         m.typePvpTrackTier,
                                  m.typeTaskSubRegion, m.typeTrait,      m.typeDefault, m.typeWvwRankUp};
    RewardRecordSummary summary = {m.rewardId, m.rewardType, m.amount,
                                   {m.currenciesCount, m.itemsCount, m.selectableItemsCount}, 0};
    for (unsigned i = 0; i < sizeof groups / sizeof groups[0]; ++i)
        summary.presentGroups |= groups[i] ? 1u << i : 0;
    rewards->SetRecord(summary);
    return true;
}

bool Recv411(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv411>(record);
    CRewardState* rewards = RewardTarget(411);
    if (!rewards)
        return true;
    const void* def = Find(Content::CONTENT_TYPE_REWARD, m.rewardsId);
    if (!def)
        return CharMsgDrop(411, "rewards");
    float value = 0.0f;
    std::memcpy(&value, &m.value, sizeof value);
    rewards->SetRewardsValue(def, value);
    return true;
}

bool Recv412(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv412>(record);
    CRewardState* rewards = RewardTarget(412);
    if (!rewards)
        return true;
    uint32_t ids[200];
    for (unsigned i = 0; i < m.itemIdsCount; ++i)
        std::memcpy(&ids[i], &m.itemIds[i].itemId, sizeof ids[i]);
    rewards->ReplaceList(ids, m.itemIdsCount);
    return true;
}

bool Recv413(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv413>(record);
    if (CRewardState* rewards = RewardTarget(413))
        rewards->StoreRecord(m.entryId, m.value, m.ingredientsCount);
    return true;
}

bool Recv414(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv414>(record);
    CRewardState* rewards = RewardTarget(414);
    if (!rewards)
        return true;
    const void* itemDef = Find(Content::CONTENT_TYPE_ITEM, m.itemDefId);
    if (!itemDef)
        return CharMsgDrop(414, "itemDef");
    rewards->SetItemValue(itemDef, m.value);
    return true;
}

bool Recv416(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv416>(record);
    CRewardState* rewards = RewardTarget(416);
    if (!rewards)
        return true;
    const void* reward = Find(Content::CONTENT_TYPE_REWARD, m.rewardId);
    if (!reward)
        return CharMsgDrop(416, "reward");
    rewards->SetReward(reward);
    return true;
}

// The seconds become a time on the agent world's millisecond clock: a
// value that is not a finite time within the clock's range has no such time.
bool Recv417(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv417>(record);
    CRewardState* rewards = RewardTarget(417);
    if (!rewards)
        return true;
    float seconds = 0.0f;
    std::memcpy(&seconds, &m.seconds, sizeof seconds);
    constexpr float SECONDS_MAX = 4294967.0f;  // the 32-bit millisecond clock's range
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > SECONDS_MAX)
        return CharMsgDrop(417, "seconds: a finite time within the clock's range");
    rewards->SetTimedValue(m.value, AgentWorldGetTime() + static_cast<uint32_t>(seconds * 1000.0f));
    return true;
}

// The one handler that reads the dispatch word: a player id, or 0 for the
// controlled player.
// The offer goes to the player the dispatch word names, else the controlled
// one: a survey of definition b with instance id a.
bool Recv472(void* dispatchWord, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv472>(record);
    const uint32_t playerId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dispatchWord));
    CPlayer* player = playerId ? CharMsgPlayer(472, playerId) : CharMsgControlledPlayer(472, true);
    if (player && !player->GetSurveyMgr().AddSurvey(m.b, m.a))
        return CharMsgDrop(472, "surveyDef");
    return true;
}

CTrainingState* TrainingTarget(uint32_t msgId) {
    CPlayer* player = CharMsgControlledPlayer(msgId, true);
    return player ? &player->GetProgressStates().Training() : nullptr;
}

bool Recv489(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv489>(record);
    CTrainingState* training = TrainingTarget(489);
    if (!training)
        return true;
    const void* context = Find(CONTENT_TYPE_TRAINING_CONTEXT, m.contextId);
    if (!context)
        return CharMsgDrop(489, "trainingContext");
    training->SelectContext(context, Find(CONTENT_TYPE_TRAINING_PACKAGE, m.packageId));
    return true;
}

bool Recv490(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv490>(record);
    CTrainingState* training = TrainingTarget(490);
    if (!training)
        return true;
    const void* package = Find(CONTENT_TYPE_TRAINING_PACKAGE, m.packageId);
    if (!package)
        return CharMsgDrop(490, "trainingPackage");
    training->UpdatePackage(package, m.value);
    return true;
}

bool Recv491(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv491>(record);
    CTrainingState* training = TrainingTarget(491);
    if (!training)
        return true;
    const void* package = Find(CONTENT_TYPE_TRAINING_PACKAGE, m.packageId);
    if (!package)
        return CharMsgDrop(491, "trainingPackage");
    training->UpdatePackageSecond(package, m.value);
    return true;
}

bool Recv492(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv492>(record);
    if (CPlayer* player = CharMsgPlayer(492, m.playerId))
        player->GetProgressStates().Training().SetValue(m.value);
    return true;
}

bool Recv493(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv493>(record);
    CTrainingState* training = TrainingTarget(493);
    if (!training)
        return true;
    const void* point = Find(CONTENT_TYPE_TRAINING_POINT, m.pointId);
    if (!point)
        return CharMsgDrop(493, "trainingPoint");
    training->AddPoint(point);
    return true;
}

bool Recv494(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv494>(record);
    if (CTrainingState* training = TrainingTarget(494))
        training->ReplaceLists(m.contextsCount, m.packagesCount, m.trainingPointsCount);
    return true;
}

// ---- Task regions ----

#define TASK_TARGET(Type, id)                             \
    const auto& m = CharMsgRecord<Type>(record);          \
    CPlayer* player = CharMsgPlayer(id, m.playerId);      \
    if (!player)                                          \
        return true;                                      \
    CTaskMgr& tasks = player->GetTaskMgr()

// The elements are records of one 32-bit word each (task words, sub-region
// words, region ids).
template <class E>
unsigned CopyWords(const E* elements, unsigned count, uint32_t (&words)[PROGRESS_WORDS_MAX]) {
    static_assert(sizeof(E) == sizeof(uint32_t));
    for (unsigned i = 0; i < count; ++i)
        std::memcpy(&words[i], &elements[i], sizeof words[i]);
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
    tasks.SetTaskState(m.first, m.completed, words, CopyWords(m.words, m.wordsCount, words));
    return true;
}

bool Recv475(void*, const void* record) {
    TASK_TARGET(CharMsgSrv475, 475);
    uint32_t words[PROGRESS_WORDS_MAX];
    tasks.SetKnownSubRegions(words, CopyWords(m.knownSubRegions, m.knownSubRegionsCount, words));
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
    {385, &Recv385},
    {386, &Recv386},
    {387, &Recv387},
    {388, &Recv388},
    {389, &Recv389},
    {390, &Recv390},
    {391, &Recv391},
    {392, &Recv392},
    {393, &Recv393},
    {394, &Recv394},
    {395, &Recv395},
    {396, &Recv396},
    {397, &Recv397},
    {398, &Recv398},
    {399, &Recv399},
    {400, &Recv400},
    {401, &Recv401},
    {402, &Recv402},
    {403, &Recv403},
    {404, &Recv404},
    {405, &Recv405},
    {406, &Recv406},
    {407, &Recv407},
    {410, &Recv410},
    {411, &Recv411},
    {412, &Recv412},
    {413, &Recv413},
    {414, &Recv414},
    {416, &Recv416},
    {417, &Recv417},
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
    {472, &Recv472},
    {489, &Recv489},
    {490, &Recv490},
    {491, &Recv491},
    {492, &Recv492},
    {493, &Recv493},
    {494, &Recv494},
    {514, &Recv514},
    {515, &Recv515},
    {516, &Recv516},
};
const unsigned g_charMsgProgressHandlerCount = sizeof g_charMsgProgressHandlers / sizeof g_charMsgProgressHandlers[0];
