#pragma once
// vl2-ui-dump --chat: the chat window over a chat context fed in-process:
// active with its lines, the target menu, the tab options menu with a
// group open, the options panel, five tabs in a narrow window with the tab
// list, the chat inactive and its overlay fading.

void UiDumpChatRun();
