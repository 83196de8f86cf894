#pragma once
// vl2-ui-dump --widgets: the common widgets' pages, with clicks on a
// slot and a hover, a list reordered by dragging, amounts typed and
// handed over, a spark flown and a rotator turned.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"

void UiDumpWidgetsRun();
// The account page alone (UiDumpWidgetsAccount.cpp): the wallet, the
// account bonuses and the reward tiers' tooltips over what the game peer
// tells the account.
void UiDumpWidgetsAccountPage();

// The chat input as the pages print it: each link code a slot offers and,
// with a send target, each link text sent.
struct UiDumpWidgetsChat final : Ui::IUiChatLinkTarget {
    void InsertLinkCode(const char16_t* code, unsigned chars) override;
    bool HasSendTarget() override { return sendTarget; }
    void SendLinkText(const char16_t* text) override;
    bool sendTarget = false;
};
// A left click at a point (UI units) with the frame system's modifiers.
void UiDumpWidgetsPress(Coord2f ui, uint32_t modifiers);
