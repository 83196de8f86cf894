#pragma once
// Pieces of the support library's start-up shared by its own files.

#include <cstddef>
#include <cstdint>

class ICoreAllocator;

// Hands the allocator to libuv; the first call wins for the life of the process.
void CoreEventLayerInit(ICoreAllocator* allocator);
// libuv's calloc: null when count times bytes does not fit in a size.
void* CoreEventCalloc(size_t count, size_t bytes);

// Starts libsodium; a failure is fatal.
void CoreCryptoInit();

// Writes one trace record of the calling thread (it must hold a context).
void CoreThreadTraceWriteRecord(uint8_t kind);

void CoreLogRegistryCreate();
void CoreLogRegistryDestroy();
bool CoreLogRegistryExists();

void CoreIdentifierRegistryCreate();
void CoreIdentifierRegistryDestroy();
bool CoreIdentifierRegistryExists();
