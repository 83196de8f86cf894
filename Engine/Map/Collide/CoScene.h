#pragma once
// The collision scene: the physics world of one loaded map, the module
// object of the map module "Collide" (id 2). It steps its world in fixed
// steps of 0.04 s on its own accumulator whatever the frame time, runs the
// registered callbacks and the awake colliders around every step, and does
// what colliders ask for during a step (owner notifications, leaving,
// release) between steps. The world has no gravity, a two-iteration solver
// and the layer table of CollideLayersCollide as its overlap filter.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Collide/CoCollider.h"
#include "Engine/Map/Collide/CoGeoStore.h"
#include "Engine/Map/Collide/CoManifest.h"
#include "Engine/Map/Collide/CoTransform.h"
#include "Engine/Map/Collide/CoTypes.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapQueries.h"

class CMap;
class CCollider;
class CCollideDebug;
class CCollideScene;
class CTrnTerrain;
class IPackFile;
class btCollisionObject;
class btCollisionShape;
class btConvexShape;
struct CollideSceneWorld;
struct CollideModelPools;

class CModelProp;
class CModelTerrain;
class CModelZone;
class CModelObstacle;

// What every body of the scene points to: its layer, the object it stands
// for and, for meshes, the geometry state that gives its surfaces. The
// static models (CoModels.h) and the colliders' records derive from it;
// the accessors tell a hit's owner apart without a cast.
struct CCollideEntity {
    CCollideEntity() = default;
    CCollideEntity(const CCollideEntity&) = delete;
    CCollideEntity& operator=(const CCollideEntity&) = delete;
    virtual ~CCollideEntity() = default;
    // The owner's layer: a model's class layer even when its body stands on
    // layer 15 for want of a shape.
    virtual uint32_t GetCollisionLayer() const { return layer; }
    // A static body left the broadphase's extent (logged by the models).
    virtual void OnBroadphaseBorder() {}
    virtual CCollider* GetCollider() const { return collider; }
    virtual CModelProp* GetModelProp() { return nullptr; }
    virtual CModelTerrain* GetModelTerrain() { return nullptr; }
    virtual CModelZone* GetModelZone() { return nullptr; }
    virtual CModelObstacle* GetModelObstacle() { return nullptr; }

    uint32_t layer = 0;
    uint64_t objectId = 0;
    const CollideGeometry* geometry = nullptr;
    uint64_t sequence = 0;
    CCollider* collider = nullptr;
    btCollisionObject* body = nullptr;
    TArray<float> heights;                    // a terrain tile's copy, physics units
    bool outsideBorder = false;               // a collider's body past the broadphase's extent
    // Debug colour (0xAARRGGBB) of props and obstacles, from the order they
    // were made in.
    uint32_t colour = 0;
    // Props: the pose the chunk gave (physics), the scale, the state asked
    // for and the one the body was built in; blockers held when the built
    // state is not the first one.
    Coord3f position = {0, 0, 0};
    Quaternion rotation = {0, 0, 0, 1};
    float scale = 1.0f;
    uint64_t initialSequence = 0;
    uint64_t askedSequence = 0;
    bool hasBlockers = false;
    bool taken = false;  // out of the static world, carried by a keyframed collider
};

// A moving platform's frames, as the keyframed colliders give them: its
// body now, its body interpolated for rendering, and its own target.
enum CollidePlatformFrame : uint32_t {
    COLLIDE_FRAME_CURRENT = 0,
    COLLIDE_FRAME_INTERPOLATED = 1,
    COLLIDE_FRAME_STORED = 2,
};
class ICollidePlatform {
public:
    virtual CoTransform GetPlatformTransform(CollidePlatformFrame frame) const = 0;

protected:
    ~ICollidePlatform() = default;
};

// Animation states of props: the default one (also obstacles') and a
// second built-in one, neither needing collision of its own.
constexpr uint64_t COLLIDE_STATE_DEFAULT = 0x0000002CDF07C8BAull;
constexpr uint64_t COLLIDE_STATE_SECOND = 0x0000002B9E7718CFull;

