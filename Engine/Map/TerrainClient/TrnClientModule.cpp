/*
 * Ties the terrain client to the map: the constructor finds the terrain and, if the map streams
 * blocks, the block module, and Load builds a CTrnClient from the pack's chunks. Per-frame calls
 * then pass a viewer position to ViewerUpdate and spend work with Step. Calls that need the client
 * test m_client first and fall back to a fixed answer or do nothing. The height queries read the
 * terrain's pin view instead, so they also answer when Load failed, provided HasHeights finds the
 * chunks they touch loaded.
 */
#include "Engine/Map/TerrainClient/TrnClientModule.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnQueryGeo.h"
#include "Engine/Map/TerrainClient/TrnPrefs.h"
#include "Services/Packfile/Packfile.h"

namespace {

uint32_t TrnModuleChunkFlags(void* terrain, Coord2u chunk) {
    return static_cast<CTrnTerrain*>(terrain)->GetChunkFlags(chunk);
}

void TrnModulePinChunk(void* terrain, Coord2u chunk, bool pin) {
    // Both corners are the chunk's first vertex, so the rectangle does not reach into a
    // neighbouring chunk. Pin and unpin build it the same way and therefore stay paired.
    const TrnVertexRect rect = {chunk.x * MAP_CHUNK_SIZE, chunk.y * MAP_CHUNK_SIZE, chunk.x * MAP_CHUNK_SIZE,
                                chunk.y * MAP_CHUNK_SIZE};
    if (pin) static_cast<CTrnTerrain*>(terrain)->PinRect(rect);
    else static_cast<CTrnTerrain*>(terrain)->UnpinRect(rect);
}

}  // namespace

CTrnClientModule::CTrnClientModule(CMap* map) : m_map(map) {
    m_inverse = map->GetInverseTransform();
    // Leaves m_terrain null, which makes Load return false and the height queries answer nothing.
    if (!map->HasModule(MAP_MODULE_TERRAIN)) return;
    m_terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    if (map->HasModule(MAP_MODULE_BLOCK)) {
        auto* blocks = static_cast<CBlockContext*>(map->GetModule(MAP_MODULE_BLOCK));
        // m_blocks is set only when the map really streams blocks; Load takes a non-null value as
        // the sign to register this module as the client's block source.
        if (blocks->IsUsingBlocks()) m_blocks = blocks;
    }
}

CTrnClientModule::~CTrnClientModule() = default;

bool CTrnClientModule::Load(IPackFile* pack) {
    if (!m_terrain || !pack) return false;
    const auto* trn =
        static_cast<const PackMapTerrainV14*>(MapLockChunk(pack, MAP_CHUNK_TRN, MAP_TRN_VERSION, sizeof(PackMapTerrainV14)));
    if (!trn) return false;
    const void* trni = MapLockChunk(pack, MAP_CHUNK_TRNI, MAP_TRNI_VERSION, sizeof(MapTerrainImgV3));
    if (!DATA_CHECK_OK(trni, "terrain client: no 'trni' chunk; the terrain is not drawn")) {
        // The first chunk is already locked here, so this early exit has to give it back.
        pack->UnlockChunk(MAP_CHUNK_TRN);
        return false;
    }
    // The terrain pointer is the context that both callbacks above cast back, so the terrain must
    // outlive the client.
    const TrnClientTerrain source = {m_terrain->GetPinView(), &TrnModuleChunkFlags, m_terrain, &TrnModulePinChunk};
    m_client.Reset(MemNew<CTrnClient>(MemCategoryGetTerrainAssets(), source));
    m_client->SetPlacement(m_map->GetTransform());
    if (m_blocks) m_client->SetBlocks(this);
    m_client->SetViewRadius(trn->swapDistance);
    // The material manager copies what it keeps, names included, so the chunks can be unlocked
    // right after this call.
    const bool loaded = m_client->GetMaterials().Load(trn->materials);
    pack->UnlockChunk(MAP_CHUNK_TRNI);
    pack->UnlockChunk(MAP_CHUNK_TRN);
    // Needs m_client to exist. m_detail starts at ~0u, which no preset equals, so this first call
    // gets as far as setting the full-detail radius.
    RefreshSettings();
    return loaded;
}

