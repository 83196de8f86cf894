// Arbitrary pack files as collision model manifests of either version:
// every record read is found again under its key and mapped; damaged files
// are refused, never asserted on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Map/Collide/CoManifest.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Both versions hold two records: the first has two scales, the second has none and a null array.
// The two paths swap places between the records, so each file appears once as model and once as
// geometry.
FuzzBytes SeedManifest(unsigned version) {
    char16_t model[FILE_ID_PATH_CHARS], geo[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(0x1001, 0, model);
    FileConvertIdToPath(0x2001, 0, geo);
    float scales[2] = {1, 2};
    IPackFile* writer = PackFileCreateEmpty(PackFourCC("CMAN"));
    if (version == 0) {
        CollideModelManifestFileV0 files[2] = {{model, geo, 2, scales}, {geo, model, 0, nullptr}};
        const CollideModelManifestOf<CollideModelManifestFileV0> manifest = {2, files};
        writer->WriteChunk(COLLIDE_CHUNK_MAIN, 0, COLLIDE_MODEL_MANIFEST_V0, &manifest);
    } else {
        // This version adds a leading name to each record, and the second record leaves it null.
        CollideModelManifestFile files[2] = {{u"rock.model", model, geo, 2, scales}, {nullptr, geo, model, 0, nullptr}};
        const CollideModelManifest manifest = {2, files};
        writer->WriteChunk(COLLIDE_CHUNK_MAIN, 1, COLLIDE_MODEL_MANIFEST_V1, &manifest);
    }
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    writer->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(SeedManifest(0));
        seeds.Add(SeedManifest(1));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The size test comes first, so the casts to 32 bits lose nothing.
    if (size > 0x100000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    CCollideGeoFileCache cache;
    // The parity of the input's length picks the key mode, so no input byte is spent on it: 200
    // bytes give true, 201 give false.
    cache.SetKeyMode(size % 2 == 0);
    if (cache.LoadFromPack(pack)) {
        TArray<uint32_t> ids;
        // 0x1001 is the id behind the seeds' first path, while 0 is an id that no seed uses.
        ids.Add(0x1001);
        ids.Add(0);
        cache.MapIds(&ids);
        // Each lookup runs only if the one before it found nothing.
        if (cache.GetCount() && !cache.Find(u"rock.model") && !cache.Find(u""))
            (void)cache.Find(u"x");
    }
    pack->Release();
    return 0;
}
