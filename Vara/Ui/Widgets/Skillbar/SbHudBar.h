#pragma once
// The skill bar's place at the bottom of the game screen: the weapon half
// and the heal, utility and elite half side by side about the screen's
// middle, the weapon swap and combat stance buttons left of them, all
// following the controlled character. The gameplay scene
// makes it as its HUD panel until the HUD root holds the two halves among
// its other children.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"

namespace Ui {

enum : uint32_t {
    SB_HUD_BAR_CHILD_WEAPONS = 4,
    SB_HUD_BAR_CHILD_SWAP = 6,
    SB_HUD_BAR_CHILD_STANCE = 7,
    SB_HUD_BAR_CHILD_UTILITIES = 17,
};
// The weapon swap and combat stance buttons, left of the weapon half.
constexpr float SB_HUD_BAR_BUTTON = 40;
// Between the two halves.
constexpr float SB_HUD_BAR_GAP = 12;
// Below the bar.
constexpr float SB_HUD_BAR_BOTTOM = 6;

void SbHudBarProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSbHudBar final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SbHudBarProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // Hands the halves the controlled character when it changed.
    void Follow();

    CharClient::CCharacter* m_character = nullptr;
};

}  // namespace Ui
