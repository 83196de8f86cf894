#pragma once
// vl2-ui-dump --mail: the mail window of UiDumpMailScene.h reading Ilsa's
// letter, composing the reply to it, and with the mailbox emptied.

void UiDumpMailRun();
