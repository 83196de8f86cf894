// The ground targeting's casts and cancels on the controlled character.

#include "Vara/Main/MainSkillCast.h"

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"

using CharClient::CCharacter;

// Passes a confirmed ground target to the controlled character, or cancels its aim. A slot held
// pressed on the skill bar is released at the point's x and y; otherwise the order manager
// receives the full point and angles, if it is controlled.
void MainSkillCastAt(uint32_t slot, const Coord3f& at, const Coord3f& angles) {
    CharClient::CCharacter* character = CharClientControlled();
    if (!character || slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return;
    CharClient::CSkillbar* bar = character->GetSkillbar();
    // The pressed slot is tried first and returns, so one confirmation never both releases the
    // slot and requests an order.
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

bool MainSkillCancelAim() {
    CharClient::CCharacter* character = CharClientControlled();
    CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    // The bar tells its listeners even when it held nothing.
    if (bar)
        bar->CancelActivationInput();
    return bar != nullptr;
}
