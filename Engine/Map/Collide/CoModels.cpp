// The scene's static models: one height field per terrain tile, and the
// obstacles, props and zones of the collision chunk that lie in the loading
// rectangle. Their bodies enter the world together at the end of the load.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Collections/SpareList.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoModels.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/Token/Token.h"

namespace {

// Turns terrain chunks and the records of a collision chunk into entities with Bullet bodies, and
// lets props and obstacles be taken out of the world, changed and returned. CreatePools has to
// come first: the entities, their static bodies and the height fields live in its pools until
// DestroyModels. Prop changes are two-step: a request only sets askedSequence, and a rebuild
// copies it to sequence and picks the shape. Terrain whose heights are not there yet waits in
// m_terrainWaiting and is tried again when a block arrives. The convex shapes at the end are
// cached and shared.
constexpr unsigned TILE_VERTS = MAP_CHUNK_SIZE + 1;
constexpr float TILE_CELL = TRN_TILE_SIZE / COLLIDE_UNITS;  // 3 physics units
constexpr uint32_t TILE_NO_COLLISION = 0x4;

btQuaternion ModelEuler(float rx, float ry, float rz) {
    // The rightmost factor acts first: the turn about z by -rz, then about x by rx, then about y
    // by ry. Changing the order changes the pose whenever more than one angle is set.
    return btQuaternion(btVector3(0, 1, 0), ry) * btQuaternion(btVector3(1, 0, 0), rx) *
           btQuaternion(btVector3(0, 0, 1), -rz);
}

bool ModelIsIdentity(const Matrix43& m) {
    // The comparison is exact and includes the translation column, which must be 0. A matrix that
    // is off by a rounding error just takes the general path.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// The bound also rejects finite but absurd values, so 2.0e7 fails as infinity does. A count of 0
// passes.
bool ModelFinite(const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > 1.0e7f)
            return false;
    return true;
}

// The map's rotation as a quaternion in physics axes, from its matrix.
btQuaternion ModelMapRotation(const Matrix43& m) {
    btMatrix3x3 basis(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                      m.m[2][2]);
    // Game z points down: flip z on both sides.
    const btMatrix3x3 flip(1, 0, 0, 0, 1, 0, 0, 0, -1);
    // The double flip negates the four entries that mix z with x or y and leaves the rest, so a
    // turn about z alone passes through unchanged.
    basis = flip * basis * flip;
    // Dividing each column by its length strips the map's scale, since a quaternion can hold only
    // a rotation. A column of length 0 is left as it is to avoid dividing by zero.
    for (int c = 0; c < 3; ++c) {
        btVector3 column = basis.getColumn(c);
        const btScalar length = column.length();
        if (length > 0)
            column /= length;
        basis[0][c] = column.x(), basis[1][c] = column.y(), basis[2][c] = column.z();
    }
    btQuaternion q;
    basis.getRotation(q);
    return q;
}

// Blocks of a pool hold a load's models of the kind at once (within bounds).
unsigned ModelBlock(unsigned count) { return count < 4 ? 4 : count > 512 ? 512 : count; }

void ModelLogName(const CollideGeometry* geometry, char (&name)[COLLIDE_GEO_NAME_CHARS + 1]) {
    // No terminator is written, so the caller has to pass a zeroed buffer; the extra element keeps
    // a full-length name terminated. Characters outside ASCII become question marks.
    for (unsigned i = 0; i < COLLIDE_GEO_NAME_CHARS && geometry->name[i]; ++i)
        name[i] = geometry->name[i] < 0x80 ? static_cast<char>(geometry->name[i]) : '?';
}

// The box of a model whose state has no shape: a small one on layer 15,
// or, for keyframed primitives' layers, a larger one on the layer itself.
btCollisionShape* ModelFallbackShape(CCollideScene* scene, uint32_t* bodyLayer) {
    // The layer is passed by pointer because the fallback can change it, and the caller must tag
    // the body with the changed value. GetBoxShape widens the radius by the root of two, so both
    // boxes are cubes: 0.05 gives sides of about 0.071.
    if (*bodyLayer == COLLIDE_LAYER_KEYFRAMED_PRIMITIVE || *bodyLayer == COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2)
        return scene->GetBoxShape(0.78125f, 0.78125f * 1.4142135f);
    *bodyLayer = COLLIDE_LAYER_NO_SHAPE;
    return scene->GetBoxShape(0.05f, 0.05f * 1.4142135f);
}

}  // namespace

// Storage for a scene's models. Each model has one static body, so the body pool is sized by the
// sum of the four counts, while height fields go with terrains alone. Through ModelBlock a count
// of 0 gives blocks of 4, 100 gives 100 and 9000 gives 512.
struct CollideModelPools {
    TSpareList<CModelTerrain> terrains;
    TSpareList<CModelObstacle> obstacles;
    TSpareList<CModelProp> props;
    TSpareList<CModelZone> zones;
    TSpareList<btCollisionObject> bodies;
    TSpareList<CCollideHeightField> fields;

    CollideModelPools(unsigned terrainCount, unsigned obstacleCount, unsigned propCount, unsigned zoneCount)
        : terrains("CModelTerrain", ModelBlock(terrainCount), 7, MemCategoryGetCollide()),
          obstacles("CModelObstacle", ModelBlock(obstacleCount), 7, MemCategoryGetCollide()),
          props("CModelProp", ModelBlock(propCount), 7, MemCategoryGetCollide()),
          zones("CModelZone", ModelBlock(zoneCount), 7, MemCategoryGetCollide()),
          bodies("CollideStaticBody", ModelBlock(terrainCount + obstacleCount + propCount + zoneCount), 7,
                 MemCategoryGetCollide()),
          fields("CCollideHeightField", ModelBlock(terrainCount), 7, MemCategoryGetCollide()) {}
};

