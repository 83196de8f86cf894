#pragma once
// The skill tooltip's content: the description of a skill (SdRoot), given
// either the skill itself or a character and one of its skill bar slots.
// For a slot it shows the skill the slot holds (a weapon slot without one:
// its weapon's own skill) and follows the slot: a new skill there or the
// skill bar going away shows it again. The tooltip host (CtlTooltipCreate
// with TtSkillProc) measures and places it. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"

namespace Ui {

void TtSkillProc(const FrameMsgHeader* hdr, void* in, void* out);

constexpr uint32_t TT_SKILL_CHILD_PAGE = 1;

class TtSkill final : public CtlInstanceBase, private CharClient::ISkillbarNotify, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = TtSkillProc;

    void SetSkillDef(CharClient::CCharacter* character, const void* skillDef);
    void SetSlot(CharClient::CCharacter* character, uint32_t skillbarSlot);
    uint32_t GetPage() const;
    const void* GetShownSkill() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void SetSkill(CharClient::CCharacter* character, uint32_t slot, const void* skillDef);
    void Attach(CharClient::CCharacter* character);
    void Detach();
    void OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter* character) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CSkillbar* m_skillbar = nullptr;
    uint32_t m_skillbarSlot = CharClient::CHAR_SKILLBAR_SLOTS;
    const void* m_skillDef = nullptr;
};

inline TtSkill* TtSkillGet(uint32_t frameId) {
    return frameId ? static_cast<TtSkill*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
