// A player's rewards: the kinds built from message 410, their titles, chest
// art and claims, the dungeon-reward offer and the reward meter.

#include "Vara/Char/Cli/CharCliReward.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliTraining.h"
#include "Vara/Content/Content.h"
#include "Vara/Param/Param.h"

namespace RS = CharClient::CharRewardSchema;

namespace CharClient {

namespace {

// The account configuration flag that turns the default kind's variant
// titles and chest-art overrides off.
constexpr uint32_t ACCOUNT_FLAG_PLAIN_REWARDS = 49;
// The training point whose reward is shown first.
constexpr Guid PRIORITY_TRAINING_POINT = {0x7DC1FF98, 0xB36D, 0x4279, {0x93, 0x04, 0x60, 0x50, 0x3A, 0xCF, 0xD9, 0xF9}};

const void* Find(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }

// The record of the GUID when it is of the type; else null.
const void* FindTyped(const Guid& guid, uint32_t type) {
    const void* record = ContentContext()->FindByGuid(guid);
    // Ids are looked up per type, so a record of another type may have the same id. Getting the
    // very same pointer back from the typed lookup is what proves the type.
    return record && Find(type, ProgressContentId(record)) == record ? record : nullptr;
}

uint32_t SubType(const void* rewardDef) { return ProgressContentU32(rewardDef, RS::REWARD_DEF_SUB_TYPE); }

// The two file ids at the offset of a record or sub-object; false (pair
// untouched) without the bytes.
bool ArtPair(const void* holder, uint32_t offset, uint32_t (&pair)[2]) {
    // Leaving the pair alone lets GetChestArt fill in the default art first and keep it when the
    // holder is missing.
    if (!holder)
        return false;
    pair[0] = ProgressContentU32(holder, offset + RS::REWARD_ART_PRIMARY);
    pair[1] = ProgressContentU32(holder, offset + RS::REWARD_ART_SECONDARY);
    return true;
}

// The chest art of a reward definition's sub-object (training point and
// type 5); false without the sub-object.
bool SubObjectArt(const void* rewardDef, uint32_t (&pair)[2]) {
    // The offset is 0 because the art fields are counted from the start of the sub-object itself.
    return ArtPair(ProgressContentSlot(rewardDef, RS::REWARD_DEF_SUB_OBJECT, RS::REWARD_ART_BYTES), 0, pair);
}

// This is a template because the item lists of message 410 are passed in with their own entry
// types. It stops at the first unknown item and leaves the earlier ones in the output, so the
// caller has to discard the list on false, as AddReward does by deleting the reward.
template <class E>
bool ResolveItems(const E* entries, unsigned count, TArray<RewardItem>* out) {
    for (unsigned i = 0; i < count; ++i) {
        uint32_t id = 0;
        // Message records are packed, so the id may be unaligned and is copied out bytewise.
        std::memcpy(&id, &entries[i].itemId, sizeof id);
        const void* itemDef = Find(Content::CONTENT_TYPE_ITEM, id);
        if (!itemDef)
            return false;
        out->Add(RewardItem{entries[i].count, itemDef, id});
    }
    return true;
}

// Reads a field of a packed message record through memcpy, which works at an unaligned address
// where a plain dereference of a wider type might not.
template <class T>
T Load(const T* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

}  // namespace

// ---- Rewards ----

bool CReward::IsPriority() const {
    // A training package has priority in itself, whereas a training point must be the configured
    // one and a story unlock must be for a storyline other than the configured one.
    // FindPriorityReward and AddReward both rely on this answer.
    switch (m_type) {
    case CHAR_REWARD_TRAINING_PACKAGE:
        return true;
    case CHAR_REWARD_TRAINING_POINT:
        // The null test matters: FindTyped gives null when the configured point is not in the
        // content, and a missing record would then compare equal to it.
        return m_record && m_record == FindTyped(PRIORITY_TRAINING_POINT, CONTENT_TYPE_TRAINING_POINT);
    case CHAR_REWARD_STORY_UNLOCK:
        return m_record != CharQuestConfiguredStoryline();
    default:
        return false;
    }
}

RewardTitle CReward::GetTitle() const {
    // The three helpers fill a title's text id, number, whether the number is used, and the record
    // that goes with it. Text id 0 means that there is no text of its own, as for an achievement,
    // where the record is passed along instead.
    const auto text = [](uint32_t id) { return RewardTitle{id, 0, false, nullptr}; };
    const auto number = [](uint32_t id, uint32_t n) { return RewardTitle{id, n, true, nullptr}; };
    const auto named = [](uint32_t id, const void* record) { return RewardTitle{id, 0, false, record}; };
    switch (m_type) {
    case CHAR_REWARD_DAILY_ACHIEVEMENTS: return text(289056);
    case CHAR_REWARD_MAP_COMPLETION: return m_record ? named(289058, m_record) : text(0);
    case CHAR_REWARD_MONTHLY_ACHIEVEMENTS: return number(289057, m_values[0]);
    case CHAR_REWARD_TOURNAMENT: {
        static constexpr uint32_t PLACINGS[] = {289059, 331468, 331472, 331476, 331478};
        // Element 0 is the fallback for a placing outside 1 to 4. Placing 2 gives 331472, while 0
        // and 7 both give 289059.
        return text(m_values[0] >= 1 && m_values[0] <= 4 ? PLACINGS[m_values[0]] : PLACINGS[0]);
    }
    case CHAR_REWARD_RANK_UP: return number(316492, m_values[0]);
    case CHAR_REWARD_WORLD_COMPLETE: return text(132595);
    case CHAR_REWARD_INFINITE_DUNGEON: return text(216763);
    case CHAR_REWARD_GUILD_MISSION: return number(237425, m_values[0]);
    case CHAR_REWARD_GENERIC: return text(46335);
    case CHAR_REWARD_ACHIEVEMENT:
    case CHAR_REWARD_TRAIT: return named(0, m_record);
    // The flag stored by RewardBuildKind decides between a fixed text and one that shows the rank.
    case CHAR_REWARD_WVW_RANK_UP: return m_values[1] ? text(278894) : number(247726, m_values[0]);
    case CHAR_REWARD_ACHIEVEMENT_POINTS:
        return RewardTitle{267001, ProgressContentU32(m_record, CharAchieveSchema::REWARD_LIST_POINTS), true, m_record};
    case CHAR_REWARD_DEFAULT:
        // The title variant applies when its value is exactly 1 and the account flag is off.
        // Otherwise the title depends on the sub-type of the reward definition.
        if (!CharWorld().AccountConfigFlag(ACCOUNT_FLAG_PLAIN_REWARDS) && m_values[2] == 1)
            return text(589963);
        return text(SubType(m_record) == 2 ? 291371 : 46335);
    case CHAR_REWARD_TASK_SUB_REGION: return m_record ? named(0, m_record) : text(300419);
    case CHAR_REWARD_PVP_TRACK_TIER:
    case CHAR_REWARD_PVP_TRACK_TIER_SECOND: {
        // The tier is counted from 0, so the final one is tiers - 1. It is tested first, and in a
        // track of ten tiers, tier 9 gets the final title rather than that of a fifth tier.
        const uint32_t tiers = ProgressContentU32(m_record, CharRewardTrackSchema::TIER_COUNT);
        const uint32_t tier = m_values[0];
        // With a count of 0, tiers - 1 would wrap to the largest 32-bit value, hence the test for
        // a nonzero count.
        if (tiers && tier == tiers - 1)
            return named(300416, m_record);
        // Each fifth tier has a numbered title: tier 4 gives (4 + 1) / 5 = 1 and tier 14 gives 3.
        if ((tier + 1) % 5 == 0)
            return RewardTitle{300417, (tier + 1) / 5, true, m_record};
        return named(300409, m_record);
    }
    case CHAR_REWARD_STORY_UNLOCK: return text(180344);
    case CHAR_REWARD_LEADERBOARD:
    case CHAR_REWARD_GUILD_MISSION_OP:
        // These records may be missing, since RewardBuildKind accepts an unknown GUID for both
        // kinds, so a generic text stands in.
        if (!m_record)
            return text(49789);
        return named(m_type == CHAR_REWARD_GUILD_MISSION_OP ? 237425 : 0, m_record);
    case CHAR_REWARD_LADDER: {
        // The tier is null when the ladder has no tiers, and the title then falls back to a fixed
        // text.
        const void* tier = GetLadderTier();
        return text(tier ? ProgressContentU32(tier, RS::LADDER_TIER_NAME) : 179817);
    }
    case CHAR_REWARD_REWARD_COORDINATOR: {
        const RewardCoordinatorEntry entry = GetCoordinatorEntry();
        // An absent entry has no title, and a present one is titled by whether its kind is 0.
        return text(!entry.present ? 0 : entry.kind != 0 ? 634526 : 633639);
    }
    default: return text(0);  // level-up and training: the panels title these
    }
}

RewardCoordinatorEntry CReward::GetCoordinatorEntry() const {
    const uint32_t index = m_values[0];
    // The type is tested first because m_values[0] is an entry index for this kind alone. The
    // index comes from the server and is not checked when the reward is built, so it is compared
    // with the entry count here.
    const void* entry = m_type == CHAR_REWARD_REWARD_COORDINATOR && index < ProgressContentCount(m_record, RS::COORDINATOR_ENTRY_COUNT)
                            ? ProgressContentElement(m_record, RS::COORDINATOR_ENTRIES, index, RS::COORDINATOR_ENTRY_BYTES)
                            : nullptr;
    if (!entry)
        return {false, RS::COORDINATOR_ABSENT_KIND, RS::COORDINATOR_ABSENT_VALUE, 0};
    return {true, ProgressContentU32(entry, RS::COORDINATOR_ENTRY_KIND),
            static_cast<int32_t>(ProgressContentU32(entry, RS::COORDINATOR_ENTRY_VALUE)),
            ProgressContentU32(entry, RS::COORDINATOR_ENTRY_TEXT)};
}

// Numbers the tier entries from 1, skipping entries of other kinds. If the kinds run tier, other,
// tier and the index is 2, one tier comes before it and the result is 2. The result is 0 when the
// entry is absent or is not a tier.
uint32_t CReward::GetCoordinatorTierNumber() const {
    const RewardCoordinatorEntry entry = GetCoordinatorEntry();
    if (!entry.present || entry.kind != RS::COORDINATOR_ENTRY_KIND_TIER)
        return 0;
    uint32_t before = 0;
    // The entry was found present, so its index is below the entry count and the earlier indices
    // read here are valid too.
    for (uint32_t i = 0; i < m_values[0]; ++i) {
        const void* other = ProgressContentElement(m_record, RS::COORDINATOR_ENTRIES, i, RS::COORDINATOR_ENTRY_BYTES);
        before += ProgressContentU32(other, RS::COORDINATOR_ENTRY_KIND) == RS::COORDINATOR_ENTRY_KIND_TIER;
    }
    return before + 1;
}

// Each tier record holds the points that the tier spans, not a running total, so the spans are
// added up until the sum passes the reward's value. With spans of 100, 200 and 300, a value of 150
// falls in the second tier.
const void* CReward::GetLadderTier() const {
    if (m_type != CHAR_REWARD_LADDER)
        return nullptr;
    const uint32_t tiers = ProgressContentCount(m_second, RS::LADDER_TIER_COUNT);
    const void* tier = nullptr;
    // The sum is 64 bits wide so that large spans cannot wrap it and end the walk early.
    uint64_t end = 0;
    for (uint32_t i = 0; i < tiers; ++i) {
        tier = ProgressContentElement(m_second, RS::LADDER_TIERS, i, RS::LADDER_TIER_BYTES);
        end += ProgressContentU32(tier, RS::LADDER_TIER_POINTS);
        // The comparison is strict, so a value of exactly 100 after a first span of 100 belongs to
        // the next tier. A value beyond the last span leaves the loop with the last tier, and a
        // ladder without tiers leaves null.
        if (m_values[0] < end)
            break;
    }
    return tier;
}

void CReward::GetChestArt(uint32_t* primary, uint32_t* secondary) const {
    // The pair starts as the default chest, so a kind without a case, or one whose art is missing,
    // still gives usable ids.
    uint32_t pair[2] = {RS::CHEST_ART_DEFAULT_PRIMARY, RS::CHEST_ART_DEFAULT_SECONDARY};
    switch (m_type) {
    case CHAR_REWARD_MAP_COMPLETION: pair[0] = 198387, pair[1] = 198388; break;
    case CHAR_REWARD_MONTHLY_ACHIEVEMENTS: pair[0] = 198389, pair[1] = 198390; break;
    case CHAR_REWARD_TOURNAMENT: pair[0] = 198391, pair[1] = 198392; break;
    case CHAR_REWARD_WORLD_COMPLETE: pair[0] = 198393, pair[1] = 198394; break;
    case CHAR_REWARD_LEVEL_UP: pair[0] = 349057, pair[1] = 349058; break;
    case CHAR_REWARD_TASK_SUB_REGION: pair[0] = 465882, pair[1] = 465883; break;
    case CHAR_REWARD_TRAIT: pair[0] = 465884, pair[1] = 465885; break;
    case CHAR_REWARD_STORY_UNLOCK: pair[0] = pair[1] = 501732; break;
    case CHAR_REWARD_DEFAULT: {
        // The four override pairs and the pairs of sub-object types 1 to 3
        // name archive files the content does not describe: the default
        // chest stands in for them. Training points and type 5 carry their
        // own art.
        const bool overridden = m_values[0] && !CharWorld().AccountConfigFlag(ACCOUNT_FLAG_PLAIN_REWARDS);
        const uint32_t subType = SubType(m_record);
        // An override in m_values[0] keeps the default chest unless the account flag turns
        // overrides off, in which case the definition's own art is used again.
        if (!overridden && (subType == RS::REWARD_DEF_SUB_TYPE_TRAINING_POINT || subType == RS::REWARD_DEF_SUB_TYPE_ART))
            SubObjectArt(m_record, pair);
        break;
    }
    case CHAR_REWARD_TRAINING_POINT:
    case CHAR_REWARD_TRAINING_PACKAGE: {
        // The training record's own reward definition, a training point's.
        const uint32_t slot = m_type == CHAR_REWARD_TRAINING_POINT ? CharTrainingSchema::POINT_REWARD
                                                                   : CharTrainingSchema::PACKAGE_REWARD;
        const void* rewardDef = ProgressContentSlot(m_record, slot, RS::REWARD_DEF_BYTES);
        // A definition of another sub-type is logged and leaves the default chest, because its
        // sub-object is not known to hold an art pair.
        if (DATA_CHECK_OK(SubType(rewardDef) == RS::REWARD_DEF_SUB_TYPE_TRAINING_POINT,
                          "reward %u: training record %u without a training point's reward definition", m_id,
                          ProgressContentId(m_record)))
            SubObjectArt(rewardDef, pair);
        break;
    }
    case CHAR_REWARD_LADDER:
        // Without a tier ArtPair changes nothing and the default chest remains.
        ArtPair(GetLadderTier(), RS::LADDER_TIER_ART, pair);
        break;
    case CHAR_REWARD_REWARD_COORDINATOR: {
        // Art for tiers 1 to 10 only; an entry of kind 0 has the first pair.
        const RewardCoordinatorEntry entry = GetCoordinatorEntry();
        // The step is an offset from the two base ids, with -1 for no art. Value 3 of a nonzero
        // kind adds 3 to both bases, while value 11 gives -1 and sets both ids to 0 instead of the
        // default chest.
        const int32_t step = entry.kind == 0 ? 0 : entry.value >= 1 && entry.value <= 10 ? entry.value : -1;
        pair[0] = step < 0 ? 0 : RS::COORDINATOR_ART_FIRST + static_cast<uint32_t>(step);
        pair[1] = step < 0 ? 0 : RS::COORDINATOR_ART_SECOND + static_cast<uint32_t>(step);
        break;
    }
    default: break;
    }
    *primary = pair[0];
    *secondary = pair[1];
}

// ---- The manager ----

CRewardMgr::~CRewardMgr() {
    // Listeners hear of the removals and then of the manager's end while the rewards are all still
    // allocated. Deleting within this loop would leave freed pointers in the map that a listener
    // could reach through FindReward.
    for (auto& entry : m_rewards)
        Notify(&IRewardMgrNotify::OnRewardRemoved, entry.value);
    Notify(&IRewardMgrNotify::OnRewardMgrDestroyed, this);
    for (auto& entry : m_rewards)
        MemDelete(entry.value);
    m_rewards.Free();
}

// The map stores pointers, so Get returns the address of the stored pointer, which is followed
// only when the id was found.
CReward* CRewardMgr::FindReward(uint32_t rewardId) {
    CReward** found = m_rewards.Get(rewardId);
    return found ? *found : nullptr;
}

// Returns the first priority reward in the map's own order; several may qualify, and no ranking
// among them is applied.
CReward* CRewardMgr::FindPriorityReward() {
    for (auto& entry : m_rewards) {
        if (entry.value->IsPriority())
            return entry.value;
    }
    return nullptr;
}

// Null and repeated registrations are ignored, so a listener registered twice is still called once
// per event.
void CRewardMgr::RegisterNotify(IRewardMgrNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

// The falling value is worked out from the stored value and hold time on each call and is not
// written back, so reading it often does not speed up the fall.
float CRewardMgr::GetRewardMeterValue() const {
    if (m_meterValue <= 0.0f)
        return 0.0f;
    const uint32_t now = AgentWorldGetTime();
    // The signed difference keeps working when the 32-bit clock wraps. With a hold until
    // 0xFFFFFFFB and a time of 5, the difference is 10, so the hold is over.
    if (static_cast<int32_t>(now - m_meterHoldUntil) <= 0)
        return m_meterValue;
    // After the hold the value falls by the meter record's rate per period.
    uint32_t cursor = 0;
    // A cursor of 0 starts the walk over the meter records, and just the first one is used.
    const void* meter = ContentContext()->GetNext(RS::CONTENT_TYPE_METER, &cursor);
    float rate = 0.0f;
    // The rate is a float stored in the record directly after the header. It is fetched as 32 raw
    // bits and copied into a float, since converting the integer would give another number.
    const uint32_t rateBits = ProgressContentU32(meter, ContentSchema::RECORD_HEADER_BYTES);
    std::memcpy(&rate, &rateBits, sizeof rate);
    const uint32_t period = ProgressContentU32(meter, ContentSchema::RECORD_HEADER_BYTES + 4);
    // A period of 0 would divide by zero. Writing the rate test as a negated comparison also
    // catches a NaN. In both cases the meter holds its value instead of falling.
    if (!period || !(rate > 0.0f))
        return m_meterValue;
    // For example, a value of 50 with a rate of 2 and a period of 1000 is 50 - 2 * 3000 / 1000 =
    // 44 when the hold ended 3000 ms ago.
    const float value = m_meterValue - rate * static_cast<float>(now - m_meterHoldUntil) / static_cast<float>(period);
    return value > 0.0f ? value : 0.0f;
}

uint32_t CRewardMgr::GetRewardMeterHoldTime() const {
    // The same signed difference as in GetRewardMeterValue, so a hold that has passed gives a
    // negative number and is reported as 0.
    const int32_t left = static_cast<int32_t>(m_meterHoldUntil - AgentWorldGetTime());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// Does the client's part of a claim before the request is sent. Achievement points are noted with
// the player's achievement manager, and a trait the player already has brings up a chat message.
// Other kinds need nothing here, and the choice plays no part.
void CRewardMgr::OnClaim(const CReward& reward, uint32_t choice) {
    (void)choice;
    if (reward.GetType() != CHAR_REWARD_TRAIT && reward.GetType() != CHAR_REWARD_ACHIEVEMENT_POINTS)
        return;
    const CContext* context = CharClientContext();
    // Both steps belong to the controlled player, so without a context or a player they are
    // skipped and the claim itself still goes on.
    CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    if (!player)
        return;
    if (reward.GetType() == CHAR_REWARD_ACHIEVEMENT_POINTS)  // the tier is known by the points it asks for
        player->GetAchievementMgr().RecordClaimedPointsKey(
            ProgressContentU32(reward.GetRecord(), CharAchieveSchema::REWARD_LIST_POINTS));
    else if (player->GetTraitMgr().IsTraitUnlocked(reward.GetRecord()))
        CharChatAddMessage(RS::TEXT_TRAIT_KNOWN, RS::CHAT_CHANNEL_TRAIT_KNOWN, RS::CHAT_DISPLAY_TRAIT_KNOWN);
}

// Tells whether a reward that was built correctly should be kept from the player. One of the two
// flags is enough, and it then covers level-up rewards and default rewards whose definition has
// the level sub-type.
bool CRewardMgr::LeftOut(const CReward& reward) {
    if (!ParamGetFlag(RS::PARAM_FLAGS_WITHOUT_LEVEL_REWARDS[0]) && !ParamGetFlag(RS::PARAM_FLAGS_WITHOUT_LEVEL_REWARDS[1]))
        return false;
    return reward.GetType() == CHAR_REWARD_LEVEL_UP ||
           (reward.GetType() == CHAR_REWARD_DEFAULT && SubType(reward.GetRecord()) == RS::REWARD_DEF_SUB_TYPE_LEVEL);
}

// The reward stays in the map after the claim, and it is RemoveReward that takes it out. An id not
// in the map is refused under the request's number and nothing is sent.
bool CRewardMgr::ClaimReward(uint32_t rewardId) {
    const CReward* reward = FindReward(rewardId);
    if (!reward)
        return CharRequestRefuse(137, "reward");
    // OnClaim reads the reward's type and record, so it can run only after the lookup has
    // succeeded.
    OnClaim(*reward, 0);
    return CharRequestSend(CharMsgCli137{137, rewardId});
}

bool CRewardMgr::ClaimRewardChoice(uint32_t rewardId, uint32_t choice) {
    const CReward* reward = FindReward(rewardId);
    if (!reward)
        return CharRequestRefuse(138, "reward");
    OnClaim(*reward, choice);
    return CharRequestSend(CharMsgCli138{138, rewardId, choice});
}

// Closing does no more than tell the listeners: the reward is neither claimed nor removed and no
// request is sent. False means that the id is not held.
bool CRewardMgr::CloseReward(uint32_t rewardId) {
    CReward* reward = FindReward(rewardId);
    if (reward)
        Notify(&IRewardMgrNotify::OnRewardClosed, reward);
    return reward != nullptr;
}

bool CRewardMgr::RaiseReward(uint32_t rewardId) {
    CReward* reward = FindReward(rewardId);
    if (reward)
        Notify(&IRewardMgrNotify::OnRewardRaised, reward);
    return reward != nullptr;
}

bool CRewardMgr::ChooseDungeonReward(uint32_t choice) {
    // The offer is cleared at once, without waiting for an answer from the server, and listeners
    // are not notified of it here.
    m_dungeonRewards = nullptr;
    return CharRequestSend(CharMsgCli113{113, choice});
}

void CRewardMgr::SetDungeonRewards(const void* record, float value) {
    m_dungeonRewards = record;
    m_dungeonValue = value;
    // Both fields are set before the call, so a listener that reads the manager back sees the new
    // offer with its own value.
    Notify(&IRewardMgrNotify::OnDungeonRewardsChanged, this);
}

void CRewardMgr::SetRewardMeter(float value, uint32_t holdMs) {
    // This has to come before the two assignments, because the getter computes from the fields
    // they overwrite. If a stored 50 has fallen to 44 by now, listeners are told 44 as the
    // previous value.
    const float previous = GetRewardMeterValue();
    m_meterValue = value;
    // The hold is stored as an end time on the agent clock. The sum may wrap, which the signed
    // differences in the getters allow for.
    m_meterHoldUntil = AgentWorldGetTime() + holdMs;
    Notify(&IRewardMgrNotify::OnRewardMeterChanged, previous);
}

// Returns null on success and the text of the failed check otherwise, the same convention as
// AddReward.
const char* CRewardMgr::RemoveReward(uint32_t rewardId) {
    CReward* reward = FindReward(rewardId);
    if (!reward)
        return "reward";
    // The reward is still in the map and still allocated while listeners run. It then leaves the
    // map before it is deleted, so the map does not hold a freed pointer.
    Notify(&IRewardMgrNotify::OnRewardRemoved, reward);
    m_rewards.Remove(rewardId);
    MemDelete(reward);
    return nullptr;
}

namespace {

// Builds the kind's data from its sub-record; the failed check, or null.
const char* RewardBuildKind(CReward* reward, const CharMsgSrv410& m, const void** record, const void** second,
                             uint32_t (&values)[4], Guid* guid, uint64_t* wide, float* real, TArray<RewardItem>* kindItems) {
    // Each kind with data of its own has one sub-record in the message, and a null one is a
    // failure named after the field. The meaning of values depends on the kind, so what is stored
    // here has to match what GetTitle, GetChestArt and the tier methods read.
    switch (reward->GetType()) {
    case CHAR_REWARD_DAILY_ACHIEVEMENTS:
    case CHAR_REWARD_WORLD_COMPLETE:
    case CHAR_REWARD_INFINITE_DUNGEON:
    case CHAR_REWARD_GENERIC:
        return nullptr;
    case CHAR_REWARD_MAP_COMPLETION:
        if (!m.typeMap)
            return "msg.typeMap";
        values[0] = Load(&m.typeMap->mapId);
        *record = Find(RS::CONTENT_TYPE_MAP, values[0]);
        // An unknown map is not a failure: the record stays null and GetTitle then gives an empty
        // title.
        return nullptr;
    case CHAR_REWARD_MONTHLY_ACHIEVEMENTS:
        if (!m.typeMonthly)
            return "msg.typeMonthly";
        values[0] = m.typeMonthly->month;
        return values[0] >= 1 && values[0] <= 12 ? nullptr : "month 1 to 12";
    case CHAR_REWARD_TOURNAMENT:
        if (!m.typeTourn)
            return "msg.typeTourn";
        *guid = m.typeTourn->id.Get();
        // The placing is stored without a range check, and GetTitle uses its fallback text when it
        // is outside 1 to 4.
        values[0] = m.typeTourn->placing;
        values[1] = Load(&m.typeTourn->value1);
        values[2] = Load(&m.typeTourn->value2);
        *wide = Load(&m.typeTourn->wideValue);
        return nullptr;
    case CHAR_REWARD_RANK_UP:
        if (!m.typeRankUp)
            return "msg.typeRankUp";
        values[0] = Load(&m.typeRankUp->rank);
        return nullptr;
    case CHAR_REWARD_GUILD_MISSION:
        if (!m.guildMission)
            return "msg.guildMission";
        values[0] = m.guildMission->missionKind;
        return nullptr;
    case CHAR_REWARD_ACHIEVEMENT:
        if (!m.achievement)
            return "msg.achievement";
        *record = Find(Content::CONTENT_TYPE_ACHIEVEMENT, Load(&m.achievement->id));
        return nullptr;
    case CHAR_REWARD_WVW_RANK_UP:
        if (!m.typeWvwRankUp)
            return "msg.typeWvwRankUp";
        values[0] = Load(&m.typeWvwRankUp->rank);
        // The flag is reduced to 0 or 1 for GetTitle, which tests whether it is nonzero.
        values[1] = m.typeWvwRankUp->flag != 0;
        return nullptr;
    case CHAR_REWARD_ACHIEVEMENT_POINTS:
        if (!m.achievementPoints)
            return "msg.achievementPoints";
        *record = Find(RS::CONTENT_TYPE_ACHIEVEMENT_POINTS, Load(&m.achievementPoints->id));
        // The record is required, because both the title and the claim read the points from it.
        return *record ? nullptr : "m_achievementPointsRewardDef";
    case CHAR_REWARD_LEVEL_UP:
        if (!m.typeLevelUp)
            return "msg.typeLevelUp";
        values[0] = m.typeLevelUp->level;
        return nullptr;
    case CHAR_REWARD_DEFAULT:
        if (!m.typeDefault)
            return "msg.typeDefault";
        *record = Find(Content::CONTENT_TYPE_REWARD, Load(&m.typeDefault->rewardDefId));
        if (!*record)
            return "m_reward";
        values[0] = m.typeDefault->chestArtOverride;
        values[1] = m.typeDefault->presentation;
        values[2] = m.typeDefault->titleVariant;
        // The override is limited here, before the reward can reach the map, so GetChestArt needs
        // no range check of its own.
        if (values[0] > RS::CHEST_OVERRIDE_MAX)
            return "m_chestArtOverride <= 4";
        // These items go into a list apart from the reward's general ones, and one unknown item
        // fails the whole reward.
        return ResolveItems(m.typeDefault->items, m.typeDefault->itemsCount, kindItems) ? nullptr : "itemDef";
    case CHAR_REWARD_TASK_SUB_REGION:
        if (!m.typeTaskSubRegion)
            return "msg.typeTaskSubRegion";
        *record = Find(55, Load(&m.typeTaskSubRegion->id));
        // The record may be null, for which GetTitle has a general text.
        return nullptr;
    case CHAR_REWARD_TRAIT:
        if (!m.typeTrait)
            return "msg.typeTrait";
        *record = ContentContext()->GetTraitDef(Load(&m.typeTrait->traitId));
        return *record ? nullptr : "m_trait";
    case CHAR_REWARD_PVP_TRACK_TIER:
    case CHAR_REWARD_PVP_TRACK_TIER_SECOND:
        if (!m.typePvpTrackTier)
            return "msg.typePvpTrackTier";
        *record = Find(Content::CONTENT_TYPE_REWARD_TRACK, Load(&m.typePvpTrackTier->trackId));
        values[0] = m.typePvpTrackTier->tier;
        return nullptr;
    case CHAR_REWARD_STORY_UNLOCK:
        if (!m.typeGenericDataId)
            return "msg.typeGenericDataId";
        *record = Find(CharQuestSchema::CONTENT_TYPE_STORYLINE, Load(&m.typeGenericDataId->id));
        // A storyline is required, so when IsPriority compares it with the configured one, the
        // reward's side is not null.
        return *record ? nullptr : "m_storyline";
    case CHAR_REWARD_LEADERBOARD:
        if (!m.typeLeaderboard)
            return "msg.typeLeaderboard";
        *record = FindTyped(m.typeLeaderboard->guid.Get(), RS::CONTENT_TYPE_LEADERBOARD);
        return nullptr;
    case CHAR_REWARD_GUILD_MISSION_OP:
        if (!m.guildMissionOp)
            return "msg.guildMissionOp";
        *record = FindTyped(m.guildMissionOp->guid.Get(), RS::CONTENT_TYPE_GUILD_MISSION_OP);
        return nullptr;
    case CHAR_REWARD_TRAINING_POINT:
    case CHAR_REWARD_TRAINING_PACKAGE: {
        if (!m.typeGenericDataId)
            return "msg.typeGenericDataId";
        const bool point = reward->GetType() == CHAR_REWARD_TRAINING_POINT;
        *record = Find(point ? CONTENT_TYPE_TRAINING_POINT : CONTENT_TYPE_TRAINING_PACKAGE, Load(&m.typeGenericDataId->id));
        return *record ? nullptr : point ? "m_trainingPoint" : "m_trainingPackage";
    }
    case CHAR_REWARD_REWARD_COORDINATOR:
        if (!m.typeRewardCoordinator)
            return "msg.typeRewardCoordinator";
        *record = Find(RS::CONTENT_TYPE_COORDINATOR, Load(&m.typeRewardCoordinator->coordinatorId));
        *real = Load(&m.typeRewardCoordinator->value);
        // The index is kept as sent. GetCoordinatorEntry compares it with the record's entry count
        // on each use.
        values[0] = m.typeRewardCoordinator->entryIndex;
        return nullptr;
    case CHAR_REWARD_LADDER:
        if (!m.typeLadder)
            return "msg.typeLadder";
        // This is the point value that GetLadderTier places among the tiers of the second record,
        // while the first record is the reward definition.
        values[0] = Load(&m.typeLadder->value);
        *record = Find(Content::CONTENT_TYPE_REWARD, Load(&m.typeLadder->rewardDefId));
        *second = Find(RS::CONTENT_TYPE_LADDER, Load(&m.typeLadder->ladderId));
        return nullptr;
    default:
        // AddReward has already turned away types beyond the last kind, so this answers for a type
        // within the range that has no case above.
        return "rewardMsg.rewardType within the reward kinds";
    }
}

}  // namespace

const char* CRewardMgr::AddReward(const CharMsgSrv410& m) {
    const uint32_t id = Load(&m.rewardId);
    // A repeated id is a failure and leaves the first reward as it was. Adding it again could lose
    // the only pointer to that reward.
    if (FindReward(id))
        return "!m_rewards.Find(rewardMsg.rewardId)";
    // The type is tested before anything is allocated, so this early return has nothing to clean
    // up.
    if (m.rewardType >= CHAR_REWARD_TYPES)
        return "rewardMsg.rewardType within the reward kinds";
    // From here the reward belongs to this function until it is added to the map, so a failure is
    // collected in failed and handled at one place below.
    CReward* reward = MemNew<CReward>(MemCategoryGetCharClient(), id, m.rewardType, Load(&m.amount));
    const char* failed = nullptr;
    // The loop stops at the first unknown currency, and the steps after it are skipped because
    // they test failed as well.
    for (unsigned i = 0; i < m.currenciesCount && !failed; ++i) {
        const void* currency = Find(RS::CONTENT_TYPE_CURRENCY, Load(&m.currencies[i].currencyId));
        if (currency)
            reward->m_currencies.Add(RewardCurrency{currency, Load(&m.currencies[i].amount)});
        else
            failed = "currencyDef";
    }
    if (!failed && (!ResolveItems(m.items, m.itemsCount, &reward->m_items) ||
                    !ResolveItems(m.selectableItems, m.selectableItemsCount, &reward->m_selectable)))
        failed = "itemDef";
    // The helper is a free function, so it is given the addresses of the reward's members to fill
    // in directly.
    if (!failed)
        failed = RewardBuildKind(reward, m, &reward->m_record, &reward->m_second, reward->m_values, &reward->m_guid,
                           &reward->m_wide, &reward->m_float, &reward->m_kindItems);
    // LeftOut looks at the type and at the record, so it can be asked only once the build has
    // succeeded; after a failure it is not called. No listener has seen the reward yet, so it is
    // deleted without a notice.
    if (failed || LeftOut(*reward)) {
        MemDelete(reward);
        return failed;  // a reward left out is no failure and tells nobody
    }
    // The reward goes into the map before the notices, so a listener can already find it by its
    // id.
    m_rewards.Add(id, reward);
    Notify(&IRewardMgrNotify::OnRewardAdded, reward);
    // A priority reward brings a second notice after the ordinary one, so listeners have heard of
    // the addition before they are told of its priority.
    if (reward->IsPriority())
        Notify(&IRewardMgrNotify::OnPriorityRewardAdded, reward);
    return nullptr;
}

}  // namespace CharClient