class CCollideScene final : public IMapCollide, private IBlockListener {
public:
    CCollideScene();
    ~CCollideScene() override;
    CCollideScene(const CCollideScene&) = delete;
    CCollideScene& operator=(const CCollideScene&) = delete;

    // Loads the static world from the map's 'havk' chunk; false without one.
    bool Load(CMap* map, const float requestedRect[4], IPackFile* pack);
    // Default bounds and terrain only.
    void LoadWithoutChunk(CMap* map);

    // Steps the world up to the frame's time; true when a step ran. The
    // map frame's Advance runs it and drops the answer.
    bool AdvanceSteps(float frameSeconds);
    void Advance(float elapsed) override { (void)AdvanceSteps(elapsed); }
    // One last step, then every collider leaves.
    void DetachAllColliders();
    bool IsAdvancing() const { return m_flags & FLAG_ADVANCING; }
    // Advancing, or inside the colliders' steps: leaving and release wait.
    bool IsLocked() const { return m_flags & (FLAG_ADVANCING | FLAG_STEPPING); }
    uint32_t GetStepCount() const { return m_stepCount; }
    // Seconds of world time: the current time and the time of the last step.
    double GetCurrentTime() const { return m_currentTime; }
    double GetStepTime() const { return m_stepTime; }

    void AddCallback(ICollideSceneCallback* callback, int priority);
    void RemoveCallback(ICollideSceneCallback* callback);

    void BeginBatch();
    void EndBatch();
    // False (logged) when the broadphase has no room left.
    bool AddBody(btCollisionObject* body);
    // Into the world now, even inside a batch.
    bool AddBodyNow(btCollisionObject* body);
    // Out of the world when it is in it; never batched.
    void RemoveBody(btCollisionObject* body);

    const float* GetLoadRect() const { return m_loadRect; }
    CMap* GetMap() const { return m_map; }
    // {min x, min y, min z, max x, max y, max z}, game units.
    void GetMapBounds(float out[6]) const;
    void GetWorldBounds(float out[6]) const;
    // Physics units.
    void GetMapBoundsPhysics(Coord3f* min, Coord3f* max) const;

    CCollideGeoStore& GetGeoStore() { return m_geoStore; }
    // The collision model manifest: which geometry file holds each model
    // file's collision.
    CCollideGeoFileCache& GetGeoFileCache() { return m_geoFiles; }
    // From now on the manifest is keyed by its records' own model strings.
    void SetModelGeometryFlag();
    bool GetModelGeometryFlag() const { return m_flags & FLAG_MODEL_GEOMETRY; }
    // The collision of a model file: its geometry, loaded into the store
    // from the file the manifest names; null when there is none.
    const CollideGeometry* FindModelGeometry(const char16_t* modelFile);
    // The static models' entities, for tests and tools that walk them.
    unsigned GetEntityCount() const { return m_entities.Count(); }
    const CCollideEntity& GetEntity(unsigned index) const { return *m_entities[index]; }
    unsigned GetBodyCount() const;
    CollideSceneWorld* GetWorld() { return m_world; }

    // Primitive shapes shared by every caller; owned by the scene.
    btConvexShape* GetSphereShape(float radius);
    // A capsule of radius r standing on its lowest point, height h; casts
    // with it start from that point.
    btConvexShape* GetCapsuleShape(float radius, float height);
    btConvexShape* GetBoxShape(float radius, float height);
    // A cylinder of radius r standing on its base, height h.
    btConvexShape* GetCylinderShape(float radius, float height);
    // How far above its reference point a cached shape's centre lies
    // (physics units): casts move the shape's centre.
    float GetShapeLift(const btConvexShape* shape) const;
    unsigned GetShapeCacheCount() const { return m_shapes.Count(); }

