/*
 * Initialises libsodium at library start-up; sodium_init returns 1 on a repeated call, so only a
 * negative result is fatal.
 */
#include <sodium.h>

#include "Core/include/CoreInit.h"
#include "Core/src/debug/CoreInt.h"

void CoreCryptoInit() {
    if (sodium_init() < 0)
        CoreFatal(__FILE__, __LINE__, "Sodium initialization failed");
}
