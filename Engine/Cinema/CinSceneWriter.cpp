// Scene files of any version, from a scene in the current layout: written
// at the current version, brought down to the older layout by the pack
// file's conversion by field name, then the values that conversion cannot
// carry are put back and the stored types numbered as that version had them.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Engine/Cinema/CinSceneSchemas.h"
#include "Engine/Cinema/CinSceneWalk.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

template <class T>
std::vector<T> Sorted(const T* records, uint32_t count, bool sort) {
    std::vector<T> out(records, records + (records ? count : 0));
    if (sort)
        std::stable_sort(out.begin(), out.end(), [](const T& a, const T& b) { return a.name < b.name; });
    return out;
}

template <class T>
T* Data(std::vector<T>& records) {
    return records.empty() ? nullptr : records.data();
}

// The values the older layout holds in fields that the conversion by name
// does not match: the environment map where its kind differs, and a text's
// index, which was its id.
void RestoreFields(const CinSceneData& scene, unsigned version, void* data, CTempHeap* heap) {
    const PackFieldDef* root = cinschema::ROOTS[version];
    const CinWalkArray sequences = CinWalkArrayOf(root, data, "sequence");
    for (uint32_t i = 0; i < sequences.count && i < scene.sequenceCount; ++i)
        CinWalkCopyString(cinschema::SEQUENCE_V24, &scene.sequence[i], sequences.schema, sequences.Element(i),
                          "environmentMap", heap);
    const PackFieldDef* resourceSchema = nullptr;
    const uint8_t* resources = CinWalkInline(root, data, "resources", &resourceSchema);
    if (!resources)
        return;
    const CinWalkArray texts = CinWalkArrayOf(resourceSchema, resources, "textResource");
    const uint32_t idAt = CinWalkOffset(texts.schema ? texts.schema : cinschema::TEXT_V0, "id");
    for (uint32_t i = 0; idAt != CIN_WALK_ABSENT && i < texts.count && i < scene.resources.textResourceCount; ++i)
        std::memcpy(texts.Element(i) + idAt, &scene.resources.textResource[i].index, 4);
}

// A table whose newest version is the older layout, one step after the
// current one: the pack file's conversion then goes down by field name.
struct CDownTable {
    PackVersion versions[CIN_SCENE_VERSIONS + 1] = {};
    PackFilter filter;
    explicit CDownTable(unsigned version) {
        versions[CIN_SCENE_VERSION] = {cinschema::ROOTS[CIN_SCENE_VERSION], nullptr, 0};
        versions[CIN_SCENE_VERSIONS] = {cinschema::ROOTS[version], nullptr, 0};
        filter = {CIN_CHUNK_SCENE, CIN_SCENE_VERSIONS + 1, versions};
    }
};

}  // namespace

bool CinSceneWrite(const CinSceneData& scene, unsigned version, TArray<uint8_t>* out, bool sortNames) {
    if (version > CIN_SCENE_VERSION)
        return false;
    CinSceneData copy = scene;
    std::vector<CinScriptData> scripts = Sorted(scene.resources.script, scene.resources.scriptCount, sortNames);
    std::vector<CinFileNameRefData> files =
        Sorted(scene.resources.fileNameRef, scene.resources.fileNameRefCount, sortNames);
    std::vector<CinTextResourceData> texts =
        Sorted(scene.resources.textResource, scene.resources.textResourceCount, sortNames);
    std::vector<CinSpeciesResourceData> species =
        Sorted(scene.resources.speciesResource, scene.resources.speciesResourceCount, sortNames);
    // The struct is packed: its fields are assigned, never pointed at.
    copy.resources.scriptCount = static_cast<uint32_t>(scripts.size());
    copy.resources.script = Data(scripts);
    copy.resources.fileNameRefCount = static_cast<uint32_t>(files.size());
    copy.resources.fileNameRef = Data(files);
    copy.resources.textResourceCount = static_cast<uint32_t>(texts.size());
    copy.resources.textResource = Data(texts);
    copy.resources.speciesResourceCount = static_cast<uint32_t>(species.size());
    copy.resources.speciesResource = Data(species);

    const TRef<IPackFile> current = TRef<IPackFile>::Adopt(PackFileCreateEmpty(CIN_FILE_TYPE));
    current->WriteChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSION, cinschema::ROOTS[CIN_SCENE_VERSION], &copy);
    if (version == CIN_SCENE_VERSION)
        return current->WriteToBuffer(out, PACK_BITNESS_DEFAULT);
    const CDownTable down(version);
    current->Filter(1, &down.filter, nullptr);
    uint32_t size = 0;
    void* data = current->LockChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSIONS, &size);
    bool ok = data != nullptr;
    CTempHeap heap(1, MemCategoryGetCinema());
    if (ok) {
        RestoreFields(copy, version, data, &heap);
        for (unsigned step = CIN_SCENE_VERSION; step > version && ok; --step)
            ok = CinSceneRenumber(cinschema::ROOTS[version], data, CinSceneRulesInto(step), true);
    }
    if (ok) {
        const TRef<IPackFile> older = TRef<IPackFile>::Adopt(PackFileCreateEmpty(CIN_FILE_TYPE));
        older->WriteChunk(CIN_CHUNK_SCENE, version, cinschema::ROOTS[version], data);
        ok = older->WriteToBuffer(out, PACK_BITNESS_DEFAULT);
    }
    if (data)
        current->UnlockChunk(CIN_CHUNK_SCENE);
    return ok;
}
