/*
 * Turns ducking scripts into one gain per sound category and keeps count of the sounds running per
 * script name. A duck entry passes from attack to release when its script pointer is cleared, and
 * DuckerUpdate steps its depth, removes it once it is spent and writes the combined gains to the
 * categories. The pools work in rounds: sounds report themselves into a tally, SoundPoolUpdate
 * turns that tally into the count and greatest age, and the start and stop questions are answered
 * from those until the next update. Both halves keep their state in function-local statics.
 */
#include "Engine/Audio/AuDucker.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"

struct AuDuckEntry {
    uint32_t attackMs = 100;
    uint32_t releaseMs = 100;
    // Start of the running phase: the attack while script is set, the release after it. The attack
    // start may be set back in time to resume from an earlier depth.
    uint32_t startMs = 0;
    // Depth at the moment of release; the release scales it down linearly to 0.
    float releaseStart = 0.0f;
    float depth = 0.0f;
    TArray<Token64> categories;
    TArray<float> levels;  // dB, index-aligned with categories
    // Null marks an entry that is releasing; it is deleted once its depth reaches 0.
    IAuDuckScript* script = nullptr;
};

namespace {

constexpr float DUCK_PERIOD = 0.01f;
constexpr uint32_t DUCK_MIN_MS = 100;

struct DuckerState {
    TDictionary<uint32_t, AuDuckEntry*> entries{8};
    // Filled by the first DuckerUpdate that finds names; DuckEntryFactor compares entries with it
    // index by index.
    TArray<Token64> categories;
    AuTimer countdown;
};

DuckerState& DuckerStateGet() {
    static DuckerState s_ducker;
    return s_ducker;
}

// Script data may carry NaN: it counts as 0.
float DuckClamp01(float value) {
    // The negated test is also true for NaN, which value <= 0.0f would let through.
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

uint32_t DuckMilliseconds(float seconds) {
    // Whole seconds only: 1.7 s is 1000 ms, 0.5 s the minimum 100 ms.
    const float whole = std::isfinite(seconds) && seconds > 0.0f ? std::trunc(seconds) : 0.0f;
    // 4294967 s is the longest time whose milliseconds fit 32 bits (4294967000 of 4294967295), so
    // longer times are capped before the cast and the product can overflow.
    const uint32_t ms = whole >= 4294967.0f ? 4294967000u : static_cast<uint32_t>(whole) * 1000u;
    return ms < DUCK_MIN_MS ? DUCK_MIN_MS : ms;
}

// False once the entry has released to nothing.
bool DuckEntryUpdate(AuDuckEntry* entry, uint32_t now) {
    if (!entry->script && entry->depth == 0.0f)
        return false;
    // Unsigned subtraction gives the right elapsed time even when the millisecond clock has
    // wrapped between the two readings.
    const float elapsed = static_cast<float>(now - entry->startMs);
    for (unsigned i = 0; i < entry->categories.Count(); ++i)
        if (entry->script)
            entry->levels[i] = entry->script->GetDuckLevel(entry->categories[i]);
    // With attackMs 1000, 250 ms in gives depth 0.25. A release from 0.5 over 1000 ms stands at
    // 0.25 after 500 ms. The clamp ends both ramps exactly at 1 or 0, which the equality tests
    // here rely on.
    if (entry->script && entry->depth != 1.0f)
        entry->depth = DuckClamp01(elapsed / static_cast<float>(entry->attackMs));
    else if (!entry->script && entry->depth != 0.0f)
        entry->depth = DuckClamp01(entry->releaseStart * (1.0f - elapsed / static_cast<float>(entry->releaseMs)));
    ASSERTMSG(entry->depth >= 0.0f, "m_depth >= 0.0f");
    ASSERTMSG(entry->depth <= 1.0f, "m_depth <= 1.0f");
    return entry->script || entry->depth != 0.0f;
}

// An entry copied the category names when it was made, so index and name must both agree with the
// caller's list; otherwise the entry leaves the category unchanged with factor 1.
float DuckEntryFactor(const AuDuckEntry* entry, unsigned index, Token64 category) {
    if (index >= entry->categories.Count() || entry->categories[index] != category)
        return 1.0f;
    const float level = std::isfinite(entry->levels[index]) ? entry->levels[index] : 0.0f;
    // A level of -6 dB at depth 0.5 counts as -3 dB, a factor of about 0.71.
    return std::pow(10.0f, level * entry->depth / 20.0f);
}

struct SoundPool {
    char16_t name[260] = {};
    uint32_t limit = 0;
    float delay = 0.0f;
    uint8_t mode = 0;
    AuTimer retrigger;
    AuTimer idle;
    // Sounds counted at the last SoundPoolUpdate, plus starts granted and minus stops ordered
    // since.
    unsigned count = 0;
    // Reports gathered for the next update, as is newestMax; count and oldest hold the finished
    // round.
    unsigned tally = 0;
    float oldest = 0.0f;
    float newestMax = 0.0f;
};

struct PoolState {
    // Names with the same hash share a bucket, so PoolGet still compares the full name.
    TDictionary<uint32_t, TArray<SoundPool*>> byHash{16};
};

PoolState& PoolStateGet() {
    static PoolState s_pools;
    return s_pools;
}

// Finds the sound's pool or makes it; null means the sound is not limited. The limit, delay and
// mode are taken from the sound that creates the pool, and later sounds do not change them while
// it lives.
SoundPool* PoolGet(const AuPoolSound& sound) {
    if (!sound.poolOn || !sound.scriptName)
        return nullptr;
    const uint32_t hash = StrHash(sound.scriptName);
    TArray<SoundPool*>& bucket = PoolStateGet().byHash[hash];
    for (SoundPool* pool : bucket)
        if (StrCmp(pool->name, sound.scriptName) == 0)
            return pool;
    SoundPool* pool = MemNew<SoundPool>(MemCategoryGetAudio());
    StrCopy(pool->name, sound.scriptName, 260);
    pool->limit = sound.poolCount;
    pool->delay = std::isfinite(sound.poolDelay) && sound.poolDelay > 0.0f ? sound.poolDelay : 0.0f;
    pool->mode = sound.poolMode;
    pool->idle.Start(AU_POOL_IDLE_SECONDS);
    bucket.Add(pool);
    return pool;
}

}  // namespace

void DuckerInitialize() {
    AU_ASSERT_AUDIO_THREAD();
    DuckerStateGet().countdown.Start(DUCK_PERIOD);
}

void DuckerShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    DuckerState& d = DuckerStateGet();
    for (auto& entry : d.entries)
        MemDelete(entry.value);
    d.entries.Clear();
    d.categories.Clear();
}

