// The graphics device's cache, loaded from the archives after the device is
// created and written to the local archive at shutdown.

#include "Vara/Main/MainDeviceCache.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/Packfile/Packfile.h"

namespace {

constinit IFileSystem* s_local = nullptr;
// The folder of the local archive, whose disk must have room for a save.
constinit char16_t s_localFolder[260] = {};
// Beyond the cache's own bytes, what a write into the archive may take: its
// blocks' framing and a new copy of its file table and directory.
constexpr uint64_t SAVE_ROOM_MARGIN = 1u << 20;
// The generator's runs before the first load, and those the loads made:
// what the frames generated shows at the save.
constinit uint64_t s_generatedBefore = 0;
constinit uint64_t s_generatedByLoads = 0;
// Whether the stored caches were handed to the device, and its reset count
// then: a reset empties the device's cache, and they are handed again.
constinit bool s_loaded = false;
constinit uint32_t s_resetsAtLoad = 0;

void Hold(IFileSystem** slot, IFileSystem* archive) {
    if (archive)
        archive->AddRef();
    if (*slot)
        (*slot)->Release();
    *slot = archive;
}

void Say(void (*line)(const char*), const char* text) {
    if (line)
        line(text);
}

// Reads the whole file (the read runs on the archive's threads; Lock waits
// for it) and hands it to the device. Returns the keys the device took.
uint32_t LoadFile(IFileSystem* archive, uint32_t fileId, const char* name, void (*line)(const char*)) {
    uint32_t size = 0;
    if (!archive || !archive->GetFileSize(fileId, 0, &size) || !size)
        return 0;
    char text[256];
    if (size > DX9_SHADER_CACHE_MAX_BYTES) {
        StrPrintf(text, sizeof text,
                  "Vl2: the device cache in %s is %u bytes, more than the %u a cache takes: it is not read, the "
                  "shaders are made as they are drawn and the cache is written anew at exit",
                  name, size, DX9_SHADER_CACHE_MAX_BYTES);
        Say(line, text);
        return 0;
    }
    unsigned error = 0;
    if (!archive->OpenForRead(fileId, 0, 0, 0, nullptr, nullptr, nullptr, false, &error))
        return 0;
    uint32_t bytes = 0;
    const void* data = archive->Lock(fileId, 0, &bytes);
    uint32_t keys = 0;
    if (data && bytes) {
        keys = GrDeviceShaderCacheLoad(data, bytes);
        if (keys == DX9_SHADER_CACHE_REFUSED) {
            StrPrintf(text, sizeof text,
                      "Vl2: the device cache in %s (%u bytes) was refused (the log says why): the shaders are made as "
                      "they are drawn and the cache is written anew at exit",
                      name, bytes);
            Say(line, text);
            keys = 0;
        }
    }
    if (data)
        archive->Unlock(fileId, 0, data);
    archive->Close(fileId, 0);
    return keys;
}

}  // namespace

void MainDeviceCacheSetLocalArchive(IFileSystem* local, const char16_t* path) {
    Hold(&s_local, local);
    s_loaded = false;
    s_localFolder[0] = 0;
    if (local && path)
        PathGetDirectory(s_localFolder, path, sizeof(s_localFolder) / sizeof(s_localFolder[0]));
}

uint32_t MainDeviceCacheKeys(const void* image, uint32_t bytes) {
    const PackFilter& filter = Dx9ShaderCacheFilter();
    if (!image || !PackFileGetType(bytes, image) ||
        PackFileValidateImage(bytes, image, &filter, 1) >= PACK_VALIDATE_BAD_DESCRIPTOR)
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes, image);
    if (!pack)
        return 0;
    uint32_t keys = 0;
    if (pack->CanFilter(1, &filter)) {
        pack->Filter(1, &filter, nullptr);
        uint32_t size = 0;
        if (pack->GetChunkVersion(DX9_SHADER_CACHE_CDHS) == 1) {
            if (const auto* root =
                    static_cast<const PackShaderCache*>(pack->LockChunk(DX9_SHADER_CACHE_CDHS, 1, &size))) {
                std::memcpy(&keys, &root->dataCount, sizeof keys);
                pack->UnlockChunk(DX9_SHADER_CACHE_CDHS);
            }
        }
    }
    pack->Release();
    return keys;
}

namespace {

// Hands both stored caches to the device; the line names when (what).
uint32_t LoadAll(void (*line)(const char*), const char* what) {
    const int64_t start = TimeGetPerfCounter();
    const uint64_t generated = Dx9VertexShaderCacheGenerationsAll();
    // The content's cache first (the main archive), then the player's own.
    IFileSystem* main = FileGetDefaultArchive();
    uint32_t keys = main != s_local ? LoadFile(main, MAIN_DEVICE_CACHE_MAIN_FILE, "the content's file 198748", line) : 0;
    if (main)
        main->Release();
    keys += LoadFile(s_local, MAIN_DEVICE_CACHE_LOCAL_FILE, "local file 15", line);
    s_generatedByLoads += Dx9VertexShaderCacheGenerationsAll() - generated;
    s_loaded = true;
    s_resetsAtLoad = GrDeviceGetResetCount();
    if (keys) {
        char text[192];
        StrPrintf(text, sizeof text, "Vl2: the device cache made %u shaders %s in %.1f ms", keys, what,
                  static_cast<double>(TimeGetPerfCounter() - start) * 1000.0 /
                      static_cast<double>(TimeGetPerfFrequency()));
        Say(line, text);
    }
    return keys;
}

}  // namespace

