// The PvP scoreboard's view rotation.

#include "Vara/Ui/Services/Pvp/PvpScoreboardController.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"

namespace Ui::Pvp {

namespace {

// Taking the array by reference keeps its length of 16, which the range loop needs.
bool IsZero(const uint8_t (&id)[16]) {
    for (uint8_t b : id)
        if (b)
            return false;
    return true;
}

}  // namespace

CScoreboardController::~CScoreboardController() {
    // Listeners must take themselves off before the controller is destroyed.
    ASSERTMSG(m_notify.IsEmpty(), "TagList Leak: TTagList<struct Ui::Pvp::IScoreboardControllerNotify>::~TTagList");
}

bool CScoreboardController::IsAvailable() const {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && pvp->HasScoreboard();
}

bool CScoreboardController::CanShowView(uint32_t view) const {
    if (view == 0)
        return true;
    return view == 1 && HasGroupedParticipants();
}

float CScoreboardController::GetRotationProgress() const {
    // With 1500 ms of the 6000 left, the progress is 1 - 0.25 = 0.75.
    const float left = static_cast<float>(GetRemaining(TIMER_ROTATION)) / static_cast<float>(ROTATION_MS);
    return std::clamp(1.0f - left, 0.0f, 1.0f);
}

void CScoreboardController::StopRotation() {
    // The selected view is kept; only the next StartRotation sets it back to 0.
    Clear();
    m_rotating = false;
}

void CScoreboardController::StartRotation() {
    // The view goes back to 0 without a ViewChanged call. Without a scoreboard no timer starts,
    // but m_rotating is set, so OnVictorSet can still start one.
    m_selectedView = 0;
    m_rotating = true;
    if (IsAvailable())
        RestartTimer();
}

void CScoreboardController::SelectView(uint32_t view) {
    if (view == m_selectedView)
        return;
    // Choosing a different view stops the timer even when that view is then refused. m_rotating
    // stays as it was, so a later OnVictorSet starts a new period.
    StopTimer();
    if (!CanShowView(view))
        return;
    m_selectedView = view;
    m_notify.Notify(&IScoreboardControllerNotify::ViewChanged);
}

void CScoreboardController::StopTimer() { Remove(TIMER_ROTATION); }

void CScoreboardController::RestartTimer() { Add(TIMER_ROTATION, ROTATION_MS, nullptr); }

void CScoreboardController::StartUp() {
    if (m_started)
        return;
    if (PvpVaraClient::CContext* pvp = PvpVaraClientContext())
        pvp->AddNotify(this);
    m_started = true;
}

void CScoreboardController::ShutDown() {
    if (!m_started)
        return;
    if (PvpVaraClient::CContext* pvp = PvpVaraClientContext())
        pvp->RemoveNotify(this);
    StopRotation();
    m_started = false;
}

void CScoreboardController::AddNotify(IScoreboardControllerNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "added");
    // Repeats the assert's condition so that null or a duplicate stays out of the list even where
    // the assert does not stop execution.
    if (notify && !m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CScoreboardController::RemoveNotify(IScoreboardControllerNotify* notify) {
    const bool removed = m_notify.Remove(notify);
    ASSERTMSG(removed, "removed");
}

void CScoreboardController::OnTimer(uint32_t key, ICallback*) {
    if (key != TIMER_ROTATION)
        return;
    // The tick goes out before the view moves on, so a listener that reads the view here still
    // gets the old one.
    m_notify.Notify(&IScoreboardControllerNotify::RotationTick);
    if (HasGroupedParticipants()) {
        // The remainder wraps the view: 0 goes to 1, and 1 back to 0.
        m_selectedView = (m_selectedView + 1) % VIEWS;
        m_notify.Notify(&IScoreboardControllerNotify::ViewChanged);
    }
    // Arms the next period whether or not the view changed, which keeps the ticks coming for
    // ungrouped matches.
    RestartTimer();
}

void CScoreboardController::OnVictorSet(PvpVaraClient::CTeam*) {
    // Starts a full period anew, but only while rotation is on.
    if (m_rotating)
        RestartTimer();
}

bool CScoreboardController::HasGroupedParticipants() {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    if (!pvp)
        return false;
    // The group ids seen so far in this walk.
    TArray<const uint8_t*> seen;
    // Stops at the first proof of a group. With ids A, zero, B, A and no guild teams, the zero is
    // skipped and the fourth player matches the first.
    for (unsigned i = 0; i < pvp->GetPlayerCount(); ++i) {
        const PvpVaraClient::PvpPlayer& player = pvp->GetPlayerAt(i);
        if (player.HasGuildTeam())
            return true;
        if (IsZero(player.secondIdentity))
            continue;
        for (const uint8_t* id : seen)
            if (std::memcmp(id, player.secondIdentity, 16) == 0)
                return true;
        // Stores a pointer to the player's own id, not a copy, so the player records must stay in
        // place during the walk.
        seen.Add(player.secondIdentity);
    }
    return false;
}

CScoreboardController* PvpScoreboardControllerGet() {
    static CScoreboardController s_controller;
    return &s_controller;
}

}  // namespace Ui::Pvp
