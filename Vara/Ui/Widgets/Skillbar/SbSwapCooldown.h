#pragma once
// The clock-like darkening over a button while a swap recharges, with the
// seconds left: the weapon swap of the controlled character's skill bar,
// the pet swap of its kennel, or the recharge of skill bar slot 12.
//
// Made with FrameCreate(SbSwapCooldownProc) and a create parameter that
// points to the kind. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum SbSwapCooldownKind : uint32_t {
    SB_SWAP_COOLDOWN_WEAPONS = 0,
    SB_SWAP_COOLDOWN_PET = 1,
    SB_SWAP_COOLDOWN_SLOT_12 = 2,
    SB_SWAP_COOLDOWN_KINDS = 3,
};
constexpr uint32_t SB_SWAP_COOLDOWN_CHILD_TEXT = 0;
constexpr uint32_t SB_SWAP_COOLDOWN_COLOR = 0xFF0D0D0D;

void SbSwapCooldownProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSwapCooldown final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SbSwapCooldownProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The part of the recharge done (1: ready) and the milliseconds left;
    // both untouched without a controlled character.
    void GetState(float* ratio, uint32_t* remainingMs) const;
    uint32_t GetKind() const { return m_kind; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Refresh();
    void Draw(const Rect2f& rect);

    uint32_t m_kind = SB_SWAP_COOLDOWN_WEAPONS;
};

}  // namespace Ui
