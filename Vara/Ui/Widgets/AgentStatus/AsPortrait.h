#pragma once
// The portrait of a target: a live rendered head of a character from the
// interface's portrait manager, or the fixed picture a boss gadget names.
// The target frames make it and bind the agent with message 78; message 77
// asks for a fresh render. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_PORTRAIT_STYLE_MASK = 0x4000,     // portrait mode 31 with the round mask
    AS_PORTRAIT_STYLE_SHADED = 0x8000,   // portrait mode 16, shaded while defeated
    AS_PORTRAIT_STYLE_SMALL = 0x2000,    // 32 x 32
    AS_PORTRAIT_STYLE_MEDIUM = 0x800,    // 64 x 64
    AS_PORTRAIT_STYLE_LARGE = 0x1000,    // 128 x 128
};

enum : uint32_t {
    AS_PORTRAIT_MSG_REFRESH = FRAME_MSG_EX,  // no data
    AS_PORTRAIT_MSG_SET_AGENT,               // in: the agent id
};

constexpr uint32_t AS_PORTRAIT_MASK_ART = 197853;

// The render size a portrait of the style asks for (also its measure):
// the first matching style wins.
uint32_t AsPortraitSize(uint32_t style);

void AsPortraitProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsPortrait final : public CtlInstanceBase, private IPortraitManagerNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsPortraitProc;

    uint32_t GetAgent() const { return m_agent; }
    const CPortrait* GetHandle() const { return m_handle; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnPortraitRendered(CPortrait* portrait) override;
    void Draw(const Rect2f& rect);
    void Release();

    uint32_t m_agent = 0;
    CPortrait* m_handle = nullptr;
    bool m_refresh = false;
    bool m_registered = false;
};

}  // namespace Ui::AgentStatus
