#pragma once
// vl2-ui-dump --dialogs-ii: the instance join family, the waypoint and map
// entry dialogs and the VIP skill badge, one state at a time
// (UiDumpDialogsIIScene.h).

void UiDumpDialogsIIRun();
