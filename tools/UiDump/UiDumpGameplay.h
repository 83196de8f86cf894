#pragma once
// The gameplay form of vl2-ui-dump: the gameplay scene with every part,
// played by script (UiDumpGameplay.cpp).

void UiDumpGameplayRun();
