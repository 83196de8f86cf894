#pragma once
// The downed health bar in the middle of the screen while the watched
// character is downed: the bar's frame, its groove, the fill of the
// character's health and the downed icon at its left. The gameplay scene's
// downed manager makes it with the character's agent id as its create
// parameter. Health and its maximum are the server's: a character without
// a health record, or with a maximum of 0, shows an empty bar. Client
// context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"

namespace Ui {

constexpr uint32_t DWN_HEALTH_ART_FRAME = 197594, DWN_HEALTH_ART_GROOVE = 197595, DWN_HEALTH_ART_FILL = 197596,
                   DWN_HEALTH_ART_ICON = 197593;
constexpr float DWN_HEALTH_WIDTH = 359, DWN_HEALTH_HEIGHT = 61;

void DwnHealthProc(const FrameMsgHeader* hdr, void* in, void* out);

class CDwnHealth final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DwnHealthProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetCharacter() const { return m_character; }
    // The fill of the last draw (-1: nothing drawn).
    float GetDrawnFill() const { return m_drawnFill; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_character = 0;
    float m_drawnFill = -1;
};

}  // namespace Ui
