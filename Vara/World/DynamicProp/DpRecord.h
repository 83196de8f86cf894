#pragma once
// Dynamic props: models the game server places into the world at run time,
// each with a keyframed collider of its own and an optional looping
// animation, named by a 32-bit prop id. A record holds one prop; records
// live in pages of 32 in a pool and are reused. What a prop does in the
// world (its collider, its model in the world view's scene, the highlight)
// goes through the world interface the program installs; without one a
// prop is kept and takes no part in the world.
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

namespace DynamicProp {

constexpr uint32_t PROP_ID_NONE = 0xFFFFFFFFu;
constexpr unsigned PAGE_RECORDS = 32;
// The highlight selectors callers use (the ground targeting sets 1 and 4).
constexpr uint8_t STATE_BITS_ALL = 0x7;

class CRecord;

// The world a prop enters. Handles are the world's; null is none.
class IWorld {
public:
    virtual ~IWorld() = default;
    // The collider of the record's model file at its transform, activated;
    // null when the file has no collision.
    virtual void* CreateCollider(const CRecord& record, const Quaternion& orientation) = 0;
    virtual void DestroyCollider(void* collider) = 0;
    // The model loaded from the record's file with its permutation and
    // transform, in the world view's scene, playing its animation; null
    // when it does not load.
    virtual void* CreateModel(const CRecord& record) = 0;
    virtual void ReleaseModel(void* model) = 0;
    // The model's per-frame view update from the camera position.
    virtual void UpdateModelView(void* model, const Coord3f& camera) = 0;
    // The model's highlight render flag, and the post-processing
    // highlight's colour and intensity.
    virtual void SetModelHighlight(void* model, bool on) = 0;
    virtual void SetHighlightParams(const float colour[4], const float intensity[4]) = 0;
    // The main view's camera position; false without a world view or camera.
    virtual bool GetCameraPosition(Coord3f* position) = 0;
    // The records whose colliders touch the box (from the collision scene,
    // owners that report the dynamic-prop tag).
    virtual void QueryBox(const Coord3f& low, const Coord3f& high, TArray<CRecord*>* out) = 0;
};

// What the server sends of a prop.
struct PropDesc {
    uint32_t propId;
    uint32_t modelFileId;
    uint32_t animationFileId;
    uint32_t collisionFlags;
    float scale;
    uint64_t permutation;
    uint64_t animation;
    Coord3f position;
    Coord3f rotation;
};

class CRecord {
public:
    static constexpr uint8_t FLAG_INITIALIZED = 0x1;
    static constexpr uint8_t FLAG_SET = 0x2;
    static constexpr uint8_t FLAG_IN_WORLD = 0x4;
    static constexpr uint8_t FLAG_HIGHLIGHT = 0x8;

    bool IsInitialized() const { return m_flags & FLAG_INITIALIZED; }
    bool IsCleared() const { return !(m_flags & FLAG_SET); }
    bool AddedToWorld() const { return m_flags & FLAG_IN_WORLD; }
    bool IsHighlighted() const { return m_flags & FLAG_HIGHLIGHT; }
    uint32_t GetId() const { return m_desc.propId; }
    const PropDesc& GetDesc() const { return m_desc; }
    uint32_t GetPoolIndex() const { return m_poolIndex; }
    uint8_t GetStateBits() const { return m_stateBits; }
    void* GetCollider() const { return m_collider; }
    void* GetModel() const { return m_model; }
    void SetStateBits(uint8_t bits) { m_stateBits |= bits; }
    void ClearStateBits(uint8_t bits) { m_stateBits &= static_cast<uint8_t>(~bits); }

    // Stores the server's values in a cleared record.
    void Set(const PropDesc& desc);
    // Collider and model into the world (once).
    void AddToWorld(IWorld* world);
    void RemoveFromWorld(IWorld* world);
    // Out of the world and back to the cleared state, highlight included.
    void Clear(IWorld* world);
    // The frame's highlight from the first set state bit.
    void UpdateHighlight(IWorld* world);
    // The rotation as an orientation: the identity for (0, 0, 0).
    Quaternion Orientation() const;

private:
    friend class CPool;
    PropDesc m_desc = {PROP_ID_NONE, 0, 0, 0, 1.0f, 0, 0, {0, 0, 0}, {0, 0, 0}};
    void* m_collider = nullptr;
    void* m_model = nullptr;
    uint32_t m_poolIndex = 0;
    uint8_t m_flags = 0;
    uint8_t m_stateBits = 0;
};

// Pages of 32 records, never freed before the pool.
class CPool {
public:
    CPool() : m_pages(64) {}
    ~CPool();
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    // The lowest free record of the first page with room (a new page when all are full).
    CRecord* Allocate();
    void Release(CRecord* record, IWorld* world);
    // Clears every record in use, frees every page.
    void Destroy(IWorld* world);
    unsigned PageCount() const { return m_pages.Count(); }

private:
    struct Page {
        CRecord props[PAGE_RECORDS];
        uint32_t usedMask = 0;
    };
    TArray<Page*> m_pages;
};

}  // namespace DynamicProp
