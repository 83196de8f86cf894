#pragma once
// The health bar of one agent: a background and a fill as long as the
// agent's health, in colours that say how the agent relates to the player
// and what state it is in, with a translucent barrier meter over it. The
// floating info bars make one per agent (in world mode); the owner may give
// it a text child (code 0) that shows the percentage. Client context thread
// only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_HEALTH_STYLE_TALL = 0x400,
    AS_HEALTH_STYLE_DARK = 0x800,
    AS_HEALTH_STYLE_SQUARE = 0x1000,
    AS_HEALTH_STYLE_FILL = 0x2000,
    AS_HEALTH_STYLE_NO_UI = 0x8000,
};

enum : uint32_t {
    AS_HEALTH_MSG_SET_AGENT = FRAME_MSG_EX,  // in: the agent id
    AS_HEALTH_MSG_SET_WORLD_MODE,            // in: 0 or 1
};

// The art.
constexpr uint32_t AS_HEALTH_ART_BACK = 197753, AS_HEALTH_ART_FILL = 197754, AS_HEALTH_ART_MASK = 197755;
constexpr uint32_t AS_HEALTH_ART_SQUARE_BACK = 637084, AS_HEALTH_ART_SQUARE_FILL = 637085;
constexpr uint32_t AS_HEALTH_ART_BOSS_BACK = 197801, AS_HEALTH_ART_BOSS_FILL = 197800;
constexpr float AS_HEALTH_NATIVE_WIDTH = 216, AS_HEALTH_NATIVE_HEIGHT = 14;
// Barriers below this are not drawn.
constexpr float AS_HEALTH_BARRIER_MIN = 0.001f;
constexpr uint32_t AS_HEALTH_TEXT_PERCENT = 48610;

// The bar's parts for the colour rule.
enum : uint32_t { AS_HEALTH_PART_HEALTH = 0, AS_HEALTH_PART_MECHANIC = 1, AS_HEALTH_PART_BARRIER = 2 };

// What the colour rule reads besides the agent.
struct AsHealthColorInputs {
    uint32_t style = 0;
    uint32_t controlledAgent = 0;
    bool controlledAlive = true;
    bool playerModeActive = false;
    uint32_t flashKind = 1;
    float flashPhase = 0;
};
// The base and fill colours of a part (0xAARRGGBB) for the agent (null:
// none).
void AsHealthColors(const AsAgentFacts* facts, uint32_t part, const AsHealthColorInputs& inputs, uint32_t* baseColor,
                    uint32_t* fillColor);
// The percentage the text child shows: the fraction times 100 rounded up.
uint32_t AsHealthPercent(float fraction);
// The agent is the boss-style attack target whose bar is the wide art.
bool AsHealthIsBossVariant(const AsAgentFacts& facts);

void AsHealthProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsHealth final : public CtlInstanceBase, private IAsControllerNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsHealthProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetAgent() const { return m_agent; }
    bool GetWorldMode() const { return m_worldMode; }
    // The pieces the last draw made: the fill fraction and the barrier.
    float GetDrawnFill() const { return m_drawnFill; }
    float GetDrawnBarrier() const { return m_drawnBarrier; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnAsSettingsChanged() override { FrameInvalidate(m_frameId); }
    void Draw(const Rect2f& rect);
    Coord2f NativeSize() const;

    uint32_t m_agent = 0;
    bool m_worldMode = false;
    float m_drawnFill = -1, m_drawnBarrier = 0;
};

}  // namespace Ui::AgentStatus