AuDuckEntry* DuckerAddScript(IAuDuckScript* script, float attackSeconds, float releaseSeconds) {
    AU_ASSERT_AUDIO_THREAD();
    ASSERTMSG(script, "script");
    DuckerState& d = DuckerStateGet();
    // A script that is still ducking keeps its entry, and the times passed now are ignored.
    if (AuDuckEntry** found = d.entries.Get(script->GetDuckId()); found && (*found)->script == script)
        return *found;
    // A script that released and ducks again before its release ended starts
    // a new entry from its old depth.
    float depth = 0.0f;
    if (AuDuckEntry** old = d.entries.Get(script->GetDuckId())) {
        depth = (*old)->depth;
        MemDelete(*old);
    }
    AuDuckEntry* entry = MemNew<AuDuckEntry>(MemCategoryGetAudio());
    entry->attackMs = DuckMilliseconds(attackSeconds);
    entry->releaseMs = DuckMilliseconds(releaseSeconds);
    // The start is set back so that the attack goes on from the old depth: at depth 0.5 with a
    // 1000 ms attack it lies 500 ms in the past, and the next update computes 0.5 or slightly more
    // instead of dropping to 0.
    entry->startMs = AuTimeGetMs() - static_cast<uint32_t>(depth * static_cast<float>(entry->attackMs));
    entry->depth = depth;
    entry->script = script;
    AuCategoriesGetNames(&entry->categories);
    entry->levels.SetCount(entry->categories.Count());
    for (float& level : entry->levels)
        level = 0.0f;
    d.entries.Add(script->GetDuckId(), entry);
    return entry;
}

void DuckerReleaseScript(IAuDuckScript* script) {
    AU_ASSERT_AUDIO_THREAD();
    ASSERTMSG(script, "script");
    AuDuckEntry** found = DuckerStateGet().entries.Get(script->GetDuckId());
    // The pointer test makes a second release harmless: it would otherwise restart the release
    // clock. It also protects an entry that another script with the same id has taken over.
    if (!found || (*found)->script != script)
        return;
    (*found)->script = nullptr;
    (*found)->releaseStart = (*found)->depth;
    (*found)->startMs = AuTimeGetMs();
}

void DuckerUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    DuckerState& d = DuckerStateGet();
    d.countdown.AdvanceFrame();
    // Tried again on each call until the category list is no longer empty.
    if (d.categories.Count() == 0) {
        AuCategoriesGetNames(&d.categories);
        for (Token64 name : d.categories)
            AuCategorySetDuckType(AU_DUCK_PRODUCT, name);
    }
    if (!d.countdown.IsDone())
        return;
    d.countdown.Start(DUCK_PERIOD);
    const uint32_t now = AuTimeGetMs();
    // Ids are collected first and removed after the loop, so the dictionary does not change while
    // it is being walked.
    TArray<uint32_t> finished;
    for (auto& entry : d.entries)
        if (!DuckEntryUpdate(entry.value, now))
            finished.Add(entry.key);
    for (uint32_t id : finished) {
        MemDelete(*d.entries.Get(id));
        d.entries.Remove(id);
    }
    for (unsigned i = 0; i < d.categories.Count(); ++i) {
        const Token64 name = d.categories[i];
        const uint32_t type = AuCategoryGetDuckType(name);
        // With no entries left the gain is 1, which brings the categories back to full level.
        float gain = 1.0f;
        if (d.entries.Count()) {
            // Factors 0.5 and 0.8 give 0.65 as average, 0.5 as minimum and 0.4 as product. Entries
            // that do not match the category take part with factor 1, so they raise the average.
            float sum = 0.0f;
            float low = 1.0f;
            float product = 1.0f;
            bool first = true;
            for (auto& entry : d.entries) {
                const float f = DuckEntryFactor(entry.value, i, name);
                sum += f;
                // The first factor is taken as it is, so a minimum above 1 is possible when the
                // levels are positive.
                low = first || f < low ? f : low;
                product *= f;
                first = false;
            }
            gain = type == AU_DUCK_AVERAGE ? sum / static_cast<float>(d.entries.Count())
                                           : (type == AU_DUCK_MINIMUM ? low : product);
        }
        AuCategorySetDuck(name, gain);
    }
}

unsigned DuckerEntryCount() { return DuckerStateGet().entries.Count(); }

float DuckerGetDepth(uint32_t scriptId) {
    AuDuckEntry** found = DuckerStateGet().entries.Get(scriptId);
    return found ? (*found)->depth : -1.0f;
}

// Asks whether a new sound may start and, if so, books it at once. A refused start still restarts
// the idle time, so a pool under constant demand is not dropped.
bool SoundPoolMayStart(const AuPoolSound& sound) {
    SoundPool* pool = PoolGet(sound);
    if (!pool)
        return true;
    if (sound.stopping)
        return false;
    pool->idle.Start(AU_POOL_IDLE_SECONDS);
    if (pool->delay != 0.0f && pool->retrigger.IsRunning() && !pool->retrigger.IsDone())
        return false;
    if (pool->mode == AU_POOL_MODE_REFUSE && pool->count >= pool->limit)
        return false;
    pool->retrigger.Start(pool->delay);
    // Counting here lets several starts between two updates see one another; with limit 2 and
    // count 1, the second request is refused in refuse mode. The next update replaces this count
    // with the reported one.
    ++pool->count;
    return true;
}

void SoundPoolReport(const AuPoolSound& sound) {
    if (sound.stopping || sound.exempt)
        return;
    SoundPool* pool = PoolGet(sound);
    if (!pool)
        return;
    ++pool->tally;
    if (sound.age > pool->newestMax)
        pool->newestMax = sound.age;
}

// A sound stops when the pool is over its limit and the sound is at least as old as the oldest of
// the last round. Taking it off the count keeps others from stopping for the same surplus: with
// limit 2 and count 3, the first to qualify stops and the next is told to go on.
bool SoundPoolShouldStop(const AuPoolSound& sound) {
    SoundPool* pool = PoolGet(sound);
    if (!pool)
        return false;
    pool->idle.Start(AU_POOL_IDLE_SECONDS);
    if (pool->mode != AU_POOL_MODE_STOP_OLDEST || sound.exempt || sound.stopping || pool->count <= pool->limit ||
        sound.age < pool->oldest)
        return false;
    --pool->count;
    return true;
}

void SoundPoolUpdate() {
    const float dt = AuTimeGetDelta();
    for (auto& bucket : PoolStateGet().byHash) {
        TArray<SoundPool*>& pools = bucket.value;
        // Walking backwards keeps the indices still to come valid when a pool is removed.
        for (unsigned i = pools.Count(); i-- > 0;) {
            SoundPool* pool = pools[i];
            pool->idle.Advance(dt);
            pool->retrigger.Advance(dt);
            // Closes the round. Sounds must report again before the next update, or the pool
            // counts as empty.
            pool->count = pool->tally;
            pool->tally = 0;
            pool->oldest = pool->newestMax;
            pool->newestMax = 0.0f;
            if (pool->idle.IsDone()) {
                MemDelete(pool);
                pools.RemoveAt(i);
            }
        }
    }
}

void SoundPoolClear() {
    for (auto& bucket : PoolStateGet().byHash)
        for (SoundPool* pool : bucket.value)
            MemDelete(pool);
    // The buckets hold bare pointers, so the pools are deleted before the dictionary is cleared.
    PoolStateGet().byHash.Clear();
}

unsigned SoundPoolCount() {
    unsigned count = 0;
    for (auto& bucket : PoolStateGet().byHash)
        count += bucket.value.Count();
    return count;
}
