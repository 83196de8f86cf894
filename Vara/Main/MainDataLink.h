#pragma once
// The link codes in the interface's texts: the data-link controls read
// them through the link decoder, which the chat log starts and stops with
// itself (MainChat.h).

void MainDataLinkStart();
void MainDataLinkStop();
