#pragma once
// The reduced HUD of the mode region: the gameplay scene makes it as its
// child 23 in place of the combat HUD while the map lies in that region.
// It holds the two skill bar halves with the weapon swap, the space left of
// them, the mode's status meters (the hearts and the endurance bar) and its
// lives and orbs counters (panels of the HudPanels registry: an empty slot
// leaves the child out), and the hub button on an instance map; it draws
// the mode bar's art behind them, fades them by the animation controller
// and hands all of them the character the HUD shows.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Services/AnimController/AcController.h"

namespace Ui {

enum : uint32_t {
    HUD_MODE_CHILD_LEFT = 0,
    HUD_MODE_CHILD_WEAPONS = 1,
    HUD_MODE_CHILD_SWAP = 2,
    HUD_MODE_CHILD_ENDURANCE = 3,
    HUD_MODE_CHILD_HEALTH = 4,
    HUD_MODE_CHILD_UTILITIES = 5,
    HUD_MODE_CHILD_HUB = 6,
    HUD_MODE_CHILD_LIVES = 8,
    HUD_MODE_CHILD_ORBS = 9,
};
enum : uint32_t {
    HUD_MODE_ART_LEFT = 0x30605,
    HUD_MODE_ART_RIGHT = 0x30606,
};

// Whether the mode HUD offers the hub button: on an instance map (null:
// the current map's type).
void HudModeRootSetInstanceTest(bool (*onInstance)());

void HudModeRootProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHudModeRoot final : public CtlInstanceBase,
                           private CharClient::IContextNotify,
                           private CharClient::ICharacterNotify,
                           private IAnimControllerNotify {
public:
    static constexpr FrameProc FRAME_PROC = HudModeRootProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    // Binds the character (nothing when it is the bound one).
    void Bind(CharClient::CCharacter* character);
    void ApplyFades();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter*) override;
    void OnControlledPlayerChanged(CharClient::CPlayer*) override;
    // ICharacterNotify
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    // IAnimControllerNotify
    void OnHidableFrame(uint32_t) override { ApplyFades(); }
    void OnHintForceShow(uint32_t) override { ApplyFades(); }
    void OnInterfaceHiddenChanged(bool) override { ApplyFades(); }

    void CreateChild(uint32_t code, uint32_t style, FrameProc proc, int depth);
    void Draw(const Rect2f& rect);
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_agent = 0;
    bool m_contextRegistered = false, m_animRegistered = false, m_bound = false;
};

}  // namespace Ui
