#pragma once
// Head-and-shoulders portraits of agents, rendered off-screen for the
// interface's widgets. Portraits of at most 128 x 128 share one render
// target, packed on a 32-pixel grid; larger ones draw over the whole of a
// second target. Each agent's model is loaded once into the manager's own
// entry and kept while a portrait of it is held and for a minute after;
// portraits are cached per (camera kind, width, height) and handed out as
// counted tokens. A device reset or a change of the agent's model renders
// them again and tells the listeners. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Frame/Frame.h"
#include "Services/TagList/TagList.h"
#include "Vara/AgentView/AvContext.h"

struct GrCamera;
class GrScene;
class GrShLight;
class GrTexture;
class IModel;

namespace Ui {

// Both targets' size, cut to the screen's size when the screen is smaller.
constexpr uint32_t PORTRAIT_TARGET_DIMS = 256;
// The largest portrait of the small target.
constexpr uint32_t PORTRAIT_SMALL_MAX = 128;
constexpr uint32_t PORTRAIT_GRID = 32;
constexpr float PORTRAIT_IDLE_SECONDS = 60.0f;
// Load flags of a portrait's model.
constexpr uint32_t PORTRAIT_MODEL_LOAD_FLAGS = 65;
// Background of a portrait whose model names no framing point: black at
// alpha 0x50; one framed by the model's own point is fully transparent.
constexpr uint32_t PORTRAIT_UNFRAMED_BACKGROUND = 0x50000000;
// The named points and the property that frame a portrait in a model.
constexpr const char* PORTRAIT_POINT_TARGET = "PortraitAim";
constexpr const char* PORTRAIT_POINT_EYE = "PortraitEye";
constexpr const char* PORTRAIT_PROP_FOV = "PortraitFov";
constexpr float PORTRAIT_DEFAULT_FOV = 0.4974188f;
constexpr float PORTRAIT_NEAR = 1.2207031f;
constexpr float PORTRAIT_FAR = 5000.0f;

// The light rig portraits and the appearance editor's dolls are lit by, in
// degrees: a light from azimuth A and elevation E shines along
// -(cos E cos A, cos E sin A, sin E). Lights 4, 7 and 8 are off.
struct PortraitLight {
    float azimuth, elevation;
    Coord3f colour;
    float intensity;
    bool enabled;
};
constexpr uint32_t PORTRAIT_LIGHT_COUNT = 8;
extern const PortraitLight PORTRAIT_LIGHTS[PORTRAIT_LIGHT_COUNT];
Coord3f PortraitLightDirection(float azimuthDeg, float elevationDeg);
// Empties the rig and adds the lights that are on.
void PortraitLoadLights(GrShLight* rig);

// One rendered portrait: counted; the manager's cache holds one reference
// and every token another.
class CPortrait {
public:
    uint32_t GetAgentId() const { return m_agentId; }
    uint32_t GetCamera() const { return m_camera; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // In target pixels, inclusive upper bounds.
    const Rect2f& GetRect() const { return m_rect; }
    unsigned GetRefCount() const { return m_refs; }
    bool IsLarge() const { return m_large; }

private:
    friend class CPortraitManager;
    uint32_t m_agentId = 0;
    uint32_t m_camera = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    Rect2f m_rect = {};
    GrTexture* m_target = nullptr;
    unsigned m_refs = 0;
    bool m_large = false;
};

class IPortraitManagerNotify {
public:
    virtual void OnPortraitRendered(CPortrait* portrait) = 0;

protected:
    ~IPortraitManagerNotify() = default;
};

// What a widget draws: the target (one reference for the caller) and the
// portrait's rectangle in the target's unit coordinates.
struct PortraitTexture {
    GrTexture* texture = nullptr;
    Rect2f rect = {};
};

class CPortraitManager final : private AgentView::IAvContextNotify {
public:
    CPortraitManager() = default;
    ~CPortraitManager();
    CPortraitManager(const CPortraitManager&) = delete;
    CPortraitManager& operator=(const CPortraitManager&) = delete;

