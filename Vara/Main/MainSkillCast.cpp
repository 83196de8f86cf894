// The ground targeting's casts and cancels on the controlled character.

#include "Vara/Main/MainSkillCast.h"

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"

using CharClient::CCharacter;

namespace {

CharClient::CCharacter* CastingCharacter() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledCharacter() : nullptr;
}

}  // namespace

void MainSkillCastAt(uint32_t slot, const Coord3f& at, const Coord3f& angles) {
    CharClient::CCharacter* character = CastingCharacter();
    if (!character || slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return;
    CharClient::CSkillbar* bar = character->GetSkillbar();
    if (bar && bar->IsActivationInputPressed(slot)) {
        bar->ReleaseActivationInputAt(at.x, at.y);
        return;
    }
    CharClient::COrderMgr& orders = character->GetOrders();
    if (!orders.IsControlled())
        return;
    orders.RequestUseSkillAtPoint(CharClient::OrderPoint{at.x, at.y, at.z, 0},
                                  CharClient::OrderVector{angles.x, angles.y, angles.z}, slot);
}

void MainSkillCancelAim() {
    CharClient::CCharacter* character = CastingCharacter();
    CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    if (bar && bar->GetPressedSlot() < CharClient::CHAR_SKILLBAR_SLOTS)
        bar->CancelActivationInput();
}
