// The controlled player's progress as the markers read it.

#include "Vara/World/Marker/MkrCliProgress.h"

#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Layout/MlSchema.h"

namespace MarkerClient {

// Answers questions about the controlled player by finding that player and asking its managers on
// every call, so no answer is kept and a change of player needs no reset. Change notices take
// another path: one CListener for each pair of player and notify joins the skill and training
// managers and passes their events on. It leaves them in its destructor, or sooner when a manager
// announces its own end. Start-up makes the single instance and installs it, and shutdown takes it
// out before deleting it.
CPlayerProgress::CListener::CListener(CharClient::CPlayer* player, IMarkerProgressNotify* notify)
    : m_player(player), m_notify(notify), m_skills(&player->GetSkillMgr()), m_training(&player->GetTrainingMgr()) {
    m_skills->RegisterNotify(this);
    m_training->RegisterNotify(this);
}

CPlayerProgress::CListener::~CListener() {
    // Null when the manager went first, in which case there is nothing left to leave.
    if (m_skills)
        m_skills->UnregisterNotify(this);
    if (m_training)
        m_training->UnregisterNotify(this);
}

void CPlayerProgress::CListener::OnSkillMgrDestroyed(CharClient::CSkillMgr* skills) {
    // Leaves while the manager still exists, then clears the pointer so that the destructor does
    // not call a freed manager.
    skills->UnregisterNotify(this);
    m_skills = nullptr;
}

void CPlayerProgress::CListener::OnTrainingMgrDestroyed(CharClient::CTrainingMgr* training) {
    training->UnregisterNotify(this);
    m_training = nullptr;
}

CPlayerProgress::~CPlayerProgress() {
    for (CListener* listener : m_listeners)
        MemDelete(listener);
}

void CPlayerProgress::AddProgressNotify(CharClient::CPlayer* player, IMarkerProgressNotify* notify) {
    if (!player || !notify)
        return;
    // The same pair is taken once, so one change is not told twice and one removal undoes any
    // number of additions.
    for (const CListener* listener : m_listeners)
        if (listener->Is(player, notify))
            return;
    m_listeners.Add(MemNew<CListener>(WldMemCategory(), player, notify));
}

void CPlayerProgress::RemoveProgressNotify(CharClient::CPlayer* player, IMarkerProgressNotify* notify) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i]->Is(player, notify)) {
            // Deleting the listener takes it off both managers. One match is enough, since
            // AddProgressNotify admits no second listener for the pair.
            MemDelete(m_listeners[i]);
            m_listeners.RemoveAt(i);
            return;
        }
}

CharClient::CPlayer* CPlayerProgress::Player() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

bool CPlayerProgress::IsTaskKnown(uint32_t taskId) {
    CharClient::CPlayer* player = Player();
    return player && player->GetTaskMgr().IsSubRegionKnown(taskId);
}

bool CPlayerProgress::IsTaskComplete(uint32_t taskId) {
    CharClient::CPlayer* player = Player();
    return player && player->GetTaskMgr().IsTaskCompleted(taskId);
}

// The skill manager gives a challenge it knows the value of its point.
bool CPlayerProgress::GetSkillChallengeId(const Guid& guid, uint32_t* id) {
    CharClient::CPlayer* player = Player();
    // The value -1 stands both for no player and for a challenge the manager does not know.
    const int32_t value = player && player->GetSkillMgr().IsChallengeKnown(guid)
                              ? player->GetSkillMgr().GetChallengeValue(guid)
                              : -1;
    // Zero is a valid id and passes. On failure the caller's id is left unwritten.
    if (value < 0)
        return false;
    *id = static_cast<uint32_t>(value);
    return true;
}

bool CPlayerProgress::IsSkillChallengeComplete(const Guid& guid) {
    CharClient::CPlayer* player = Player();
    return player && player->GetSkillMgr().IsChallengeCompleted(guid);
}

const void* CPlayerProgress::TrainingPoint(uint32_t trainingId) {
    const Content::CContext* content = ContentContext();
    // Id 0 means no point and is never looked up.
    return content && trainingId ? content->FindByDataId(MapLayoutSchema::CONTENT_TYPE_TRAINING_POINT, trainingId)
                                 : nullptr;
}

bool CPlayerProgress::IsTrainingComplete(uint32_t trainingId) {
    CharClient::CPlayer* player = Player();
    // A point is sought only when there is a player, so the test of the point below covers the
    // player too.
    const void* point = player ? TrainingPoint(trainingId) : nullptr;
    return point && player->GetTrainingMgr().IsTrainingPointComplete(point);
}

// A point the player acquired has started; its steps complete it.
bool CPlayerProgress::IsTrainingStarted(uint32_t trainingId) {
    CharClient::CPlayer* player = Player();
    const void* point = player ? TrainingPoint(trainingId) : nullptr;
    return point && player->GetTrainingMgr().HasTrainingPoint(point);
}

}  // namespace MarkerClient

namespace {
MarkerClient::CPlayerProgress* s_playerProgress = nullptr;
}

void MkrCliProgressStartup() {
    // A second start keeps the instance and its listeners and only installs it again.
    if (!s_playerProgress)
        s_playerProgress = MemNew<MarkerClient::CPlayerProgress>(WldMemCategory());
    MarkerClient::SetProgress(s_playerProgress);
}

void MkrCliProgressShutdown() {
    // Uninstalled before the delete so that the marker context does not keep a freed pointer; a
    // different progress installed meanwhile stays.
    if (MarkerClient::GetProgress() == s_playerProgress)
        MarkerClient::SetProgress(nullptr);
    MemDelete(s_playerProgress);
    s_playerProgress = nullptr;
}

MarkerClient::CPlayerProgress* MkrCliProgressGet() { return s_playerProgress; }