// ---- The model classes ----

void CCollideHeightField::SphereContact(const btVector3& centre, float radius, btVector3* normal,
                                        float* distance) const {
    *normal = btVector3(0, 0, 1);
    // Together with the upward normal this is the answer for a centre outside the grid. The bits
    // are copied in whole so that the caller gets exactly this pattern.
    uint32_t far = 0x7F7FFFEE;
    static_assert(sizeof(far) == sizeof(*distance));
    __builtin_memcpy(distance, &far, sizeof(far));
    const btVector3& scale = getLocalScaling();
    const int width = m_heightStickWidth, length = m_heightStickLength;
    // Sample coordinates: the field is centred on its body.
    const float sx = centre.x() / scale.x() + static_cast<float>(width - 1) / 2;
    // With 33 samples 3 units apart, a local y of 4.5 gives 4.5 / 3 + 16 = 17.5, which is row 17
    // and fy 0.5.
    const float sy = centre.y() / scale.y() + static_cast<float>(length - 1) / 2;
    const int column = static_cast<int>(std::floor(sx)), row = static_cast<int>(std::floor(sy));
    // The last column and row begin no cell, because the corners at column + 1 and row + 1 are
    // read below. With 33 samples, 31.9 is inside and 32 is outside.
    if (!(sx >= 0 && sy >= 0) || column < 0 || row < 0 || column >= width - 1 || row >= length - 1)
        return;
    const float fx = sx - static_cast<float>(column), fy = sy - static_cast<float>(row);
    // Bullet places a height field's origin midway between its lowest and highest height, so raw
    // samples are shifted by that middle to get local z. AddTerrainModel lifts the body by the
    // same amount.
    const float mid = (m_minHeight + m_maxHeight) / 2;
    const auto h = [&](int c, int r) { return (getRawHeightFieldValue(c, r) - mid) * scale.z(); };
    const float h00 = h(column, row), h10 = h(column + 1, row), h01 = h(column, row + 1),
                h11 = h(column + 1, row + 1);
    // The cells split along the diagonal from (c, r) to (c + 1, r + 1), as
    // the field's triangles do.
    float slopeX, slopeY, z;
    // Each triangle has its own two slopes. For fx 0.25 and fy 0.75 with h00 = 0, h01 = 4 and h11
    // = 8, the upper case gives z = 0 + 0.75 * 4 + 0.25 * 4 = 4.
    if (fy >= fx) {
        slopeX = h11 - h01, slopeY = h01 - h00;
        z = h00 + fy * slopeY + fx * slopeX;
    } else {
        slopeX = h10 - h00, slopeY = h11 - h10;
        z = h00 + fx * slopeX + fy * slopeY;
    }
    // Slopes are per cell, so they are divided by the cell size to become a gradient. The vertical
    // gap times n.z is then the distance to the triangle's plane: on flat ground a centre 5 above
    // with radius 2 gives 3, and a negative result means the sphere reaches below the surface.
    const btVector3 n = btVector3(-slopeX / scale.x(), -slopeY / scale.y(), 1).normalized();
    *normal = n;
    *distance = (centre.z() - z) * n.z() - radius;
}

void CModelTerrain::GetSphereContact(const Coord3f& centre, float radius, Coord3f* normal, float* distance) const {
    // The centre goes into the body's space and the normal comes back through the rotation alone,
    // since a direction has no position. The distance needs no conversion because the transform
    // does not scale.
    const btTransform& at = body->getWorldTransform();
    btVector3 n;
    m_field->SphereContact(at.invXform(CollideBt(centre)), radius, &n, distance);
    *normal = CollideCoord(at.getBasis() * n);
}

void CModelTerrain::OnBroadphaseBorder() { LogPrintfA(2, "Terrain crossed broadphase border"); }
void CModelObstacle::OnBroadphaseBorder() { LogPrintfA(2, "Obstacle crossed broadphase border"); }
void CModelProp::OnBroadphaseBorder() { LogPrintfA(2, "Prop crossed broadphase border"); }
void CModelZone::OnBroadphaseBorder() { LogPrintfA(2, "Zone crossed broadphase border"); }

void CModelObstacle::SetColor(uint32_t value) {
    ASSERTMSG(body, "m_modelRigidBody");
    colour = value;
}

uint16_t CModelObstacle::GetSurface(const CCollideGeoStore& store, uint32_t part, uint32_t shapeKey) const {
    return store.GetSurface(geometry, sequence, part, shapeKey);
}

CModelProp::CModelProp(uint64_t propId, const Quaternion& turn, const Coord3f& at, uint32_t section, float size,
                       uint64_t state, const CollideGeometry* model, const CCollideGeoStore& store)
    : m_section(section) {
    layer = COLLIDE_LAYER_PROP;
    objectId = propId;
    geometry = model;
    rotation = turn;
    position = at;
    scale = size;
    // The three states start equal: the one placed, the one asked for and the one the body shows.
    // TakeBlockers later compares sequence with the placed one, so initialSequence must stay as
    // set here.
    sequence = initialSequence = askedSequence = state;
    // The two built-in states need no collision of their own; 0 is the first.
    if (!state || state == COLLIDE_STATE_DEFAULT || state == COLLIDE_STATE_SECOND || store.HasState(model, state))
        return;
    // A missing state is logged and construction goes on; the prop keeps the state it was given.
    char text[32] = {};
    Token64::ToString(text, sizeof(text), Token64(state));
    char name[COLLIDE_GEO_NAME_CHARS + 1] = {};
    ModelLogName(model, name);
    LogPrintfA(0, "Collision missing animation '%s' on propId='%I64u', file='%s'", text, propId, name);
}