    // Bit 0 of the flags renders an existing portrait again.
    static constexpr uint32_t FLAG_FORCE = 0x1;

    void Advance(float dt);
    void Clear();
    // Null when the small target has no room (logged), when the camera kind
    // is not 0 or 1, when the manager is not started or for agent id 0.
    CPortrait* GetPortrait(uint32_t agentId, uint32_t width, uint32_t height, uint32_t camera, uint32_t flags);
    PortraitTexture GetPortraitTexture(const CPortrait* token) const;
    void Start();
    // Drops the caller's reference and clears its token.
    void ReleaseToken(CPortrait** token);
    void Stop();
    void Register(IPortraitManagerNotify* notify);
    void Unregister(IPortraitManagerNotify* notify);
    bool IsStarted() const { return m_started; }

    // The model file that stands for an agent; by default the agent's
    // character view's model. Tests and tools set their own.
    using ModelSource = const char16_t* (*)(uint32_t agentId);
    void SetModelSource(ModelSource source) { m_modelSource = source; }
    // The agent's appearance changed: its model is loaded again and its
    // portraits rendered anew at the next advance.
    void OnAppearanceChanged(uint32_t agentId);

    // What the cache holds (tests and statistics).
    unsigned EntryCount() const { return m_entries.Count(); }
    unsigned UsedRectCount() const { return m_used.Count(); }
    unsigned PendingCount() const { return m_pending.Count(); }
    uint32_t RenderCount() const { return m_renders; }
    GrTexture* GetTarget(bool large) const { return large ? m_large : m_small; }
    Coord2u GetTargetDims() const { return m_dims; }
    // The first-fit place of a w x h rectangle among the used ones (false:
    // none); the packing rule on its own.
    static bool FindPlace(const TArray<Rect2f>& used, Coord2u dims, uint32_t w, uint32_t h, Rect2f* out);

private:
    struct Entry {
        uint32_t agentId = 0;
        IModel* model = nullptr;
        GrScene* scene = nullptr;
        GrCamera* camera = nullptr;
        GrShLight* rig = nullptr;
        TArray<char16_t> modelFile;
        bool dirty = false;
        float idle = PORTRAIT_IDLE_SECONDS;
        TArray<CPortrait*> portraits;
    };

    void OnCharacterViewDestroyed(AgentView::CAvCharacter* view) override;

    const char16_t* ModelFileOf(uint32_t agentId) const;
    Entry* FindOrCreateEntry(uint32_t agentId);
    void LoadModel(Entry* entry);
    void DropEntry(uint32_t agentId);
    void FreeEntry(Entry* entry);
    bool ModelReady(const Entry* entry) const;
    void Render(const Entry* entry, CPortrait* portrait);
    void ClearRect(const CPortrait* portrait);
    void RenderAll(Entry* entry, bool announce);
    void QueuePending(uint32_t agentId);
    void ReleaseRect(const Rect2f& rect);
    void RemovePortrait(Entry* entry, unsigned index);
    static void Unref(CPortrait* portrait);
    void SelectTarget(const CPortrait* portrait);

    TDictionary<uint32_t, Entry*> m_entries;
    TArray<Rect2f> m_used;
    TArray<uint32_t> m_pending;
    TTagList<IPortraitManagerNotify> m_notifyList;
    GrTexture* m_small = nullptr;
    GrTexture* m_large = nullptr;
    Coord2u m_dims = {PORTRAIT_TARGET_DIMS, PORTRAIT_TARGET_DIMS};
    uint32_t m_resetCount = 0;
    uint32_t m_renders = 0;
    ModelSource m_modelSource = nullptr;
    bool m_started = false;
    bool m_avListening = false;
};

CPortraitManager* PortraitManagerGet();

}  // namespace Ui
