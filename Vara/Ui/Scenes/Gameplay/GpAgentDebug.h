#pragma once
// Agent debug floaters. While the development context's floater flag is
// on, the part gives every eligible agent a floater (Ui::AgentDebug) under
// the scene frame and keeps it over the agent on the screen, or, in the
// stacked layout, in rows along the bottom of the screen. Eligible are
// characters, gadgets, attack targets and items that are the target or
// the locked agent, and besides them, with development flag 0 on only the
// player's own character, else those within 1000 units of it. The agents
// are read through the agent floaters' world (AsEnv). The part stays
// inactive when the scene lends it no frame or no child codes. Client
// context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"
#include "Vara/World/Development/DevContext.h"

class CGpAgentDebug final : public IGpPart, private Development::IContextNotify {
public:
    static constexpr uint32_t DEVELOPMENT_FLAG_FOCUS_ONLY = 0;
    static constexpr float NEAR_SQUARED = 1000000;
    static constexpr float REFRESH_SECONDS = 1;

    explicit CGpAgentDebug(bool stackedLayout) : m_stackedLayout(stackedLayout) {}
    ~CGpAgentDebug() override { Destroy(); }

    void Create(const GpFrameRanges& ranges) override;
    void Update(float elapsed) override;
    void Destroy() override;

    bool IsActive() const { return m_sceneFrameId != 0; }
    bool IsStackedLayout() const { return m_stackedLayout; }
    // The floater frame of an agent (0: none).
    uint32_t Floater(uint32_t agentId) const;
    uint32_t FloaterCount() const { return m_floaters.Count(); }
    // Whether the agent gets a floater now.
    bool AgentShouldHaveFloater(uint32_t agentId) const;
    // Gives eligible agents a floater and takes the others' away.
    void Refresh();

private:
    struct FloaterEntry {
        uint32_t agent, frame;
        int depth;
    };
    void OnFlagChanged(uint32_t flag, bool value) override;
    void CreateFloater(uint32_t agentId);
    void DestroyFloater(unsigned index);
    void DestroyAll();
    void Place();

    uint32_t m_sceneFrameId = 0;
    uint32_t m_childFirst = 0, m_childTerm = 0;
    int m_nextLayer = 0, m_layerTerm = 0;
    TArray<int> m_freeLayers;
    TArray<FloaterEntry> m_floaters;
    uint32_t m_target = 0, m_locked = 0;
    float m_sinceRefresh = 0;
    bool m_listening = false;
    bool m_stackedLayout;
};
