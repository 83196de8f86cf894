#pragma once
// vl2-ui-dump --options: the options dialog's graphics page and the timed
// confirmation of a display change, one state at a time.

void UiDumpOptionsRun();
