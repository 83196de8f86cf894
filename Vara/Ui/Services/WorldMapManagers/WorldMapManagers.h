#pragma once
// The world map's shared managers as the interface starts them: the
// prompts the world map asks the player (shown by the gameplay scene's
// prompt part, answered back here), and the maps a map cinematic prepares
// and releases. Started and stopped with the interface. Client context
// thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace Ui::WorldMapManagers {

class IPromptNotify {
public:
    // Show the prompt of the raw code with the (coded) text, null for none.
    virtual void OnShowPrompt(uint32_t rawCode, const char16_t* text) = 0;
    // The player answered it (refused: the second button, or closed).
    virtual void PromptAnswered(uint32_t rawCode, bool refused) {
        (void)rawCode;
        (void)refused;
    }

protected:
    ~IPromptNotify() = default;
};

class CWorldMapManagers {
public:
    CWorldMapManagers() = default;
    ~CWorldMapManagers();
    CWorldMapManagers(const CWorldMapManagers&) = delete;
    CWorldMapManagers& operator=(const CWorldMapManagers&) = delete;

    void StartUp();
    void ShutDown();
    bool IsStarted() const { return m_started; }

    void AddPromptNotify(IPromptNotify* notify);
    void RemovePromptNotify(IPromptNotify* notify);
    // Asks the listeners to show the prompt; false when the managers are
    // stopped or nobody shows prompts.
    bool AskPrompt(uint32_t rawCode, const char16_t* text);
    void OnPromptAnswer(uint32_t rawCode, bool refused);
    // The last answer (false when none came since the start).
    bool GetLastAnswer(uint32_t* rawCode, bool* refused) const;

    // The maps a cinematic shows, prepared once each until the cinematic
    // releases its sectors.
    void PrepareMaps(const uint32_t* mapIds, unsigned count);
    void ReleaseCinematicSectors();
    const TArray<uint32_t>& GetPreparedMaps() const { return m_prepared; }

private:
    TTagList<IPromptNotify> m_prompts;
    TArray<uint32_t> m_prepared;
    uint32_t m_lastCode = 0;
    bool m_lastRefused = false;
    bool m_answered = false;
    bool m_started = false;
};

CWorldMapManagers* WorldMapManagersGet();

}  // namespace Ui::WorldMapManagers
