#pragma once
// The dialogs form of vl2-ui-dump (--dialogs): dialogs opened through the
// interface's dialog manager onto a scene's dialog manager, moved, their
// layouts saved to the account chunk and brought back at another UI size.

void UiDumpDialogsRun();
