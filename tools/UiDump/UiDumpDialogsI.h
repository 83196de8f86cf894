#pragma once
// vl2-ui-dump --dialogs-i (UiDumpDialogsI.cpp).

void UiDumpDialogsIRun();
