// The Ranger pet's special skill.

#include "Vara/Ui/Widgets/Skillbar/SbPetSpecialSkill.h"

#include "Core/Basics/Assert.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Skillbar/SbPet.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace Ui {

void CPetSpecialSkill::OnCreate(void*) {
    // The cast selects the ISkillImageNotify part of the object, whose address can differ from
    // this because the class has several bases.
    CtlCreateParam param{static_cast<ISkillImageNotify*>(this), 0};
    const uint32_t image = FrameCreate(m_frameId, 0x30 | FRAME_STYLE_INSTANCE_PRESET, SB_PET_SPECIAL_CHILD_IMAGE,
                                       SkillImageProc, &param);
    // The image takes no mouse input, so that presses and hovering go to this frame, whose
    // OnFrameMsg handles them.
    FrameSetMouseInput(image, 0);
    if (SkillImage* skill = Image())
        skill->SetPressShrink(false);
    FrameSetMouseInput(m_frameId, 0x101);
}

// The kennel holds this object as a listener, so the registration must end before the object does.
void CPetSpecialSkill::OnDestroy() {
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
}

// Keeps just the character's kennel and not the character. An unchanged kennel is not registered
// twice, but the display is still refreshed.
void CPetSpecialSkill::SetCharacter(CharClient::CCharacter* character) {
    CharClient::CKennel* kennel = character ? character->GetKennel() : nullptr;
    if (kennel == m_kennel)
        return Refresh();
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = kennel;
    if (m_kennel)
        m_kennel->RegisterNotify(this);
    Refresh();
}

// Clears m_kennel before the Refresh, which then finds no pet, sets m_skill to null and passes
// that to the image.
void CPetSpecialSkill::OnKennelDestroyed(CharClient::CKennel* kennel) {
    ASSERTMSG(m_kennel && m_kennel == kennel, "m_kennel == kennel");
    if (kennel != m_kennel)
        return;
    m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
    Refresh();
}

// Reads the skill and its state anew from the active pet's skill bar. It runs on each update as
// well as on kennel notifications, so m_skill follows the bar from frame to frame.
void CPetSpecialSkill::Refresh() {
    SkillImage* image = Image();
    if (!image)
        return;
    CharClient::CCharacter* pet = m_kennel ? m_kennel->GetActiveRangerPetCharacter() : nullptr;
    CharClient::CSkillbar* bar = pet ? pet->GetSkillbar() : nullptr;
    m_skill = bar ? bar->GetSlotSkillDef(SB_PET_SPECIAL_SLOT) : nullptr;
    if (bar) {
        const bool recharging = bar->IsSlotRecharging(SB_PET_SPECIAL_SLOT);
        float progress = 0;
        SkillbarRechargeInfo info{};
        // The total is tested before the division. With 2000 ms left of 8000 the progress is 1 -
        // 0.25 = 0.75; if no times can be read it stays 0. The unscaled times are used here
        // because the rate is passed to the image separately.
        if (recharging && bar->GetSlotRecharge(SB_PET_SPECIAL_SLOT, 0, &info) && info.totalUnscaledMs)
            progress = 1 - static_cast<float>(info.remainingUnscaledMs) / static_cast<float>(info.totalUnscaledMs);
        image->SetRecharge(recharging, progress, bar->GetRechargeRateScale());
        image->SetSkillbarSlot(SB_PET_SPECIAL_IMAGE_SLOT, false);
        // A recharging slot does not show as activating, even with an order still pending or
        // running.
        image->SetActivating(!recharging && (bar->IsSlotPending(SB_PET_SPECIAL_SLOT) ||
                                             bar->IsSlotOrderRunning(SB_PET_SPECIAL_SLOT)));
    }
    image->SetSkill(m_skill, false);
}

void CPetSpecialSkill::Use() {
    if (!m_kennel)
        return;
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    CAgentWorld* world = AgentWorldGet();
    const uint32_t target = selection ? selection->GetTarget() : 0;
    // A target is optional: with none selected, or no agent world, the command goes out with null.
    m_kennel->SendPetCommand(SB_PET_COMMAND_SPECIAL, target && world ? world->GetAgent(target) : nullptr);
}

// Closes the old tooltip first in either case, so hovering again builds a new one under the same
// child code instead of a second beside it.
void CPetSpecialSkill::Tooltip(bool shown) {
    if (const uint32_t old = FrameGetChild(m_frameId, SB_PET_SPECIAL_CHILD_TOOLTIP))
        FrameClose(old);
    if (!shown || !m_skill)
        return;
    // The tooltip describes the skill for the pet that uses it, and falls back to the controlled
    // character when no pet is active.
    CharClient::CCharacter* character = m_kennel ? m_kennel->GetActiveRangerPetCharacter() : nullptr;
    if (!character)
        if (CharClient::CContext* context = CharClientContext())
            character = context->GetControlledCharacter();
    const uint32_t tooltip = CtlTooltipCreateContent(m_frameId, SB_PET_SPECIAL_CHILD_TOOLTIP,
                                                     CtlTooltipContent{0, TtSkillProc, nullptr});
    if (TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip)))
        content->SetSkillDef(character, m_skill);
}

void CPetSpecialSkill::OnArrange(FrameArrangeRecord* record) {
    FrameSetRect(FrameGetChild(m_frameId, SB_PET_SPECIAL_CHILD_IMAGE), record->content);
}

void CPetSpecialSkill::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        if (static_cast<const FrameMouseRecord*>(in)->button != 0)
            break;
        // The pressed look needs a skill to draw on, while Use tests just the kennel.
        if (SkillImage* image = Image(); image && m_skill)
            image->SetPressed(true);
        Use();
        break;
    case FRAME_MSG_MOUSE_UP:
        if (static_cast<const FrameMouseRecord*>(in)->button != 0)
            break;
        if (SkillImage* image = Image(); image && m_skill)
            image->SetPressed(false);
        break;
    case FRAME_MSG_MOUSE_OVER: {
        const bool over = CtlMsgUnsigned(in) != 0;
        if (SkillImage* image = Image(); image && m_skill)
            image->SetHovering(over);
        // Follows the pointer both ways: entering opens the tooltip and leaving closes it.
        Tooltip(over);
        break;
    }
    // Recharge progress changes without a kennel notification, so it is read again on each update.
    case FRAME_MSG_UPDATE: Refresh(); break;
    default: break;
    }
}

void SbPetSpecialSkillProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CPetSpecialSkill>::Proc(hdr, in, out);
}

}  // namespace Ui
