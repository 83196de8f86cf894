#pragma once
// vl2-ui-dump --tray: the party button's popup and squad section, the
// popup notice, a floating hint and the quick-launch row, one state at a
// time (UiDumpTrayScene.h).

void UiDumpTrayRun();
