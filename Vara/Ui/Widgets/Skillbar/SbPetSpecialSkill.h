#pragma once
// The Ranger pet's special skill in the pet commands: the skill of slot 11
// of the active pet's skill bar with its recharge and activation, the skill
// tooltip while the pointer is over it, and on a left press the kennel's
// pet command 2 at the current target.
//
// Made with FrameCreate(SbPetSpecialSkillProc); the pet commands hand the
// character with SetCharacter. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"

namespace Ui {

constexpr uint32_t SB_PET_SPECIAL_CHILD_IMAGE = 0, SB_PET_SPECIAL_CHILD_TOOLTIP = 1;
// The pet skill bar's slot whose skill this shows, and the skill bar slot
// whose look the image takes.
constexpr uint32_t SB_PET_SPECIAL_SLOT = 11, SB_PET_SPECIAL_IMAGE_SLOT = 13;

void SbPetSpecialSkillProc(const FrameMsgHeader* hdr, void* in, void* out);

class CPetSpecialSkill final : public CtlInstanceBase, private CharClient::IKennelNotify, private ISkillImageNotify {
public:
    static constexpr FrameProc FRAME_PROC = SbPetSpecialSkillProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetCharacter(CharClient::CCharacter* character);
    const void* GetSkill() const { return m_skill; }
    // The use: the kennel's pet command 2 at the current target.
    void Use();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    SkillImage* Image() const { return SkillImageGet(FrameGetChild(m_frameId, SB_PET_SPECIAL_CHILD_IMAGE)); }
    void Refresh();
    void Tooltip(bool shown);

    void OnPetActivated(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnPetDeactivated(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnKennelDestroyed(CharClient::CKennel* kennel) override;

    CharClient::CKennel* m_kennel = nullptr;
    const void* m_skill = nullptr;
};

}  // namespace Ui
