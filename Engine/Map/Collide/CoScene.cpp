// The collision scene: its world, fixed steps, callbacks, batches and the
// colliders' deferred work.

#include "Engine/Map/Collide/CoScene.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoDebug.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Guards the creation and release of worlds, which share the kit's memory.
constinit CCriticalSection s_collideWorldLock;

// Physics heights with z turned over: times 32, -468.75 and 937.5 are the game heights 15000 and
// -30000.
constexpr float SCENE_DEFAULT_LOW_Z = -468.75f;
constexpr float SCENE_DEFAULT_HIGH_Z = 937.5f;
constexpr float SCENE_BROADPHASE_BORDER = 192.0f;
constexpr float SCENE_MAP_INSET = 3.0f;
// Broadphase handles beyond the static models, and the most of any scene.
constexpr unsigned SCENE_COLLIDER_HANDLES = 4096;
constexpr unsigned SCENE_HANDLES_MAX = 1u << 20;
// Time comparisons of the accumulator allow for float frame times.
constexpr double SCENE_TIME_EPSILON = 1.0e-6;

// Bodies carry their layer in the kit's user index; the broadphase asks
// the layer table before it makes a pair.
struct CollideLayerFilter final : btOverlapFilterCallback {
    // Once installed, this answer replaces the kit's own group and mask test for pairs. A proxy
    // without an object lets the pair through.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* first = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* second = static_cast<const btCollisionObject*>(b->m_clientObject);
        if (!first || !second)
            return true;
        return CollideLayersCollide(static_cast<uint32_t>(first->getUserIndex()),
                                    static_cast<uint32_t>(second->getUserIndex()));
    }
};

bool SceneLayerIn(uint32_t layer, std::initializer_list<uint32_t> set) {
    for (const uint32_t member : set)
        if (member == layer)
            return true;
    return false;
}

// The rules are written for one order of the arguments, so CollideLayersCollide asks both ways:
// (2, 9) finds nothing here, while (9, 2) matches.
bool SceneLayersOneWay(uint32_t a, uint32_t b) {
    if (SceneLayerIn(a, {4, 5, 11, 12, 13, 14}))
        return b >= 1 && b <= 8;
    if (a == 9)
        return SceneLayerIn(b, {1, 2, 6, 7});
    if (a == 10)
        return b == 2;
    if (a == 3)
        return b == 1 || b == 2;
    return false;
}

// Bodies that move go in as rigid bodies so that the world integrates them.
void SceneAddToWorld(btDiscreteDynamicsWorld* world, btCollisionObject* body) {
    // The upcast gives null for objects that are not rigid bodies. A kinematic body does not count
    // as static here, so it takes the first branch too.
    btRigidBody* rigid = btRigidBody::upcast(body);
    if (rigid && !rigid->isStaticObject())
        world->addRigidBody(rigid);
    else
        world->addCollisionObject(body, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
}

// The kit's first contact point between two bodies: the dynamic side (the
// second body when both are) hears of the other, its hit record filled.
void SceneContactStarted(btPersistentManifold* const& manifold) {
    const btCollisionObject* bodies[2] = {manifold->getBody0(), manifold->getBody1()};
    const CCollideEntity* entities[2];
    for (unsigned i = 0; i < 2; ++i) {
        entities[i] = static_cast<const CCollideEntity*>(bodies[i]->getUserPointer());
        if (!entities[i])
            return;
    }
    const unsigned receiver = entities[1]->layer == COLLIDE_LAYER_DYNAMIC   ? 1
                              : entities[0]->layer == COLLIDE_LAYER_DYNAMIC ? 0
                                                                            : 2;
    if (receiver == 2 || !entities[receiver]->collider || manifold->getNumContacts() == 0)
        return;
    const unsigned other = 1 - receiver;
    const btManifoldPoint& point = manifold->getContactPoint(0);
    // The normal points from the second body to the first.
    btVector3 normal = receiver == 0 ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    CollideHit hit = {};
    hit.layer = entities[other]->layer;
    hit.objectId = hit.layer == COLLIDE_LAYER_PROP ? entities[other]->objectId : 0;
    // The position is the receiver's own origin, while the contact lies on the other body: the
    // point on B when the receiver is body 0, the point on A otherwise. The normal chosen above
    // likewise points from the other body towards the receiver.
    const Coord3f at = CollideFromPhysics(CollideCoord(bodies[receiver]->getWorldTransform().getOrigin()));
    const Coord3f contact = CollideFromPhysics(CollideCoord(receiver == 0 ? point.m_positionWorldOnB : point.m_positionWorldOnA));
    hit.position = {at.x, at.y, at.z, 0};
    hit.contact = {contact.x, contact.y, contact.z, 0};
    hit.normal = CollideDirectionFromPhysics(CollideCoord(normal));
    hit.collider = nullptr;
    entities[receiver]->collider->OnContact(hit);
}

// Contacts of dynamic bodies with characters and keyframed bodies are
// reported but get no response.
class CollideDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // What is withheld is the push alone. The pair still makes its contact points, which is what
    // sets off SceneContactStarted. Both orders are tested because either body may come first.
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override {
        const uint32_t a = static_cast<uint32_t>(body0->getUserIndex());
        const uint32_t b = static_cast<uint32_t>(body1->getUserIndex());
        const auto disabled = [](uint32_t dynamic, uint32_t other) {
            return dynamic == COLLIDE_LAYER_DYNAMIC && other < COLLIDE_LAYERS && (0xF6u & CollideLayerBit(other));
        };
        if (disabled(a, b) || disabled(b, a))
            return false;
        return btCollisionDispatcher::needsResponse(body0, body1);
    }
};

