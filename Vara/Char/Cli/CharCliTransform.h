#pragma once
// A player's transformations: which transformation (a temporary form with
// its own skills) holds each of three slots as the server reports them, the
// first held one being in force. While the controlled player's
// transformation has camera values, the world camera takes them, and the
// camera's own pair comes back when the transformation ends.

#include <cstdint>

#include "Services/TagList/TagList.h"

namespace CharClient {

class CPlayer;
class CTransformationMgr;

constexpr uint32_t TRANSFORMATION_SLOTS = 3;
constexpr uint32_t TRANSFORMATION_SLOT_DEBUG_SPECIES = 2;
constexpr uint32_t TRANSFORMATION_SLOT_NONE = 3;

// What a transformation (or the species of the debug slot) is to this model.
struct TransformationDef {
    uint32_t id;
    bool hasCamera;
    float camera[2];
    // The definition's flags word (0x10: the profession bar hides).
    uint32_t flags = 0;
    // Its skill palettes (content records, null: none): the one its bar's
    // slots 0-4 take their skills from, and the one a downed player's slots
    // 5-8 do.
    const void* palette = nullptr;
    const void* downedPalette = nullptr;
};

// The transformation definitions and species of the content, and whether a
// transformation's palettes and weapons hold a skill; the game's content
// installs them (none by default), tools and tests their own.
class ITransformationContent {
public:
    virtual bool FindTransformation(uint32_t id, TransformationDef* out) = 0;
    virtual bool FindSpecies(uint32_t id, TransformationDef* out) = 0;
    virtual bool HasSkill(uint32_t transformationId, uint32_t skillId) = 0;

protected:
    ~ITransformationContent() = default;
};
void CharSetTransformationContent(ITransformationContent* content);

// The least of the world camera that transformations need: its pair of
// settings, read and set.
class IWorldCameraPair {
public:
    virtual void GetCameraPair(float* a, float* b) const = 0;
    virtual void SetCameraPair(float a, float b) = 0;

protected:
    ~IWorldCameraPair() = default;
};
void CharSetWorldCameraPair(IWorldCameraPair* camera);

class ITransformationSlotsNotify {
public:
    // Ids of the transformation now and before in force (0: none).
    virtual void OnTransformationChanged(CTransformationMgr*, uint32_t now, uint32_t before) { (void)now, (void)before; }
    // Listeners unregister here.
    virtual void OnTransformationMgrDestroyed(CTransformationMgr*) {}

protected:
    ~ITransformationSlotsNotify() = default;
};

class CTransformationMgr {
public:
    explicit CTransformationMgr(CPlayer* player) : m_player(player) {}
    ~CTransformationMgr();
    CTransformationMgr(const CTransformationMgr&) = delete;
    CTransformationMgr& operator=(const CTransformationMgr&) = delete;

    // The first held slot's transformation id (0: none) and its slot
    // (TRANSFORMATION_SLOT_NONE: none).
    uint32_t GetActive(uint32_t* slot = nullptr) const;
    uint32_t GetTransformation(uint32_t slot) const { return slot < TRANSFORMATION_SLOTS && m_held[slot] ? m_defs[slot].id : 0; }
    bool IsTransformed() const { return GetActive() != 0; }
    // The flags of the transformation in force (0: none).
    uint32_t GetActiveFlags() const {
        const TransformationDef* active = Active();
        return active ? active->flags : 0;
    }
    bool IsTransformationSkill(uint32_t skillId) const;
    // The definition of the transformation in force (null: none).
    const TransformationDef* GetActiveDef() const { return Active(); }
    bool HasSavedCamera() const { return m_saved; }
    CPlayer* GetPlayer() const { return m_player; }
    void RegisterNotify(ITransformationSlotsNotify* notify);
    void UnregisterNotify(ITransformationSlotsNotify* notify);

    // Message 504; false (logged, nothing changed) for the debug slot or a
    // slot past the last. An id the content lacks empties the slot.
    bool SetTransformation(uint32_t transformationId, uint32_t slot);
    // Message 505.
    void SetDebugSpecies(uint32_t speciesId);

private:
    const TransformationDef* Active() const;
    void Begin(const TransformationDef& def);
    void End(const TransformationDef& def);

    CPlayer* m_player;
    TTagList<ITransformationSlotsNotify> m_notify;
    bool m_saved = false;
    float m_savedCamera[2] = {-3.4028235e38f, -3.4028235e38f};
    TransformationDef m_defs[TRANSFORMATION_SLOTS] = {};
    bool m_held[TRANSFORMATION_SLOTS] = {};
};

}  // namespace CharClient
