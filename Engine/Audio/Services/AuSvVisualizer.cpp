/*
 * Keeps a locked table of shapes that mirrors the sub-emitters and holds timed lines, and draws it
 * through replaceable hooks. Start adds the single scene to the context's listener list; from then
 * on update notifications create or refresh markers and removals expire them, while the tick ages,
 * draws and deletes. Shapes are accepted only while the scene is both registered and enabled, and
 * enabling is a separate call. Starting and resetting put flags and mode back to their defaults,
 * so those are set afterwards.
 */
#include "Engine/Audio/Services/AuSvVisualizer.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuPropertySet.h"

namespace Audio {

namespace {

struct Shape {
    uint32_t key;
    bool line;
    AuVec3 position;
    AuVec3 end;
    uint32_t colour;
    float alpha = 1.0f;
    float lifetime;
    float size;
    uint32_t drawMode = 1;
    bool inUse = true;
    bool small = false;
};

class CVisualizerScene final : public ISubEmitterNotify {
public:
    void OnSubEmitterUpdate(uint32_t id, const SubEmitterKey& key, const AuVec3& position, float occlusion,
                            bool inUse) override;
    void OnSubEmitterRemoved(uint32_t id, const SubEmitterKey& key) override;

    CCriticalSection lock;
    float markerSize = 20.0f;
    uint32_t flags = 0;
    TArray<Shape> shapes{64};
    bool enabled = false;
    // Set while the service is started. Notifications also test it, because one may still arrive
    // between the change of this state and the change of the listener list.
    bool registered = false;
    uint32_t mode = AU_VISUALIZER_LARGE;
    uint32_t word = 0;
    float time = 0.0f;
    // Lines count upwards from the top half of the key range, so an update for a sub-emitter id
    // below 0x80000000 never finds a line.
    uint32_t lineKeys = 0x80000000;  // the lines' own identities
    AuVisualizerHooks hooks;

    Shape* Find(uint32_t key) {
        for (Shape& s : shapes)
            if (s.key == key)
                return &s;
        return nullptr;
    }
};

CVisualizerScene& Scene() {
    // Built on first use. Its address is also what identifies the listener in the context's list.
    static CVisualizerScene s_scene;
    return s_scene;
}

// The scene's state; the listener list is changed outside the scene's lock
// (notifications take the list's lock first, then the scene's).
void Activate(CVisualizerScene& s) {
    s.flags = 0;
    s.mode = AU_VISUALIZER_LARGE;
    s.shapes.Clear();
    s.registered = true;
}

void Deactivate(CVisualizerScene& s) {
    s.shapes.Clear();
    s.registered = false;
}

// Adding is skipped when the scene is already listed, so repeated starts still give one
// notification per event. Call it without holding the scene's lock.
void Listen(CVisualizerScene& s, bool on) {
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_listenerLock);
    TArray<ISubEmitterNotify*>& list = context.m_subEmitterListeners;
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list[i] == &s) {
            if (!on)
                list.RemoveAt(i);
            return;
        }
    if (on)
        list.Add(&s);
}

// Runs under the scene's lock, and so do the hooks: a hook that took the listener lock would
// reverse the lock order and could deadlock. A hook that is not set draws nothing.
void Draw(const CVisualizerScene& scene, const Shape& s) {
    const AuVisualizerHooks& h = scene.hooks;
    if (s.line) {
        if (h.segment)
            h.segment(s.position, s.end, s.colour);
        return;
    }
    if (!s.small) {
        if (h.marker)
            h.marker(s.position, s.size, 16, s.drawMode);
        return;
    }
    if (!h.segment)
        return;
    const uint32_t colour = s.inUse ? s.colour : AU_VISUALIZER_FALLBACK;
    // A small marker is a cross of three segments centred on the position: with size 20, each
    // reaches 10 units to either side along its axis.
    const float r = s.size / 2.0f;
    const AuVec3& p = s.position;
    h.segment(AuVec3{p.x - r, p.y, p.z}, AuVec3{p.x + r, p.y, p.z}, colour);
    h.segment(AuVec3{p.x, p.y - r, p.z}, AuVec3{p.x, p.y + r, p.z}, colour);
    h.segment(AuVec3{p.x, p.y, p.z - r}, AuVec3{p.x, p.y, p.z + r}, colour);
}

// A new marker's key, by which the table finds it; 0 keys nothing.
void AuSvMarkerSetUniqueKey(Shape& marker, uint32_t key) {
    ASSERTMSG(key, "key");
    marker.key = key;
}

}  // namespace

void CVisualizerScene::OnSubEmitterUpdate(uint32_t id, const SubEmitterKey&, const AuVec3& at, float occlusion,
                                          bool used) {
    CCriticalSectionScope scope(lock);
    // Id 0 is refused because it cannot serve as a marker's key.
    if (!registered || !enabled || id == 0)
        return;
    const uint32_t drawMode = (flags & AU_VISUALIZER_DRAW_MODE) ? 1u : 0u;
    if (Shape* s = Find(id)) {
        s->position = at;
        if (!used && (flags & AU_VISUALIZER_HIDE_UNUSED)) {
            // The marker is not erased here; with no lifetime left, the next tick removes it.
            s->lifetime = 0.0f;
            s->alpha = 0.0f;
            s->inUse = false;
        } else {
            // Each update renews the full second, so a marker outlives its last update by one
            // second of tick time.
            s->lifetime = 1.0f;
            s->alpha = 1.0f;
            s->inUse = used;
            s->size = markerSize;
            s->colour = AuSvVisualizerColourForOcclusion(occlusion);
        }
        s->drawMode = drawMode;
        return;
    }
    // Only creation stops here: a mode above the small one makes no markers, though lines can
    // still be added.
    if ((!used && (flags & AU_VISUALIZER_HIDE_UNUSED)) || mode > AU_VISUALIZER_SMALL)
        return;
    Shape s{};
    s.position = at;
    s.colour = AuSvVisualizerColourForOcclusion(occlusion);
    s.size = markerSize;
    AuSvMarkerSetUniqueKey(s, id);
    s.small = mode == AU_VISUALIZER_SMALL;
    // A large marker that gets no second update lasts half a second; the first refresh raises it
    // to a full one.
    s.lifetime = s.small ? 1.0f : 0.5f;
    s.alpha = 1.0f;
    s.drawMode = 1;
    s.inUse = true;
    shapes.Add(s);
}

