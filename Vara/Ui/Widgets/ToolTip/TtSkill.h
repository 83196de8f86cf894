#pragma once
// The skill tooltip's content: one description page (SdRoot in a dialog of
// the tooltip look) per skill, given either the skill itself or a character
// and one of its skill bar slots. For a slot it shows every skill the slot
// can hold now (its palette's chain and alternative skills, the downed
// palette's for a downed player; the slot's own skill when the palette
// gives none), stacked in one column: from the top when the pointer is over
// its upper half, else from the bottom. The page of the skill now in the
// slot has border 2 when there are several. It follows the slot: a new
// skill there or the skill bar going away shows it again. The tooltip host
// (CtlTooltipCreate with TtSkillProc) measures and places it.
//
// A skill given by the host that has related skills (its ability's or
// buff's related-skill list) gets one more page after the others that
// previews them one at a time, the first at once; with two or more the
// first page counts them, and CycleVariant shows the next (hosts call it on
// the player's input, e.g. a right click on the entry under the tooltip).
// The controlled character's skill bar learns the skill of the first page
// as its inspected skill while the tooltip shows it. Client context thread
// only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"

namespace Ui {

void TtSkillProc(const FrameMsgHeader* hdr, void* in, void* out);

// Page i is the dialog of child code i + 1.
constexpr uint32_t TT_SKILL_CHILD_PAGE = 1;
// The related-skill page.
constexpr uint32_t TT_SKILL_CHILD_VARIANT = 0;
// Styles: never the palette (the slot's skill alone, rebuilt on every
// set); a first page of a buff skill has border 4.
constexpr uint32_t TT_SKILL_STYLE_SLOT_SKILL_ONLY = 0x200;
constexpr uint32_t TT_SKILL_STYLE_BUFF_BORDER = 0x400;
constexpr uint32_t TT_SKILL_BORDER_CURRENT = 2;
constexpr uint32_t TT_SKILL_BORDER_PLAIN = 3;
constexpr uint32_t TT_SKILL_BORDER_BUFF = 4;
constexpr float TT_SKILL_PAGE_GAP = 10;

class TtSkill final : public CtlInstanceBase, private CharClient::ISkillbarNotify, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = TtSkillProc;

    void SetSkillDef(CharClient::CCharacter* character, const void* skillDef);
    void SetSlot(CharClient::CCharacter* character, uint32_t skillbarSlot);
    // The next related skill on the related-skill page, after the last the
    // first; nothing without two or more.
    void CycleVariant();
    // The description root of page index (0 first), or 0.
    uint32_t GetPage(uint32_t index = 0) const;
    uint32_t GetPageCount() const { return m_pages.Count(); }
    const void* GetPageSkill(uint32_t index) const { return index < m_pages.Count() ? m_pages[index] : nullptr; }
    // The skill of the first page.
    const void* GetShownSkill() const;
    // The related-skill page's description root (0: none), the related
    // skill it shows and its index in the list.
    uint32_t GetVariantPage() const;
    uint32_t GetVariantIndex() const { return m_variantIndex; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void SetSkill(CharClient::CCharacter* character, uint32_t slot, const void* skillDef);
    void Refresh();
    void ShowVariant(const void* skill);
    // The controlled character's skill bar forgets the first page's skill
    // when it is the inspected one.
    void ClearInspected();
    void Attach(CharClient::CCharacter* character);
    void Detach();
    void OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter* character) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CSkillbar* m_skillbar = nullptr;
    uint32_t m_skillbarSlot = CharClient::CHAR_SKILLBAR_SLOTS;
    const void* m_skillDef = nullptr;
    TArray<const void*> m_pages{64};
    const uint8_t* m_variantList = nullptr;
    uint32_t m_variantIndex = 0;
};

inline TtSkill* TtSkillGet(uint32_t frameId) {
    return frameId ? static_cast<TtSkill*>(FrameGetInstance(frameId)) : nullptr;
}

// The tooltip of a weapon slot (5-9) whose skill the player has not yet
// unlocked: one line, the skill's name and the player's progress on it in
// whole percent (rounded down), following the player's skill manager.
void TtSkillProgressProc(const FrameMsgHeader* hdr, void* in, void* out);

constexpr uint32_t TT_SKILL_PROGRESS_CHILD_TEXT = 0;
constexpr uint32_t TT_SKILL_PROGRESS_TEXT = 48689;  // %str1%: the name, %num1%: the percent

class TtSkillProgress final : public CtlInstanceBase, private CharClient::ISkillMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = TtSkillProgressProc;

    void SetWeaponSlot(CharClient::CCharacter* character, uint32_t skillbarSlot);
    // The percent a progress (0 to 1) shows.
    static uint32_t Percent(float progress);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Update();
    void Unregister();
    void OnSkillProgressChanged(CharClient::CSkillMgr*, const void* skill, uint32_t previous) override;
    void OnSkillMgrDestroyed(CharClient::CSkillMgr*) override;

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CSkillMgr* m_skillMgr = nullptr;
    uint32_t m_skillbarSlot = CharClient::CHAR_SKILLBAR_SLOTS;
};

inline TtSkillProgress* TtSkillProgressGet(uint32_t frameId) {
    return frameId ? static_cast<TtSkillProgress*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