unsigned TerrainTileCount(CMap* map) {
    const auto* terrain = dynamic_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    if (!terrain)
        return 0;
    const Coord2u chunks = terrain->GetChunkDims();
    return chunks.x * chunks.y;
}

}  // namespace

// Layer 0 meets everything. The answer is the same for either order, which the broadphase filter
// needs since it is given its two proxies in no order of layer.
bool CollideLayersCollide(uint32_t a, uint32_t b) {
    if (a == 0 || b == 0)
        return true;
    return SceneLayersOneWay(a, b) || SceneLayersOneWay(b, a);
}

// ---- The scene ----

CCollideScene::CCollideScene() {
    m_notifyArray.SetChunk(8);
    m_batchEntityArray.SetChunk(64);
}

// Colliders go before the models, the models before the shapes, and the world last. The cleanup
// and refresh lists must have been worked off by then, as DetachAllColliders does.
CCollideScene::~CCollideScene() {
    StopBlockListening();
    MemDelete(m_debug);
    ASSERT(!IsAdvancing());
    ASSERT(!m_cleanup.Count());
    ASSERT(!m_refresh.Count());
    // Nothing in this loop takes the collider off the list, so it ends only if a collider unlinks
    // itself as it is destroyed.
    while (m_awake.Count())
        MemDelete(m_awake.Top());
    while (m_sleeping.Count())
        MemDelete(m_sleeping.Top());
    ASSERT(m_batchRefCount == 0);
    CCriticalSectionScope scope(s_collideWorldLock);
    DestroyModels();
    for (const ShapeEntry& entry : m_shapes)
        delete entry.shape;
    m_shapes.Clear();
    m_geoStore.Clear();
    if (m_world) {
        // The world goes first because its destructor still uses the broadphase and the dispatcher
        // to drop the objects left in it. The filter and the ghost callback outlive the
        // broadphase, whose pair cache points at them.
        delete m_world->world;
        delete m_world->solver;
        delete m_world->broadphase;
        delete m_world->dispatcher;
        delete m_world->configuration;
        delete m_world->filter;
        delete m_world->ghostPairs;
        MemDelete(m_world);
        m_world = nullptr;
    }
}

// Keeps three boxes in physics units. The broadphase box is the world widened by 192 on all sides;
// the map box, to which queries are clipped, is drawn in by 3 in x and y but not in z. A world and
// map from 0 to 1000 in x give -192 to 1192 for the broadphase and 3 to 997 for queries.
void CCollideScene::SetBounds(const float worldMin[3], const float worldMax[3], const float mapMin[3],
                              const float mapMax[3]) {
    for (unsigned i = 0; i < 3; ++i) {
        m_worldMin[i] = worldMin[i];
        m_worldMax[i] = worldMax[i];
        m_broadMin[i] = worldMin[i] - SCENE_BROADPHASE_BORDER;
        m_broadMax[i] = worldMax[i] + SCENE_BROADPHASE_BORDER;
        const float inset = i < 2 ? SCENE_MAP_INSET : 0.0f;
        m_mapMin[i] = mapMin[i] + inset;
        m_mapMax[i] = mapMax[i] - inset;
    }
}