uint32_t MainDeviceCacheLoad(void (*line)(const char* text)) {
    if (!GrDeviceIsAvailable())
        return 0;
    s_generatedBefore = Dx9VertexShaderCacheGenerationsAll();
    s_generatedByLoads = 0;
    return LoadAll(line, "before the first frame");
}

uint32_t MainDeviceCacheFollowResets(void (*line)(const char* text)) {
    if (!s_loaded || !GrDeviceIsAvailable() || GrDeviceGetResetCount() == s_resetsAtLoad)
        return 0;
    return LoadAll(line, "again after the device's reset");
}

namespace {

// Whether file 15 holds these bytes already.
bool StoredAlready(const TArray<uint8_t>& image) {
    uint32_t size = 0;
    if (!s_local->GetFileSize(MAIN_DEVICE_CACHE_LOCAL_FILE, 0, &size) || size != image.Count())
        return false;
    unsigned error = 0;
    if (!s_local->OpenForRead(MAIN_DEVICE_CACHE_LOCAL_FILE, 0, 0, 0, nullptr, nullptr, nullptr, false, &error))
        return false;
    uint32_t bytes = 0;
    const void* data = s_local->Lock(MAIN_DEVICE_CACHE_LOCAL_FILE, 0, &bytes);
    const bool same = data && bytes == image.Count() && std::memcmp(data, image.Data(), bytes) == 0;
    if (data)
        s_local->Unlock(MAIN_DEVICE_CACHE_LOCAL_FILE, 0, data);
    s_local->Close(MAIN_DEVICE_CACHE_LOCAL_FILE, 0);
    return same;
}

// The free bytes of the disk the local archive is on, or false when not known.
bool RoomOnDisk(uint64_t* freeBytes) { return s_localFolder[0] && FileGetFreeSpace(s_localFolder, freeBytes); }

}  // namespace

uint32_t MainDeviceCacheSave(void (*line)(const char* text)) {
    if (!s_local || !GrDeviceIsAvailable())
        return 0;
    TArray<uint8_t> image(256);
    GrDeviceShaderCacheSave(&image);
    if (!image.Count())
        return 0;
    const uint32_t keys = MainDeviceCacheKeys(image.Data(), image.Count());
    char text[320];
    const bool stored = StoredAlready(image);
    uint64_t freeBytes = 0;
    if (!stored && RoomOnDisk(&freeBytes) && freeBytes < uint64_t{image.Count()} + SAVE_ROOM_MARGIN) {
        StrPrintf(text, sizeof text,
                  "Vl2: the device cache of %u shaders (%u bytes) is not saved: the disk of the local archive has "
                  "%llu bytes free; the stored cache stays as it was",
                  keys, image.Count(), static_cast<unsigned long long>(freeBytes));
        Say(line, text);
        return 0;
    }
    if (!stored) {
        s_local->Write(MAIN_DEVICE_CACHE_LOCAL_FILE, 0, image.Count(), image.Data(), 0, nullptr, nullptr);
        // Commits the write and waits until it is on disk.
        s_local->Flush();
    }
    const int used = StrPrintf(text, sizeof text,
                               "Vl2: the device cache of %u shaders is %s (%u bytes); since the start the frames "
                               "generated %llu vertex shaders",
                               keys, stored ? "stored already" : "saved", image.Count(),
                               static_cast<unsigned long long>(Dx9VertexShaderCacheGenerationsAll() -
                                                               s_generatedBefore - s_generatedByLoads));
    // On OpenGL: the programs its devices made at their first draws, linked
    // from their shaders or from the binaries of the cache.
    const GlProgramStats programs = GlRasterGetProgramStats();
    if (programs.programs && used > 0 && static_cast<size_t>(used) < sizeof text)
        StrPrintf(text + used, static_cast<unsigned>(sizeof text) - static_cast<unsigned>(used),
                  " and OpenGL made %llu programs in %.1f ms (%llu linked from their shaders, %llu from stored "
                  "binaries, %llu stored binaries refused)",
                  static_cast<unsigned long long>(programs.programs),
                  static_cast<double>(programs.ticks) * 1000.0 / static_cast<double>(TimeGetPerfFrequency()),
                  static_cast<unsigned long long>(programs.linked),
                  static_cast<unsigned long long>(programs.fromBinaries),
                  static_cast<unsigned long long>(programs.refusedBinaries));
    Say(line, text);
    return keys;
}
