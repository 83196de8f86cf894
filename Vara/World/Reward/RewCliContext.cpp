// The reward context and its two server messages.

#include "Vara/World/Reward/RewCliContext.h"

#include <cmath>
#include <cstring>

#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContent.h"

namespace RewClient {

namespace {

// Tracks the reward coordinator in progress, with its points, total and value, and reports changes
// to listeners. The receivers for 939 and 940 decode the float bits, reject values that are not
// finite, look the coordinator up in content and call the context. The first progress adopts a
// coordinator, which is then held until its result, a reset or the removal of the controlled
// player. OnConnect registers the context with the characters and the account features and
// refreshes the active flag, which results and queries depend on.
int32_t RewEntryWord(const uint8_t* entry, uint32_t offset) {
    int32_t word;
    // Copying the bytes avoids any demand on the alignment of entry + offset.
    std::memcpy(&word, entry + offset, sizeof word);
    return word;
}

}  // namespace

// Unregisters while the object still exists, so that neither the character context nor the account
// features keep a pointer to it.
CContext::~CContext() {
    if (m_connected)
        OnDisconnect();
}

// Entry points add up in list order, and a tier is attained when the points reach the sum up to
// and including it. With a tier of 100, another entry of 50 and a tier of 100, the tiers lie at
// 100 and 250: 160 points attain the first, count 1, and leave the second as the lowest
// unattained. The count is 0 when no tier is attained and -1 when the context is inactive or there
// is no coordinator.
void CContext::GetTierState(const RewardProgress& progress, const uint8_t** highestAttained,
                            const uint8_t** lowestUnattained, int* attainedCount) const {
    ASSERTMSG(highestAttained || lowestUnattained, "highestAttainedOut || lowestUnattainedOut");
    const uint8_t* highest = nullptr;
    const uint8_t* lowest = nullptr;
    int count = -1;
    if (IsActive() && progress.coordinator) {
        count = 0;
        int64_t sum = 0;
        bool stopped = false;
        WldContentForEachEntry(progress.coordinator, COORDINATOR_ENTRIES, COORDINATOR_ENTRY_COUNT,
                               COORDINATOR_ENTRY_BYTES, [&](const uint8_t* entry) {
                                   // The callback returns nothing and so cannot end the iteration.
                                   // The flag makes the remaining calls do nothing, which keeps
                                   // lowest at the first tier not attained.
                                   if (stopped)
                                       return;
                                   // Added before the kind test because entries that are not tiers
                                   // raise the threshold of the tiers after them. The sum is 64
                                   // bits wide so that many 32-bit values cannot overflow it.
                                   sum += RewEntryWord(entry, COORDINATOR_ENTRY_POINTS);
                                   if (static_cast<uint32_t>(RewEntryWord(entry, COORDINATOR_ENTRY_KIND)) !=
                                       COORDINATOR_ENTRY_KIND_TIER)
                                       return;
                                   if (progress.points >= static_cast<float>(sum)) {
                                       ++count;
                                       highest = entry;
                                   } else {
                                       lowest = entry;
                                       stopped = true;
                                   }
                               });
    }
    if (highestAttained)
        *highestAttained = highest;
    if (lowestUnattained)
        *lowestUnattained = lowest;
    if (attainedCount)
        *attainedCount = count;
}

// False leaves the outputs untouched. True only says that the context is active: the coordinator
// in the progress can still be null when none has been adopted.
bool CContext::GetProgress(RewardProgress* progress, float* total, float* value) const {
    if (!IsActive())
        return false;
    ASSERTMSG(progress, "instanceOut");
    if (progress)
        *progress = {m_coordinator, m_points};
    if (total)
        *total = m_total;
    if (value)
        *value = m_value;
    return true;
}

void CContext::OnCoordinatorResult(const void* coordinator, float value) {
    if (!IsActive())
        return;
    // A null coordinator must not match the null m_coordinator of an idle context, hence the first
    // test.
    const bool completed = coordinator && coordinator == m_coordinator;
    if (completed)
        m_value = value;
    const RewardResult result = {coordinator, value};
    // Listeners are called before Clear, so during OnRewardResult they can still query the
    // finished coordinator, its points and the new value. By OnRewardResultDone a completed
    // coordinator is gone. The result holds its own copy of the data, so both calls pass the same.
    m_listeners.Notify(&IRewardContextNotify::OnRewardResult, result, completed);
    if (completed)
        Clear();
    m_listeners.Notify(&IRewardContextNotify::OnRewardResultDone, result, completed);
}

void CContext::OnCoordinatorProgress(const void* coordinator, float points, float value) {
    ASSERTMSG(coordinator, "rewardCoordinatorDef");
    if (!coordinator)
        return;
    // While one coordinator is held, progress for another changes nothing here, yet listeners
    // still hear of it with accepted false.
    const bool accepted = !m_coordinator || m_coordinator == coordinator;
    if (accepted) {
        if (!m_coordinator) {
            m_coordinator = coordinator;
            int64_t sum = 0;
            WldContentForEachEntry(coordinator, COORDINATOR_ENTRIES, COORDINATOR_ENTRY_COUNT, COORDINATOR_ENTRY_BYTES,
                                   [&](const uint8_t* entry) { sum += RewEntryWord(entry, COORDINATOR_ENTRY_POINTS); });
            // The total is computed only on adoption, as the sum over all entries whatever their
            // kind: 100, 50 and 100 give 250. A negative sum becomes 0.
            m_total = sum > 0 ? static_cast<float>(sum) : 0.0f;
        }
        m_points = points;
        m_value = value;
    }
    // Built from the arguments, not the members, so a report that was not accepted still names its
    // own coordinator and points.
    const RewardReport report = {{coordinator, points}, value};
    m_listeners.Notify(&IRewardContextNotify::OnRewardProgress, report, accepted);
}

// A repeated call does not register twice, but it does read the account flag again.
void CContext::OnConnect() {
    if (!m_connected) {
        if (CharClient::CContext* characters = CharClientContext())
            characters->AddNotify(this);
        AccountCliRegisterFeatureNotify(this);
        m_connected = true;
    }
    RefreshActive();
}

// Undoes the registrations of OnConnect, and does nothing when not connected. The reward state is
// left as it is.
void CContext::OnDisconnect() {
    if (!m_connected)
        return;
    if (CharClient::CContext* characters = CharClientContext())
        characters->RemoveNotify(this);
    AccountCliUnregisterFeatureNotify(this);
    m_connected = false;
}

// Adding a listener twice has no effect, so one RemoveNotify is enough to undo any number of
// calls.
void CContext::AddNotify(IRewardContextNotify* notify) {
    if (notify && !m_listeners.IsRegistered(notify))
        m_listeners.Add(notify);
}

void CContext::RemoveNotify(IRewardContextNotify* notify) {
    if (notify && m_listeners.IsRegistered(notify))
        m_listeners.Remove(notify);
}

void CContext::RefreshActive() {
    // Read before m_flags changes, since the reset below depends on the step from active to
    // inactive.
    const bool wasActive = IsActive();
    // The account flag switches rewards off, so the context is active when it is not set.
    const bool active = !AccountCliTestConfigFlag(ACCOUNT_FLAG_REWARDS_OFF);
    m_flags = active ? (m_flags | FLAG_ACTIVE) : (m_flags & ~FLAG_ACTIVE);
    // Only the change to inactive is announced, and only once. Clearing first means that listeners
    // asking during OnRewardReset find no old progress.
    if (wasActive && !active) {
        Clear();
        m_listeners.Notify(&IRewardContextNotify::OnRewardReset);
    }
}

void CContext::Clear() {
    m_coordinator = nullptr;
    m_points = 0;
    m_total = 0;
    m_value = 0;
}

void CContext::OnPlayerRemoved(CharClient::CPlayer* player) {
    const CharClient::CContext* characters = CharClientContext();
    // The removal of other players leaves the progress alone. With no coordinator held, the next
    // progress message adopts whichever coordinator it names and computes the total anew.
    if (player && characters && player == characters->GetControlledPlayer()) {
        m_coordinator = nullptr;
        m_points = 0;
    }
}

}  // namespace RewClient

