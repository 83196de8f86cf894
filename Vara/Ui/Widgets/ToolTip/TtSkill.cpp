// The skill tooltip's content.

#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"

namespace Ui {

void TtSkill::OnCreate(void* createParam) {
    (void)createParam;
    // A tooltip stands under the pointer and never takes it from its slot.
    FrameSetMouseInput(m_frameId, 0);
    CtlInstanceCreateChild<SdRoot>(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                   TT_SKILL_CHILD_PAGE, nullptr);
}

void TtSkill::OnDestroy() { Detach(); }

uint32_t TtSkill::GetPage() const { return FrameGetChild(m_frameId, TT_SKILL_CHILD_PAGE); }

const void* TtSkill::GetShownSkill() const {
    const SdRoot* root = SdRootGet(GetPage());
    return root ? root->GetSkill() : nullptr;
}

void TtSkill::Attach(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    Detach();
    m_character = character;
    if (!m_character)
        return;
    m_character->AddNotify(this);
    m_skillbar = m_character->GetSkillbar();
    if (m_skillbar && !m_skillbar->AddNotify(this))
        m_skillbar = nullptr;
}

void TtSkill::Detach() {
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    if (m_character)
        m_character->RemoveNotify(this);
    m_skillbar = nullptr;
    m_character = nullptr;
}

void TtSkill::SetSkillDef(CharClient::CCharacter* character, const void* skillDef) {
    SetSkill(character, CharClient::CHAR_SKILLBAR_SLOTS, skillDef);
}

void TtSkill::SetSlot(CharClient::CCharacter* character, uint32_t skillbarSlot) {
    SetSkill(character, skillbarSlot, nullptr);
}

void TtSkill::SetSkill(CharClient::CCharacter* character, uint32_t slot, const void* skillDef) {
    Attach(character);
    m_skillbarSlot = slot;
    m_skillDef = skillDef;
    const void* shown = skillDef;
    if (m_character && slot < CharClient::CHAR_SKILLBAR_SLOTS && m_skillbar)
        shown = m_skillbar->GetSlotSkillOrDefault(slot);
    if (SdRoot* root = SdRootGet(GetPage()))
        root->SetSkill(shown, m_character, slot < CharClient::CHAR_SKILLBAR_SLOTS ? slot : 0);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void TtSkill::OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) {
    (void)oldSkill;
    ASSERTMSG(character == m_character, "character == m_character");
    if (character == m_character && slot == m_skillbarSlot)
        SetSkill(m_character, m_skillbarSlot, m_skillDef);
}

void TtSkill::OnSkillbarDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_skillbar = nullptr;
}

void TtSkill::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    // The description keeps what it showed, now for nobody.
    Detach();
    SetSkill(nullptr, CharClient::CHAR_SKILLBAR_SLOTS, GetShownSkill());
}

void TtSkill::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(GetPage(), Coord2f{record->maxWidth, record->maxHeight});
}

void TtSkill::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    FrameSetPosSize(GetPage(), Coord2f{R.x0, R.y0}, Coord2f{R.x1 - R.x0, R.y1 - R.y0});
}

void TtSkillProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtSkill>::Proc(hdr, in, out); }

}  // namespace Ui
