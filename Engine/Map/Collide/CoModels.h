#pragma once
// The static models of the collision scene: one per terrain tile, obstacle,
// prop and zone of the loaded map. Each owns the body the scene put into
// the world for it and answers what a hit on that body met. The scene makes
// them from pools sized from the map's counts and destroys them with the
// map; a keyframed collider made from a model file carries a prop model of
// its own. Units are physics units unless a name says otherwise.

#include <cstdint>

#include "Engine/Map/Collide/CoScene.h"

class btCollisionObject;
class btRigidBody;
class CCollideHeightField;
struct CollideBlockerRecord;

// The state zones' shapes belong to; the animation records of the chunks
// this client reads carry 32-bit states, where state 0 (the first) stands
// for it, as it stands for the default state of obstacles and props.
constexpr uint64_t COLLIDE_STATE_ZONE = 0x00000083E502B9FAull;
// Where a sphere meets no cell of a height field.
constexpr float COLLIDE_FIELD_FAR = 3.40282e38f;

class CModelTerrain final : public CCollideEntity {
public:
    CModelTerrain() { layer = COLLIDE_LAYER_TERRAIN; }
    uint32_t GetCollisionLayer() const override { return COLLIDE_LAYER_TERRAIN; }
    void OnBroadphaseBorder() override;
    CModelTerrain* GetModelTerrain() override { return this; }
    // The contact of a sphere (world centre) with the tile's heights: the
    // normal of the cell triangle under the centre and the signed distance
    // of the sphere above it; (0, 0, 1) and COLLIDE_FIELD_FAR when the
    // centre lies over no cell.
    void GetSphereContact(const Coord3f& centre, float radius, Coord3f* normal, float* distance) const;
    CCollideHeightField* GetField() const { return m_field; }

private:
    friend class CCollideScene;
    CCollideHeightField* m_field = nullptr;
};

class CModelObstacle final : public CCollideEntity {
public:
    explicit CModelObstacle(const CollideGeometry* model, uint32_t id) : m_id(id) {
        layer = COLLIDE_LAYER_OBSTACLE;
        geometry = model;
    }
    uint32_t GetCollisionLayer() const override { return COLLIDE_LAYER_OBSTACLE; }
    void OnBroadphaseBorder() override;
    CModelObstacle* GetModelObstacle() override { return this; }
    // The obstacle's id: its record's place among the chunk's obstacles.
    uint32_t GetObstacleId() const { return m_id; }
    btCollisionObject* GetModelRigidBody() const { return body; }
    void SetColor(uint32_t colour);
    // The surface of a triangle of the part hit, in the obstacle's state.
    uint16_t GetSurface(const CCollideGeoStore& store, uint32_t part, uint32_t shapeKey) const;

private:
    uint32_t m_id;
};

class CModelProp final : public CCollideEntity {
public:
    // The pose is physics units with its section word; state 0 is the
    // default state. A state the geometry has no collision for is logged.
    CModelProp(uint64_t propId, const Quaternion& rotation, const Coord3f& position, uint32_t section, float scale,
               uint64_t state, const CollideGeometry* model, const CCollideGeoStore& store);
    ~CModelProp() override;
    uint32_t GetCollisionLayer() const override { return COLLIDE_LAYER_PROP; }
    void OnBroadphaseBorder() override;
    CModelProp* GetModelProp() override { return this; }

    uint64_t GetPropId() const { return objectId; }
    uint64_t GetAnimationState() const { return askedSequence; }
    // The new state becomes current; changed: its collision differs.
    void SetAnimationState(const CCollideGeoStore& store, uint64_t state, bool* changed);
    bool AnimationStateDiffers(const CCollideGeoStore& store, uint64_t state) const;
    // Builds the body anew on the layer (keyframed or fixed), at the old
    // body's pose when there is one, else at the stored pose; a body in the
    // world is replaced there at once. The model owns the body. Without a
    // shape for the state the body is a box: 0.78125 on layers 6 and 7,
    // else 0.05 on layer 15.
    btRigidBody* RebuildBody(CCollideScene* scene, uint32_t bodyLayer, bool keyframed, void* userData);
    btRigidBody* GetRigidBody() const { return m_rigid; }
    void SetBodyTransform(const Coord3f& at, const Quaternion& turn);
    // Drops the body (out of the world first).
    void ReleaseBody(CCollideScene* scene);
    void SetColor(uint32_t colour) { this->colour = colour; }
    uint16_t GetSurface(const CCollideGeoStore& store, uint32_t part, uint32_t shapeKey) const;
    // The blockers of the built state when the prop left its first state
    // (or always on layers 4 and 5); null without.
    const CollideBlockerRecord* GetBlockers() const { return m_blockers; }
    // Replaces the blocker record for the state the body is built in.
    void TakeBlockers(const CCollideGeoStore& store, uint32_t bodyLayer);
    // The two words the game keeps with a keyframed model; they change no
    // collision here: false (unchanged) always.
    bool SetCollisionSettings(uint32_t a, uint32_t b);
    uint32_t GetSettingsA() const { return m_settings[0]; }
    uint32_t GetSettingsB() const { return m_settings[1]; }

private:
    uint32_t m_section = 0;
    btRigidBody* m_rigid = nullptr;  // a body RebuildBody made
    CollideBlockerRecord* m_blockers = nullptr;
    uint32_t m_settings[2] = {};
};

class CModelZone final : public CCollideEntity {
public:
    explicit CModelZone(const CollideGeometry* model) {
        layer = COLLIDE_LAYER_ZONE;
        geometry = model;
    }
    uint32_t GetCollisionLayer() const override { return COLLIDE_LAYER_ZONE; }
    void OnBroadphaseBorder() override;
    CModelZone* GetModelZone() override { return this; }
};