CModelProp::~CModelProp() {
    // The prop owns its blockers, whereas a rigid body from RebuildBody needs the scene to leave
    // the world and so must be gone before the destructor runs.
    CCollideGeoStore::FreeBlockers(m_blockers);
    ASSERT(!m_rigid);  // released by its owner first
}

void CModelProp::SetAnimationState(const CCollideGeoStore& store, uint64_t state, bool* changed) {
    *changed = store.StatesDiffer(geometry, askedSequence, state);
    // Written after the comparison, which is against the last request and not against what the
    // body shows. The body follows at the next rebuild.
    askedSequence = state;
}

bool CModelProp::AnimationStateDiffers(const CCollideGeoStore& store, uint64_t state) const {
    return store.StatesDiffer(geometry, askedSequence, state);
}

void CModelProp::TakeBlockers(const CCollideGeoStore& store, uint32_t bodyLayer) {
    // The old set is freed and the pointer cleared before the choice below, so a prop that no
    // longer needs blockers keeps no stale pointer.
    CCollideGeoStore::FreeBlockers(m_blockers);
    m_blockers = nullptr;
    const bool keyframedModel =
        bodyLayer == COLLIDE_LAYER_KEYFRAMED_MODEL || bodyLayer == COLLIDE_LAYER_KEYFRAMED_OBSTACLE;
    // Keyframed models always ask for blockers. A body on a world layer does so only away from its
    // placed state, so callers must update sequence before they come here.
    if (keyframedModel ||
        ((CollideLayerBit(bodyLayer) & COLLIDE_LAYER_MASK_WORLD) && sequence != initialSequence))
        m_blockers = store.GetBlockers(geometry, sequence, scale);
    hasBlockers = m_blockers != nullptr;
}

btRigidBody* CModelProp::RebuildBody(CCollideScene* scene, uint32_t bodyLayer, bool keyframed, void* userData) {
    ASSERT(!scene->IsAdvancing());
    // The two low bits of the pointer have to be free, which a pointer aligned to 4 bytes
    // guarantees.
    ASSERTMSG(!(reinterpret_cast<uintptr_t>(userData) & 3), "!(userData & USER_DATA_BIT_MASK)");
    CoTransform pose;
    bool inWorld = false;
    if (m_rigid) {
        // A rebuild keeps the place the body has reached, not the place the prop was loaded at. It
        // is already in world space, so the section transform of the first build is not applied
        // again.
        const btTransform& at = m_rigid->getWorldTransform();
        const btQuaternion q = at.getRotation();
        pose.rotation = {q.x(), q.y(), q.z(), q.w()};
        pose.translation = CollideCoord(at.getOrigin());
        pose.section = 0;
        sequence = askedSequence;
        // Has to be read before ReleaseBody deletes the body. A broadphase handle means the body
        // is in the world now and must go back there after the rebuild.
        inWorld = m_rigid->getBroadphaseHandle() != nullptr;
        ReleaseBody(scene);
    } else {
        pose.rotation = rotation;
        pose.translation = position;
        pose.section = m_section;
        // The first build begins from the placed state, so a state asked for before it is dropped.
        sequence = askedSequence = initialSequence;
        pose = scene->LocalToWorldTransform(pose, false);
    }
    btCollisionShape* shape = scene->GetGeoStore().GetShape(geometry, sequence, scale);
    if (!shape)
        shape = ModelFallbackShape(scene, &bodyLayer);
    // Mass 0 is Bullet's mark for a body that forces do not move; a keyframed one is moved by
    // setting its transform.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    m_rigid = new btRigidBody(info);
    m_rigid->setCollisionFlags(m_rigid->getCollisionFlags() | (keyframed ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                                         : btCollisionObject::CF_STATIC_OBJECT));
    // Bullet would otherwise put a resting kinematic body to sleep and miss its later moves.
    m_rigid->setActivationState(DISABLE_DEACTIVATION);
    const btTransform at(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                         CollideBt(pose.translation));
    m_rigid->setWorldTransform(at);
    // Bullet derives a kinematic body's velocity from the step between this transform and the
    // current one. Left at its default, it would give the new body a false jump.
    m_rigid->setInterpolationWorldTransform(at);
    // Comes after the shape choice, because ModelFallbackShape may have moved the body to another
    // layer.
    m_rigid->setUserIndex(static_cast<int>(bodyLayer));
    m_rigid->setUserPointer(userData);
    body = m_rigid;
    TakeBlockers(scene->GetGeoStore(), bodyLayer);
    // After a first build the body is left outside the world, and adding it is up to the caller.
    if (inWorld)
        scene->AddBodyNow(m_rigid);
    return m_rigid;
}

void CModelProp::SetBodyTransform(const Coord3f& at, const Quaternion& turn) {
    // Only the body moves. The stored position and rotation keep the placement, which is how
    // RefreshProps notices the shift and undoes it.
    if (body)
        body->setWorldTransform(btTransform(btQuaternion(turn.x, turn.y, turn.z, turn.w), CollideBt(at)));
}

void CModelProp::ReleaseBody(CCollideScene* scene) {
    if (!m_rigid)
        return;
    // The world holds a plain pointer to the body, so it has to let go before the delete.
    scene->RemoveBody(m_rigid);
    m_rigid->setUserPointer(nullptr);
    delete m_rigid;
    m_rigid = nullptr;
    // Cleared as well because it pointed at the same object; DestroyModels would otherwise hand a
    // body from new to the pool.
    body = nullptr;
}