// Needs SetBounds and m_bodyCapacity first, since the sweep takes its extent and its number of
// handles once, at construction. A second call does nothing.
void CCollideScene::CreateWorld() {
    if (m_world)
        return;
    CCriticalSectionScope scope(s_collideWorldLock);
    m_world = MemNew<CollideSceneWorld>(MemCategoryGetCollide());
    // The kit's pools fall back to the heap when they run out.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    m_world->configuration = new btDefaultCollisionConfiguration(pools);
    m_world->dispatcher = new CollideDispatcher(m_world->configuration);
    // The sweep keeps a fixed table of handles: room for the static models
    // the load asked for and for the colliders of a busy map.
    m_world->broadphase = new bt32BitAxisSweep3(btVector3(m_broadMin[0], m_broadMin[1], m_broadMin[2]),
                                                btVector3(m_broadMax[0], m_broadMax[1], m_broadMax[2]),
                                                m_bodyCapacity);
    m_world->solver = new btSequentialImpulseConstraintSolver();
    m_world->world =
        new btDiscreteDynamicsWorld(m_world->dispatcher, m_world->broadphase, m_world->solver, m_world->configuration);
    // The world adds no gravity of its own, so a fall has to come from the velocities or forces
    // that bodies are given.
    m_world->world->setGravity(btVector3(0, 0, 0));
    btContactSolverInfo& info = m_world->world->getSolverInfo();
    info.m_numIterations = 2;
    info.m_tau = 0.6f;
    info.m_damping = 1.0f;
    m_world->filter = new CollideLayerFilter();
    m_world->world->getPairCache()->setOverlapFilterCallback(m_world->filter);
    // The kit needs this callback to keep the overlap lists of ghost objects up to date.
    m_world->ghostPairs = new btGhostPairCallback();
    m_world->world->getPairCache()->setInternalGhostPairCallback(m_world->ghostPairs);
    // The kit has one hook for every world; it finds the scene through the bodies.
    gContactStartedCallback = SceneContactStarted;
}

