#pragma once
// vl2-ui-dump --kennel: the kennel dialog, a water slot's companion grid,
// the pet rename dialog and the notice of a companion unlocked, one state
// at a time (UiDumpKennelScene.h).

void UiDumpKennelRun();