uint16_t CModelProp::GetSurface(const CCollideGeoStore& store, uint32_t part, uint32_t shapeKey) const {
    return store.GetSurface(geometry, sequence, part, shapeKey);
}

bool CModelProp::SetCollisionSettings(uint32_t a, uint32_t b) {
    m_settings[0] = a, m_settings[1] = b;
    return false;
}

// ---- The scene's side ----

void CCollideScene::CreatePools(unsigned terrains, unsigned obstacles, unsigned props, unsigned zones) {
    // Later calls are ignored and the first counts stand. They set block sizes, not limits.
    if (!m_pools)
        m_pools = MemNew<CollideModelPools>(MemCategoryGetCollide(), terrains, obstacles, props, zones);
}

void CCollideScene::DestroyModels() {
    // The lookup tables hold plain pointers to pooled models and are emptied before those models
    // go.
    m_props.Clear();
    if (!m_pools)
        return;
    m_obstacles.Clear();
    for (CCollideEntity* entity : m_entities) {
        // Bodies leave the world while they, their shapes and their entities are still alive.
        if (m_world && entity->body && entity->body->getBroadphaseHandle())
            m_world->world->removeCollisionObject(entity->body);
        // Must come before the pool delete below: it clears body when the prop holds a rigid body
        // of its own, so only pooled bodies reach the pool.
        if (CModelProp* prop = entity->GetModelProp())
            prop->ReleaseBody(this);  // one a keyframed collider left behind
        if (entity->body)
            m_pools->bodies.Delete(entity->body);
        // The field goes after the body that uses it as its shape and before the terrain entity,
        // whose heights array it reads.
        if (CModelTerrain* terrain = entity->GetModelTerrain())
            m_pools->fields.Delete(terrain->m_field);
        if (CModelTerrain* terrain = entity->GetModelTerrain())
            m_pools->terrains.Delete(terrain);
        else if (CModelObstacle* obstacle = entity->GetModelObstacle())
            m_pools->obstacles.Delete(obstacle);
        else if (CModelProp* prop = entity->GetModelProp())
            m_pools->props.Delete(prop);
        else if (CModelZone* zone = entity->GetModelZone())
            m_pools->zones.Delete(zone);
    }
    m_entities.Clear();
    MemDelete(m_pools);
    m_pools = nullptr;
}

unsigned CCollideScene::GetPooledModelCount(uint32_t layer) const {
    if (!m_pools)
        return 0;
    switch (layer) {
    case COLLIDE_LAYER_TERRAIN:
        return m_pools->terrains.LiveCount();
    case COLLIDE_LAYER_OBSTACLE:
        return m_pools->obstacles.LiveCount();
    case COLLIDE_LAYER_PROP:
        return m_pools->props.LiveCount();
    case COLLIDE_LAYER_ZONE:
        return m_pools->zones.LiveCount();
    default:
        return 0;
    }
}

CModelObstacle* CCollideScene::FindObstacle(uint32_t id) const {
    // A taken obstacle stays in the list but is skipped, so it cannot be removed twice.
    for (CModelObstacle* obstacle : m_obstacles)
        if (obstacle->GetObstacleId() == id && !obstacle->taken)
            return obstacle;
    return nullptr;
}

CModelObstacle* CCollideScene::RemoveObstacle(uint32_t id) {
    CModelObstacle* obstacle = FindObstacle(id);
    if (!obstacle)
        return nullptr;
    // The entity stays in m_obstacles and m_entities and still belongs to the scene; the caller
    // borrows it until ReturnObstacle.
    obstacle->taken = true;
    RemoveBody(obstacle->body);
    return obstacle;
}

void CCollideScene::ReturnObstacle(CModelObstacle* obstacle) {
    ASSERT(obstacle->taken);
    obstacle->taken = false;
    obstacle->collider = nullptr;
    // The user pointer is aimed at the obstacle again before the body returns, in case the
    // borrower had put its own there.
    obstacle->body->setUserPointer(obstacle);
    AddBody(obstacle->body);
}

void CCollideScene::SetModelGeometryFlag() {
    m_flags |= FLAG_MODEL_GEOMETRY;
    // Has to happen before the manifest loads, because entries get their keys during the load.
    m_geoFiles.SetKeyMode(true);
}

const CollideGeometry* CCollideScene::FindModelGeometry(const char16_t* modelFile) {
    const CollideManifestEntry* entry = modelFile ? m_geoFiles.Find(modelFile) : nullptr;
    if (!entry)
        return nullptr;
    // The geometry is stored under the model file name and not under the key, so entries with
    // different keys but the same model share one geometry.
    return GeoStoreLoadFile(&m_geoStore, entry->modelFile.c_str(), entry->collisionFile.c_str());
}

