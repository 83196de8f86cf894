#pragma once
// The root form of vl2-ui-dump: the game's interface from start-up to
// shutdown (UiDumpRoot.cpp).

void UiDumpRootRun();