namespace {

// The float travels as a plain dword, and the receiver turns its bits back into a number. The same
// holds for both floats of 940.
constinit MsgFieldDef s_rewardSrv939[] = {MsgId(939), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD),
                                          MsgEnd()};
constinit MsgFieldDef s_rewardSrv940[] = {MsgId(940),         MsgField(MP_DWORD), MsgField(MP_DWORD),
                                          MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};

// Id 0 stands for no coordinator and gives null without a lookup, as does a missing content
// context.
const void* RewCoordinatorDef(uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content && id ? content->FindByDataId(RewClient::CONTENT_TYPE_REWARD_COORDINATOR, id) : nullptr;
}

void RecvRewardResult(const void* record) {
    const auto* msg = static_cast<const RewMsgSrv939*>(record);
    const float value = WldMsgFloat(msg->valueBits);
    RewClient::CContext* context = RewClient::RewClientContext();
    // NaN and infinity are stopped here, before the value can reach m_value or a listener.
    if (!WLD_MSG_CHECK(std::isfinite(value), msg->msgId, "std::isfinite(value)") ||
        !WLD_MSG_CHECK(context, msg->msgId, "RewClientContext"))
        return;
    // A coordinator the content lacks is no current one: the result completes nothing.
    context->OnCoordinatorResult(RewCoordinatorDef(msg->coordinatorId), value);
}

void RecvRewardProgress(const void* record) {
    const auto* msg = static_cast<const RewMsgSrv940*>(record);
    const float points = WldMsgFloat(msg->pointsBits);
    const float value = WldMsgFloat(msg->valueBits);
    RewClient::CContext* context = RewClient::RewClientContext();
    const void* coordinator = RewCoordinatorDef(msg->coordinatorId);
    // Unlike a result, progress must name a coordinator that content knows, because adopting it
    // means reading its entries. The checks run in order, and the first that fails drops the
    // message.
    if (!WLD_MSG_CHECK(coordinator, msg->msgId, "rewardCoordinatorDef") ||
        !WLD_MSG_CHECK(std::isfinite(points) && std::isfinite(value), msg->msgId, "std::isfinite(points)") ||
        !WLD_MSG_CHECK(context, msg->msgId, "RewClientContext"))
        return;
    context->OnCoordinatorProgress(coordinator, points, value);
}

constexpr WldMsgEntry REWARD_MESSAGES[] = {
    {939, s_rewardSrv939, sizeof(RewMsgSrv939), &RecvRewardResult},
    {940, s_rewardSrv940, sizeof(RewMsgSrv940), &RecvRewardProgress},
};

}  // namespace

void RewCliContextStartup() { CRewardContextSlot::Register(); }

void RewCliMsgStartup() {
    // No request list is passed, unlike in the quality-assurance module: only the two server
    // messages are registered here.
    WldMsgRegister(REWARD_MSG_MODULE, REWARD_MESSAGES, sizeof REWARD_MESSAGES / sizeof *REWARD_MESSAGES);
}
