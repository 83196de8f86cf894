#pragma once
// The character LOD manager ranks every character view that takes part in
// level of detail and gives each a state (full model, proxy or none); the
// shadow manager gives characters their blob shadows from a pool of 16 and,
// at high settings, real-time shadow-map slots for the nearest characters.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

class CAvCharModel;
class CAvCharacter;

struct AvLodEntry {
    float score;
    uint32_t priority;
    uint32_t state;
    CAvCharModel* model;
    // The character's attitude toward the player, read as it is scored.
    uint32_t attitude;
};

// Priority bits: a larger word ranks first.
enum : uint32_t {
    AVLOD_PRIORITY_SELECTED = 0x80000000u,
    AVLOD_PRIORITY_CREATURE = 0x40000000u,
    AVLOD_PRIORITY_FLAG_800 = 0x20000000u,
    AVLOD_PRIORITY_FLAG_2 = 0x10000000u,
    AVLOD_PRIORITY_NEAR_CLASS = 0x08000000u,
    AVLOD_PRIORITY_RELATION_3 = 0x04000000u,
};

// The score's distance term: 250 at 0 rising to 375 just under 500, then the
// distance itself.
float AvLodDistanceTerm(float distance);
// The ranking order: larger priority first, then smaller score.
inline bool AvLodRanksBefore(const AvLodEntry& a, const AvLodEntry& b) {
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return a.score < b.score;
}

class CAvCharLodManager {
public:
    CAvCharLodManager();

    uint32_t Register(CAvCharModel* model);
    void Unregister(CAvCharModel* model);
    void SetLimitIndex(uint32_t index);
    void SetQualityIndex(uint32_t index);
    uint32_t GetLimitIndex() const { return m_limitIndex; }
    uint32_t GetQualityIndex() const { return m_qualityIndex; }
    uint32_t GetFullLimit() const { return m_limits[0]; }
    uint32_t GetProxyLimit() const { return m_limits[1]; }
    uint32_t GetClassLimit() const { return m_classLimit; }
    void Update();
    // The score of one entry against the reference point (Algorithm 4).
    static float Score(const AvLodEntry& entry, const float reference[3]);
    unsigned GetCount() const { return m_entries.Count(); }
    const AvLodEntry& GetEntry(unsigned index) const { return m_entries[index]; }
    // Counts of the entries in each state (full, proxy, none, excluded).
    void CountStates(uint32_t out[4]) const;
    // The ranking step alone (scores, priorities and attitudes given): marks
    // the first classLimit Friendly and the first classLimit Hostile entries
    // in ranking order with the near-class bit, then ranks the entries so
    // that the first keep of them are in order; the order of the rest is
    // left open, since they all get the same state.
    static void Rank(AvLodEntry* entries, unsigned count, uint32_t classLimit, unsigned keep);

private:
    void RecomputeLimits();
    TArray<AvLodEntry> m_entries;
    uint32_t m_classLimit = 30;
    uint32_t m_limits[3] = {60, 40, 0xFFFFFFFFu};
    uint32_t m_limitIndex = 2;
    uint32_t m_qualityIndex = 2;
    bool m_lodSwitch = false;
};

// The shadow component of a character view.
class CAvShadowCaster {
public:
    explicit CAvShadowCaster(CAvCharacter* owner);
    ~CAvShadowCaster();
    CAvShadowCaster(const CAvShadowCaster&) = delete;
    CAvShadowCaster& operator=(const CAvShadowCaster&) = delete;
    void Update(float dt);
    void GetPosition(float out[3]) const;
    CAvCharacter* GetOwner() const { return m_owner; }
    IAvModel* GetBlob() const { return m_blob; }
    void SetBlob(IAvModel* blob) { m_blob = blob; }

private:
    CAvCharacter* m_owner;
    IAvModel* m_blob = nullptr;
};

constexpr unsigned AV_SHADOW_BLOBS = 16;
constexpr unsigned AV_SHADOW_SLOTS = 4;
constexpr uint32_t AV_SHADOW_NO_ENTRY = 0xFFFFFFFFu;

// The renderer's real-time shadow pass: between Begin and End the shadow
// manager draws each occupied slot's model into that slot's rectangle of the
// shadow atlas, lit along the given direction.
class IAvShadowPass {
public:
    virtual void Begin(const float lightDirection[3]) = 0;
    virtual void Draw(uint32_t slot, const float atlasRect[4], IAvModel* model) = 0;
    virtual void End() = 0;

protected:
    ~IAvShadowPass() = default;
};

// Installs the pass (null: no renderer, nothing is drawn).
void AvSetShadowPass(IAvShadowPass* pass);
// The render flag of the models a shadow pass draws.
constexpr uint32_t AV_RENDER_FLAG_SHADOW_CASTER = 128;
// The light of the shadow pass, fixed to the camera: 30 degrees above the
// view and 40 to its side. False when the camera frame gives no direction.
bool AvShadowLightDirection(const float eye[3], const float target[3], const float up[3], float out[3]);

struct AvShadowCasterRecord {
    CAvShadowCaster* caster;
    float distanceSq;
    uint32_t state;
    uint32_t poolEntry;
    float position[3];
    float lastFade;
};

struct AvShadowSlot {
    AvShadowCasterRecord* record = nullptr;
    uint32_t state = 0;
    float smoothTime = 0.5f;
    float value = 0, target = 0, velocity = 0;
};

class CAvShadowManager {
public:
    CAvShadowManager() = default;
    ~CAvShadowManager();
    CAvShadowManager(const CAvShadowManager&) = delete;
    CAvShadowManager& operator=(const CAvShadowManager&) = delete;

    void AddCaster(CAvShadowCaster* caster);
    void RemoveCaster(CAvShadowCaster* caster);
    uint32_t AcquireBlob();
    void ReleaseBlob(uint32_t entry);
    void Advance(float dt);
    // Empties the casters' slots and blobs (the context's disconnect).
    void Clear();

    unsigned GetCasterCount() const { return m_casters.Count(); }
    const AvShadowCasterRecord& GetCaster(unsigned index) const { return *m_casters[index]; }
    unsigned GetModelsFree() const { return m_modelsFree; }
    const AvShadowSlot& GetSlot(unsigned index) const { return m_slots[index]; }
    uint32_t GetSlotsInUse() const { return m_slotsInUse; }
    // The atlas rectangle (left, top, right, bottom) of a slot.
    static void GetSlotRect(uint32_t slotsInUse, unsigned slot, float out[4]);

private:
    struct PoolEntry {
        IAvModel* model = nullptr;
        bool used = false;
        float smoothTime = 0.2f;
        float value = 0, target = 0, velocity = 0;
    };
    unsigned FindCaster(const CAvShadowCaster* caster) const;
    void RefreshDistances();
    void SortCasters(bool full);
    void AdvanceBlobs(float dt);
    void AdvanceRealTime(float dt);
    void DrawRealTime();
    void ClearSlot(AvShadowSlot* slot);
    void FadeBlob(AvShadowCasterRecord* record, float dt);

    TArray<AvShadowCasterRecord*> m_casters;
    uint32_t m_cursor = 0;
    PoolEntry m_pool[AV_SHADOW_BLOBS];
    unsigned m_modelsFree = AV_SHADOW_BLOBS;
    AvShadowSlot m_slots[AV_SHADOW_SLOTS];
    uint32_t m_slotsInUse = 0;
    float m_camera[3] = {0, 0, 0};
};

}  // namespace AgentView
