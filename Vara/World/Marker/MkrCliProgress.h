#pragma once
// What the controlled player knows of its tasks, skill challenges and
// training points, as the marker context and the content guide's world ask
// it (MarkerClient::IMarkerProgress): the player's task manager, skill
// manager and training manager answer. The world's start-up installs it.
//
//   MkrCliProgressStartup();   // MarkerClient::GetProgress() answers for the player
//   MkrCliProgressShutdown();

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace MarkerClient {

class CPlayerProgress final : public IMarkerProgress {
public:
    CPlayerProgress() = default;
    ~CPlayerProgress();
    CPlayerProgress(const CPlayerProgress&) = delete;
    CPlayerProgress& operator=(const CPlayerProgress&) = delete;

    void AddProgressNotify(CharClient::CPlayer* player, IMarkerProgressNotify* notify) override;
    void RemoveProgressNotify(CharClient::CPlayer* player, IMarkerProgressNotify* notify) override;
    bool HasPlayer() override { return Player() != nullptr; }
    bool IsTaskKnown(uint32_t taskId) override;
    bool IsTaskComplete(uint32_t taskId) override;
    bool GetSkillChallengeId(const Guid& guid, uint32_t* id) override;
    bool IsSkillChallengeComplete(const Guid& guid) override;
    // Training points are content records of type 59 by id; an id without
    // one is neither started nor complete.
    bool IsTrainingComplete(uint32_t trainingId) override;
    bool IsTrainingStarted(uint32_t trainingId) override;
    unsigned GetListenerCount() const { return m_listeners.Count(); }

private:
    // One listener's place on one player's skill and training managers; it
    // leaves either manager when that manager goes.
    class CListener final : private CharClient::ISkillMgrNotify, private CharClient::ITrainingMgrNotify {
    public:
        CListener(CharClient::CPlayer* player, IMarkerProgressNotify* notify);
        ~CListener();
        CListener(const CListener&) = delete;
        CListener& operator=(const CListener&) = delete;
        bool Is(const CharClient::CPlayer* player, const IMarkerProgressNotify* notify) const {
            return player == m_player && notify == m_notify;
        }

    private:
        void OnChallengeChanged(const Guid&, const void*) override { m_notify->OnSkillChallengeChanged(); }
        void OnSkillMgrDestroyed(CharClient::CSkillMgr* skills) override;
        void OnTrainingPointAcquired(CharClient::CTrainingMgr*, const void*, uint32_t) override {
            m_notify->OnTrainingChanged();
        }
        void OnPackageLevelChanged(CharClient::CTrainingMgr*, const void*, uint32_t) override {
            m_notify->OnTrainingChanged();
        }
        void OnTrainingLoaded(CharClient::CTrainingMgr*) override { m_notify->OnTrainingChanged(); }
        void OnTrainingMgrDestroyed(CharClient::CTrainingMgr* training) override;

        CharClient::CPlayer* m_player;
        IMarkerProgressNotify* m_notify;
        CharClient::CSkillMgr* m_skills;
        CharClient::CTrainingMgr* m_training;
    };

    static CharClient::CPlayer* Player();
    static const void* TrainingPoint(uint32_t trainingId);

    TArray<CListener*> m_listeners{2};
};

}  // namespace MarkerClient

// Installs the player's progress for the marker context and the guide's
// world, and removes it again.
void MkrCliProgressStartup();
void MkrCliProgressShutdown();
MarkerClient::CPlayerProgress* MkrCliProgressGet();
