// The composite manager: the update list, scratch sets, the shared variant
// textures and the module queries.

#include "Vara/Composite/CpsInt.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Vara/Composite/Data/CpsTex.h"

namespace {

// Runs the composites that have work in list order once per advance, counts the scratch texture
// sets they borrow and lets characters of one variant share a texture pair. All of it hangs on
// this one state block, which has no lock. The list holds no reference of its own, so the advance
// takes one around each update. Scratch sets are handed out and counted here, and the advance
// asserts that none is out once the list is empty. A shared pair lives in a hash table under its
// key from the first join to the last leave, with the painter kept alive in between while others
// wait for it.
struct ManagerState {
    CCompositeUpdatable* head = nullptr;
    CCompositeUpdatable* tail = nullptr;
    unsigned scheduled = 0;
    unsigned scratchSets = 0;
    unsigned advances = 0;
    Token64 defaultRace;
    CCompositeVariantCache* cache = nullptr;
    TArray<IModel*>* pendingModels = nullptr;
};
// Constant initialisation makes this usable before any static constructor runs.
constinit ManagerState s_manager;

// Made on first use by a join; the count queries read the pointer directly, so asking them never
// creates a table.
CCompositeVariantCache& Cache() {
    if (!s_manager.cache)
        s_manager.cache = MemNew<CCompositeVariantCache>(MemCategoryGetComposite());
    return *s_manager.cache;
}

}  // namespace

// --- Update list -------------------------------------------------------------------

CCompositeUpdatable::~CCompositeUpdatable() {
    // Being destroyed while still linked is an error, but the unlink still runs so that the
    // neighbours do not keep pointers to freed memory.
    ASSERTMSG(!m_scheduled, "!IsScheduled()");
    Unschedule();
}

// Calling it twice is harmless, and a linked composite keeps its place. One linked during an
// advance goes to the tail, so the same pass still reaches it unless the composite being updated
// was the last.
void CCompositeUpdatable::Schedule() {
    if (m_scheduled)
        return;
    m_prev = s_manager.tail;
    m_next = nullptr;
    (s_manager.tail ? s_manager.tail->m_next : s_manager.head) = this;
    s_manager.tail = this;
    m_scheduled = true;
    ++s_manager.scheduled;
}

void CCompositeUpdatable::Unschedule() {
    if (!m_scheduled)
        return;
    (m_prev ? m_prev->m_next : s_manager.head) = m_next;
    (m_next ? m_next->m_prev : s_manager.tail) = m_prev;
    m_prev = m_next = nullptr;
    m_scheduled = false;
    --s_manager.scheduled;
}

void CompositeAdvance() {
    // Counted before any update, so the first advance is 1 and 0 stays free to mean never painted.
    ++s_manager.advances;
    // Painters' models kept while they load: a loaded one goes (the last
    // entry moves into its place and is looked at next).
    if (TArray<IModel*>* pending = s_manager.pendingModels) {
        for (unsigned i = 0; i < pending->Count();) {
            if (!(*pending)[i]->IsLoaded()) {
                ++i;
                continue;
            }
            (*pending)[i]->Release();
            (*pending)[i] = (*pending)[pending->Count() - 1];
            pending->SetCount(pending->Count() - 1);
        }
    }
    if (!s_manager.head) {
        ASSERTMSG(!s_manager.scratchSets, "!s_scratchTextureSetCount");
        return;
    }
    // Painting touches textures: never inside the drawing of a frame.
    ASSERTMSG(GrDeviceGetAccess() == GR_ACCESS_PREPARE, "GrDeviceGetAccess() == GR_ACCESS_PREPARE");
    // Suppose A stops in state 4. B behind it in state 5 is then skipped until the next advance,
    // while C in state 3 still runs, with false passed to its update.
    bool budget = true;
    for (CCompositeUpdatable* composite = s_manager.head; composite;) {
        // Read first: the composite may leave the list, or go, in its update.
        CCompositeUpdatable* next = composite->m_next;
        if (budget || composite->GetUpdateState() < COMPOSITE_STATE_NEEDS_SCRATCH) {
            // The update may drop the last other reference to the composite; this one keeps it
            // alive until the result has been handled.
            composite->AddRef();
            const unsigned result =
                composite->HasWork() ? composite->Update(budget) : static_cast<unsigned>(COMPOSITE_UPDATE_DONE);
            if (result == COMPOSITE_UPDATE_STOPPED)
                budget = false;
            composite->Release();
        }
        composite = next;
    }
    if (!s_manager.head)
        ASSERTMSG(!s_manager.scratchSets, "!s_scratchTextureSetCount");
}

unsigned CompositeAdvanceCount() { return s_manager.advances; }

unsigned CompositeScheduledCount() { return s_manager.scheduled; }

// The pending array's pointer is cleared after the delete, so its count reads 0 and a later keep
// starts a new array.
void CompositeShutdown() {
    CompositeDataUnload();
    if (TArray<IModel*>* pending = s_manager.pendingModels) {
        for (IModel* model : *pending)
            model->Release();
        MemDelete(pending);
        s_manager.pendingModels = nullptr;
    }
    CompositePoolShutdown();
    if (s_manager.cache)
        MemDelete(s_manager.cache);
    s_manager.cache = nullptr;
}

