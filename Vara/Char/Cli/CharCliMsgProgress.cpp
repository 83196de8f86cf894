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

// Capacity of the stack array in which Recv372 gathers the counts before it passes them to
// SetCounts.
constexpr unsigned PROGRESS_COUNTS_MAX = 4;
// Capacity shared by the word buffers of the progress, achievement and task handlers. CopyWords
// takes a reference to an array of exactly this size, so a buffer declared with another length
// does not compile there.
constexpr unsigned PROGRESS_WORDS_MAX = 255;

// The progress manager of the controlled player and the definition of the
// message's progress id; null (dropped) when either is missing.
CProgressMgr* ProgressTarget(uint32_t msgId, uint32_t progressId, const void** def) {
    // With no player the function returns before it writes *def, so callers start their pointer at
    // null and test only the returned manager.
    CPlayer* player = CharMsgControlledPlayer(msgId, false);
    if (!player)
        return nullptr;
    *def = ProgressDefFind(progressId);
    // The definition is looked up only once a player is known. A manager returned from here
    // therefore comes with a non-null definition, and the handlers use def without testing it
    // again.
    if (!*def) {
        CharMsgDrop(msgId, "progressDef != NULL");
        return nullptr;
    }
    // The manager belongs to the player; callers get a borrowed pointer for the length of one
    // message and must not delete it.
    return &player->GetProgressMgr();
}

// Shows the pattern of the handlers below: view the raw record as its message type, find the
// target, apply the change, and report a refused change through CharMsgDrop. The first parameter
// is the dispatch word, left unnamed where it isn't used.
bool Recv370(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv370>(record);
    const void* def = nullptr;
    CProgressMgr* progress = ProgressTarget(370, m.progressId, &def);
    // The null test comes first, so a missing target ends in a plain true and is not dropped a
    // second time. Only a refusal by SetBits returns the result of CharMsgDrop.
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
    // The buffer is left uninitialised; only the first wordsCount entries are written, and the
    // same count goes to SetBitMask so that it knows how many are valid.
    uint32_t words[PROGRESS_WORDS_MAX];
    for (unsigned i = 0; i < m.wordsCount; ++i)
        std::memcpy(&words[i], &m.words[i].word, sizeof words[i]);
    // SetBitMask gets the definition as well as the words and answers false when the two do not
    // fit. The condition is then reported under this message's id.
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
    // Holds plain uint32_t values copied out of the record elements, because SetCounts takes a
    // contiguous array. memcpy moves the bytes without asking for any alignment of the source.
    uint32_t counts[PROGRESS_COUNTS_MAX];
    for (unsigned i = 0; i < m.countsCount; ++i)
        std::memcpy(&counts[i], &m.counts[i].count, sizeof counts[i]);
    if (!progress->SetCounts(def, counts, m.countsCount))
        return CharMsgDrop(372, "lifetimesFound == countsSize");
    return true;
}

// The reward-track manager of a player; null (dropped) without one.
CRewardTrackMgr* RewardTracks(uint32_t msgId, CPlayer* player) {
    // A null player passes straight through without a drop here, which lets callers nest the
    // player lookup inside the call and test one pointer.
    if (!player)
        return nullptr;
    // There is no return in this branch: after the drop the function falls through and returns the
    // same null manager.
    if (!player->GetRewardTrackMgr())
        CharMsgDrop(msgId, "m_rewardTrackMgr");
    return player->GetRewardTrackMgr();
}

bool Recv418(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv418>(record);
    CRewardTrackMgr* tracks = RewardTracks(418, CharMsgControlledPlayer(418, true));
    if (!tracks)
        return true;
    // Valid slots run from 0 to CHAR_REWARD_TRACK_SLOTS - 1. The check stands before
    // NotifyTrackEvent, so an event with a slot at or past the end never gets that far.
    if (m.slot >= CHAR_REWARD_TRACK_SLOTS)
        return CharMsgDrop(418, "slot < CHAR_REWARD_TRACK_SLOTS");
    // A single reason is accepted here; a message with another one is dropped and no event is sent
    // on.
    if (m.reason != REWARD_TRACK_REASON_REPORTED)
        return CharMsgDrop(418, "reason == REWARD_TRACK_REASON_REPORTED");
    tracks->NotifyTrackEvent(m.slot, m.trackId, m.reason);
    return true;
}

