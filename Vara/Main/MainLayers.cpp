#include "Vara/Main/MainLayers.h"

namespace {

constinit MainLayerHooks s_layerHooks = {};

}  // namespace

void MainSetLayerHooks(const MainLayerHooks& hooks) { s_layerHooks = hooks; }

const MainLayerHooks& MainGetLayerHooks() { return s_layerHooks; }