// --- Scratch sets --------------------------------------------------------------------

unsigned CompositeScratchAcquire(bool lowResolution, GrTexture** color, GrTexture** normal) {
    // Both pointers must be null on entry. They are written only when both textures were obtained,
    // so after STOPPED the caller holds nothing and can simply try again.
    ASSERTMSG(!*color && !*normal, "!m_scratchNormal");
    if (s_manager.scratchSets >= COMPOSITE_SCRATCH_SET_LIMIT)
        return COMPOSITE_UPDATE_STOPPED;
    GrTexture* c = CompositePoolTexture(lowResolution, COMPOSITE_TEX_BASE);
    if (!c)
        return COMPOSITE_UPDATE_STOPPED;
    GrTexture* n = CompositePoolTexture(lowResolution, COMPOSITE_TEX_NORMAL);
    if (!n) {
        // A set is both textures or neither; keeping the colour alone would hold a pool texture
        // that the count does not know of.
        c->Release();
        return COMPOSITE_UPDATE_STOPPED;
    }
    *color = c;
    *normal = n;
    ++s_manager.scratchSets;
    return COMPOSITE_UPDATE_DONE;
}

// Both pointers are nulled, so a second call returns early and the count drops once per set.
void CompositeScratchRelease(GrTexture** color, GrTexture** normal) {
    if (!*color && !*normal)
        return;
    ASSERTMSG(s_manager.scratchSets, "s_scratchTextureSetCount");
    for (GrTexture** texture : {color, normal}) {
        if (*texture)
            (*texture)->Release();
        *texture = nullptr;
    }
    --s_manager.scratchSets;
}

unsigned CompositeScratchSetCount() { return s_manager.scratchSets; }

// --- Shared variant textures -----------------------------------------------------------

CompositeVariantKey CompositeVariantKeyMake(Token64 race, Token64 variant, bool lowResolution, bool flag40) {
    // Both switches are stored as exactly 0 or 1, and the key is plain 32-bit words without
    // padding, so equal keys are equal byte for byte. Hashing and memcmp rely on that.
    return CompositeVariantKey{{static_cast<uint32_t>(race.Bits()), static_cast<uint32_t>(race.Bits() >> 32),
                                static_cast<uint32_t>(variant.Bits()), static_cast<uint32_t>(variant.Bits() >> 32),
                                lowResolution ? 1u : 0u, flag40 ? 1u : 0u}};
}

uint32_t CCompositeVariantCache::Hash(const CompositeVariantKey& key) {
    const uint32_t hash = HashBytes(key.words, sizeof key.words);
    // Zero marks an empty slot, so a key that really hashes to 0 is stored under the replacement
    // value.
    return hash ? hash : HASH_ZERO_REPLACEMENT;
}

// Returns the key's slot, or the empty slot where it would go. The mask needs a power-of-two table
// that is not empty, and the loop ends only because Insert always leaves a free slot.
unsigned CCompositeVariantCache::Probe(const CompositeVariantKey& key, uint32_t hash) const {
    const unsigned mask = m_slots.Count() - 1;
    for (unsigned at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (!slot.hash || (slot.hash == hash && std::memcmp(slot.key.words, key.words, sizeof key.words) == 0))
            return at;
    }
}

// The pointer leads into the table itself, so it is good only until the next insert or remove.
CompositeVariantTextures* CCompositeVariantCache::Find(const CompositeVariantKey& key) {
    if (!m_count)
        return nullptr;
    Slot& slot = m_slots[Probe(key, Hash(key))];
    return slot.hash ? &slot.value : nullptr;
}

void CCompositeVariantCache::Grow() {
    TArray<Slot> old = static_cast<TArray<Slot>&&>(m_slots);
    m_slots = TArray<Slot>();
    m_slots.SetCount(old.Count() ? old.Count() * 2 : 8);
    // Slot has no initialisers, so the hashes must be cleared before the first probe reads them.
    for (Slot& slot : m_slots)
        slot.hash = 0;
    for (const Slot& slot : old) {
        if (slot.hash)
            m_slots[Probe(slot.key, slot.hash)] = slot;
    }
}

CompositeVariantTextures& CCompositeVariantCache::Insert(const CompositeVariantKey& key,
                                                         const CompositeVariantTextures& value) {
    // Keeps the table under two thirds full. With 8 slots, the fifth entry gives 15 against 16 and
    // fits; the sixth gives 18 and doubles the table to 16 first. An empty table gives 3 against 0
    // and grows to 8.
    if ((m_count + 1) * 3 >= m_slots.Count() * 2)
        Grow();
    const uint32_t hash = Hash(key);
    Slot& slot = m_slots[Probe(key, hash)];
    if (!slot.hash)
        ++m_count;
    slot = Slot{key, value, hash};
    return slot.value;
}