// Handles the slot list of a player named by id. It calls CreateRewardTrackMgr, whereas 418, 420,
// 421 and 422 go through RewardTracks and are dropped while the player has no manager. Those four
// therefore depend on a manager made beforehand.
bool Recv419(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv419>(record);
    CPlayer* player = CharMsgPlayer(419, m.playerId);
    if (!player)
        return true;
    // The record has no count for this list: all CHAR_REWARD_TRACK_SLOTS entries are read, and the
    // index in the array is the slot number.
    uint32_t ids[CHAR_REWARD_TRACK_SLOTS];
    for (unsigned i = 0; i < CHAR_REWARD_TRACK_SLOTS; ++i)
        std::memcpy(&ids[i], &m.tracks[i].trackId, sizeof ids[i]);
    player->CreateRewardTrackMgr()->SetSlotTracks(ids);
    return true;
}

bool Recv420(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv420>(record);
    CRewardTrackMgr* tracks = RewardTracks(420, CharMsgPlayer(420, m.playerId));
    // SetMapTrack judges whether the index fits the map, and false means it refused. A missing
    // manager was already reported by RewardTracks, so the && skips the second drop.
    if (tracks && !tracks->SetMapTrack(m.mapId, m.trackIndex))
        return CharMsgDrop(420, "mapDef->GetRewardTrackCount() > trackIndex");
    return true;
}

bool Recv421(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv421>(record);
    // The value and expiry go on unchecked by this handler, and SetServerValue's result, if it has
    // one, is not looked at. The only drop after the player lookup is the one for a missing
    // manager.
    if (CRewardTrackMgr* tracks = RewardTracks(421, CharMsgPlayer(421, m.playerId)))
        tracks->SetServerValue(m.trackId, m.value, m.expiry);
    return true;
}

bool Recv422(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv422>(record);
    CRewardTrackMgr* tracks = RewardTracks(422, CharMsgPlayer(422, m.playerId));
    // Unlike 418, the slot range is not compared here; SetSlotTrack answers false for a slot it
    // refuses, and that becomes the drop.
    if (tracks && !tracks->SetSlotTrack(m.trackId, m.slot))
        return CharMsgDrop(422, "slot < arrsize(m_tracks)");
    return true;
}

// ---- Achievements ----

bool Recv95(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv95>(record);
    // This record is applied to the controlled player, while 96, 97, 99 and 167 pick the player by
    // the id in the record. Without a player nothing is changed and the message still counts as
    // handled.
    if (CPlayer* player = CharMsgControlledPlayer(95, true))
        player->GetAchievementMgr().SetTier(m.achievementId, m.tier, m.extra);
    return true;
}

