#pragma once
// The screen trims along the edges of the play view: the damage trim, a
// vignette that flashes and glows along the four edges from the interface's
// animation values (hits, heals, the character's states), and the world
// trims, one textured band per edge, drawn on maps of the marked region.
// The gameplay scene makes four world trims and a damage trim; message 77
// sets a world trim's edge and message 78 the trim type (in: a pointer to
// the value). Neither takes mouse input. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t TRIMMING_TYPES = 2;
constexpr uint32_t ANCHOR_EDGES = 4;
constexpr float GPN_WORLD_TRIM_BAND = 30;

enum : uint32_t {
    GPN_TRIM_MSG_SET_ANCHOR_EDGE = FRAME_MSG_EX,  // in: const uint32_t*
    GPN_TRIM_MSG_SET_TRIM_TYPE,                   // in: const uint32_t*
};

// The animation values the damage trim reads each frame: the two flashes,
// the four status values and the hit direction per edge (bottom, left,
// right, top).
struct GpnTrimValues {
    float t[6] = {};
    float hit[4] = {};
};
// One quad of the damage trim: its model, edge, intensity, art and colour.
struct GpnTrimQuad {
    uint32_t model = 0;  // 0 flash, 1 hit direction, 2 status
    uint32_t edge = 0;
    float intensity = 0;
    uint32_t art = 0;
    uint32_t color = 0;
};
// The quads the damage trim of the type draws for the values (at most
// twelve); edges at intensity 0 draw none.
uint32_t GpnDamageTrimQuads(uint32_t trimType, const GpnTrimValues& values, GpnTrimQuad out[12]);

// Where the damage trim reads its values: false while there is no local
// character. The interface's animation controller by default; a test
// installs its own (null: the default again).
using GpnTrimValueSource = bool (*)(GpnTrimValues* out);
void GpnDamageTrimSetValueSource(GpnTrimValueSource source);

void GpnDamageTrimmingProc(const FrameMsgHeader* hdr, void* in, void* out);
void GpnWorldTrimmingProc(const FrameMsgHeader* hdr, void* in, void* out);

class CGpnDamageTrimming final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = GpnDamageTrimmingProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    virtual void SetTrimType(uint32_t trimType);
    uint32_t GetTrimType() const { return m_trimType; }
    uint32_t GetDrawnQuads() const { return m_drawnQuads; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_trimType = 0;
    uint32_t m_drawnQuads = 0;
};

class CGpnWorldTrimming final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = GpnWorldTrimmingProc;

    virtual void SetAnchorEdge(uint32_t edge);
    virtual void SetTrimType(uint32_t trimType);
    uint32_t GetAnchorEdge() const { return m_edge; }
    uint32_t GetDrawnQuads() const { return m_drawnQuads; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_edge = ANCHOR_EDGES;
    float m_phase = -1;  // none drawn yet
    uint32_t m_trimType = 0;
    uint32_t m_drawnQuads = 0;
};

}  // namespace Ui
