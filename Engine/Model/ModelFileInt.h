#pragma once
// Inside the model file module: the installed seams and the clock.

#include <cstdint>

#include "Engine/Model/ModelFilePort.h"

const ModelRuntimeHandlers& ModelFileRuntime();
int64_t ModelFileClockTicks();
int64_t ModelFileClockFrequency();