bool Recv96(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv96>(record);
    CPlayer* player = CharMsgPlayer(96, m.playerId);
    if (!player)
        return true;
    // ids and tiers are parallel arrays: entry i of both describes the same achievement, so they
    // must be filled and passed on in the same order. Both are fixed at ACHIEVEMENT_RECENT_MAX
    // entries and have no count in the record.
    uint32_t ids[ACHIEVEMENT_RECENT_MAX];
    uint8_t tiers[ACHIEVEMENT_RECENT_MAX];
    for (unsigned i = 0; i < ACHIEVEMENT_RECENT_MAX; ++i) {
        std::memcpy(&ids[i], &m.ids[i].id, sizeof ids[i]);
        std::memcpy(&tiers[i], &m.tiers[i].tier, sizeof tiers[i]);
    }
    // The done bits, in contrast, vary in length. Only doneBitsCount words are filled, and that
    // count travels with the array.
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
    // The three durations become an array indexed by reset, duration1 at index 0 and duration3 at
    // index 2. The initialiser needs ACHIEVEMENT_RESETS to be at least 3; a smaller value does not
    // compile.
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
    CQuestMgr& quests = player->GetQuestMgr()

// The manager answers the check that a message failed; it changed nothing.
bool QuestApplied(uint32_t msgId, const char* failedCheck) {
    // A null text means success. A non-null one is passed on unchanged as the drop reason, so a
    // handler can wrap the manager call in one return statement.
    return failedCheck ? CharMsgDrop(msgId, failedCheck) : true;
}

// Returns null for an id that the lookup does not find; callers decide whether that drops the
// message, skips one entry or stands for no quest.
const void* QuestDef(uint32_t id) { return ContentContext()->FindByDataId(CONTENT_TYPE_QUEST, id); }
const void* StorylineDef(uint32_t id) { return ContentContext()->FindByDataId(CharQuestSchema::CONTENT_TYPE_STORYLINE, id); }

// Resolves the quest ids of a list message into definitions and returns how many were found. The
// result is packed without gaps: for ids 5, 9 and 12 with 9 unknown, quests[0] is quest 5,
// quests[1] is quest 12 and the result is 2. Callers must use this result, not the message's own
// count.
template <class E>
unsigned QuestList(uint32_t msgId, const E* elements, unsigned count, const void* (&quests)[64]) {
    unsigned found = 0;
    for (unsigned i = 0; i < count; ++i) {
        // The id is copied as 16 bits and then widened for QuestDef. The element type is a
        // template parameter because messages 393 and 394 have different element types with a
        // questId field.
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
    // The macro declares m, player and quests in the handler's own scope and returns true from the
    // handler when the player is not found. It needs a parameter named record and must be the
    // first statement that uses any of these names.
    QUEST_TARGET(CharMsgSrv385, 385);
    // The definition is resolved before the manager is touched, so an unknown quest id leaves the
    // quest state as it was.
    const void* quest = QuestDef(m.questId);
    if (!quest)
        return CharMsgDrop(385, "questDef");
    return QuestApplied(385, quests.RecordCompletedQuest(quest));
}

bool Recv386(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv386, 386);
    const void* quest = QuestDef(m.questId);
    if (!quest)
        return CharMsgDrop(386, "questDef");
    return QuestApplied(386, quests.SetActiveQuest(quest, m.value));
}

bool Recv387(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv387, 387);
    return QuestApplied(387, quests.AnnounceActiveQuest());
}

bool Recv388(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv388, 388);
    // Both points are built by position, as x, y, z and section. Changing the order here or in the
    // receiving type would swap values without any name to show it.
    quests.SetPoints({m.a.x, m.a.y, m.a.z, m.a.section}, {m.b.x, m.b.y, m.b.z, m.b.section});
    return true;
}

bool Recv389(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv389, 389);
    // Passes the raw id, not a definition, so no lookup can drop the message here; the manager
    // decides whether the id is acceptable.
    return QuestApplied(389, quests.ClearActiveQuest(m.questId));
}

bool Recv390(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv390, 390);
    const void* successor = QuestDef(m.successorQuestId);
    // Zero is allowed and may come without a definition, meaning no successor. A nonzero id must
    // resolve: 0 with a null result goes on, while 40 with a null result is dropped before
    // SetGuestCompletion runs.
    if (m.successorQuestId && !successor)
        return CharMsgDrop(390, "successorQuestDef");
    return QuestApplied(390, quests.SetGuestCompletion(m.isAvailable != 0, successor));
}

bool Recv391(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv391, 391);
    return QuestApplied(391, quests.SetActiveGoal(m.value));
}

bool Recv392(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv392, 392);
    const void* storyline = StorylineDef(m.storylineId);
    // The same rule as in 390: id 0 may give a null storyline, which StartCompletedList then
    // receives, but a nonzero id without a definition is dropped.
    if (m.storylineId && !storyline)
        return CharMsgDrop(392, "storylineDef");
    quests.StartCompletedList(storyline);
    return true;
}

bool Recv393(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv393, 393);
    const void* list[64];
    // QuestList runs while the arguments are evaluated, so list is filled before
    // AppendCompletedQuests starts. Its return value is the packed count; entries of list past it
    // are uninitialised.
    quests.AppendCompletedQuests(list, QuestList(393, m.quests, m.questsCount, list));
    return true;
}

bool Recv394(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv394, 394);
    const void* list[64];
    // The argument call fills the array first, as in 393. If no id resolves, the count is 0 and
    // the manager is still called.
    quests.AppendStorylineQuests(list, QuestList(394, m.quests, m.questsCount, list));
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
    quests.Initialize();
    return true;
}

// Opens the story page of the hero panel: the interface's business; the
// controlled player's listeners hear of it.
bool Recv397(void*, const void*) {
    if (CPlayer* player = CharMsgControlledPlayer(397, true))
        player->Notify(&IPlayerNotify::OnStoryPageWanted);
    return true;
}

