// Upgrades of the collision, physics, physics navigation-mesh and shadow
// chunks.

#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Gives the new data its own copy, so it does not depend on the old array. The copy is bytewise: a
// pointer inside T would still lead to the old data. An empty array becomes null, and its source
// pointer is not read.
template <class T>
T* CopyArray(CTempHeap* heap, const T* from, uint32_t count) {
    if (!count)
        return nullptr;
    auto* to = static_cast<T*>(heap->AllocAligned(sizeof(T) * count, 8));
    std::memcpy(to, from, sizeof(T) * count);
    return to;
}

template <class T>
T* NewArray(CTempHeap* heap, uint32_t count) {
    if (!count)
        return nullptr;
    // Aligned: the step and the reader after it access the records' fields.
    void* data = heap->AllocAligned(sizeof(T) * count, alignof(T) < 8 ? 8 : alignof(T));
    // Callers rely on the zeros: a field that a step does not set reads as 0 or null.
    std::memset(data, 0, sizeof(T) * count);
    return static_cast<T*>(data);
}

}  // namespace

// Every mesh takes the cooked code its first size entry names, and that
// entry's scale. A mesh without a size entry, or one naming a code the chunk
// does not have, makes the chunk unreadable.
void MapCollideUpgradeV8(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapCollideV7*>(oldData);
    auto* to = static_cast<PackMapCollideV8*>(newData);
    // One index walks both mesh arrays below, so their counts must agree first.
    if (from->meshCount != to->meshCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_HAVK);
    for (uint32_t i = 0; i < to->meshCount; ++i) {
        const PackMapCollideMeshV7& old = from->meshes[i];
        // The count is tested before sizes[0] is read. With three cooked codes, indices 0 to 2
        // pass and 3 refuses the chunk.
        if (!old.sizeCount || old.sizes[0].moppCodeIndex >= from->moppCodeCount)
            return MapUpgradeRefuse(context, MAP_CHUNK_HAVK);
        const PackMapCollideMoppV7& code = from->moppCodes[old.sizes[0].moppCodeIndex];
        PackMapCollideMeshV8& mesh = to->meshes[i];
        mesh.moppCodeScale = old.sizes[0].scale;
        mesh.moppCodeDataCount = code.cookedDataCount;
        mesh.moppCodeData = CopyArray(heap, code.cookedData, code.cookedDataCount);
    }
}

// Meshes become collisions; every mesh reference of a geometry becomes an
// animation of its own (no collision index for a reference to no mesh),
// numbered over all geometries in order. A reference to a mesh the chunk
// does not have makes the chunk unreadable.
void MapCollideUpgradeV13(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapCollideV8*>(oldData);
    auto* to = static_cast<PackMapCollideV13*>(newData);
    // The geometry records already exist in the new data and are matched by index, whereas the
    // collisions and animations are allocated here.
    if (from->geometryCount != to->geometryCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_HAVK);

    to->collisionCount = from->meshCount;
    to->collisions = NewArray<PackMapCollisionV13>(heap, from->meshCount);
    // Collisions keep the order of the meshes, so a mesh index is also the index of its collision.
    // The animations below depend on this.
    for (uint32_t i = 0; i < from->meshCount; ++i) {
        const PackMapCollideMeshV8& mesh = from->meshes[i];
        PackMapCollisionV13& collision = to->collisions[i];
        collision.indexCount = mesh.indexCount;
        collision.indices = CopyArray(heap, mesh.indices, mesh.indexCount);
        collision.vertexCount = mesh.vertexCount;
        collision.vertices = CopyArray(heap, mesh.vertices, mesh.vertexCount);
        collision.surfaceCount = mesh.surfaceCount;
        collision.surfaces = CopyArray(heap, mesh.surfaces, mesh.surfaceCount);
        collision.moppCodeDataCount = mesh.moppCodeDataCount;
        collision.moppCodeData = CopyArray(heap, mesh.moppCodeData, mesh.moppCodeDataCount);
    }

    // Summed in 64 bits so that the limit test sees the true total: two geometries with 0x80000000
    // references each would add up to 0 in 32 bits.
    uint64_t references = 0;
    for (uint32_t g = 0; g < from->geometryCount; ++g)
        references += from->geometries[g].meshRefCount;
    if (references > PACK_MAX_COUNT_DWORD)
        return MapUpgradeRefuse(context, MAP_CHUNK_HAVK);
    to->animationCount = static_cast<uint32_t>(references);
    to->animations = NewArray<PackMapCollideAnimationV13>(heap, to->animationCount);
    // Runs on across geometries and is not reset for each one. It stays below animationCount
    // because both loops walk the same reference counts that were summed above.
    uint32_t next = 0;
    for (uint32_t g = 0; g < from->geometryCount; ++g) {
        const PackMapCollideGeometryV7& old = from->geometries[g];
        PackMapCollideGeometryV13& geometry = to->geometries[g];
        geometry.animationCount = old.meshRefCount;
        geometry.animations = NewArray<uint32_t>(heap, old.meshRefCount);
        for (uint32_t r = 0; r < old.meshRefCount; ++r) {
            const PackMapCollideMeshRefV7& ref = old.meshRefs[r];
            // The value for no mesh is let through before the range test, as it is a marker and
            // not an index.
            if (ref.meshIndex != MAP_COLLIDE_NO_MESH && ref.meshIndex >= from->meshCount)
                return MapUpgradeRefuse(context, MAP_CHUNK_HAVK);
            PackMapCollideAnimationV13& animation = to->animations[next];
            animation.sequence = ref.sequence;
            // Without a mesh the animation keeps the zeros from NewArray, that is a count of 0 and
            // a null index array.
            if (ref.meshIndex != MAP_COLLIDE_NO_MESH) {
                animation.collisionIndexCount = 1;
                animation.collisionIndices = CopyArray(heap, &ref.meshIndex, 1);
            }
            // Geometries with two and three references get the animation numbers 0, 1 and 2, 3, 4.
            geometry.animations[r] = next++;
        }
    }
}

