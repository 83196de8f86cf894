#pragma once
// The combat stance button beside the skill bar: it shows whether the
// character is in its combat stance (character flag 0x40) and toggles the
// stance through the character's orders (command 3 enters it, 16 leaves
// it); its key is input action 101.
//
// Made with FrameCreate(SbCombatStanceProc); the creator hands the
// character with SB_COMBAT_STANCE_MSG_SET_CHARACTER. Client context thread.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"

namespace Ui {

enum : uint32_t {
    SB_COMBAT_STANCE_MSG_SET_CHARACTER = 77,  // in: CharClient::CCharacter* or null
    SB_COMBAT_STANCE_CHILD_BUTTON = 0,
    SB_COMBAT_STANCE_BINDING = 101,
    SB_COMBAT_STANCE_FLAG = 0x40,
    SB_COMBAT_STANCE_ENTER = 3,
    SB_COMBAT_STANCE_LEAVE = 16,
};

void SbCombatStanceProc(const FrameMsgHeader* hdr, void* in, void* out);

class CCombatStance final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = SbCombatStanceProc;

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    // The command a press sends now: SB_COMBAT_STANCE_ENTER or _LEAVE, 0
    // when a press sends nothing.
    uint32_t PressCommand() const;
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetCharacter(CharClient::CCharacter* character);
    void Toggle();
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void OnState40Changed(CharClient::CCharacter*, uint32_t) override { Refresh(); }

    CharClient::CCharacter* m_character = nullptr;
    bool m_inStance = false;
};

}  // namespace Ui
