#pragma once
// vl2-ui-dump --tray: the party button's popup and squad section and the
// popup notice, one state at a time (UiDumpTrayScene.h).

void UiDumpTrayRun();