    // The static world's ray cast (game units): layers from flags bits 9 to
    // 12 (props, terrain, zones, obstacles), −1 for all four.
    bool RayCast(const Coord3f& from, const Coord3f& to, uint32_t flags, CollideHit* hit);
    bool SegmentQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* hit) override;
    // A sphere of the radius cast through the static world (game units);
    // at: where the sphere's centre stops, in the world.
    bool SphereCast(const Coord3f& from, const Coord3f& to, float radius, Coord3f* at);
    // Points need no adjusting in this scene: the point unchanged, false.
    bool AdjustPoint(const CollidePoint& point, uint32_t a, uint32_t b, CollidePoint* out) const {
        (void)a;
        (void)b;
        *out = point;
        return false;
    }
    // Appends the kit memory's statistics text (no terminator).
    void GetKitMemoryStatistics(TArray<uint8_t>* out) const;

    // The surface code of a mesh hit, from the body's geometry state.
    void FillSurface(const btCollisionObject* body, CollideHit* hit) const;
    // Clips a physics segment to a box; the distance cut from the start.
    static bool ClipSegmentToBox(const Coord3f& boxMin, const Coord3f& boxMax, Coord3f* from, Coord3f* to,
                                 float* cut);

    // ---- Debug display (game units; nothing until a developer tool makes it) ----
    void CreateDebug();
    CCollideDebug* GetDebug() const { return m_debug; }
    // Text "clear" or "clr" (any case) removes every primitive.
    void DebugRemovePrimitives(const char16_t* text);
    void DebugAddPoint(const Coord3f& at, uint32_t colour, float duration);
    void DebugAddLine(const Coord3f& a, const Coord3f& b, uint32_t colour, float duration);
    void DebugAddWireSphere(const Coord3f& centre, float radius, int slices, int rings, uint32_t colour,
                            float duration);
    int GetVisualDebuggerPort() const { return 25001; }

    // ---- Sections, interpolation and limits ----
    void RegisterPlatform(uint32_t sectionId, ICollidePlatform* platform);
    // Tells every callback, in order, that a platform took the section id.
    void NotifyPlatformRegistered(uint32_t sectionId, uint64_t key);
    void UnregisterPlatform(uint32_t sectionId);
    // The prop id -> section id entries of moving platforms: kept when the
    // platform goes, so that one made again under the prop id gets its id back.
    void SetPlatformSection(uint64_t key, uint32_t sectionId);
    int FindSectionByKey(uint64_t key) const;
    // The next entry at or after the cursor, the cursor moved past it;
    // false (key 0, section -1) at the end.
    bool NextPlatformKey(unsigned* cursor, uint64_t* key, int* sectionId) const;
    ICollidePlatform* FindPlatformBySection(uint32_t sectionId) const;
    // The platform of the prop id's section, or null.
    ICollidePlatform* FindPlatformByKey(uint64_t key) const;
    // Game units: a point whose word has bits 31 and 30 set goes through
    // its platform's transform; anything else comes back unchanged.
    CollidePoint SectionPointToWorld(const CollidePoint& point) const;
    CollidePoint SectionPointToWorldInterpolated(const CollidePoint& point) const;
    // Physics units, the current transform.
    Coord3f SectionPointToWorldPhysics(const CoPoint& point) const;
    Coord3f WorldToLocalPoint(uint32_t sectionId, const Coord3f& point) const;
    Coord3f LocalToWorldDirection(uint32_t sectionId, const Coord3f& direction, bool interpolated) const;
    Coord3f WorldToLocalDirection(uint32_t sectionId, const Coord3f& direction, bool interpolated) const;
    CoTransform LocalToWorldTransform(const CoTransform& transform, bool stored) const;
    // How far the render time lies into the last step: 0 at its start, 1 at its end.
    float GetInterpolationFraction() const;
    Coord3f ExtrapolatePosition(const Coord3f& velocity, const Coord3f& position) const;
    // Bodies whose last two step transforms the scene keeps for rendering.
    void TrackBody(const btCollisionObject* body);
    void UntrackBody(const btCollisionObject* body);
    // Physics units; the body's transform if it is not tracked.
    CoTransform InterpolateBodyTransform(const btCollisionObject* body) const;
    Coord3f InterpolateBodyPosition(const btCollisionObject* body) const {
        return InterpolateBodyTransform(body).translation;
    }
    Quaternion InterpolateBodyRotation(const btCollisionObject* body) const {
        return InterpolateBodyTransform(body).rotation;
    }
    // Clamps a physics point into the map bounds; true when it was outside.
    bool ClampToMapBounds(Coord3f* point) const;
    bool IsInsideMapBounds(const CoPoint& point) const;
    // True while the terrain chunk under the game point (x, y) is in the
    // load rectangle but still waits for its block's heights.
    bool IsGroundPendingAt(const Coord3f& gamePoint) const;
    // limits[30] and limits[31] of the record are the two limits.
    void SetLimits(const float* limits);
    bool IsWithinPositionLimit(const Coord3f& gamePoint) const;
    bool IsWithinPositionLimitRaw(const Coord3f& point) const;
    bool IsWithinSecondLimit(const Coord3f& point) const;
    bool HasProp(uint64_t key) const;
    // A key no prop and no keyframed collider holds.
    uint64_t NewPropKey();
    // Keyframed colliders hold their keys here while they live, so that
    // NewPropKey never hands one out again; a key may be held more than once
    // (the server can give two colliders one).
    void HoldPropKey(uint64_t key) { ++m_heldKeys[key]; }
    void ReleasePropKey(uint64_t key);
    // ---- Static props ----
    // The prop of the key still in the static world, or null.
    CCollideEntity* FindProp(uint64_t key) const;
    // Takes a prop out of the static world (its body leaves the world) for
    // a keyframed collider to carry; null when no prop has the key.
    CCollideEntity* RemoveProp(uint64_t key);
    // Gives a taken prop back: its body returns to where the chunk put it.
    void ReturnProp(CCollideEntity* prop);
    // Asks for another animation state; true when its collision differs.
    // RefreshProps builds it.
    bool SetPropState(uint64_t key, uint64_t sequence);
    // Rebuilds every prop whose state changed or whose body no longer
    // stands where the prop is (the map's reset).
    void RefreshProps();
    unsigned GetPropCount() const { return m_props.Count(); }
    // ---- Static obstacles, by id (their record's place in the chunk) ----
    CModelObstacle* FindObstacle(uint32_t id) const;
    // Out of the static world for a keyframed collider; null when none has the id.
    CModelObstacle* RemoveObstacle(uint32_t id);
    void ReturnObstacle(CModelObstacle* obstacle);
    // Models alive in the scene's pools, by kind (terrain, obstacle, prop, zone).
    unsigned GetPooledModelCount(uint32_t layer) const;
    // The colliders whose kind bit is in the mask and whose body overlaps
    // the box {min x, min y, min z, max x, max y, max z} (game units).
    void FindCollidersInBox(uint32_t kindMask, const float box[6], TArray<CCollider*>* out);

    // The colliders' side.
    void ScheduleAwake(CCollider* collider);
    void ScheduleCleanup(CCollider* collider);
    void Unschedule(CCollider* collider);
    void ScheduleSleep(CCollider* collider);
    void ScheduleRefresh(CCollider* collider);
    void AddPhantom(btCollisionObject* phantom);
    void RemovePhantom(btCollisionObject* phantom);
    void QueueNotify(const ColliderNotifyRecord& record);
    // Delivers now every queued notification of the owner.
    void FlushOwner(IColliderNotify* owner);
    unsigned GetAwakeCount() const { return m_awake.Count(); }
    unsigned GetSleepingCount() const { return m_sleeping.Count(); }

