#pragma once
// The floater drawing operations every world-anchored widget of the HUD
// uses to put a piece of art or a meter's fill into its frame, and the
// marker bang over an agent that carries a marker.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/Frame.h"

namespace Ui::AgentStatus {

// The plain shader of the interface's material cache.
constexpr uint32_t AS_ART_KIND = 2;

// One quad of an art file: the texture rectangle is normalised (0 to 1, v
// down). The floaters' depth order comes from the floater manager; the
// quads themselves are drawn flat.
void AsDrawArt(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
               uint32_t fileId, Coord2f dims);
void AsDrawArtWhole(uint32_t frameId, uint32_t layer, const Rect2f& model, uint32_t color, uint32_t fileId,
                    Coord2f dims);
// A meter's fill: the art's left part up to the fraction (0 to 1) over the
// same part of the model rectangle. Nothing for a fraction of 0 or less.
void AsDrawMeterFill(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
                     uint32_t fileId, Coord2f dims, float fraction);

// The content rectangle of an artwork (texels of dims) mapped into the
// frame rectangle, with the normalised texture rectangle it covers.
Rect2f AsArtModelRect(const Rect2f& frame, const Rect2f& content, Coord2f dims, Rect2f* texture);

}  // namespace Ui::AgentStatus

// ---- the marker bangs ----

namespace MarkerClient {
class CContext;
class CMarker;
}

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_BANG_MSG_GET_MARKER = FRAME_MSG_EX,  // out: the bound marker (CMarker*)
    AS_BANG_MSG_SET_MARKER,                 // in: the marker to show (CMarker*)
};

// Both kinds of bang measure their art's size.
constexpr Coord2f AS_BANG_DIMS{128, 128};
// A task region's bang: the filled part, the rest.
constexpr uint32_t AS_BANG_FILL_FILE = 348983, AS_BANG_EMPTY_FILE = 129980;
// A definition flag: the bang takes the marker's own colour.
constexpr uint32_t AS_BANG_DEF_FLAG_COLOR = 0x200000;
// How far above the head a bang sits at scale 1: over a player's
// character, over anything else.
constexpr float AS_BANG_RAISE_PLAYER = 165.0f, AS_BANG_RAISE_OTHER = 145.0f;

// The scale and opacity of a bang at a depth from the camera: 1 and 1 at
// 240, larger and fading nearer, down to 0.3 far away.
float AsBangScale(float depth);
float AsBangOpacity(float scale);
// A point projected behind the camera or farther out than radius 5 is
// pulled onto the radius-5 circle, so that a bang off screen keeps to the
// edge in its direction.
Coord2f AsBangClampPoint(Coord2f point, float depth);
// The fill boundary of a task region's bang (in the model rectangle's
// units from its bottom) for a progress of 1 to 99 percent.
float AsBangFillBoundary(float height, uint32_t progress);

// The agent carries a map marker.
bool AsAgentHasMarker(uint32_t agentId);

// The bang's file: the definition names it by its path.
uint32_t AsBangFile(const MarkerClient::CMarker* marker);

void AsBangProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsBangTaskRegionProc(const FrameMsgHeader* hdr, void* in, void* out);

// One bang over one agent. The bang holds its agent and reads the agent's
// bang from the marker context when it draws: the context's reset drops
// every marker without telling its listeners.
class CAsBang : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsBangProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The agent's bang as the marker context has it now (null: none).
    MarkerClient::CMarker* GetMarker() const;
    uint32_t GetAgent() const { return m_agent; }
    // The kind the frame was made as.
    bool IsTaskRegion() const { return m_taskRegion; }
    float GetFade() const { return m_fade; }
    // The visibility the fade moves toward.
    float FadeTarget() const;
    // The progress a task region's bang shows (0 to 100).
    uint32_t GetProgress() const { return m_progress; }
    void SetProgress(uint32_t percent);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    void Draw(const Rect2f& rect);

    bool m_taskRegion = false;
    uint32_t m_agent = 0;
    float m_fade = 0, m_velocity = 0;
    uint32_t m_progress = 0;
};

class CAsBangTaskRegion final : public CAsBang {
public:
    static constexpr FrameProc FRAME_PROC = AsBangTaskRegionProc;
    CAsBangTaskRegion() { m_taskRegion = true; }
};

}  // namespace Ui::AgentStatus