void CCollideScene::LoadTerrainModels(CMap* map) {
    auto* terrain = dynamic_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    if (!terrain)
        return;
    const Coord2u chunks = terrain->GetChunkDims();
    const MapRect rect = terrain->GetRect();
    for (uint32_t cy = 0; cy < chunks.y; ++cy)
        for (uint32_t cx = 0; cx < chunks.x; ++cx) {
            if (terrain->TestChunkFlags({cx, cy}, TILE_NO_COLLISION))
                continue;
            const float x0 = rect.x0 + static_cast<float>(cx) * TRN_CHUNK_WORLD;
            // Chunk row 0 lies at the top edge of the map and y falls as cy rises, while x grows
            // with cx.
            const float y1 = rect.y1 - static_cast<float>(cy) * TRN_CHUNK_WORLD;
            const float x1 = x0 + TRN_CHUNK_WORLD, y0 = y1 - TRN_CHUNK_WORLD;
            // On each axis the larger of the low edges must lie below the smaller of the high
            // edges. The test is strict, so a chunk from 0 to 10 that only touches a rectangle
            // from 10 to 20 gets no model.
            const bool overlaps = (x0 > m_loadRect[0] ? x0 : m_loadRect[0]) < (x1 < m_loadRect[2] ? x1 : m_loadRect[2]) &&
                                  (y0 > m_loadRect[1] ? y0 : m_loadRect[1]) < (y1 < m_loadRect[3] ? y1 : m_loadRect[3]);
            // Chunks outside the loading rectangle are neither built nor put on the waiting list.
            if (overlaps && !AddTerrainModel(terrain, {cx, cy}))
                m_terrainWaiting.Add({cx, cy});
        }
    // Chunks whose block is still being read get their models when it arrives.
    if (m_terrainWaiting.Count() && map->HasModule(MAP_MODULE_BLOCK)) {
        // Kept so that StopBlockListening can take the scene off the same source later. The scene
        // registers only when some chunk waits.
        m_blockSource = static_cast<CBlockContext*>(map->GetModule(MAP_MODULE_BLOCK));
        m_blockSource->AddListener(this);
    }
}

void CCollideScene::OnBlockArrived() {
    auto* terrain = m_map ? dynamic_cast<CTrnTerrain*>(m_map->GetModule(MAP_MODULE_TERRAIN)) : nullptr;
    if (!terrain)
        return;
    // The call does not say which block arrived, so each waiting chunk is tried again.
    for (unsigned i = 0; i < m_terrainWaiting.Count();) {
        if (!AddTerrainModel(terrain, m_terrainWaiting[i])) {
            ++i;
            continue;
        }
        // The last chunk fills the gap and i stays put, so the moved one is tried next: if A of A,
        // B, C succeeds, the list becomes C, B and C is tried. The order of the list is not kept.
        m_terrainWaiting[i] = m_terrainWaiting[m_terrainWaiting.Count() - 1];
        m_terrainWaiting.SetCount(m_terrainWaiting.Count() - 1);
    }
}

bool CCollideScene::IsGroundPendingAt(const Coord3f& gamePoint) const {
    if (!m_terrainWaiting.Count())
        return false;
    auto* terrain = m_map ? dynamic_cast<CTrnTerrain*>(m_map->GetModule(MAP_MODULE_TERRAIN)) : nullptr;
    if (!terrain)
        return false;
    const MapRect rect = terrain->GetRect();
    // A plain cast would round -0.5 up to 0 and count a point just outside the map as being in its
    // first chunk; floor gives -1, which the range check rejects.
    const float fx = std::floor((gamePoint.x - rect.x0) / TRN_CHUNK_WORLD);
    const float fy = std::floor((rect.y1 - gamePoint.y) / TRN_CHUNK_WORLD);
    const Coord2u dims = terrain->GetChunkDims();
    // The range is checked on the floats, because converting a negative or oversized value to an
    // unsigned index is undefined.
    if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(dims.x) && fy < static_cast<float>(dims.y)))
        return false;
    const uint32_t cx = static_cast<uint32_t>(fx), cy = static_cast<uint32_t>(fy);
    for (const Coord2u chunk : m_terrainWaiting)
        if (chunk.x == cx && chunk.y == cy)
            return true;
    return false;
}

void CCollideScene::StopBlockListening() {
    // A scene that never registered, or has already left, passes through without effect.
    if (m_blockSource)
        m_blockSource->RemoveListener(this);
    m_blockSource = nullptr;
}

bool CCollideScene::AddTerrainModel(CTrnTerrain* terrain, Coord2u chunk) {
    const MapRect rect = terrain->GetRect();
    const uint32_t cx = chunk.x, cy = chunk.y;
    const float x0 = rect.x0 + static_cast<float>(cx) * TRN_CHUNK_WORLD;
    const float y1 = rect.y1 - static_cast<float>(cy) * TRN_CHUNK_WORLD;
    const float y0 = y1 - TRN_CHUNK_WORLD;
    // Vertex ranges of neighbouring chunks share their border: with 32 cells to a chunk, chunk 2
    // covers vertices 64 to 96 and chunk 3 begins at 96.
    const TrnVertexRect pin = {cx * MAP_CHUNK_SIZE, cy * MAP_CHUNK_SIZE, (cx + 1) * MAP_CHUNK_SIZE,
                               (cy + 1) * MAP_CHUNK_SIZE};
    // The heights are read between this pin and its unpin, and both ways out release it.
    terrain->PinRect(pin);
    // A chunk without heights (its block not read yet, or unreadable) has no model yet.
    if (!terrain->GetPinView().heights[terrain->GetChunkDims().x * cy + cx]) {
        terrain->UnpinRect(pin);
        return false;
    }
    CModelTerrain* entity = m_pools->terrains.New();
    // Bullet's height field reads its samples from the caller's array and makes no copy. The array
    // therefore lives in the entity and must not be resized while the field exists.
    entity->heights.SetCount(TILE_VERTS * TILE_VERTS);
    // Rows of the kit's field run toward larger y, the terrain's
    // toward smaller: field row j is terrain row 32 - j. Heights are
    // negated into physics z.
    float low = 0, high = 0;
    // Makes the first sample set both bounds. Starting from 0 would stretch a tile with heights 5
    // to 9 to the range 0 to 9 and shift its middle.
    bool first = true;
    for (CTrnChunkIter it = terrain->GetChunkIter({cx, cy}); !it.IsDone(); it.Next()) {
        const Coord2u local = it.GetLocal();
        const float z = -it.GetHeight() / COLLIDE_UNITS;
        // The terrain's row 0 lands in field row 32, so local (0, 0) goes to index 32 * 33 = 1056.
        entity->heights[(MAP_CHUNK_SIZE - local.y) * TILE_VERTS + local.x] = z;
        low = first || z < low ? z : low;
        high = first || z > high ? z : high;
        first = false;
    }
    terrain->UnpinRect(pin);
    // The terrain splits each cell along the diagonal from (c + 1, r)
    // to (c, r + 1); with the rows turned that is the field's flipped edge.
    CCollideHeightField* shape = m_pools->fields.New(static_cast<int>(TILE_VERTS), static_cast<int>(TILE_VERTS),
                                                     entity->heights.Data(), low, high);
    // The heights are in physics units already, so just the two ground axes are scaled.
    shape->setLocalScaling(btVector3(TILE_CELL, TILE_CELL, 1));
    entity->m_field = shape;
    btCollisionObject* body = m_pools->bodies.New();
    body->setCollisionShape(shape);
    // The body sits at the centre of the tile: 32 cells of 3 units give 96, so half is 48. Its z
    // is the middle of the height range, which undoes the shift Bullet applies.
    const float half = TILE_CELL * MAP_CHUNK_SIZE / 2;
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                        btVector3(x0 / COLLIDE_UNITS + half, y0 / COLLIDE_UNITS + half,
                                                  (low + high) / 2)));
    body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    body->setUserIndex(static_cast<int>(COLLIDE_LAYER_TERRAIN));
    body->setUserPointer(entity);
    entity->body = body;
    // This list is what DestroyModels walks, so a model left out of it would not be given back to
    // its pool.
    m_entities.Add(entity);
    AddBody(body);
    return true;
}

