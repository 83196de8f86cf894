#pragma once
// The page kit of backend 0: the module beside the program, loaded once and
// shared; without it (or with a module of another version) the stub, whose
// views show nothing and whose pages never run.

#include "Engine/TolmWeb/TwKit.h"

// The kit's operations (never null) with a reference; true in *isStub when
// the module is missing or unusable (logged once per load).
const TwKitOps* TwKitAcquire(bool* isStub);
void TwKitRelease();
// The stub's operations, always at hand.
const TwKitOps* TwKitStubOps();
