#pragma once
// The selection marks of a view: the outline that the post-processing
// outline pass draws around its models, in the colour of the agent's
// relation to the player, and the turning selection circle on the ground
// under the one agent that carries the selection focus. One circle model
// serves every view.

#include <cstdint>

#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

class IAvAgent;

struct AvColor4 {
    float r, g, b, a;
};

// The circle's content files (a ring with its alpha) and the shader
// constant that tints it.
constexpr uint32_t AV_SELECTION_CIRCLE_TEXTURE_FILE = 198747;
constexpr uint32_t AV_SELECTION_CIRCLE_MATERIAL_FILE = 198746;
constexpr uint32_t AV_SELECTION_CIRCLE_COLOR_TOKEN = 0x594485DCu;

constexpr float AV_OUTLINE_INTERACTION = 0.559f;
constexpr float AV_OUTLINE_HOVER = 0.378f;

// What a view tells the selection effect of itself.
struct AvSelectionSubject {
    uint32_t agentId = 0;
    bool isCharacter = false;
    uint32_t highlightBits = 0;  // 0x1f
    uint32_t colorClass = 11;    // 11: none
    float radius = 0;
    float position[3] = {0, 0, 0};
    IAvModel* const* models = nullptr;
    unsigned modelCount = 0;
};

class CAvSelectionEffect {
public:
    CAvSelectionEffect();
    ~CAvSelectionEffect();
    CAvSelectionEffect(const CAvSelectionEffect&) = delete;
    CAvSelectionEffect& operator=(const CAvSelectionEffect&) = delete;

    void Update(const AvSelectionSubject& subject);
    void ClearOutline(IAvModel* const* models, unsigned count);
    void ClearApplied() { m_flags &= ~0x1u; }
    bool IsApplied() const { return m_flags & 0x1u; }
    bool IsSeeThrough() const { return m_flags & 0x2u; }
    // What the last update handed to the outline pass (strength 0: none).
    const AvColor4& GetLastOutline() const { return m_lastOutline; }
    const AvColor4& GetLastInterior() const { return m_lastInterior; }

    static void AdvanceCircle(float dt);
    static bool IsCircleAgent(uint32_t agentId);
    static IAvModel* GetCircleModel();
    static float GetCircleClock();
    // The circle's turn at the clock for an agent of the radius, in radians.
    static float CircleAngle(float clock, float radius);
    // The circle's placement at the agent's position: scaled to the size,
    // turned by the angle and laid on the ground's slope under its ring,
    // a little over it.
    static Matrix43 CircleTransform(const float position[3], float size, float angle);

private:
    AvColor4 m_outlineColor{0, 0, 0, 0};
    AvColor4 m_interiorColor{1, 1, 1, 1};
    AvColor4 m_lastOutline{0, 0, 0, 0};
    AvColor4 m_lastInterior{1, 1, 1, 1};
    uint32_t m_flags = 0;
};

}  // namespace AgentView
