/*
 * Routes each decal call to the dynamic or the static pool, by type on creation and by the static
 * bit of the id afterwards. The pools work with keys that lack this bit, so ids are converted on
 * the way in and out. Both pools feed one grid, which answers the box queries for them.
 */
#include "Engine/Decal/DecalManager.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// Only the bit counts, so DECAL_ID_INVALID, being all ones, reads as static.
DecalType KindOf(DecalId id) { return (id & DECAL_ID_STATIC_BIT) ? DECAL_TYPE_STATIC : DECAL_TYPE_DYNAMIC; }

// The key without the kind bit; the invalid id stays all ones.
DecalId KeyOf(DecalId id) { return id == DECAL_ID_INVALID ? id : id & ~DECAL_ID_STATIC_BIT; }

}  // namespace

CDecalManager* DecalManagerCreate(IDecalEnvironment* environment, uint32_t dynamicCapacity) {
    return MemNew<CDecalManager>(MemCategoryGetDecals(), environment, dynamicCapacity);
}

// m_grid is declared before the pools and so outlives them; their destructors still take decals
// out of it.
CDecalManager::CDecalManager(IDecalEnvironment* environment, uint32_t dynamicCapacity)
    : m_grid(environment), m_static(&m_grid), m_dynamic(&m_grid, dynamicCapacity) {}

// Members go in reverse order: the dynamic pool, the static pool, the grid
// (which lets go of the material table).
CDecalManager::~CDecalManager() = default;

// Pairs with the MemNew in DecalManagerCreate; the manager must not be touched after this call.
void CDecalManager::Destroy() { MemDelete(this); }

DecalId CDecalManager::Create(const DecalArgs& args, DecalId requestedId) {
    // Comes first so that the material key is known before a pool hands the decal to the grid.
    DecalMaterialRegister(args);
    switch (args.type) {
    case DECAL_TYPE_DYNAMIC:
        return m_dynamic.Add(args);
    case DECAL_TYPE_STATIC:
        // Key 5 comes back as 0x8000000000000005. An invalid requestedId passes KeyOf unchanged
        // and trips the pool's assert.
        return m_static.Add(args, KeyOf(requestedId)) | DECAL_ID_STATIC_BIT;
    default:
        ASSERT_NO_VALID_CASE(args.type);
        return DECAL_ID_INVALID;
    }
}

void CDecalManager::Remove(DecalId id) {
    if (KindOf(id) == DECAL_TYPE_DYNAMIC)
        m_dynamic.Remove(KeyOf(id));
    else
        m_static.Remove(KeyOf(id));
}

void CDecalManager::SetStaticVisible(DecalId id, bool visible) {
    const DecalType type = KindOf(id);
    ASSERTMSG(type == DECAL_TYPE_STATIC, "type == DECAL_TYPE_STATIC");
    m_static.SetVisible(KeyOf(id), visible);
}

void CDecalManager::RemoveInBox(const Coord3f& centre, const Coord3f& halfExtent) {
    TArray<CDecal*> found{16};
    // Collects the decals before removing any, since each removal changes the grid being searched.
    m_grid.Query(centre, halfExtent, &found);
    for (CDecal* decal : found) {
        switch (decal->GetType()) {
        case DECAL_TYPE_DYNAMIC:
            // The record's id is already the pool's key, so it needs no KeyOf.
            m_dynamic.Remove(decal->id);
            break;
        case DECAL_TYPE_STATIC:
            m_static.Remove(decal->id);
            break;
        default:
            ASSERT_NO_VALID_CASE(decal->GetType());
        }
    }
}

void CDecalManager::RemoveAll() {
    m_dynamic.Clear();
    m_static.Clear();
}

void CDecalManager::Update(float dt, const Coord3f& viewPosition, float viewRadius) {
    // Expiry goes first, so the grid spends no work on decals whose time ends in this update.
    m_dynamic.Expire(dt);
    m_grid.Update(viewPosition, viewRadius, dt);
}

void CDecalManager::RefreshArea(const Coord3f& centre, const Coord3f& halfExtent, uint64_t targetKey) {
    m_grid.RefreshArea(centre, halfExtent, targetKey);
}

void CDecalManager::QueryInBox(const Coord3f& centre, const Coord3f& halfExtent, TArray<DecalId>* ids) {
    TArray<CDecal*> found{16};
    m_grid.Query(centre, halfExtent, &found);
    for (const CDecal* decal : found)
        ids->Add(decal->GetPublicId());
}

void CDecalManager::SetEnabled(bool on) { m_grid.SetEnabled(on); }

bool CDecalManager::IsEnabled() const { return m_grid.IsEnabled(); }
