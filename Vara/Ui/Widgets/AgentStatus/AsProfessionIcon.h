#pragma once
// The icon of a target's profession, or of its player's elite
// specialization, tinted with the agent's team colour while the player's
// mode asks for team colours. The target frames bind the agent with
// message 77. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_PROFESSION_ICON_MSG_SET_AGENT = FRAME_MSG_EX,  // in: the agent id
};

constexpr float AS_PROFESSION_ICON_SIZE = 24;

// The icon file of a profession (1 to 9); 0 for any other.
uint32_t AsProfessionIconFile(uint32_t profession);
// The icon the character shows: its elite specialization's outside maps
// of another mode, else its profession's (0: none).
uint32_t AsProfessionIconFor(uint32_t profession, uint32_t eliteIcon, bool mapNonDefaultMode);

void AsProfessionIconProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsProfessionIcon final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionIconProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetAgent() const { return m_agent; }
    // The icon the last draw used (0: none).
    uint32_t GetDrawnIcon() const { return m_drawnIcon; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_agent = 0;
    uint32_t m_drawnIcon = 0;
};

}  // namespace Ui::AgentStatus
