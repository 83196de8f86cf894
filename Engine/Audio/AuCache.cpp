/*
 * Keeps loaded audio objects alive while they are in use, drops them after enough idle time and
 * decides whether a new load fits the memory budget. A list holds one reference to each object and
 * drives its aging; a hash table finds objects by key. AudioCacheUpdate walks the list, recounts
 * the bytes in total and per pool, and evicts. The load checks read those counts, so they see the
 * state of the last update. Everything lives in one static CacheState, and touching, adding,
 * finding and updating assert the audio thread.
 */
#include "Engine/Audio/AuCache.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"

namespace {

constexpr float MEGABYTE = 1024.0f * 1024.0f;
// Loads stop short of the budget: the usable part, and the fill of it (and
// of the whole budget) from which every new load is refused.
constexpr float USABLE_SHARE = 0.95f;
// For a budget of 100 MB the usable part is 95 MB: loads are refused once the listed objects pass
// 90.25 MB, or once they and the reserved bytes together pass 95 MB.
constexpr float REFUSE_FILL = 0.95f;
// An object touched since the last update has an idle time of 0 and counts as in use; otherwise it
// has already aged by a frame time.
constexpr float IN_USE_IDLE = 0.000001f;

// used is recounted by each update. fraction is a share of the usable budget, which named pools
// take out of the default pool's share.
struct CachePool {
    Token64 name;
    float used = 0.0f;
    float fraction = 0.0f;
};

struct CacheState {
    TDictionary<uint32_t, CCachedAudioObject*> table{64};  // bucket heads by key hash
    TArray<CCachedAudioObject*> list;                      // every listed object, in order of listing
    TDictionary<uint64_t, CachePool> pools{8};
    CachePool defaultPool{TOKEN64_INVALID, 0.0f, 1.0f};
    float reserved = 0.0f;
    float budgetMB = AU_CACHE_DEFAULT_BUDGET_MB;
    AuCacheStats stats;
    AuTimer statsTimer;
    AuCachePoolReleasedProc poolReleased = nullptr;
};

CacheState& CacheStateGet() {
    static CacheState s_state;
    return s_state;
}

float CacheClamp01(float value) {
    if (!(value > 0.0f))
        return 0.0f;  // NaN counts as 0
    return value < 1.0f ? value : 1.0f;
}

// The invalid token stands for the default pool, which is kept outside the dictionary. An unknown
// name gives null.
CachePool* FindPool(Token64 name) {
    CacheState& s = CacheStateGet();
    if (name == TOKEN64_INVALID)
        return &s.defaultPool;
    return s.pools.Get(name.Bits());
}

}  // namespace

struct AuCacheAccess {
    static float& Idle(CCachedAudioObject* o) { return o->m_idleTime; }
    static bool& Listed(CCachedAudioObject* o) { return o->m_listed; }
    static CCachedAudioObject*& Next(CCachedAudioObject* o) { return o->m_nextInBucket; }
    static void Destroy(CCachedAudioObject* o) { o->Destroy(); }
    static void Insert(CCachedAudioObject* o) {
        CCachedAudioObject*& head = CacheStateGet().table[o->Key().Hash()];
        o->m_nextInBucket = head;
        head = o;
    }
    // The hash is computed again from the key, so a key must not change while its object is in the
    // table. Walking pointers to the links lets the first entry be cut out like a later one. An
    // object that is not in the table does no harm here, which eviction needs for objects that
    // were touched but not added.
    static void Unlink(CCachedAudioObject* o) {
        CacheState& s = CacheStateGet();
        const uint32_t hash = o->Key().Hash();
        if (CCachedAudioObject** head = s.table.Get(hash)) {
            for (CCachedAudioObject** p = head; *p; p = &(*p)->m_nextInBucket)
                if (*p == o) {
                    *p = o->m_nextInBucket;
                    break;
                }
            if (!*head)
                s.table.Remove(hash);
        }
        o->m_nextInBucket = nullptr;
    }
    static CCachedAudioObject* Lookup(const AuCacheKey& key) {
        CCachedAudioObject** head = CacheStateGet().table.Get(key.Hash());
        // Different keys can share a hash, so each entry of the chain is compared in full.
        for (CCachedAudioObject* o = head ? *head : nullptr; o; o = o->m_nextInBucket)
            if (o->Key().Equals(key))
                return o;
        return nullptr;
    }
};

void AuCacheKey::Set(uint32_t kindCode, const char16_t* text, Token64 ownerName, uint32_t disc) {
    kind = kindCode;
    StrCopyPad(name, text ? text : u"", AU_CACHE_NAME_CHARS);
    owner = ownerName;
    discriminator = disc;
}