// The code's bytes move into a struct of their own; no navigation meshes.
void MapCollideUpgradeV14(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapCollideV13*>(oldData);
    auto* to = static_cast<PackMapCollideV14*>(newData);
    if (from->collisionCount != to->collisionCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_HAVK);
    for (uint32_t i = 0; i < to->collisionCount; ++i) {
        const PackMapCollisionV13& old = from->collisions[i];
        // Only the code bytes are filled in here; the collision's other fields stay as the new
        // data already holds them.
        to->collisions[i].moppCodeData.moppDataCount = old.moppCodeDataCount;
        to->collisions[i].moppCodeData.moppData = CopyArray(heap, old.moppCodeData, old.moppCodeDataCount);
    }
    to->navMeshCount = 0;
    to->navMeshes = nullptr;
}

// Old physics data is discarded.
void MapPhysicsUpgradeZero(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPhysicsV0*>(newData);
    *to = {};
}

// Clears the zone models alone and leaves the record's other fields as they are, unlike
// MapPhysicsUpgradeZero, which resets the whole record.
void MapPhysicsUpgradeV2(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPhysicsV0*>(newData);
    to->zoneModelCount = 0;
    to->zoneModelArray = nullptr;
}

// An object's game and physics data become a small scene file holding each
// that is present; an object with neither has no scene file.
void MapPhysicsUpgradeV9(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapPhysics<PackMapPhysicsObjectV7>*>(oldData);
    auto* to = static_cast<PackMapPhysics<PackMapPhysicsObjectV9>*>(newData);
    if (from->blockCount != to->blockCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_PHYS);
    for (uint32_t b = 0; b < to->blockCount; ++b) {
        const auto& oldBlock = from->blocks[b];
        auto& block = to->blocks[b];
        // Object counts are compared block by block, so a refusal can come after earlier blocks
        // were converted. The new data is then only partly filled.
        if (oldBlock.objectCount != block.objectCount)
            return MapUpgradeRefuse(context, MAP_CHUNK_PHYS);
        for (uint32_t o = 0; o < block.objectCount; ++o) {
            const PackMapPhysicsObjectV7& old = oldBlock.objects[o];
            PackMapPhysicsObjectV9& object = block.objects[o];
            // Set before the early continue, so that an object with no data ends up with an empty
            // scene file.
            object.sceneFileCount = 0;
            object.sceneFilePtr = nullptr;
            if (!old.gameDataCount && !old.physicsDataCount)
                continue;
            IPackFile* scene = PackFileCreateEmpty(MAP_SCENE_FILE_TYPE);
            if (old.gameDataCount) {
                // Each part is wrapped as a count and a pointer to the old bytes and written as
                // its own chunk. An object with only physics data gets a scene with just the
                // physics chunk.
                const PackMapSceneBytes game = {old.gameDataCount, old.gameData};
                scene->WriteChunk(MAP_SCENE_CHUNK_GAME, MAP_SCENE_GAME_VERSION, PACK_MAP_SCENE_BYTES, &game);
            }
            if (old.physicsDataCount) {
                const PackMapSceneBytes physics = {old.physicsDataCount, old.physicsData};
                scene->WriteChunk(MAP_SCENE_CHUNK_PHYS, MAP_SCENE_PHYS_VERSION, PACK_MAP_SCENE_BYTES, &physics);
            }
            TArray<uint8_t> bytes;
            const bool written = scene->WriteToBuffer(&bytes, PACK_BITNESS_32);
            // Released before the result is tested, so the refusal path does not leak the scene.
            scene->Release();
            // The size is checked against the limit before it is narrowed to 32 bits below.
            if (!written || bytes.Count() > PACK_MAX_COUNT_DWORD)
                return MapUpgradeRefuse(context, MAP_CHUNK_PHYS);
            object.sceneFileCount = static_cast<uint32_t>(bytes.Count());
            // The array goes away at the end of this pass, so the object needs a copy on the heap.
            object.sceneFilePtr = CopyArray(heap, bytes.begin(), object.sceneFileCount);
        }
    }
}

// Clears the whole record, so that its counts read 0 and its pointers null whatever the new data
// held.
void MapPhysicsNavMeshUpgradeV1(void*, const void*, void* newData, CTempHeap*) {
    std::memset(newData, 0, sizeof(PackMapPhysicsNavMesh));
}

// As with the navigation mesh, nothing is taken from the old data: the shadow record starts out
// all zero.
void MapShadowUpgradeV1(void*, const void*, void* newData, CTempHeap*) {
    std::memset(newData, 0, sizeof(PackMapShadow));
}