bool Recv398(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv398>(record);
    // Takes the controlled player and not one named in the record, so QUEST_TARGET, which reads
    // m.playerId, isn't used. Messages 406 and 407 do the same.
    CPlayer* player = CharMsgControlledPlayer(398, true);
    if (!player)
        return true;
    const void* quest = QuestDef(m.questId);
    if (!quest)
        return CharMsgDrop(398, "questDef != NULL");
    return QuestApplied(398, player->GetQuestMgr().SetStorylineQuest(quest));
}

bool Recv399(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv399, 399);
    return QuestApplied(399, quests.Reset());
}

bool Recv400(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv400, 400);
    return QuestApplied(400, quests.CompleteStep(m.stepId));
}

bool Recv401(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv401, 401);
    // The comparison turns the numeric field into a bool, so any nonzero value means marked.
    return QuestApplied(401, quests.SetStepMarked(m.a, m.b != 0));
}

bool Recv402(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv402, 402);
    return QuestApplied(402, quests.SetStepState(m.a, m.b, m.c));
}

bool Recv403(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv403, 403);
    return QuestApplied(403, quests.SetStepObjective(m.a, m.b));
}

bool Recv404(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv404, 404);
    return QuestApplied(404, quests.RevealStep(m.stepId));
}

bool Recv405(void*, const void* record) {
    QUEST_TARGET(CharMsgSrv405, 405);
    const void* storyline = StorylineDef(m.storylineId);
    // Zero gets no exception here, unlike in 392: an id without a definition is dropped, so
    // SetActiveStoryline receives a non-null storyline.
    if (!storyline)
        return CharMsgDrop(405, "storylineDef");
    // The configured storyline is read at the time of the message and handed over next to the
    // reported one, which leaves the choice between them to the manager.
    quests.SetActiveStoryline(storyline, CharQuestConfiguredStoryline());
    return true;
}

bool Recv406(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv406>(record);
    CPlayer* player = CharMsgControlledPlayer(406, true);
    if (!player)
        return true;
    const void* storyline = StorylineDef(m.storylineId);
    if (!storyline)
        return CharMsgDrop(406, "storylineDef");
    player->GetQuestMgr().FinishStoryline(storyline);
    return true;
}

bool Recv407(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv407>(record);
    CPlayer* player = CharMsgControlledPlayer(407, true);
    if (!player)
        return true;
    const void* storyline = StorylineDef(m.storylineId);
    if (!storyline)
        return CharMsgDrop(407, "storylineDef");
    player->GetQuestMgr().ResetStoryline(storyline);
    return true;
}

#undef QUEST_TARGET

// Finds the reward manager of the controlled player for the reward handlers, or null without a
// player. The pointer refers into the player and is not owned by the caller.
CRewardMgr* RewardMgrTarget(uint32_t msgId) {
    CPlayer* player = CharMsgControlledPlayer(msgId, true);
    return player ? &player->GetRewardMgr() : nullptr;
}

bool Recv410(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv410>(record);
    if (CRewardMgr* rewards = RewardMgrTarget(410)) {
        // AddReward takes the whole record and answers null or the failed check. The drop's result
        // is ignored, so the handler returns true even after a refusal; 411 and 413 return the
        // drop's result instead.
        if (const char* failed = rewards->AddReward(m))
            CharMsgDrop(410, failed);
    }
    return true;
}

bool Recv411(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv411>(record);
    CRewardMgr* rewards = RewardMgrTarget(411);
    if (!rewards)
        return true;
    const void* def = Find(CharRewardSchema::CONTENT_TYPE_DUNGEON_REWARDS, m.rewardsId);
    if (!def)
        return CharMsgDrop(411, "rewards");
    float value = 0.0f;
    // Copies the bit pattern and does not convert a number: the bytes of 0x3F800000 give 1.0f,
    // where an assignment from an integer of that value would give about 1.07 billion.
    std::memcpy(&value, &m.value, sizeof value);
    rewards->SetDungeonRewards(def, value);
    return true;
}