// Ignores case in the name as Equals does, because keys that compare equal must reach the same
// bucket: "Door" and "door" find one object.
uint32_t AuCacheKey::Hash() const {
    uint32_t h = StrHashI(name);
    h = (h ^ kind) * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(owner.Bits()) ^ static_cast<uint32_t>(owner.Bits() >> 32);
    h = (h ^ discriminator) * 0x85EBCA6Bu;
    return h ^ (h >> 15);
}

bool AuCacheKey::Equals(const AuCacheKey& other) const {
    return kind == other.kind && discriminator == other.discriminator && owner == other.owner &&
           StrCmpI(name, other.name) == 0;
}

void CCachedAudioObject::Release() {
    if (m_refCount.Release())
        Destroy();
}

void CCachedAudioObject::GetName(char16_t* out, unsigned chars) const { StrCopy(out, m_key.name, chars); }

// Destroys the listed objects without looking at their reference counts, so nobody may still hold
// one. The pool callback stays set.
void AudioCacheStartup() {
    CacheState& s = CacheStateGet();
    for (CCachedAudioObject* o : s.list)
        AuCacheAccess::Destroy(o);
    s.list.Clear();
    s.table.Clear();
    s.pools.Clear();
    s.defaultPool = CachePool{TOKEN64_INVALID, 0.0f, 1.0f};
    s.reserved = 0.0f;
    s.budgetMB = AU_CACHE_DEFAULT_BUDGET_MB;
    s.stats = AuCacheStats{};
    s.statsTimer.Start(1.0f);
}

// The cache takes its own reference when it lists the object, so further touches just restart the
// idle time. An object that was touched but not added is aged like the others but cannot be found
// by key.
void AudioCacheTouch(CCachedAudioObject* object) {
    AU_ASSERT_AUDIO_THREAD();
    if (!object)
        return;
    if (!AuCacheAccess::Listed(object)) {
        object->AddRef();
        AuCacheAccess::Listed(object) = true;
        CacheStateGet().list.Add(object);
    }
    AuCacheAccess::Idle(object) = 0.0f;
}

// Has to come before the first touch: an object already listed is left alone and would stay out of
// the table.
void AudioCacheAdd(CCachedAudioObject* object) {
    AU_ASSERT_AUDIO_THREAD();
    if (!object || AuCacheAccess::Listed(object))
        return;
    ASSERTMSG(object->Key().IsSet(), "obj->IsKeySet()");
    ASSERTMSG(!AuCacheAccess::Lookup(object->Key()), "!s_cacheTable.Find(*obj)");
    AudioCacheTouch(object);
    AuCacheAccess::Insert(object);
    ++CacheStateGet().stats.additions;
}

// Hides the object from lookups and frees its key for a replacement, while the list goes on
// holding and aging it. The comparison protects another object that now has the same key.
void AudioCacheForget(CCachedAudioObject* object) {
    AU_ASSERT_AUDIO_THREAD();
    if (object && AuCacheAccess::Lookup(object->Key()) == object)
        AuCacheAccess::Unlink(object);
}

// A hit restarts the idle time and carries a reference that the caller must release.
CCachedAudioObject* AudioCacheFindOwned(uint32_t kind, const char16_t* name, Token64 owner, uint32_t discriminator) {
    AU_ASSERT_AUDIO_THREAD();
    AuCacheKey key;
    key.Set(kind, name, owner, discriminator);
    CCachedAudioObject* found = AuCacheAccess::Lookup(key);
    if (found) {
        AudioCacheTouch(found);
        found->AddRef();
    }
    return found;
}

CCachedAudioObject* AudioCacheFind(uint32_t kind, const char16_t* name, uint32_t discriminator) {
    return AudioCacheFindOwned(kind, name, TOKEN64_INVALID, discriminator);
}

// Takes no reference and leaves the idle time alone, so asking does not put off an eviction.
bool AudioCacheContains(uint32_t kind, const char16_t* name, Token64 owner, uint32_t discriminator) {
    AU_ASSERT_AUDIO_THREAD();
    AuCacheKey key;
    key.Set(kind, name, owner, discriminator);
    return AuCacheAccess::Lookup(key) != nullptr;
}

void AudioCacheSetReserved(float deviceBytes, float otherBytes) {
    AU_ASSERT_AUDIO_THREAD();
    CacheStateGet().reserved = deviceBytes + otherBytes;
}

void AudioCacheUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    CacheState& s = CacheStateGet();
    const float dt = AuTimeGetDelta();
    s.statsTimer.Advance(dt);
    s.stats.totalBytes = s.stats.inUseBytes = 0.0f;
    s.stats.cachedCount = s.stats.inUseCount = 0;
    s.defaultPool.used = 0.0f;
    for (auto& entry : s.pools)
        entry.value.used = 0.0f;

    // Survivors move down over the gaps, which keeps the order of the list.
    unsigned kept = 0;
    for (unsigned i = 0; i < s.list.Count(); ++i) {
        CCachedAudioObject* o = s.list[i];
        float& idle = AuCacheAccess::Idle(o);
        // A count of 1 is the cache's own reference. Eviction needs all three: no other holder, a
        // releasable object and enough idle time.
        if (o->GetRefCount() > 1 || !o->IsReleasable() || idle < AU_CACHE_IDLE_SECONDS) {
            const float size = static_cast<float>(o->GetMemorySize());
            ++s.stats.cachedCount;
            if (idle < IN_USE_IDLE) {
                ++s.stats.inUseCount;
                s.stats.inUseBytes += size;
            }
            s.stats.totalBytes += size;
            CachePool* pool = FindPool(o->GetPool());
            (pool ? pool : &s.defaultPool)->used += size;
            // Added after the tests above, so a fresh touch is still seen as 0 in this pass.
            idle += dt;
            s.list[kept++] = o;
            continue;
        }
        // Needs the key, so it must come before the release that can destroy the object.
        AuCacheAccess::Unlink(o);
        AuCacheAccess::Listed(o) = false;
        ++s.stats.evictions;
        o->Release();  // the cache's own reference: the last one
    }
    s.list.SetCount(kept);

    if (s.statsTimer.IsDone()) {
        s.statsTimer.Start(1.0f);
        s.stats.additions = 0;
        s.stats.evictions = 0;
        ++s.stats.windows;
    }
}

// Makes the same two refusals as AudioCacheCanAllocate, without a size. With a budget of 100 MB,
// 30 MB reserved and 66 MB listed, 96 MB is held and the answer is true, although the listed part
// alone would pass.
bool AudioCacheIsOverBudget() {
    CacheState& s = CacheStateGet();
    const float budget = AudioGetMemoryBudget();
    const float held = s.reserved + s.stats.totalBytes;
    const float usable = USABLE_SHARE * budget;
    return held >= budget || held / budget > REFUSE_FILL || s.stats.totalBytes >= usable ||
           s.stats.totalBytes / usable > REFUSE_FILL;
}

// Tries the asked pool, then the focus pool if allowed, then the default pool, and leaves the
// chosen one in *pool; on false *pool is unchanged. Nothing is booked here: used grows when an
// update finds the object in the list.
bool AudioCacheCanAllocate(uint32_t bytes, bool mayUseFocus, Token64* pool) {
    AU_ASSERT_AUDIO_THREAD();
    CacheState& s = CacheStateGet();
    const float budget = AudioGetMemoryBudget();
    const float usable = USABLE_SHARE * budget;
    const float held = s.reserved + s.stats.totalBytes;
    if (held >= budget || held / budget > REFUSE_FILL)
        return false;
    if ((s.stats.totalBytes >= usable ? 1.0f : s.stats.totalBytes / usable) > REFUSE_FILL)
        return false;
    const float want = static_cast<float>(bytes);
    const Token64 asked = pool ? *pool : TOKEN64_INVALID;
    // The focus pool is left out so that naming it does not get round mayUseFocus. With a fraction
    // of 0.25 and 95 MB usable, a pool has 23.75 MB: at 20 MB used, 3 MB fits and 4 MB goes on to
    // the next choice.
    if (asked != TOKEN64_INVALID && asked != AU_CACHE_FOCUS_POOL)
        if (const CachePool* p = s.pools.Get(asked.Bits()); p && p->fraction * usable > p->used + want)
            return true;
    if (mayUseFocus)
        if (const CachePool* p = s.pools.Get(AU_CACHE_FOCUS_POOL.Bits()); p && p->fraction * usable > p->used + want) {
            if (pool)
                *pool = AU_CACHE_FOCUS_POOL;
            return true;
        }
    if (s.defaultPool.fraction * usable > s.defaultPool.used + want) {
        if (pool)
            *pool = TOKEN64_INVALID;
        return true;
    }
    return false;
}

bool AudioCachePoolExists(Token64 name) { return FindPool(name) != nullptr; }

void AudioCacheRegisterPool(Token64 name, float fraction) {
    AU_ASSERT_AUDIO_THREAD();
    CacheState& s = CacheStateGet();
    if (name == TOKEN64_INVALID)
        return;
    fraction = CacheClamp01(fraction);
    if (fraction > s.defaultPool.fraction)
        return;
    AudioCacheClearPool(name);
    s.pools.Add(name.Bits(), CachePool{name, 0.0f, fraction});
    s.defaultPool.fraction = CacheClamp01(s.defaultPool.fraction - fraction);
}