// False comes only from a missing chunk and before the world exists, so the caller can go on with
// LoadWithoutChunk on the same scene.
bool CCollideScene::Load(CMap* map, const float requestedRect[4], IPackFile* pack) {
    ASSERT(pack);
    m_map = map;
    const MapRect rect = map->GetMapRect();
    const float mapRect[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    float load[4] = {mapRect[0], mapRect[1], mapRect[2], mapRect[3]};
    // The requested rectangle is cut to the map's. If nothing is left it is ignored and the whole
    // map is loaded: 150 to 200 on a map from 0 to 100 gives x0 = 150 and x1 = 100, which fails
    // the test below.
    if (requestedRect) {
        const float x0 = requestedRect[0] > mapRect[0] ? requestedRect[0] : mapRect[0];
        const float y0 = requestedRect[1] > mapRect[1] ? requestedRect[1] : mapRect[1];
        const float x1 = requestedRect[2] < mapRect[2] ? requestedRect[2] : mapRect[2];
        const float y1 = requestedRect[3] < mapRect[3] ? requestedRect[3] : mapRect[3];
        if (x1 > x0 && y1 > y0) {
            load[0] = x0, load[1] = y0, load[2] = x1, load[3] = y1;
        }
    }
    const auto* chunk = static_cast<const PackMapCollideV14*>(
        MapLockChunk(pack, MAP_CHUNK_HAVK, MAP_HAVK_VERSION, sizeof(PackMapCollideV14)));
    if (!chunk)
        return false;
    for (unsigned i = 0; i < 4; ++i)
        m_loadRect[i] = load[i];
    float worldMin[3] = {chunk->boundsMin[0], chunk->boundsMin[1], chunk->boundsMin[2]};
    float worldMax[3] = {chunk->boundsMax[0], chunk->boundsMax[1], chunk->boundsMax[2]};
    // The rectangle is in game units and is divided down; the heights come from the chunk, which
    // is already in physics units.
    float mapMin[3] = {load[0] / COLLIDE_UNITS, load[1] / COLLIDE_UNITS, worldMin[2]};
    float mapMax[3] = {load[2] / COLLIDE_UNITS, load[3] / COLLIDE_UNITS, worldMax[2]};
    const bool absent = worldMin[0] == 0 && worldMin[1] == 0 && worldMin[2] == 0;
    // Bounds that cannot hold a world are treated as absent.
    bool usable = !absent;
    // A NaN fails these comparisons too. One bad axis is enough to replace the bounds on all
    // three.
    for (unsigned i = 0; i < 3 && usable; ++i)
        usable = DATA_CHECK_OK(worldMin[i] < worldMax[i] && worldMin[i] > -1.0e6f && worldMax[i] < 1.0e6f,
                               "havk: world bounds axis %u from %f to %f", i, worldMin[i], worldMax[i]);
    if (!usable) {
        worldMin[0] = mapRect[0] / COLLIDE_UNITS, worldMin[1] = mapRect[1] / COLLIDE_UNITS;
        worldMax[0] = mapRect[2] / COLLIDE_UNITS, worldMax[1] = mapRect[3] / COLLIDE_UNITS;
        worldMin[2] = mapMin[2] = SCENE_DEFAULT_LOW_Z;
        worldMax[2] = mapMax[2] = SCENE_DEFAULT_HIGH_Z;
    }
    SetBounds(worldMin, worldMax, mapMin, mapMax);
    // Integer halves of the model counts: 100 tiles, 1000 obstacle, 600 prop and 50 zone models
    // give 4096 + 100 + 500 + 300 + 25 = 5021 handles.
    m_bodyCapacity = SCENE_COLLIDER_HANDLES + TerrainTileCount(map) + chunk->obsModelCount / 2 +
                     chunk->propModelCount / 2 + chunk->zoneModelCount / 2;
    m_bodyCapacity = m_bodyCapacity < SCENE_HANDLES_MAX ? m_bodyCapacity : SCENE_HANDLES_MAX;
    CreateWorld();
    CreatePools(TerrainTileCount(map), chunk->obsModelCount, chunk->propModelCount, chunk->zoneModelCount);
    BeginBatch();
    LoadTerrainModels(map);
    const uint32_t base = m_geoStore.AddChunk(*chunk, nullptr);
    LoadChunkModels(*chunk, base, map->GetTransform());
    EndBatch();
    // The chunk's memory is read up to and including LoadChunkModels, so the unlock has to come
    // after it.
    pack->UnlockChunk(MAP_CHUNK_HAVK);
    return true;
}

// The fallback without collision data: world and map box both start from the map rectangle with
// the default heights, and terrain is the one kind of model loaded.
void CCollideScene::LoadWithoutChunk(CMap* map) {
    m_map = map;
    const MapRect rect = map->GetMapRect();
    m_loadRect[0] = rect.x0, m_loadRect[1] = rect.y0, m_loadRect[2] = rect.x1, m_loadRect[3] = rect.y1;
    const float low[3] = {rect.x0 / COLLIDE_UNITS, rect.y0 / COLLIDE_UNITS, SCENE_DEFAULT_LOW_Z};
    const float high[3] = {rect.x1 / COLLIDE_UNITS, rect.y1 / COLLIDE_UNITS, SCENE_DEFAULT_HIGH_Z};
    SetBounds(low, high, low, high);
    m_bodyCapacity = SCENE_COLLIDER_HANDLES + TerrainTileCount(map);
    CreateWorld();
    CreatePools(TerrainTileCount(map), 0, 0, 0);
    BeginBatch();
    LoadTerrainModels(map);
    EndBatch();
}

// Batches nest. Bodies added meanwhile wait in the array, unseen by queries and steps, until the
// outermost EndBatch puts them into the world.
void CCollideScene::BeginBatch() {
    if (m_batchRefCount == 0)
        ASSERT(m_batchEntityArray.Count() == 0);
    ++m_batchRefCount;
}

void CCollideScene::EndBatch() {
    ASSERT(m_batchRefCount > 0);
    if (--m_batchRefCount != 0)
        return;
    for (btCollisionObject* body : m_batchEntityArray)
        SceneAddToWorld(m_world->world, body);
    m_batchEntityArray.Clear();
}

// Waiting bodies count as well, so a batch cannot overrun the broadphase's table when it ends.
// With a capacity of 4096 a body is still taken at a count of 4094 and refused at 4095. On false
// the body has not been added anywhere.
bool CCollideScene::AddBody(btCollisionObject* body) {
    const unsigned count = static_cast<unsigned>(m_world->world->getNumCollisionObjects()) + m_batchEntityArray.Count();
    if (!DATA_CHECK_OK(count + 1 < m_bodyCapacity, "collision scene: more than %u bodies", m_bodyCapacity))
        return false;
    if (m_batchRefCount > 0) {
        m_batchEntityArray.Add(body);
        return true;
    }
    SceneAddToWorld(m_world->world, body);
    return true;
}

// Hiding the open batches for one call sends this body straight into the world; those already
// waiting stay where they are.
bool CCollideScene::AddBodyNow(btCollisionObject* body) {
    const int batches = m_batchRefCount;
    m_batchRefCount = 0;
    const bool added = AddBody(body);
    m_batchRefCount = batches;
    return added;
}

void CCollideScene::RemoveBody(btCollisionObject* body) {
    // Without a broadphase handle the body is not in the world, and there is nothing to take out.
    if (body->getBroadphaseHandle())
        m_world->world->removeCollisionObject(body);
    // While the scene is locked the refresh list waits for a later pass, such as the one in
    // AdvanceSteps.
    if (!IsLocked())
        ProcessRefreshList();
}

// Bodies still waiting in a batch are not counted.
unsigned CCollideScene::GetBodyCount() const {
    return m_world ? static_cast<unsigned>(m_world->world->getNumCollisionObjects()) : 0;
}

void CCollideScene::GetMapBoundsPhysics(Coord3f* min, Coord3f* max) const {
    *min = {m_mapMin[0], m_mapMin[1], m_mapMin[2]};
    *max = {m_mapMax[0], m_mapMax[1], m_mapMax[2]};
}

namespace {
// Negating z swaps its ends, so the game minimum comes from the physics maximum: heights from
// -468.75 to 937.5 become -30000 to 15000.
void SceneBoundsToGame(const float min[3], const float max[3], float out[6]) {
    out[0] = min[0] * COLLIDE_UNITS, out[1] = min[1] * COLLIDE_UNITS, out[2] = -max[2] * COLLIDE_UNITS;
    out[3] = max[0] * COLLIDE_UNITS, out[4] = max[1] * COLLIDE_UNITS, out[5] = -min[2] * COLLIDE_UNITS;
}
}  // namespace

void CCollideScene::GetMapBounds(float out[6]) const { SceneBoundsToGame(m_mapMin, m_mapMax, out); }
void CCollideScene::GetWorldBounds(float out[6]) const { SceneBoundsToGame(m_worldMin, m_worldMax, out); }

// ---- Steps ----

void CCollideScene::AddCallback(ICollideSceneCallback* callback, int priority) {
    unsigned index = 0;
    for (; index < m_notifyArray.Count(); ++index) {
        ASSERT(m_notifyArray[index].callback != callback);
        if (m_notifyArray[index].priority > priority)
            break;
    }
    // The search stopped at the insertion point, so the rest of the array needs its own check for
    // duplicates.
    for (unsigned rest = index; rest < m_notifyArray.Count(); ++rest)
        ASSERT(m_notifyArray[rest].callback != callback);
    m_notifyArray.InsertAt(index) = {callback, priority};
}

void CCollideScene::RemoveCallback(ICollideSceneCallback* callback) {
    unsigned index = 0;
    while (index < m_notifyArray.Count() && m_notifyArray[index].callback != callback)
        ++index;
    ASSERT(index != m_notifyArray.Count());
    m_notifyArray.RemoveAt(index);
}

// While queueing is on, notices wait for EndNotify, so owners hear of a world step after it rather
// than from inside it.
void CCollideScene::QueueNotify(const ColliderNotifyRecord& record) {
    if (!m_notifyQueueing) {
        CCollider::Deliver(record);
        return;
    }
    m_notifyQueue.Add(record);
}

// Sends the notices in the order they were posted. A record with a null owner was already sent by
// FlushOwner and is passed over.
void CCollideScene::EndNotify() {
    m_notifyQueueing = false;
    // Owners may post more while they hear; those are delivered at once.
    for (unsigned i = 0; i < m_notifyQueue.Count(); ++i)
        if (m_notifyQueue[i].owner)
            CCollider::Deliver(m_notifyQueue[i]);
    m_notifyQueue.Clear();
}

void CCollideScene::FlushOwner(IColliderNotify* owner) {
    for (ColliderNotifyRecord& record : m_notifyQueue)
        if (record.owner == owner) {
            // Copied and struck out before delivery, so that neither a flush from within the
            // owner's handler nor EndNotify sends it a second time.
            const ColliderNotifyRecord now = record;
            record.owner = nullptr;
            CCollider::Deliver(now);
        }
}

namespace {
// The first match is enough, because the two schedulers unlink a collider before they add it. One
// that is not listed is no error.
void SceneUnlink(TArray<CCollider*>* list, CCollider* collider) {
    for (unsigned i = 0; i < list->Count(); ++i)
        if ((*list)[i] == collider) {
            list->RemoveAt(i);
            return;
        }
}
}  // namespace

// Also moves a collider that is already awake. A platform goes ahead of earlier platforms too:
// with P1, A in the list, adding platform P2 gives P2, P1, A.
void CCollideScene::ScheduleAwake(CCollider* collider) {
    SceneUnlink(&m_sleeping, collider);
    SceneUnlink(&m_awake, collider);
    // Platforms step before what rides on them.
    if (collider->IsMovingPlatform())
        m_awake.InsertAt(0) = collider;
    else
        m_awake.Add(collider);
}

void CCollideScene::ScheduleSleep(CCollider* collider) {
    SceneUnlink(&m_awake, collider);
    SceneUnlink(&m_sleeping, collider);
    m_sleeping.Add(collider);
}

void CCollideScene::ScheduleRefresh(CCollider* collider) {
    for (CCollider* present : m_refresh)
        if (present == collider)
            return;
    m_refresh.Add(collider);
}

// Goes straight into the world, even while a batch is open.
void CCollideScene::AddPhantom(btCollisionObject* phantom) {
    m_world->world->addCollisionObject(phantom, btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
}

void CCollideScene::RemovePhantom(btCollisionObject* phantom) {
    if (phantom->getBroadphaseHandle())
        m_world->world->removeCollisionObject(phantom);
}

void CCollideScene::ProcessRefreshList() {
    // A flush may mark others; three passes settle what a step can cause.
    for (unsigned pass = 0; pass < 3 && m_refresh.Count(); ++pass) {
        // Emptied before the walk, so that colliders marked by a flush land in a fresh list for
        // the next pass and the list being walked does not change.
        TArray<CCollider*> pending(std::move(m_refresh));
        m_refresh = TArray<CCollider*>();
        for (CCollider* collider : pending)
            if (collider)
                collider->FlushVisibility();
    }
    ASSERT(!m_refresh.Count());
}

void CCollideScene::ScheduleCleanup(CCollider* collider) {
    for (CCollider* present : m_cleanup)
        if (present == collider)
            return;
    m_cleanup.Add(collider);
}

// Clears a collider out of the scene's lists and its queued notices. Cleanup and refresh entries
// turn null, which the walks skip. A queued notice stays and still reaches its owner, but with a
// null in place of this collider.
void CCollideScene::Unschedule(CCollider* collider) {
    SceneUnlink(&m_awake, collider);
    SceneUnlink(&m_sleeping, collider);
    for (unsigned i = 0; i < m_cleanup.Count(); ++i)
        if (m_cleanup[i] == collider)
            m_cleanup[i] = nullptr;
    for (unsigned i = 0; i < m_refresh.Count(); ++i)
        if (m_refresh[i] == collider)
            m_refresh[i] = nullptr;
    for (ColliderNotifyRecord& record : m_notifyQueue) {
        if (record.collider == collider)
            record.collider = nullptr;
        if (record.other == collider)
            record.other = nullptr;
    }
}

// Gets one pass, unlike the refresh list: work that schedules another cleanup while it runs trips
// the assertion below.
void CCollideScene::ProcessCleanupList() {
    TArray<CCollider*> pending(std::move(m_cleanup));
    m_cleanup = TArray<CCollider*>();
    for (CCollider* collider : pending)
        if (collider)
            collider->ProcessPending();
    ASSERT(!m_cleanup.Count());
}

// Leaves the scene marked as advancing and its notices queued. The caller has to follow with
// EndNotify, clear the flag and then run the cleanup and refresh lists, as AdvanceSteps and
// DetachAllColliders do.
void CCollideScene::StepWorld() {
    m_flags |= FLAG_ADVANCING;
    BeginNotify();
    // Keyframed bodies move by the velocities their colliders gave them; the
    // kit reads their velocities back from the move.
    for (CCollider* collider : m_awake) {
        if (collider->GetKind() != COLLIDER_TYPE_KEYFRAMED || !collider->GetBody())
            continue;
        btRigidBody* body = btRigidBody::upcast(collider->GetBody());
        if (!body || !body->isKinematicObject() || !body->getBroadphaseHandle())
            continue;
        btTransform next;
        btTransformUtil::integrateTransform(body->getWorldTransform(), body->getLinearVelocity(),
                                            body->getAngularVelocity(), COLLIDE_STEP_SECONDS, next);
        body->setWorldTransform(next);
    }
    // With 0 substeps the kit advances once by exactly this time and keeps no remainder; the
    // accumulator is the scene's own pair, m_currentTime and m_stepTime.
    m_world->world->stepSimulation(COLLIDE_STEP_SECONDS, 0, COLLIDE_STEP_SECONDS);
    m_stepTime += COLLIDE_STEP_SECONDS;
    UpdateTrackedBodies();
    CheckBorder();
}

void CCollideScene::CheckBorder() {
    // Colliders whose bodies left the broadphase's extent tell their owners,
    // who decide what becomes of them.
    const btVector3 low(m_broadMin[0], m_broadMin[1], m_broadMin[2]);
    const btVector3 high(m_broadMax[0], m_broadMax[1], m_broadMax[2]);
    for (unsigned i = 0; i < m_awake.Count(); ++i) {
        const btCollisionObject* body = m_awake[i]->GetBody();
        if (!body)
            continue;
        btVector3 min, max;
        // Tests the whole bounding box, so a body that sticks out on one side already counts as
        // outside.
        body->getCollisionShape()->getAabb(body->getWorldTransform(), min, max);
        const bool inside = min.x() >= low.x() && min.y() >= low.y() && min.z() >= low.z() && max.x() <= high.x() &&
                            max.y() <= high.y() && max.z() <= high.z();
        // The owner hears of the crossing, not of every step outside.
        auto* entity = static_cast<CCollideEntity*>(body->getUserPointer());
        // For inside, outside, outside, inside, outside the owner hears twice: coming back in
        // resets the flag, and the next exit counts anew.
        const bool crossed = !inside && !entity->outsideBorder;
        entity->outsideBorder = !inside;
        if (crossed)
            m_awake[i]->OnBroadphaseBorder();
    }
}

// Runs as many fixed steps as the frame time has made due and carries the rest over. With both
// clocks level, a frame of 2.5 steps runs two and leaves half a step for the next call. True when
// at least one step ran.
bool CCollideScene::AdvanceSteps(float frameSeconds) {
    ASSERT(m_world);
    const uint32_t before = m_stepCount;
    m_flags |= FLAG_ADVANCING;
    // The first turn of the loop ends this again at once, so cleanup and refresh are worked off
    // even in a frame without a step.
    BeginNotify();
    if (frameSeconds > 0)
        m_currentTime += frameSeconds;
    for (;;) {
        // Closes the step before, in a fixed order: owners hear their notices, the scene stops
        // counting as advancing, then deferred cleanup and visibility run. The time test comes
        // after this, so the last step is closed as well.
        EndNotify();
        m_flags &= ~FLAG_ADVANCING;
        ProcessCleanupList();
        ProcessRefreshList();
        // Summed float frame times can fall a hair short of a full step; the epsilon lets that
        // step run now rather than a frame late.
        if (m_stepTime + COLLIDE_STEP_SECONDS > m_currentTime + SCENE_TIME_EPSILON)
            break;
        // Raised before the callbacks, so that listeners and colliders are given the number of the
        // step under way.
        ++m_stepCount;
        for (unsigned i = 0; i < m_notifyArray.Count(); ++i)
            m_notifyArray[i].callback->OnStepBegin(COLLIDE_STEP_MILLISECONDS, m_stepCount);
        // Colliders that leave or go during their step do so after it.
        m_flags |= FLAG_STEPPING;
        const float time = static_cast<float>(m_stepTime);
        // The count is read anew on each turn, so a collider appended during the walk takes its
        // step in the same walk.
        for (unsigned i = 0; i < m_awake.Count(); ++i)
            m_awake[i]->Step(time, m_stepCount);
        m_flags &= ~FLAG_STEPPING;
        for (unsigned i = 0; i < m_notifyArray.Count(); ++i)
            m_notifyArray[i].callback->OnStepColliders(COLLIDE_STEP_MILLISECONDS, m_stepCount);
        StepWorld();
    }
    // The debug side gets the steps of this call as one stretch of time.
    if (m_debug && m_stepCount != before)
        m_debug->Step(static_cast<float>(m_stepCount - before) * COLLIDE_STEP_SECONDS);
    return m_stepCount != before;
}

// Runs one last world step and settles what it caused, shuts down awake and sleeping colliders
// alike, then settles what the shutdowns left behind. It must not be called during a step.
void CCollideScene::DetachAllColliders() {
    ASSERT(!IsAdvancing());
    StepWorld();
    EndNotify();
    m_flags &= ~FLAG_ADVANCING;
    ProcessCleanupList();
    ProcessRefreshList();
    // A copy, because a shutdown may take colliders off the scene's lists during the walk.
    TArray<CCollider*> colliders(m_awake);
    for (CCollider* collider : m_sleeping)
        colliders.Add(collider);
    for (CCollider* collider : colliders)
        collider->Shutdown();
    m_flags |= FLAG_ADVANCING;
    BeginNotify();
    EndNotify();
    m_flags &= ~FLAG_ADVANCING;
    ProcessCleanupList();
    ProcessRefreshList();
    // The extra step moved the step clock without any frame time. Levelling the clocks keeps
    // AdvanceSteps from waiting until frame time has caught up.
    m_currentTime = m_stepTime;
}

// ---- Module entry points ----

IMapModule* CollideModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* scene = MemNew<CCollideScene>(MemCategoryGetCollide());
    // The pack is tested first because Load asserts on it. Either way a scene with a world comes
    // back, if need be with terrain as its only models.
    if (!pack || !scene->Load(map, nullptr, pack))
        scene->LoadWithoutChunk(map);
    return scene;
}

void CollideModuleDestroy(IMapModule* module) { MemDelete(static_cast<CCollideScene*>(module)); }

namespace {
// Copies nothing and reports success.
bool CollideModuleCopy(const uint32_t*, IPackFile*, IPackFile*) { return true; }
// Both load paths look up the terrain module for the tile count and the terrain models, so it has
// to exist before this one.
constexpr uint32_t COLLIDE_DEPENDENCIES = MapModuleBit(MAP_MODULE_PARAMS) | MapModuleBit(MAP_MODULE_TERRAIN);
}  // namespace

const MapModuleInfo COLLIDE_MODULE_INFO = {
    MAP_MODULE_COLLIDE, u"Collide", 0x7, {COLLIDE_DEPENDENCIES, COLLIDE_DEPENDENCIES, COLLIDE_DEPENDENCIES},
    CollideModuleCreate, CollideModuleDestroy, CollideModuleCopy};

// The cast holds because CollideModuleCreate makes a CCollideScene and nothing else.
CCollideScene* CollideGetScene() { return static_cast<CCollideScene*>(MapThunkGetCollide()); }