// Common last step for obstacles, props and zones: fills in the entity, gives it a pooled static
// body and adds that to the world. The position must already be in physics units, and the scale
// serves the shape alone and is not stored.
CCollideEntity* CCollideScene::AddMeshModel(CCollideEntity* entity, uint32_t layer, uint64_t id,
                                            const CollideGeometry* geometry, uint64_t sequence, float scale,
                                            const Coord3f& position, const Quaternion& rotation) {
    btCollisionShape* shape = m_geoStore.GetShape(geometry, sequence, scale);
    // A geometry without a shape still stands in the world as a small box,
    // on a layer of its own; hits report the model's layer.
    uint32_t bodyLayer = layer;
    if (!shape) {
        shape = GetBoxShape(0.05f, 0.05f * 1.4142135f);
        bodyLayer = COLLIDE_LAYER_NO_SHAPE;
    }
    entity->layer = layer;
    entity->objectId = id;
    entity->geometry = geometry;
    entity->sequence = sequence;
    btCollisionObject* body = m_pools->bodies.New();
    body->setCollisionShape(shape);
    body->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                        btVector3(position.x, position.y, position.z)));
    body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    body->setUserIndex(static_cast<int>(bodyLayer));
    body->setUserPointer(entity);
    entity->body = body;
    m_entities.Add(entity);
    // Neighbouring models get neighbouring shades: obstacles red to blue,
    // props green to blue.
    const uint32_t k = m_staticModelCount & 3;
    // For k from 0 to 3, rise is 96, 128, 160, 192 and fall is the reverse, so both fit in a byte.
    // With k = 0 an obstacle gets 0xFF6000C0 and a prop 0xFF0060C0; zones take the obstacles'
    // branch.
    const uint32_t rise = (k + 3) * 32, fall = (6 - k) * 32;
    entity->colour = 0xFF000000u | (layer == COLLIDE_LAYER_PROP ? rise << 8 : rise << 16) | fall;
    ++m_staticModelCount;
    AddBody(body);
    return entity;
}

void CCollideScene::BuildPropBody(CCollideEntity* prop) {
    // Refits the existing body in place, so the body has to be out of the world: Bullet works out
    // its broadphase box and filtering when it is added.
    btCollisionShape* shape = m_geoStore.GetShape(prop->geometry, prop->askedSequence, prop->scale);
    uint32_t bodyLayer = COLLIDE_LAYER_PROP;
    if (!shape) {
        shape = GetBoxShape(0.05f, 0.05f * 1.4142135f);
        bodyLayer = COLLIDE_LAYER_NO_SHAPE;
    }
    // Committed before TakeBlockers, which compares sequence with the placed state.
    prop->sequence = prop->askedSequence;
    // Blockers matter once the prop left the state it was placed in.
    if (CModelProp* model = prop->GetModelProp())
        model->TakeBlockers(m_geoStore, COLLIDE_LAYER_PROP);
    prop->body->setCollisionShape(shape);
    // Puts the body back at the stored placement, whatever SetBodyTransform did to it.
    prop->body->setWorldTransform(
        btTransform(btQuaternion(prop->rotation.x, prop->rotation.y, prop->rotation.z, prop->rotation.w),
                    CollideBt(prop->position)));
    // Set on each rebuild, because a new state may gain or lose a shape and with it the normal
    // prop layer.
    prop->body->setUserIndex(static_cast<int>(bodyLayer));
}

CCollideEntity* CCollideScene::FindProp(uint64_t key) const {
    CCollideEntity* const* found = m_props.Get(key);
    return found ? *found : nullptr;
}

