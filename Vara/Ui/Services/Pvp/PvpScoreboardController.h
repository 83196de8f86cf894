#pragma once
// Which of the PvP scoreboard's two views the panels show. While rotation
// is on and the match has grouped participants, the view alternates
// between 0 and 1 every 6 seconds of the game world's clock; without
// grouped participants view 0 stays and the listeners still hear a tick at
// each period, which the panels draw as the progress to the next switch.
// Started and stopped with the interface. Client context thread only.

#include <cstdint>

#include "Engine/Agent/AgTimer.h"
#include "Services/TagList/TagList.h"
#include "Vara/World/Pvp/PvpCliTeam.h"

namespace Ui::Pvp {

class IScoreboardControllerNotify {
public:
    virtual void RotationTick() {}
    virtual void ViewChanged() {}

protected:
    ~IScoreboardControllerNotify() = default;
};

class CScoreboardController final : private CAgentTimerSet, private PvpVaraClient::IContextNotify {
public:
    static constexpr uint32_t ROTATION_MS = 6000;
    static constexpr uint32_t TIMER_ROTATION = 0;
    static constexpr uint32_t VIEWS = 2;

    CScoreboardController() = default;
    ~CScoreboardController() override;
    CScoreboardController(const CScoreboardController&) = delete;
    CScoreboardController& operator=(const CScoreboardController&) = delete;

    // Whether the PvP game has a scoreboard.
    bool IsAvailable() const;
    uint32_t GetSelectedView() const { return m_selectedView; }
    // View 0 always; view 1 when the match has grouped participants.
    bool CanShowView(uint32_t view) const;
    // 0 right after a restart of the period, rising to 1 at its end.
    float GetRotationProgress() const;
    void StopRotation();
    void StartRotation();
    void SelectView(uint32_t view);
    void StopTimer();
    void StartUp();
    void ShutDown();
    void AddNotify(IScoreboardControllerNotify* notify);
    void RemoveNotify(IScoreboardControllerNotify* notify);
    bool IsRotating() const { return m_rotating; }
    bool IsStarted() const { return m_started; }

    // A participant on a roster (a valid guild team) makes the match
    // grouped, and so do two participants of one group; participants
    // without a group (all-zero id) are not grouped with each other.
    static bool HasGroupedParticipants();

private:
    void OnTimer(uint32_t key, ICallback* callback) override;
    void OnVictorSet(PvpVaraClient::CTeam* team) override;
    void RestartTimer();

    TTagList<IScoreboardControllerNotify> m_notify;
    uint32_t m_selectedView = 0;
    bool m_rotating = false;
    bool m_started = false;
};

CScoreboardController* PvpScoreboardControllerGet();

}  // namespace Ui::Pvp
