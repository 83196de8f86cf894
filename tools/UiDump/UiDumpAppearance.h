#pragma once

// vl2-ui-dump --appearance: the appearance pages over the game server's hero.
void UiDumpAppearanceRun();