CCollideEntity* CCollideScene::RemoveProp(uint64_t key) {
    CCollideEntity* prop = FindProp(key);
    if (!prop)
        return nullptr;
    // Unlike an obstacle, a taken prop leaves its table, so SetPropState and RefreshProps do not
    // reach it. It stays in m_entities and is still freed with the scene.
    m_props.Remove(key);
    prop->taken = true;
    RemoveBody(prop->body);
    return prop;
}

void CCollideScene::ReturnProp(CCollideEntity* prop) {
    ASSERT(prop->taken);
    prop->taken = false;
    prop->collider = nullptr;
    prop->layer = COLLIDE_LAYER_PROP;
    prop->body->setUserPointer(prop);
    // Runs before AddBody so that the prop enters the world with its asked state, shape and layer.
    // A state asked for while the prop was taken is picked up here too.
    BuildPropBody(prop);
    m_props.Add(prop->objectId, prop);
    AddBody(prop->body);
}

bool CCollideScene::SetPropState(uint64_t key, uint64_t sequence) {
    CCollideEntity* prop = FindProp(key);
    if (!prop)
        return false;
    // Compares with the last request and not with the visible state. Going from A to B and back to
    // A between two refreshes can report a change twice and still need no rebuild.
    const bool changed = m_geoStore.StatesDiffer(prop->geometry, prop->askedSequence, sequence);
    prop->askedSequence = sequence;
    return changed;
}

void CCollideScene::RefreshProps() {
    for (auto& entry : m_props) {
        CCollideEntity* prop = entry.value;
        const btTransform& at = prop->body->getWorldTransform();
        const btVector3 offset = at.getOrigin() - CollideBt(prop->position);
        const btQuaternion q = at.getRotation();
        // The turn that is left between the body's rotation and the placed one; it is the identity
        // when they agree.
        btQuaternion relative =
            q.inverse() * btQuaternion(prop->rotation.x, prop->rotation.y, prop->rotation.z, prop->rotation.w);
        if (relative.w() < 0)
            relative = -relative;
        // For a small angle the vector part of a quaternion is half the angle times the axis, so
        // doubling gives the turn in radians. The squared limit of 1e-6 below stands for 0.001
        // radians.
        const btVector3 turn(2 * relative.x(), 2 * relative.y(), 2 * relative.z());
        // A prop is left alone only if its state is current and it has neither moved nor turned
        // beyond the tolerance, which spares the world needless removals and insertions.
        if (prop->sequence == prop->askedSequence && std::fabs(offset.x()) <= 0.001f &&
            std::fabs(offset.y()) <= 0.001f && std::fabs(offset.z()) <= 0.001f && turn.length2() < 1e-6f)
            continue;
        RemoveBody(prop->body);
        BuildPropBody(prop);
        AddBody(prop->body);
    }
}

// Places one chunk's models. Bad or distant records are skipped one by one, so a single broken
// record does not cost the rest. The pools must exist, and the chunk's geometries must already be
// in the store from geometryBase on.
void CCollideScene::LoadChunkModels(const PackMapCollideV14& chunk, uint32_t geometryBase, const Matrix43& placement) {
    const bool identity = ModelIsIdentity(placement);
    const btQuaternion mapRotation = identity ? btQuaternion::getIdentity() : ModelMapRotation(placement);
    const uint32_t count = chunk.geometryCount;
    const auto geometryOf = [&](uint32_t index, const char* kind) -> const CollideGeometry* {
        // Records count geometries from the start of their own chunk: with base 10, index 3 is
        // geometry 13 of the store. The check keeps a bad index from reaching another chunk's
        // geometries.
        if (!DATA_CHECK_OK(index < count, "havk: %s record names geometry %u of %u", kind, index, count))
            return nullptr;
        return m_geoStore.GetGeometry(geometryBase + index);
    };
    const auto place = [&](const float t[3]) -> Coord3f {
        if (identity)
            return CollideToPhysics({t[0], t[1], t[2]});
        const Matrix43& m = placement;
        // The matrix works in game units with its translation in the fourth column, so it is
        // applied before the conversion to physics units.
        const Coord3f world = {m.m[0][0] * t[0] + m.m[0][1] * t[1] + m.m[0][2] * t[2] + m.m[0][3],
                               m.m[1][0] * t[0] + m.m[1][1] * t[1] + m.m[1][2] * t[2] + m.m[1][3],
                               m.m[2][0] * t[0] + m.m[2][1] * t[1] + m.m[2][2] * t[2] + m.m[2][3]};
        return CollideToPhysics(world);
    };
    for (uint32_t i = 0; i < chunk.obsModelCount; ++i) {
        const PackMapCollideModelObsV14& record = chunk.obsModels[i];
        const CollideGeometry* geometry = geometryOf(record.geometryIndex, "obstacle");
        // Out-of-range coordinates are rejected before they reach the overlap test or Bullet.
        if (!geometry || !DATA_CHECK_OK(ModelFinite(record.translate, 3), "havk: obstacle %u is out of range", i))
            continue;
        if (!CCollideGeoStore::OverlapsRect(geometry, m_loadRect, record.translate[0], record.translate[1]))
            continue;
        // Obstacle records are placed without a rotation of their own, so they take just the
        // map's.
        const Quaternion rotation = {mapRotation.x(), mapRotation.y(), mapRotation.z(), mapRotation.w()};
        // State 0 stands for the default state in this chunk version.
        CModelObstacle* obstacle = m_pools->obstacles.New(geometry, i);
        AddMeshModel(obstacle, COLLIDE_LAYER_OBSTACLE, 0, geometry, 0, 1.0f, place(record.translate), rotation);
        // The obstacle was made with its record index as id, so skipped records leave gaps in the
        // ids and do not shift later ones.
        m_obstacles.Add(obstacle);
    }
    for (uint32_t i = 0; i < chunk.propModelCount; ++i) {
        const PackMapCollideModelPropV14& record = chunk.propModels[i];
        const CollideGeometry* geometry = geometryOf(record.geometryIndex, "prop");
        // A scale that is not a number fails the first comparison, so it is rejected along with
        // zero and negative ones.
        if (!geometry || !DATA_CHECK_OK(ModelFinite(record.translate, 3) && ModelFinite(record.rotate, 3) &&
                                            record.scale > 0 && record.scale < 1.0e4f,
                                        "havk: prop %u is out of range", i))
            continue;
        if (!CCollideGeoStore::OverlapsRect(geometry, m_loadRect, record.translate[0], record.translate[1]))
            continue;
        // The record's own turn acts first and the map's turn after it.
        const btQuaternion q = mapRotation * ModelEuler(record.rotate[0], record.rotate[1], record.rotate[2]);
        // A second record under a key already placed would leave the first
        // unreachable by key: the later one is dropped.
        if (!DATA_CHECK_OK(!FindProp(record.token), "havk: prop %u repeats key %llu", i,
                           static_cast<unsigned long long>(record.token)))
            continue;
        const Quaternion rotation = {q.x(), q.y(), q.z(), q.w()};
        CModelProp* prop = m_pools->props.New(record.token, rotation, place(record.translate), 0u, record.scale,
                                              record.sequence, geometry, m_geoStore);
        AddMeshModel(prop, COLLIDE_LAYER_PROP, record.token, geometry, record.sequence, record.scale,
                     place(record.translate), rotation);
        // Added inside the loop, so the repeat check also sees the props placed earlier from this
        // same chunk.
        m_props.Add(record.token, prop);
    }
    for (uint32_t i = 0; i < chunk.zoneModelCount; ++i) {
        const PackMapCollideModelZoneV14& record = chunk.zoneModels[i];
        const CollideGeometry* geometry = geometryOf(record.geometryIndex, "zone");
        if (!geometry || !DATA_CHECK_OK(ModelFinite(record.translate, 3) && ModelFinite(record.rotate, 3) &&
                                            record.scale > 0 && record.scale < 1.0e4f,
                                        "havk: zone %u is out of range", i))
            continue;
        if (!CCollideGeoStore::OverlapsRect(geometry, m_loadRect, record.translate[0], record.translate[1]))
            continue;
        const btQuaternion q = mapRotation * ModelEuler(record.rotate[0], record.rotate[1], record.rotate[2]);
        // State 0 stands for the zone state in this chunk version.
        CModelZone* zone = m_pools->zones.New(geometry);
        // AddMeshModel uses its scale just to find the shape, so the entity's own copy is set
        // here.
        zone->scale = record.scale;
        AddMeshModel(zone, COLLIDE_LAYER_ZONE, 0, geometry, 0, record.scale, place(record.translate),
                     {q.x(), q.y(), q.z(), q.w()});
    }
}

