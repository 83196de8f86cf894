/*
 * Keeps one static hook table, read by reference.
 */
#include "Engine/Map/MapHooks.h"

namespace {
constinit MapHooks s_hooks = {};
}

const MapHooks& MapHooksGet() { return s_hooks; }

// Copies the table; the caller's may then go.
void MapHooksSet(const MapHooks* hooks) { s_hooks = hooks ? *hooks : MapHooks{}; }
