/*
 * Moves a chunk's pending geometry, material and fader handles into its installed slots and
 * updates or rebuilds the render models that draw them. TrnChunkInstall first tries to exchange
 * parts of the existing model, and builds a new one only when neither exchange took place and both
 * halves are pending and match. A second model draws the same geometry with the fader material
 * when there is one. Render calls go through the map hooks, which are tested before use.
 */
#include "Engine/Map/TerrainClient/TrnChunkInstall.h"

#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnMaterial.h"

namespace {

constexpr unsigned TRN_MODEL_LAYER = 10;
constexpr uint32_t TRN_MODEL_TAG = 0x74726E20;  // 'trn '

void TrnInstallRelease(void** handle) {
    if (*handle && MapHooksGet().terrainHandleRelease) MapHooksGet().terrainHandleRelease(*handle);
    *handle = nullptr;
}

void TrnInstallReleaseGeometry(void** geometry) {
    if (*geometry && MapHooksGet().terrainGeometryRelease) MapHooksGet().terrainGeometryRelease(*geometry);
    *geometry = nullptr;
}

// Moves a pending handle into the installed slot, dropping what was there.
void TrnInstallTake(void** installed, void** pending, void (*release)(void**)) {
    // Without this release the old handle would be lost. A null pending handle is moved as well
    // and leaves the slot empty.
    release(installed);
    *installed = *pending;
    *pending = nullptr;
}

void* TrnInstallCreateModel(void* geometry, void* material, const uint32_t key[3], const Matrix43& matrix,
                            const TrnInstallArgs& args) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.terrainModelCreate) return nullptr;
    MapTerrainModelDesc desc = {};
    desc.geometry = geometry;
    desc.material = material;
    std::memcpy(desc.key, key, sizeof(desc.key));
    desc.renderLevel = args.renderLevel;
    std::memcpy(desc.matrix, matrix.m, sizeof(desc.matrix));
    desc.layer = TRN_MODEL_LAYER;
    desc.tag = TRN_MODEL_TAG;
    desc.visible = args.visible;
    return hooks.terrainModelCreate(desc);
}

}  // namespace

Matrix43 TrnChunkModelMatrix(const CTrnChunk* chunk, const Matrix43& base) {
    Matrix43 origin, out;
    // The height stays 0 because the vertices already carry the chunk's heights.
    MathMatrixFromTranslation(&origin, {chunk->m_pos.x, chunk->m_pos.y, 0.0f});
    MathMatrixMultiply(&out, origin, base);
    return out;
}

void TrnChunkInstall(CTrnChunk* chunk, const TrnInstallArgs& args) {
    const MapHooks& hooks = MapHooksGet();
    const Coord2u coord = {unsigned(chunk->m_coord.x), unsigned(chunk->m_coord.y)};
    const uint32_t key[3] = {coord.x, coord.y, args.keyValue};
    const Matrix43 matrix = TrnChunkModelMatrix(chunk, args.base);
    const bool swap = chunk->FlagTest(CHUNK_FLAG_INSTALL_SWAP);
    const bool geometryFull = chunk->FlagTest(CHUNK_FLAG_GEOMETRY_FULL);
    const bool materialFull = chunk->FlagTest(CHUNK_FLAG_MATERIAL_FULL);
    bool replaced = false;
    // The swap flag holds the pairing the model was built for, so full-grid geometry enters only a
    // model marked full, and compact geometry only one marked compact.
    if (chunk->m_geometry && chunk->m_model && geometryFull == swap) {
        TrnInstallTake(&chunk->m_modelGeometry, &chunk->m_geometry, TrnInstallReleaseGeometry);
        if (hooks.terrainModelSetGeometry) {
            hooks.terrainModelSetGeometry(chunk->m_model, chunk->m_modelGeometry, key);
            if (chunk->m_faderModel) hooks.terrainModelSetGeometry(chunk->m_faderModel, chunk->m_modelGeometry, key);
        }
        replaced = true;
    }
    if (chunk->m_material && chunk->m_model && materialFull == swap) {
        TrnInstallTake(&chunk->m_modelMaterial, &chunk->m_material, TrnInstallRelease);
        TrnInstallTake(&chunk->m_modelFader, &chunk->m_fader, TrnInstallRelease);
        if (hooks.terrainModelSetMaterial) hooks.terrainModelSetMaterial(chunk->m_model, chunk->m_modelMaterial);
        args.materials->ApplyConstants(coord, chunk->m_materialHigh, chunk->m_model);
        // The fader slot may now be empty, and its model then has no material to draw with. A new
        // fader without a model gets one further down.
        if (!chunk->m_modelFader) TrnInstallRelease(&chunk->m_faderModel);
        else if (chunk->m_faderModel && hooks.terrainModelSetMaterial)
            hooks.terrainModelSetMaterial(chunk->m_faderModel, chunk->m_modelFader);
        replaced = true;
    }
    // With a compact model, full geometry alone waits; once the full material is pending too,
    // neither exchange applies and this branch builds a full model. A first install, with no model
    // yet, also comes here.
    if (!replaced && chunk->m_geometry && chunk->m_material && geometryFull == materialFull) {
        // The models go before the geometry and materials they draw.
        TrnInstallRelease(&chunk->m_faderModel);
        TrnInstallRelease(&chunk->m_model);
        TrnInstallTake(&chunk->m_modelGeometry, &chunk->m_geometry, TrnInstallReleaseGeometry);
        TrnInstallTake(&chunk->m_modelMaterial, &chunk->m_material, TrnInstallRelease);
        TrnInstallTake(&chunk->m_modelFader, &chunk->m_fader, TrnInstallRelease);
        chunk->m_model = TrnInstallCreateModel(chunk->m_modelGeometry, chunk->m_modelMaterial, key, matrix, args);
        args.materials->ApplyConstants(coord, chunk->m_materialHigh, chunk->m_model);
        if (geometryFull && materialFull) chunk->FlagSet(CHUNK_FLAG_INSTALL_SWAP);
        else chunk->FlagClear(CHUNK_FLAG_INSTALL_SWAP);
    }
    if (chunk->m_model && chunk->m_modelFader && !chunk->m_faderModel) {
        chunk->m_faderModel = TrnInstallCreateModel(chunk->m_modelGeometry, chunk->m_modelFader, key, matrix, args);
    }
    // Cleared even if one half is still waiting; that half stays in its pending slot for a later
    // call.
    chunk->FlagClear(CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_DETAIL_PENDING);
}
