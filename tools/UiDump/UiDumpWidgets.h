#pragma once
// vl2-ui-dump --widgets: the common widgets' pages, with clicks on a
// slot and a hover, a list reordered by dragging, amounts typed and
// handed over, a spark flown and a rotator turned.

void UiDumpWidgetsRun();
// The account page alone (UiDumpWidgetsAccount.cpp): the wallet, the
// account bonuses and the reward tiers' tooltips over what the game peer
// tells the account.
void UiDumpWidgetsAccountPage();