// ---- Shape caches ----

btConvexShape* CCollideScene::FindShape(uint32_t kind, float a, float b) {
    // Sizes are compared exactly, so a radius that differs in its last bit gets a shape of its
    // own. A found shape is shared with its earlier users and must not be resized or deleted by a
    // caller.
    for (const ShapeEntry& entry : m_shapes)
        if (entry.kind == kind && entry.a == a && entry.b == b)
            return entry.shape;
    return nullptr;
}

btConvexShape* CCollideScene::GetSphereShape(float radius) {
    if (btConvexShape* found = FindShape(0, radius, 0))
        return found;
    auto* shape = new btSphereShape(radius);
    m_shapes.Add({0, radius, 0, shape, 0});
    return shape;
}

btConvexShape* CCollideScene::GetCapsuleShape(float radius, float height) {
    if (btConvexShape* found = FindShape(1, radius, height))
        return found;
    // Bullet wants the length between the centres of the caps, not the full height: radius 0.5 and
    // height 2 give a segment of 1 and a lift of 1. A height below two radii gives 0, and the
    // capsule becomes a sphere.
    const float segment = height - 2 * radius > 0 ? height - 2 * radius : 0;
    auto* shape = new btCapsuleShapeZ(radius, segment);
    // The entry keeps the requested height and not the segment, so the same request finds it
    // again.
    m_shapes.Add({1, radius, height, shape, radius + segment / 2});
    return shape;
}

btConvexShape* CCollideScene::GetBoxShape(float radius, float height) {
    // This is the side of the square that fits inside a circle of the given radius: radius 1 gives
    // a side of about 1.414. The cache key uses this width, so lookup and entry have to agree on
    // it.
    const float width = radius * 1.4142135f;
    if (btConvexShape* found = FindShape(2, width, height))
        return found;
    auto* shape = new btBoxShape(btVector3(width / 2, width / 2, height / 2));
    m_shapes.Add({2, width, height, shape, height / 2});
    return shape;
}

btConvexShape* CCollideScene::GetCylinderShape(float radius, float height) {
    if (btConvexShape* found = FindShape(3, radius, height))
        return found;
    // Bullet takes half extents, hence the halved height beside the full radius.
    auto* shape = new btCylinderShapeZ(btVector3(radius, radius, height / 2));
    m_shapes.Add({3, radius, height, shape, height / 2});
    return shape;
}

// The height of a shape's centre above its lowest point, as stored when it was made. Spheres are
// stored with 0, and a shape that is not in the cache gives 0 too.
float CCollideScene::GetShapeLift(const btConvexShape* shape) const {
    for (const ShapeEntry& entry : m_shapes)
        if (entry.shape == shape)
            return entry.lift;
    return 0;
}
