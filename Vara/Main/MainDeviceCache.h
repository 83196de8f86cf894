#pragma once
// The graphics device's cache between runs: file 198748 of the main archive
// (the content's) and file 15 of the local archive (the player's, written at
// every shutdown) are handed to the device after it is created, so that the
// shaders an earlier run needed exist before the first frame; at shutdown
// the device's cache is written back as file 15. The bytes are the device's:
// nothing here looks into them beyond counting the keys for the log.

#include <cstdint>

class IFileSystem;

constexpr uint32_t MAIN_DEVICE_CACHE_MAIN_FILE = 198748;
constexpr uint32_t MAIN_DEVICE_CACHE_LOCAL_FILE = 15;

// The local archive the cache is kept in (a reference is held), or null,
// and the archive's path (may be null), whose disk the save checks for room.
void MainDeviceCacheSetLocalArchive(IFileSystem* local, const char16_t* path = nullptr);

// Hands the stored caches to the graphics device (which must exist): the
// main archive's (the default archive) first, then the local one's; a
// file that is missing or empty is skipped, one larger than the device
// takes is not read. line (may be null) hears what was loaded, and of each
// file the device refused (damaged, cut short, made for another device or
// shader generator) that it was refused: its shaders are then made as they
// are drawn, and the shutdown writes the cache anew. Returns the number of
// shader keys the device took.
uint32_t MainDeviceCacheLoad(void (*line)(const char* text));
// A reset of the device empties its shader cache: once a frame, before the
// frame draws, the stored caches are handed to the device again when it was
// reset since they last were. Returns the keys the device took (0 without
// a reset).
uint32_t MainDeviceCacheFollowResets(void (*line)(const char* text));
// Writes the device's cache as file 15 of the local archive and waits for
// it; nothing without a device or an archive. A cache equal to the stored
// one is not written again. When the disk that holds the archive has no
// room for the cache the save is skipped and said (a write that ran out of
// room would end the program before the shutdown saved the player's other
// files): the stored cache and the archive's other files stay as they were,
// and the device keeps its cache for a later save. Returns the number of
// keys written (or already stored).
uint32_t MainDeviceCacheSave(void (*line)(const char* text));

// The number of shader keys in a cache image (0 for one that cannot be read).
uint32_t MainDeviceCacheKeys(const void* image, uint32_t bytes);