void CVisualizerScene::OnSubEmitterRemoved(uint32_t id, const SubEmitterKey&) {
    CCriticalSectionScope scope(lock);
    if (!registered || !enabled)
        return;
    // Expires the marker instead of removing it, leaving deletion to the tick.
    if (Shape* s = Find(id))
        s->lifetime = 0.0f;
}

void AuVisualizerSetHooks(const AuVisualizerHooks& hooks) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    s.hooks = hooks;
}

uint32_t AuSvVisualizerColourForOcclusion(float occlusion) {
    return occlusion > 0.01f ? AU_VISUALIZER_OCCLUDED : AU_VISUALIZER_CLEAR;
}

void AuSvVisualizerStart(uint32_t word) {
    if (!AudioIsRunning())
        return;
    CVisualizerScene& s = Scene();
    // The list's lock is taken and released before the scene's lock, never inside it. A
    // notification in between finds an unregistered scene and is ignored.
    Listen(s, true);
    CCriticalSectionScope scope(s.lock);
    s.word = word;
    Activate(s);
}

void AuSvVisualizerStop() {
    if (!AudioIsRunning())
        return;
    CVisualizerScene& s = Scene();
    {
        // This scope must close before the scene leaves the list, to keep the lock order. Shapes
        // go first, and the cleared registered state stops late notifications from making new
        // ones.
        CCriticalSectionScope scope(s.lock);
        Deactivate(s);
    }
    Listen(s, false);
}

void AuSvVisualizerReset(uint32_t word) {
    if (!AudioIsRunning())
        return;
    CVisualizerScene& s = Scene();
    Listen(s, true);
    CCriticalSectionScope scope(s.lock);
    Deactivate(s);
    s.word = word;
    Activate(s);
}

void AuSvVisualizerTick(float seconds) {
    if (!AudioIsRunning())
        return;
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    s.time += seconds;
    for (unsigned i = 0; i < s.shapes.Count();) {
        Shape& shape = s.shapes[i];
        // With a word of 0 nothing ages or is drawn, but shapes that have already expired are
        // still removed below.
        if (s.word) {
            const float before = std::fabs(shape.lifetime);
            shape.lifetime -= seconds;
            // Scales alpha by the share of lifetime that is left, so it falls in a straight line:
            // from 1.0 and 1.0, two ticks of 0.25 s give alpha 0.75, then 0.5. A shape already at
            // lifetime 0 skips this, which avoids dividing by zero.
            if (before > 0.0f)
                shape.alpha = std::fabs(shape.alpha - seconds / before * shape.alpha);
            Draw(s, shape);
        }
        // The index moves on only when the shape stays, since removal puts another shape in this
        // slot. When disabled, every shape goes in this one pass.
        if (shape.lifetime <= 0.0f || !s.enabled)
            s.shapes.RemoveAt(i);
        else
            ++i;
    }
}

void AuSvVisualizerSetEnabled(bool enabled) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    // Turning this off refuses new shapes at once, but the present ones stay until the next tick.
    s.enabled = enabled;
}

void AuSvVisualizerSetMode(uint32_t mode) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    s.mode = mode;
    // Lines are cleared along with the markers and do not come back, while markers return with the
    // next updates.
    s.shapes.Clear();
}

void AuSvVisualizerSetMarkerSize(float size) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    s.markerSize = size;
    s.shapes.Clear();
}

void AuSvVisualizerSetFlags(uint32_t flags) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    s.flags = flags;
    s.shapes.Clear();
}

void AuSvVisualizerAddLine(const AuVec3& from, const AuVec3& to, uint32_t colour, float lifetime) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    if (!s.registered || !s.enabled)
        return;
    // The braces zero the fields without a default, such as the size, which a line never sets but
    // a lookup copies out.
    Shape line{};
    line.key = s.lineKeys++;
    line.line = true;
    line.position = from;
    line.end = to;
    line.colour = colour;
    line.lifetime = lifetime;
    line.alpha = 1.0f;
    s.shapes.Add(line);
}

unsigned AuSvVisualizerShapeCount() {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    return s.shapes.Count();
}

bool AuSvVisualizerFindShape(uint32_t key, AuVisualizerShapeInfo* out) {
    CVisualizerScene& s = Scene();
    CCriticalSectionScope scope(s.lock);
    // The pointer is valid only under the lock, because adding or removing shapes can move them;
    // callers therefore get a copy.
    const Shape* shape = s.Find(key);
    if (!shape)
        return false;
    *out = AuVisualizerShapeInfo{shape->key, shape->line, shape->position, shape->colour, shape->alpha,
                                 shape->lifetime, shape->size, shape->inUse};
    return true;
}

}  // namespace Audio