void AudioCacheClearPool(Token64 name) {
    AU_ASSERT_AUDIO_THREAD();
    CacheState& s = CacheStateGet();
    if (name == TOKEN64_INVALID)
        return;
    CachePool* pool = s.pools.Get(name.Bits());
    if (!pool)
        return;
    for (CCachedAudioObject* o : s.list)
        if (o->GetPool() == name)
            o->SetPool(TOKEN64_INVALID);
    // The pool is still registered during the callback and is used after it, so the callback must
    // not remove it.
    if (s.poolReleased)
        s.poolReleased(name);
    // Carries the bytes over so that the default pool's count holds until the next update.
    s.defaultPool.used += pool->used;
    s.defaultPool.fraction = CacheClamp01(s.defaultPool.fraction + pool->fraction);
    s.pools.Remove(name.Bits());
}

bool AudioCacheGetPool(Token64 name, float* fraction, float* used) {
    const CachePool* pool = FindPool(name);
    if (!pool)
        return false;
    if (fraction)
        *fraction = pool->fraction;
    if (used)
        *used = pool->used;
    return true;
}

// Not clamped, so a pool over its share gives more than 1. An unknown pool or an empty share gives
// 0 instead of a division by zero. 19 MB in a share of 23.75 MB gives 0.8.
float AudioCacheGetPoolFill(Token64 name) {
    const CachePool* pool = FindPool(name);
    const float share = pool ? pool->fraction * USABLE_SHARE * AudioGetMemoryBudget() : 0.0f;
    return share > 0.0f ? pool->used / share : 0.0f;
}

void AudioCacheSetPoolReleasedProc(AuCachePoolReleasedProc proc) { CacheStateGet().poolReleased = proc; }

// Zero, negative, infinite and NaN values leave the old budget in place, because the load checks
// divide by it.
void AudioCacheSetBudgetMB(float megabytes) {
    if (std::isfinite(megabytes) && megabytes > 0.0f)
        CacheStateGet().budgetMB = megabytes;
}

float AudioCacheGetBudgetMB() { return CacheStateGet().budgetMB; }
float AudioGetMemoryBudget() { return CacheStateGet().budgetMB * MEGABYTE; }

void AudioCacheResetStatistics() {
    CacheState& s = CacheStateGet();
    s.stats = AuCacheStats{};
    s.statsTimer.Start(1.0f);
}

const AuCacheStats& AudioCacheGetStatistics() { return CacheStateGet().stats; }

// Drops the cache's references whatever the idle times. An object with another holder lives on
// unlisted, and a later touch can list it again.
void AudioCacheFlush() {
    AU_ASSERT_AUDIO_THREAD();
    CacheState& s = CacheStateGet();
    // The whole list is told before the first wait, so that loads can wind down side by side.
    for (CCachedAudioObject* o : s.list)
        o->Abandon();
    // Each object goes once its load has let go of it; the others stay
    // listed so that a later flush still finds them.
    for (CCachedAudioObject* o : s.list) {
        // Blocks this thread, so an object must be able to become releasable without other work
        // being done here.
        while (!o->IsReleasable())
            ThreadSleep(1);
        AuCacheAccess::Unlink(o);
        AuCacheAccess::Listed(o) = false;
        o->Release();
    }
    s.list.Clear();
    s.stats = AuCacheStats{};
    s.defaultPool.used = 0.0f;
    for (auto& entry : s.pools)
        entry.value.used = 0.0f;
}

// Reserved is a share of the whole budget, while the load checks use the usable part: at 100 MB a
// fraction of 0.25 prints 25.00MB but takes loads up to 23.75 MB.
void AudioCacheMemoryReport(TString<char16_t>* out) {
    CacheState& s = CacheStateGet();
    const float budget = AudioGetMemoryBudget();
    out->Clear();
    out->AppendPrintf(u"Name:      default\r");
    out->AppendPrintf(u"Allocated: %.2fMB\r", s.defaultPool.used / MEGABYTE);
    out->AppendPrintf(u"Reserved:  %.2fMB\r", budget * s.defaultPool.fraction / MEGABYTE);
    for (const auto& entry : s.pools) {
        char16_t name[16];
        Token64::ToString(name, 16, entry.value.name);
        out->AppendPrintf(u"-------------------------------\r");
        out->AppendPrintf(u"Name:      %s\r", name);
        out->AppendPrintf(u"Allocated: %.2fMB\r", entry.value.used / MEGABYTE);
        out->AppendPrintf(u"Reserved:  %.2fMB\r", budget * entry.value.fraction / MEGABYTE);
    }
}

// Each row has the name, the idle time and the size in units of 1024 bytes, so 1536 bytes print as
// 1.50.
void AudioCacheCsvReport(TString<char16_t>* out) {
    out->Clear();
    char16_t name[1024];
    for (CCachedAudioObject* o : CacheStateGet().list) {
        o->GetName(name, 1024);
        out->AppendPrintf(u"%s, %.2f, %.2f\n", name, o->GetIdleTime(), o->GetMemorySize() / 1024.0f);
    }
}
