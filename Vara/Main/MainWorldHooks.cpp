#include "Vara/Main/MainWorldHooks.h"

#include "Engine/Map/MapHooks.h"

void MainWorldHooksFill(MapHooks*) {}

unsigned MainWorldHooksLiveModels() { return 0; }