// The forge's ingredient list: each message replaces the last one.
bool Recv412(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv412>(record);
    CRewardMgr* rewards = RewardMgrTarget(412);
    if (!rewards)
        return true;
    uint32_t ids[ORROWIN_INGREDIENT_LIST_MAX];
    // The copy is limited to the capacity of ids, so a longer list is cut to its first
    // ORROWIN_INGREDIENT_LIST_MAX entries in the buffer.
    const unsigned count = m.itemIdsCount < ORROWIN_INGREDIENT_LIST_MAX ? m.itemIdsCount : ORROWIN_INGREDIENT_LIST_MAX;
    for (unsigned i = 0; i < count; ++i)
        std::memcpy(&ids[i], &m.itemIds[i].itemId, sizeof ids[i]);
    // The count passed is the one from the message, not the limited one. The forge can thus see
    // that a list was longer than its maximum; it must not read ids beyond that maximum.
    if (const char* failed = rewards->GetForge().SetIngredientList(ids, m.itemIdsCount))
        CharMsgDrop(412, failed);
    return true;
}

bool Recv413(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv413>(record);
    CRewardMgr* rewards = RewardMgrTarget(413);
    if (!rewards)
        return true;
    // Zero-initialised, so when the message names fewer ingredients than required, the remaining
    // entries are all zero and not stack leftovers.
    COrrowinState::Ingredient ingredients[ORROWIN_INGREDIENTS_REQUIRED] = {};
    // Both bounds are needed: the first stops at what the message holds, the second at the end of
    // the local array. UpdateEntry still receives the full ingredientsCount and can refuse a
    // number that doesn't fit.
    for (unsigned i = 0; i < m.ingredientsCount && i < ORROWIN_INGREDIENTS_REQUIRED; ++i) {
        ingredients[i].type = m.ingredients[i].type;
        ingredients[i].count = m.ingredients[i].count;
        std::memcpy(&ingredients[i].value, &m.ingredients[i].value, sizeof ingredients[i].value);
    }
    // UpdateEntry fills this in through its last argument; it is read only after the call has
    // reported no failure.
    const COrrowinEntry* entry = nullptr;
    if (const char* failed = rewards->GetForge().UpdateEntry(m.entryId, m.value, ingredients, m.ingredientsCount, &entry))
        return CharMsgDrop(413, failed);
    // Listeners are told after the update has succeeded, so they find the entry in its new state.
    // A failed update returns above and notifies nobody.
    rewards->Notify(&IRewardMgrNotify::OnOrrowinEntryChanged, entry);
    return true;
}

bool Recv414(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv414>(record);
    CRewardMgr* rewards = RewardMgrTarget(414);
    if (!rewards)
        return true;
    const void* itemDef = Find(Content::CONTENT_TYPE_ITEM, m.itemDefId);
    if (!itemDef)
        return CharMsgDrop(414, "itemDef");
    rewards->NoticeItem(itemDef, m.value);
    return true;
}

bool Recv416(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv416>(record);
    if (CRewardMgr* rewards = RewardMgrTarget(416)) {
        // As in 410, a refusal is reported but the handler still returns true.
        if (const char* failed = rewards->RemoveReward(m.rewardId))
            CharMsgDrop(416, failed);
    }
    return true;
}

// The hold time is milliseconds on the agent world's clock.
bool Recv417(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv417>(record);
    CRewardMgr* rewards = RewardMgrTarget(417);
    if (!rewards)
        return true;
    float value = 0.0f;
    std::memcpy(&value, &m.seconds, sizeof value);
    // The value comes from raw bytes, which can also encode NaN or infinity. Both are stopped
    // here; a NaN compares false with everything and would slip through ordinary range tests later
    // on.
    if (!std::isfinite(value))
        return CharMsgDrop(417, "a finite meter value");
    rewards->SetRewardMeter(value, m.value);
    return true;
}

// The one handler that reads the dispatch word: a player id, or 0 for the
// controlled player.
// The offer goes to the player the dispatch word names, else the controlled
// one: a survey of definition b with instance id a.
bool Recv472(void* dispatchWord, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv472>(record);
    // A local dispatch names the player by id; the game connection
    // dispatches with itself as the word, which names no player: the offer
    // is then the controlled player's.
    const uintptr_t word = reinterpret_cast<uintptr_t>(dispatchWord);
    // A word from 1 to 0xFFFFFFFF is taken as a player id; 0 or anything larger selects the
    // controlled player. A word of 26 looks up player 26, while 0x100000000 does not fit an id.
    // The range test must come before the cast, which would cut off the upper bits and turn a
    // large word into a wrong id.
    CPlayer* player = word && word <= UINT32_MAX ? CharMsgPlayer(472, static_cast<uint32_t>(word))
                                                 : CharMsgControlledPlayer(472, true);
    // The arguments are swapped against the record on purpose of the call: AddSurvey takes the
    // definition id, b, first and the instance id, a, second.
    if (player && !player->GetSurveyMgr().AddSurvey(m.b, m.a))
        return CharMsgDrop(472, "surveyDef");
    return true;
}

