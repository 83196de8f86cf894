#pragma once
// The composite module's public face: the per-frame advance over the
// composites with work to do, the scratch texture sets they paint into (at
// most four out at once), the cache through which characters of one race and
// appearance variant share their painted textures, the default race of dye
// previews, component queries and shutdown. Everything runs on the client
// context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/Model.h"
#include "Services/Token/Token.h"
#include "Vara/Composite/Data/CpsData.h"

class GrTexture;

enum CompositeUpdateResult : unsigned {
    COMPOSITE_UPDATE_WAITING = 0,  // nothing more can be done this frame
    COMPOSITE_UPDATE_STOPPED = 1,  // a scratch set or texture was not there, or told to stop
    COMPOSITE_UPDATE_DONE = 2,
};
constexpr unsigned COMPOSITE_SCRATCH_SET_LIMIT = 4;
// Update states below this one have not taken a scratch set yet.
constexpr unsigned COMPOSITE_STATE_NEEDS_SCRATCH = 4;
constexpr unsigned COMPOSITE_STATE_PAINTING_LAST = 6;
constexpr unsigned COMPOSITE_STATE_DONE = 7;
constexpr unsigned COMPOSITE_TYPE_UNKNOWN = 15;

// A composite as the manager sees it: reference counted, with an update
// state and an update step. The composited character derives from it; it is
// scheduled (linked at the update list's tail) while it has work and
// unscheduled when done, and unschedules itself before it is destroyed.
class CCompositeUpdatable {
public:
    CCompositeUpdatable() = default;
    CCompositeUpdatable(const CCompositeUpdatable&) = delete;
    CCompositeUpdatable& operator=(const CCompositeUpdatable&) = delete;

    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual unsigned GetUpdateState() const = 0;
    // Invalid textures or invalid geometry.
    virtual bool HasWork() const = 0;
    virtual unsigned Update(bool mayContinue) = 0;

    void Schedule();
    void Unschedule();
    bool IsScheduled() const { return m_scheduled; }

protected:
    virtual ~CCompositeUpdatable();

private:
    friend void CompositeAdvance();
    CCompositeUpdatable* m_prev = nullptr;
    CCompositeUpdatable* m_next = nullptr;
    bool m_scheduled = false;
};

// The per-frame step, outside the drawing of a frame: every scheduled
// composite in order; once an update stopped, composites that would take or
// hold a scratch set (states 4 to 6) wait for the next frame and the others
// run told not to continue.
void CompositeAdvance();
unsigned CompositeScheduledCount();
// Advances run so far (the frame a composite was painted in).
unsigned CompositeAdvanceCount();
// Unloads the data and frees the texture pool.
void CompositeShutdown();

// A scratch colour (DXT5) and normal (3DC) texture of the composite size;
// STOPPED when four sets are out or the pool has none free.
unsigned CompositeScratchAcquire(bool lowResolution, GrTexture** color, GrTexture** normal);
void CompositeScratchRelease(GrTexture** color, GrTexture** normal);
unsigned CompositeScratchSetCount();

// --- Shared variant textures ---------------------------------------------------

// Race token, variant token (low word, then high word), low resolution,
// creation flag 0x40.
struct CompositeVariantKey {
    uint32_t words[6];
};
CompositeVariantKey CompositeVariantKeyMake(Token64 race, Token64 variant, bool lowResolution, bool flag40);
struct CompositeVariantTextures {
    uint32_t users;
    GrTexture* color;
    GrTexture* normal;
    CCompositeUpdatable* inFlight;  // the composite painting them; null once painted
};
// An open-addressing table (linear probing, backward-shift removal) on the
// byte hash of the key's 24 bytes.
class CCompositeVariantCache {
public:
    CompositeVariantTextures* Find(const CompositeVariantKey& key);
    CompositeVariantTextures& Insert(const CompositeVariantKey& key, const CompositeVariantTextures& value);
    bool Remove(const CompositeVariantKey& key);
    unsigned Count() const { return m_count; }
    unsigned Capacity() const { return m_slots.Count(); }

private:
    struct Slot {
        CompositeVariantKey key;
        CompositeVariantTextures value;
        uint32_t hash;
    };
    static uint32_t Hash(const CompositeVariantKey& key);
    unsigned Probe(const CompositeVariantKey& key, uint32_t hash) const;
    void Grow();
    TArray<Slot> m_slots;
    unsigned m_count = 0;
};

// A composite of a variant joins its key: with painted (or painting)
// textures there it takes them with an added reference each and becomes a
// user (true); else it enters its own textures as the painter (false).
bool CompositeVariantJoin(const CompositeVariantKey& key, CCompositeUpdatable* self, GrTexture** color,
                          GrTexture** normal);
// The painter has finished: other users no longer keep it alive.
void CompositeVariantComplete(const CompositeVariantKey& key, CCompositeUpdatable* completed);
// A user leaves; the last one releases the textures and the slot.
void CompositeVariantLeave(const CompositeVariantKey& key);
unsigned CompositeVariantCount();
// The users of a key's textures (0: none painted or painting).
unsigned CompositeVariantUsers(const CompositeVariantKey& key);
// The model of a painter that went while others still use its textures and
// its model was still loading: held (one reference added here) until it has
// loaded, the advance checking once a frame, the shutdown letting go.
void CompositeKeepVariantModel(IModel* model);
unsigned CompositePendingVariantModelCount();

// --- Queries -----------------------------------------------------------------------

void CompositeSetDefaultRace(Token64 race);
Token64 CompositeGetDefaultRace();
// Whether a colour channel of a component takes a dye: it has that
// channel's dye mask, and channel 0 does not show the skin colour.
bool CompositeIsChannelDyeable(unsigned channel, Token64 race, Token64 component);
// The component's type, COMPOSITE_TYPE_UNKNOWN for an unknown component.
unsigned CompositeGetComponentType(Token64 race, Token64 component);