private:
    static constexpr uint8_t FLAG_ADVANCING = 0x1;
    static constexpr uint8_t FLAG_MODEL_GEOMETRY = 0x4;
    static constexpr uint8_t FLAG_STEPPING = 0x8;

    struct CallbackEntry {
        ICollideSceneCallback* callback;
        int priority;
    };
    struct ShapeEntry {
        uint32_t kind;
        float a, b;
        btConvexShape* shape;
        float lift;
    };

    void SetBounds(const float worldMin[3], const float worldMax[3], const float mapMin[3], const float mapMax[3]);
    void CreateWorld();
    void LoadTerrainModels(CMap* map);
    // The terrain model of a chunk; false while the chunk has no heights
    // (its block not read yet).
    bool AddTerrainModel(CTrnTerrain* terrain, Coord2u chunk);
    // Blocks of a streamed map arriving: the chunks waiting for them get their models.
    void OnBlockLoaded(Coord2u) override { OnBlockArrived(); }
    void OnBlockUnloaded(Coord2u) override {}
    void OnPinnedBlockLoaded(Coord2u) override { OnBlockArrived(); }
    void OnBlockArrived();
    void StopBlockListening();
    // Pools for the models, bodies and height fields of a load.
    void CreatePools(unsigned terrains, unsigned obstacles, unsigned props, unsigned zones);
    void DestroyModels();
    void LoadChunkModels(const PackMapCollideV14& chunk, uint32_t geometryBase, const Matrix43& placement);
    // Gives the model its body on its layer (a small box on layer 15
    // without a shape) and puts it into the world.
    CCollideEntity* AddMeshModel(CCollideEntity* entity, uint32_t layer, uint64_t id, const CollideGeometry* geometry,
                                 uint64_t sequence, float scale, const Coord3f& position, const Quaternion& rotation);
    // A prop's body in its asked state at its pose (a small box on layer 15
    // without a shape).
    void BuildPropBody(CCollideEntity* prop);
    // Logs a prop placed in a state its geometry has no collision for.
    void BeginNotify() { m_notifyQueueing = true; }
    void EndNotify();
    void ProcessCleanupList();
    void ProcessRefreshList();
    void StepWorld();
    void UpdateTrackedBodies();
    void CheckBorder();
    btConvexShape* FindShape(uint32_t kind, float a, float b);

    float m_mapMin[3] = {}, m_mapMax[3] = {};
    float m_worldMin[3] = {}, m_worldMax[3] = {};
    float m_broadMin[3] = {}, m_broadMax[3] = {};
    float m_loadRect[4] = {};
    TArray<Coord2u> m_terrainWaiting;        // chunks in the load rectangle still without heights
    CBlockContext* m_blockSource = nullptr;  // listened to while chunks wait
    CMap* m_map = nullptr;
    CCollideGeoStore m_geoStore;
    CCollideGeoFileCache m_geoFiles;
    CollideModelPools* m_pools = nullptr;
    TArray<CModelObstacle*> m_obstacles;
    TArray<CallbackEntry> m_notifyArray;
    TArray<ColliderNotifyRecord> m_notifyQueue;
    bool m_notifyQueueing = false;
    uint8_t m_flags = 0;
    uint32_t m_stepCount = 0;
    double m_currentTime = 0;  // the frame marker
    double m_stepTime = 0;     // the time the world has stepped to
    CollideSceneWorld* m_world = nullptr;
    int m_batchRefCount = 0;
    unsigned m_bodyCapacity = 0;
    TArray<btCollisionObject*> m_batchEntityArray;
    TArray<CCollideEntity*> m_entities;
    TArray<CCollider*> m_awake;
    TArray<CCollider*> m_sleeping;
    TArray<CCollider*> m_cleanup;
    TArray<CCollider*> m_refresh;
    TArray<ShapeEntry> m_shapes;
    uint32_t m_staticModelCount = 0;
    struct PlatformEntry {
        uint32_t sectionId;
        ICollidePlatform* platform;
    };
    TArray<PlatformEntry> m_platforms;
    struct PlatformKey {
        uint64_t key;
        uint32_t sectionId;
    };
    TArray<PlatformKey> m_platformKeys;
    struct TrackedBody {
        const btCollisionObject* body;
        CoTransform last, current;
    };
    TArray<TrackedBody> m_tracked;
    float m_positionLimitSq = 1.0e8f;
    float m_secondLimitSq = 4096.0f;
    uint64_t m_keyCounter = 0x20000000;
    TDictionary<uint64_t, CCollideEntity*> m_props;
    TDictionary<uint64_t, uint32_t> m_heldKeys;
    CCollideDebug* m_debug = nullptr;
};

// The map module's entry points and its descriptor.
IMapModule* CollideModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
void CollideModuleDestroy(IMapModule* module);
extern const MapModuleInfo COLLIDE_MODULE_INFO;
// The collision scene of the current map (the Collide module of the map at
// the world origin), or null.
CCollideScene* CollideGetScene();