// The training counterpart of RewardMgrTarget: a borrowed pointer to the controlled player's
// manager, or null. Message 492 doesn't use it because it names its player by id.
CTrainingMgr* TrainingTarget(uint32_t msgId) {
    CPlayer* player = CharMsgControlledPlayer(msgId, true);
    return player ? &player->GetTrainingMgr() : nullptr;
}

bool Recv489(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv489>(record);
    CTrainingMgr* training = TrainingTarget(489);
    if (!training)
        return true;
    const void* context = Find(CONTENT_TYPE_TRAINING_CONTEXT, m.contextId);
    if (!context)
        return CharMsgDrop(489, "trainingContext");
    // A package id of 0 means no package and skips the lookup, which leaves package null. The next
    // test can then tell this case from a nonzero id that wasn't found, and only the latter is
    // dropped.
    const void* package = m.packageId ? Find(CONTENT_TYPE_TRAINING_PACKAGE, m.packageId) : nullptr;
    if (m.packageId && !package)
        return CharMsgDrop(489, "trainingPackage");
    training->SetContextPackage(context, package);
    return true;
}

bool Recv490(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv490>(record);
    CTrainingMgr* training = TrainingTarget(490);
    if (!training)
        return true;
    const void* package = Find(CONTENT_TYPE_TRAINING_PACKAGE, m.packageId);
    if (!package)
        return CharMsgDrop(490, "trainingPackage");
    training->SetPackageUnlock(package, m.value);
    return true;
}

bool Recv491(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv491>(record);
    CTrainingMgr* training = TrainingTarget(491);
    if (!training)
        return true;
    const void* package = Find(CONTENT_TYPE_TRAINING_PACKAGE, m.packageId);
    if (!package)
        return CharMsgDrop(491, "trainingPackage");
    // An unknown package returns the drop's result above, but a refusal by AddPackagePoints is
    // only reported and the handler returns true.
    if (const char* failed = training->AddPackagePoints(package, m.value))
        CharMsgDrop(491, failed);
    return true;
}

bool Recv492(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv492>(record);
    if (CPlayer* player = CharMsgPlayer(492, m.playerId))
        player->GetTrainingMgr().SetPointsTotal(m.value);
    return true;
}

bool Recv493(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv493>(record);
    CTrainingMgr* training = TrainingTarget(493);
    if (!training)
        return true;
    const void* point = Find(CONTENT_TYPE_TRAINING_POINT, m.pointId);
    if (!point)
        return CharMsgDrop(493, "trainingPoint");
    training->AcquirePoint(point);
    return true;
}

