#pragma once
// vl2-ui-dump --delvanes: the Delvane panels and the gem purchase
// confirmation, one state at a time (UiDumpDelvanesScene.h).

void UiDumpDelvanesRun();