bool CCompositeVariantCache::Remove(const CompositeVariantKey& key) {
    if (!m_count)
        return false;
    const unsigned mask = m_slots.Count() - 1;
    unsigned hole = Probe(key, Hash(key));
    if (!m_slots[hole].hash)
        return false;
    m_slots[hole].hash = 0;
    --m_count;
    // Backward shift: later entries of the run move into the hole when their
    // home lies at or before it (cyclically).
    for (unsigned at = (hole + 1) & mask; m_slots[at].hash; at = (at + 1) & mask) {
        const unsigned home = m_slots[at].hash & mask;
        // With 8 slots, a hole at 6 and an entry at 0: home 6 gives 2 >= 2, so it moves; home 7
        // gives 1 >= 2, so it stays, since a probe from 7 never passes the hole. Without the
        // shift, a probe would stop at the hole and miss entries behind it.
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            m_slots[hole] = m_slots[at];
            m_slots[at].hash = 0;
            hole = at;
        }
    }
    return true;
}

// On a hit the caller's pointers are overwritten without a release, so it must account for what
// they held. On a miss they must already be valid textures: the table adds its own reference to
// each. The painter gets no reference until a second user joins, and then one for all of them
// together.
bool CompositeVariantJoin(const CompositeVariantKey& key, CCompositeUpdatable* self, GrTexture** color,
                          GrTexture** normal) {
    if (CompositeVariantTextures* found = Cache().Find(key)) {
        // The painter must outlive its painting for the other users.
        if (found->users++ == 1 && found->inFlight)
            found->inFlight->AddRef();
        found->color->AddRef();
        found->normal->AddRef();
        *color = found->color;
        *normal = found->normal;
        return true;
    }
    (*color)->AddRef();
    (*normal)->AddRef();
    Cache().Insert(key, CompositeVariantTextures{1, *color, *normal, self});
    return false;
}

void CompositeVariantComplete(const CompositeVariantKey& key, CCompositeUpdatable* completed) {
    CompositeVariantTextures* found = Cache().Find(key);
    ASSERTMSG(found, "entry");
    if (!found)
        return;
    ASSERTMSG(completed == found->inFlight, "completed == m_inFlight");
    CCompositeUpdatable* painter = found->inFlight;
    // Cleared before the release, which may destroy the painter; a leave made from there then
    // finds nothing in flight and does not release it again.
    found->inFlight = nullptr;
    if (found->users > 1 && painter)
        painter->Release();
}

void CompositeVariantLeave(const CompositeVariantKey& key) {
    CompositeVariantTextures* found = Cache().Find(key);
    ASSERTMSG(found, "entry");
    if (!found)
        return;
    ASSERTMSG(found->users, "m_refCount.count");
    const uint32_t before = found->users--;
    // The counterpart of the join: going from 2 users to 1 drops the one extra reference on the
    // painter. From 3 to 2 it stays.
    if (before == 2 && found->inFlight)
        found->inFlight->Release();
    if (found->users)
        return;
    found->color->Release();
    found->normal->Release();
    // Comes last, because the removal may shift another entry into the slot that found points to.
    Cache().Remove(key);
}

unsigned CompositeVariantUsers(const CompositeVariantKey& key) {
    const CompositeVariantTextures* found = s_manager.cache ? s_manager.cache->Find(key) : nullptr;
    return found ? found->users : 0;
}

void CompositeKeepVariantModel(IModel* model) {
    if (!model)
        return;
    if (!s_manager.pendingModels)
        s_manager.pendingModels = MemNew<TArray<IModel*>>(MemCategoryGetComposite());
    // Each call adds an entry with its own reference, so a model kept twice is also released
    // twice.
    model->AddRef();
    s_manager.pendingModels->Add(model);
}

unsigned CompositePendingVariantModelCount() {
    return s_manager.pendingModels ? s_manager.pendingModels->Count() : 0;
}

unsigned CompositeVariantCount() { return s_manager.cache ? s_manager.cache->Count() : 0; }

// --- Queries -----------------------------------------------------------------------------

void CompositeSetDefaultRace(Token64 race) { s_manager.defaultRace = race; }
Token64 CompositeGetDefaultRace() { return s_manager.defaultRace; }

// An invalid race is refused, not replaced by the default race. A record with flag 2 refuses
// channel 0 even when it has a mask there; channels 1 and up depend on their mask alone.
bool CompositeIsChannelDyeable(unsigned channel, Token64 race, Token64 component) {
    ASSERTMSG(channel < COMPOSITE_COLOR_CHANNELS, "colorChannel < COMPOSITE_COLOR_CHANNELS");
    if (channel >= COMPOSITE_COLOR_CHANNELS || !race.IsValid() || !component.IsValid())
        return false;
    const PackCompositeFileDataV18* data = CompositeFindComponent(false, race, component);
    if (!data)
        return false;
    const PackCompositeFileDataV18 record = *data;
    if (channel == 0 && (record.flags & 2))
        return false;
    return record.maskDye[channel] != 0;
}

unsigned CompositeGetComponentType(Token64 race, Token64 component) {
    const PackCompositeFileDataV18* data =
        race.IsValid() && component.IsValid() ? CompositeFindComponent(false, race, component) : nullptr;
    return data ? data->type : COMPOSITE_TYPE_UNKNOWN;
}