// Every record the full report names must exist, or nothing changes.
bool Recv494(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv494>(record);
    CTrainingMgr* training = TrainingTarget(494);
    if (!training)
        return true;
    // The report is first built in these local arrays. Until SetAll is called the manager has not
    // been touched, which is why the returns inside the loops can leave without undoing anything.
    CTrainingMgr::ContextReport contexts[255];
    CTrainingMgr::PackageReport packages[255];
    uint32_t words[255];
    for (unsigned i = 0; i < m.contextsCount; ++i) {
        const CharMsgSrv494_contexts& c = m.contexts[i];
        const uint32_t packageId = c.packageId;
        // Filled by position: context, points earned, points spent, package. The order has to
        // match the members of ContextReport.
        contexts[i] = {Find(CONTENT_TYPE_TRAINING_CONTEXT, c.contextId), c.pointsEarned, c.pointsSpent,
                       packageId ? Find(CONTENT_TYPE_TRAINING_PACKAGE, packageId) : nullptr};
        // A context must resolve, while its package may be null only if the id was 0. With
        // packageId 0 the entry passes; with packageId 3 and no such definition the whole report
        // is dropped, including the contexts already resolved.
        if (!contexts[i].context || (packageId && !contexts[i].package))
            return CharMsgDrop(494, "context");
    }
    for (unsigned i = 0; i < m.packagesCount; ++i) {
        const CharMsgSrv494_packages& p = m.packages[i];
        packages[i] = {Find(CONTENT_TYPE_TRAINING_PACKAGE, p.packageId), p.pointsSpent, p.unlockValue};
        // Packages have no such exception for 0: one that doesn't resolve drops the report, even
        // though the contexts were all found.
        if (!packages[i].package)
            return CharMsgDrop(494, "trainingPackage");
    }
    // The training point words are copied as they are; no definition is looked up for them, so
    // they can't cause a drop in this handler.
    for (unsigned i = 0; i < m.trainingPointsCount; ++i)
        std::memcpy(&words[i], &m.trainingPoints[i].word, sizeof words[i]);
    training->SetAll(contexts, m.contextsCount, packages, m.packagesCount, words, m.trainingPointsCount);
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
    // The loop copies whole elements, not a named field, so an element must be exactly four bytes.
    // A record that grew by a field would otherwise be cut off silently; this stops the build
    // instead.
    static_assert(sizeof(E) == sizeof(uint32_t));
    for (unsigned i = 0; i < count; ++i)
        std::memcpy(&words[i], &elements[i], sizeof words[i]);
    // Returns the count it was given, so that a caller can fill the buffer and pass its length
    // within a single argument list.
    return count;
}

bool Recv473(void*, const void* record) {
    // TASK_TARGET works like QUEST_TARGET: it declares m, player and tasks and leaves the handler
    // with true when there is no such player.
    TASK_TARGET(CharMsgSrv473, 473);
    // NotifySubRegion gives one false for either missing definition, so the drop text names both
    // and can't tell which of them failed.
    if (!tasks.NotifySubRegion(m.regionId, m.dataId, m.value))
        return CharMsgDrop(473, "taskRegion, subRegion");
    return true;
}

bool Recv474(void*, const void* record) {
    TASK_TARGET(CharMsgSrv474, 474);
    uint32_t words[PROGRESS_WORDS_MAX];
    // CopyWords is evaluated before SetTaskState is entered, so words is already filled when the
    // manager reads it, although it stands earlier in the argument list.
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
    // A false answer means the region was refused, and the text states the condition: the region
    // must not be active already. A repeated message for an active region is thus reported as a
    // drop.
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
    // The manager resolves the common id itself and answers false on failure. Message 482 uses the
    // same drop text, so the message id is what tells the two apart in a report.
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
    // The count is taken in a statement of its own because ids and count stand in the middle of
    // the long argument list of AddSubRegion.
    const unsigned count = CopyWords(m.ids, m.idsCount, ids);
    if (!tasks.AddSubRegion(m.regionId, m.value, m.first, m.second, ids, count, m.commonId))
        return CharMsgDrop(483, "activeTaskRegion, m_subRegionCommonDef");
    return true;
}

#undef TASK_TARGET

// ---- WvW abilities ----

bool Recv514(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv514>(record);
    // SetLevel gets the same three fields as in 515, but for the player named in the record, who
    // need not be the controlled one.
    if (CPlayer* player = CharMsgPlayer(514, m.playerId))
        player->GetWvwAbilityMgr().SetLevel(m.key, m.level, m.points);
    return true;
}

bool Recv515(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv515>(record);
    CPlayer* player = CharMsgControlledPlayer(515, true);
    if (!player)
        return true;
    // One message updates three parts of the same manager, with the level set last, after the
    // earned points and the server object are in place.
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
    // The rank is set only for an ability with a definition; an unknown id is dropped before the
    // manager is asked for.
    if (!ability)
        return CharMsgDrop(516, "wvwAbilityProgressDef");
    player->GetWvwAbilityMgr().SetAbilityRank(ability, m.rank);
    return true;
}

}  // namespace

// Pairs each message id with its handler. The id is repeated inside the handlers for their drop
// reports, so both places must change together. The rows are not fully sorted: 472 stands after
// 483, so a binary search over the table would be wrong. A new handler does nothing until it has a
// row here.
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
// Worked out from the array size, so adding or removing a row keeps it right; the 65 rows above
// give 65.
const unsigned g_charMsgProgressHandlerCount = sizeof g_charMsgProgressHandlers / sizeof g_charMsgProgressHandlers[0];
