/*
 * Passes two module descriptors, collision first, to the map's registry in one call.
 */
#include "Engine/Map/Collide/CoRegister.h"

#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Water/Water.h"

void WaterRegisterModules() {
    const MapModuleInfo modules[2] = {COLLIDE_MODULE_INFO, WATER_MODULE_INFO};
    MapRegisterModules(modules, 2);
}