void CTrnClientModule::PrepareFrame(const MapViewRecord& view) {
    if (!m_client) return;
    const Coord3f position = {view.position[0], view.position[1], view.position[2]};
    // The second point lies one direction vector in front of the viewer: position (100, 200, 50)
    // with direction (0, 1, 0) gives (100, 201, 50).
    const Coord3f ahead = {position.x + view.direction[0], position.y + view.direction[1], position.z + view.direction[2]};
    m_client->ViewerUpdate(position, ahead, true);
    m_client->Step(TRN_BUDGET_UNLIMITED);
}

float CTrnClientModule::GetLoadProgress() {
    // Without a client there is nothing to wait for, so a loading screen sees the terrain as
    // complete.
    if (!m_client) return 1.0f;
    if (MapHooksGet().pagedImageAdvance) MapHooksGet().pagedImageAdvance();
    // The step runs before the measurement, so the fraction includes what this call finished.
    // Progress depends on being called repeatedly.
    m_client->Step(TRN_BUDGET_UNLIMITED);
    const float fraction = m_client->GetReadyFraction();
    if (fraction >= 1.0f) m_client->SetBudget(2);
    return fraction;
}

void CTrnClientModule::RefreshSettings() {
    if (!m_client) return;
    m_client->SetModelLayer(TrnPrefGet(MAP_PREF_REFLECTION) > 0);
    const uint32_t quality = TrnPrefGet(MAP_PREF_TERRAIN_QUALITY);
    // Values past the last preset use preset 2: a quality of 7 gives a radius of 9216.
    const unsigned detail = quality < 3 ? quality : 2;
    // Only the preset is compared, not the radius. A radius set through SetFullDetailRadius
    // therefore stays until the quality preference changes to another preset.
    if (detail == m_detail) return;
    m_detail = detail;
    m_client->SetFullDetailRadius(TRN_FULL_DETAIL_PRESETS[detail]);
    // With work queued, one unlimited step follows at once instead of waiting for the next frame.
    if (m_client->GetTasks().Total()) m_client->Step(TRN_BUDGET_UNLIMITED);
}

float CTrnClientModule::GetViewDistance() {
    // The fallback of 8 chunks equals the client's initial radius, so the answer is the same
    // before and after an empty client is made.
    return m_client ? float(m_client->GetViewRadius()) * TRN_CHUNK_WORLD : 8.0f * TRN_CHUNK_WORLD;
}

void CTrnClientModule::SetMinBudgetLevel(unsigned level) {
    if (m_client) m_client->SetMinBudget(level);
}

void CTrnClientModule::SetBudget(unsigned level) {
    if (m_client) m_client->SetBudget(level);
}

void CTrnClientModule::Enable(bool on) {
    if (m_client) m_client->Enable(on);
}

float CTrnClientModule::GetFullDetailRadius() const { return m_client ? m_client->GetFullDetailRadius() : 6144.0f; }

void CTrnClientModule::SetFullDetailRadius(float radius) {
    if (m_client) m_client->SetFullDetailRadius(radius);
}

bool CTrnClientModule::HasHeights(float x0, float y0, float x1, float y1) const {
    if (!m_terrain)
        return false;
    const TrnPinView view = m_terrain->GetPinView();
    // A zero count would wrap in count - 1 below and give a huge chunk index.
    if (!view.chunkDims.x || !view.chunkDims.y)
        return false;
    // Written as a negated test so that NaN fails as well; chunkOf could not clamp a NaN before
    // converting it to unsigned.
    if (!(std::fabs(x0) < 1e9f && std::fabs(y0) < 1e9f && std::fabs(x1) < 1e9f && std::fabs(y1) < 1e9f))
        return false;
    // A sample's neighbours are read too: one cell more on every side.
    auto chunkOf = [](float v, unsigned count) {
        // Positions off the terrain clamp to the edge chunk. With chunks of 3072 and a count of 2,
        // 7000 floors to 2 and becomes 1, and -50 becomes 0.
        const float c = std::floor(v / TRN_CHUNK_WORLD);
        return c <= 0.0f ? 0u : c >= float(count - 1) ? count - 1 : unsigned(c);
    };
    const unsigned cx0 = chunkOf(x0 - TRN_TILE_SIZE - view.rect.x0, view.chunkDims.x);
    const unsigned cx1 = chunkOf(x1 + TRN_TILE_SIZE - view.rect.x0, view.chunkDims.x);
    // Rows count downward from the top edge, so the larger y gives the first row. With the top at
    // 6144, y from 1000 to 4000 gives distances 2144 to 5144, rows 0 to 1, leaving the one-tile
    // margin aside.
    const unsigned cy0 = chunkOf(view.rect.y1 - y1 - TRN_TILE_SIZE, view.chunkDims.y);
    const unsigned cy1 = chunkOf(view.rect.y1 - y0 + TRN_TILE_SIZE, view.chunkDims.y);
    for (unsigned cy = cy0; cy <= cy1; ++cy)
        for (unsigned cx = cx0; cx <= cx1; ++cx)
            if (!view.heights[cy * view.chunkDims.x + cx])
                return false;
    return true;
}

