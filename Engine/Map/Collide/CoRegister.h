#pragma once
// The view's start-up registers the map modules whose code lives outside
// the map library's built-ins: Collide (this library) and Water, in that
// order, then seals the registry (MapRegisterModules).

void WaterRegisterModules();
