#pragma once
// The sound cache: the loaded audio objects (sound data, sound sources and
// voice banks) that every playing sound shares, a memory budget split into
// named pools, idle eviction and statistics.
//
// An object is found by its key {kind, name (ASCII case ignored), owner,
// discriminator}. The cache holds one reference of its own on every object it
// lists; an object that nobody else holds is destroyed in the first update
// after it has been idle for 2 seconds. Memory pressure never evicts: it
// makes AudioCacheCanAllocate refuse new loads instead.
//
// Everything here runs on the audio thread (each operation checks it).

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Platform/Common/RefCount.h"
#include "Services/Token/Token.h"

constexpr uint32_t AuFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
constexpr uint32_t AU_CACHE_KIND_SOUND_DATA = AuFourCC('c', 's', 'n', 'd');
constexpr uint32_t AU_CACHE_KIND_SOURCE = AuFourCC('c', 's', 'r', 'c');
constexpr uint32_t AU_CACHE_KIND_BANK = AuFourCC('c', 'b', 'n', 'k');

constexpr unsigned AU_CACHE_NAME_CHARS = 260;
constexpr float AU_CACHE_DEFAULT_BUDGET_MB = 45.0f;
constexpr float AU_CACHE_IDLE_SECONDS = 2.0f;
// The pool that sounds of the focus may fall back to.
constexpr Token64 AU_CACHE_FOCUS_POOL{"focus"};

struct AuCacheKey {
    uint32_t discriminator = 0;
    uint32_t kind = 0;
    char16_t name[AU_CACHE_NAME_CHARS] = {};
    Token64 owner;

    void Set(uint32_t kindCode, const char16_t* text, Token64 ownerName, uint32_t disc);
    bool IsSet() const { return kind != 0 && name[0] != 0; }
    uint32_t Hash() const;
    bool Equals(const AuCacheKey& other) const;
};

// The base of every cached object. Counted: the creator holds the first
// reference; the last Release destroys it through Destroy.
class CCachedAudioObject {
public:
    void AddRef() { m_refCount.AddRef(); }
    void Release();
    unsigned GetRefCount() const { return m_refCount.Count(); }

    // False while an asynchronous load still writes into the object.
    virtual bool IsReleasable() { return true; }
    // The text of the reports.
    virtual void GetName(char16_t* out, unsigned chars) const;
    virtual uint32_t GetMemorySize() const = 0;
    // Called before a flush destroys the object: stop what it waits for.
    virtual void Abandon() {}

    const AuCacheKey& Key() const { return m_key; }
    void SetKey(uint32_t kind, const char16_t* name, Token64 owner, uint32_t discriminator) {
        m_key.Set(kind, name, owner, discriminator);
    }
    Token64 GetPool() const { return m_pool; }
    void SetPool(Token64 pool) { m_pool = pool; }
    float GetIdleTime() const { return m_idleTime; }
    // The per-frame touch of an object the cache already lists (audio
    // thread): false when it is not listed and AudioCacheTouch must add it.
    bool TouchListed() {
        if (!m_listed)
            return false;
        m_idleTime = 0.0f;
        return true;
    }

protected:
    CCachedAudioObject() = default;
    virtual ~CCachedAudioObject() = default;
    // Frees the object (pooled kinds return to their pool).
    virtual void Destroy() = 0;

private:
    friend struct AuCacheAccess;
    CRefCount m_refCount{1};
    AuCacheKey m_key;
    float m_idleTime = 0.0f;
    Token64 m_pool;  // TOKEN64_INVALID: the default pool
    bool m_listed = false;
    CCachedAudioObject* m_nextInBucket = nullptr;
};

struct AuCacheStats {
    float totalBytes = 0.0f;
    float inUseBytes = 0.0f;
    unsigned cachedCount = 0;
    unsigned inUseCount = 0;
    unsigned additions = 0;
    unsigned evictions = 0;
    unsigned windows = 0;
};

// Creates the empty cache with the default pool (fraction 1) and the budget
// of 45 MB; a second call empties it again (tests).
void AudioCacheStartup();

// Adds a new object (the cache takes a reference); nothing for null or an
// object already listed. The key must be set and unique.
void AudioCacheAdd(CCachedAudioObject* object);
// Lookups no longer find the object (a newer one takes its key); it stays
// listed, and counted, until it is idle and evicted.
void AudioCacheForget(CCachedAudioObject* object);
// A reference for the caller, or null.
CCachedAudioObject* AudioCacheFind(uint32_t kind, const char16_t* name, uint32_t discriminator);
CCachedAudioObject* AudioCacheFindOwned(uint32_t kind, const char16_t* name, Token64 owner, uint32_t discriminator);
bool AudioCacheContains(uint32_t kind, const char16_t* name, Token64 owner, uint32_t discriminator);
// Marks the object used this frame (listing it when new).
void AudioCacheTouch(CCachedAudioObject* object);

// Bytes the device and the engine hold outside the cache (every frame).
void AudioCacheSetReserved(float deviceBytes, float otherBytes);
// Once per audio frame: recounts, ages and evicts.
void AudioCacheUpdate();
// Whether bytes more may be loaded into *pool; may move *pool to the focus or
// the default pool. mayUseFocus allows the focus pool.
bool AudioCacheCanAllocate(uint32_t bytes, bool mayUseFocus, Token64* pool);
bool AudioCacheIsOverBudget();

bool AudioCachePoolExists(Token64 name);
void AudioCacheRegisterPool(Token64 name, float fraction);
void AudioCacheClearPool(Token64 name);
// A pool's share of the budget and its bytes of the last update; false for
// an unknown pool.
bool AudioCacheGetPool(Token64 name, float* fraction, float* used);
// How full a pool is: its bytes over its share of the usable budget (0 for
// an unknown pool or one without a share).
float AudioCacheGetPoolFill(Token64 name);
// Called with the name of every pool that goes away (the categories move to
// the default pool).
using AuCachePoolReleasedProc = void (*)(Token64 pool);
void AudioCacheSetPoolReleasedProc(AuCachePoolReleasedProc proc);

// The budget in megabytes: a value that is not a positive finite number keeps
// the current budget.
void AudioCacheSetBudgetMB(float megabytes);
float AudioCacheGetBudgetMB();
// Budget in bytes.
float AudioGetMemoryBudget();

void AudioCacheResetStatistics();
const AuCacheStats& AudioCacheGetStatistics();
// Abandons every object, waits until each may be released, destroys them all.
void AudioCacheFlush();

// The pools as text, lines ending in "\r".
void AudioCacheMemoryReport(TString<char16_t>* out);
// One line per object: "name, idle seconds, kilobytes\n".
void AudioCacheCsvReport(TString<char16_t>* out);