bool CTrnClientModule::GetAverageNormal(const Coord3f& point, float radius, Coord3f* normal) const {
    // Rejects negative radii and NaN. On every false return the caller's normal is left untouched.
    if (!(radius >= 0.0f))
        return false;
    const Coord3f p = MathTransformPoint(m_inverse, point);
    if (!HasHeights(p.x - radius, p.y - radius, p.x + radius, p.y + radius))
        return false;
    *normal = TrnQueryAverageNormal(m_terrain->GetPinView(), p.x, p.y, radius);
    return true;
}

void CTrnClientModule::CollectTrianglesInRect(const float rect[4], TArray<Coord3f>* points) {
    if (!m_terrain)
        return;
    const TrnPinView view = m_terrain->GetPinView();
    // Clipped first: only the part over the terrain must have its heights.
    const float x0 = std::max(rect[0], view.rect.x0), x1 = std::min(rect[2], view.rect.x1);
    const float y0 = std::max(rect[1], view.rect.y0), y1 = std::min(rect[3], view.rect.y1);
    // An empty overlap ends here: with the terrain's right edge at 6144, a rectangle from x 7000
    // to 8000 clips to x0 = 7000, x1 = 6144. The points array is then left as it came.
    if (!(x0 < x1 && y0 < y1) || !HasHeights(x0, y0, x1, y1))
        return;
    TrnQueryTrianglesInRect(view, {x0, y0, x1, y1}, points);
}

Coord3f CTrnClientModule::GetNormalInCircle(float x, float y, float radius) {
    Coord3f normal = {0, 0, 0};
    // The result can be ignored because a failed query does not write to normal: the zero vector
    // set above then tells the caller that there is no answer.
    GetAverageNormal({x, y, 0}, radius, &normal);
    return normal;
}

Coord3f CTrnClientModule::GetNormalAt(float x, float y) {
    const Coord3f p = MathTransformPoint(m_inverse, {x, y, 0});
    // A rectangle of no size still covers one tile around the point, because HasHeights widens it.
    if (!HasHeights(p.x, p.y, p.x, p.y))
        return {0, 0, 0};
    return TrnQueryNormalAtPoint(m_terrain->GetPinView(), p.x, p.y);
}

void CTrnClientModule::UpdateView(const Coord3f& position, const Coord3f& target, bool step) {
    if (!m_client) return;
    // The terrain lies in the map's frame: world points go through the inverse placement.
    m_client->ViewerUpdate(MathTransformPoint(m_inverse, position), MathTransformPoint(m_inverse, target), step);
    // Budget 0 lets the client use the larger of its current and minimum budgets, unlike the
    // unlimited steps of PrepareFrame and GetLoadProgress.
    if (step) m_client->Step(0);
}

void CTrnClientModule::Advance(float elapsed) {
    if (m_client) m_client->Advance(elapsed);
}

// This and the block calls below use m_blocks untested: Load hands this interface to the client
// only when m_blocks is set.
Coord2u CTrnClientModule::GetBlockDims() { return m_blocks->GetBlockDims(); }

bool CTrnClientModule::IsBlockLoaded(Coord2u block) {
    // Asked without a pin: a pin would start a read of a block that is not loaded.
    const CBlockRecord* record = m_blocks->GetRecord(block);
    return record && record->IsLoaded();
}

void CTrnClientModule::PinBlock(Coord2u block) { m_blocks->PinBlock(block); }
void CTrnClientModule::UnpinBlock(Coord2u block) { m_blocks->UnpinBlock(block); }
void CTrnClientModule::AddListener(IBlockListener* listener) { m_blocks->AddListener(listener); }
void CTrnClientModule::RemoveListener(IBlockListener* listener) { m_blocks->RemoveListener(listener); }

IMapModule* TrnClientModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* module = MemNew<CTrnClientModule>(MemCategoryGetTerrainAssets(), map);
    // Without its chunks the client stays without content: the map loads and draws no terrain.
    module->Load(pack);
    return module;
}
