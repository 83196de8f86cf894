// The interface's portraits: the cache of agent entries, the packing of the
// small target, the tokens, and the off-screen render of each portrait.

#include "Vara/Ui/Services/Portraits/PortraitManager.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvCharacter.h"

namespace Ui {

namespace {

// The portrait shader's view-space key light ('PKEY').
constexpr uint32_t KEY_LIGHT_TOKEN = 0x504B4559u;
constexpr uint32_t RENDER_FLAGS = 0x3000;

// Bounds are inclusive pixels, so sharing one edge pixel counts as overlap: 0..63 and 64..127 are
// apart, 0..64 and 64..127 are not.
bool Overlap(const Rect2f& a, const Rect2f& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Exact float comparison works here because a portrait's rectangle is a plain copy of the one
// added to m_used.
bool SameRect(const Rect2f& a, const Rect2f& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Walks the character views for the one whose agent has this id; null when there is no agent view
// context or no such view.
const char16_t* CharacterViewModel(uint32_t agentId) {
    AgentView::CContext* context = AgentView::AgentViewContextGet();
    if (!context)
        return nullptr;
    TArray<AgentView::CAvCharacter*> views;
    context->GetCharacterViews(&views);
    for (AgentView::CAvCharacter* view : views) {
        const IAgent* agent = view ? view->GetAgent() : nullptr;
        if (agent && agent->GetAgentId() == agentId)
            return view->GetModelComponent().GetModelFileName();
    }
    return nullptr;
}

// The stored text counts its terminator, so "abc" is held as 4 elements, while no text is held as
// 0. A null or empty text therefore matches only an empty array.
bool SameText(const TArray<char16_t>& stored, const char16_t* text) {
    if (!text || !text[0])
        return stored.Count() == 0;
    unsigned n = 0;
    while (text[n])
        ++n;
    return stored.Count() == n + 1 && std::equal(text, text + n, stored.Data());
}

}  // namespace

// Each row gives azimuth, elevation, colour, intensity and whether the light is on. A row left out
// would be zero-filled by the language and so count as off.
const PortraitLight PORTRAIT_LIGHTS[PORTRAIT_LIGHT_COUNT] = {
    {52.258057f, 40.0f, {0.905882f, 0.94902f, 1.0f}, 1.05f, true},
    {-161.419357f, -40.064514f, {0.72549f, 0.803922f, 1.0f}, 1.0f, true},
    {180.0f, -89.9999f, {1.0f, 1.0f, 1.0f}, 0.322581f, true},
    {180.0f, 90.0f, {0.784314f, 0.996078f, 0.980392f}, 0.25f, false},
    {121.935478f, 20.322582f, {1.0f, 0.909804f, 0.866667f}, 0.6f, true},
    {-47.6129f, 25.0f, {1.0f, 0.909804f, 0.866667f}, 0.7f, true},
    {0.0f, -45.0f, {1.0f, 1.0f, 1.0f}, 0.13f, false},
    {-90.0f, 0.0f, {0.509804f, 0.482353f, 1.0f}, 1.30323f, false},
};

Coord3f PortraitLightDirection(float azimuthDeg, float elevationDeg) {
    const float a = azimuthDeg * MATH_PI / 180.0f, e = elevationDeg * MATH_PI / 180.0f;
    // Azimuth 0 and elevation 0 give (-1, 0, 0). Elevation -90 gives about (0, 0, 1), which is
    // downwards here, since Render's up vector is (0, 0, -1).
    return Coord3f{-std::cos(e) * std::cos(a), -std::cos(e) * std::sin(a), -std::sin(e)};
}

void PortraitLoadLights(GrShLight* rig) {
    if (!rig)
        return;
    rig->Clear();
    for (const PortraitLight& light : PORTRAIT_LIGHTS)
        if (light.enabled)
            rig->AddDirectional(PortraitLightDirection(light.azimuth, light.elevation), light.colour, light.intensity);
}

CPortraitManager::~CPortraitManager() {
    // The interface stops the manager before the process ends; what is
    // left here is only freed.
    for (auto& slot : m_entries)
        FreeEntry(slot.value);
    m_entries.Free();
}

// ---- Start and stop ----

void CPortraitManager::Start() {
    // A second Start does nothing, so the targets are not created twice nor the listener added
    // twice.
    if (m_started)
        return;
    // Without a graphics device (a tool, a test) the cache runs and
    // nothing is drawn.
    m_dims = Coord2u{PORTRAIT_TARGET_DIMS, PORTRAIT_TARGET_DIMS};
    if (GrDeviceIsAvailable()) {
        const uint32_t width = GrDeviceGetMetricU32(GR_METRIC_WIDTH, false);
        const uint32_t height = GrDeviceGetMetricU32(GR_METRIC_HEIGHT, false);
        // A metric of 0 counts as unknown and leaves the full 256; a screen 200 pixels high gives
        // targets of 256 x 200.
        m_dims = Coord2u{std::min(PORTRAIT_TARGET_DIMS, width ? width : PORTRAIT_TARGET_DIMS),
                         std::min(PORTRAIT_TARGET_DIMS, height ? height : PORTRAIT_TARGET_DIMS)};
        m_small = GrTex2dCreateRenderTargetEx(m_dims, MemCategoryGetGrTexture(), GR_FORMAT_ARGB_8888, 0, false);
        m_large = GrTex2dCreateRenderTargetEx(m_dims, MemCategoryGetGrTexture(), GR_FORMAT_ARGB_8888, 0, false);
        GrDeviceFlush();
        // Taken after the targets exist, so that Advance renders again only for resets that come
        // later.
        m_resetCount = GrDeviceGetResetCount();
    }
    m_used.Clear();
    // Room for 16 rectangles at the full 256 x 256 (65536 / 4096).
    m_used.SetAlloc(m_dims.x * m_dims.y / 4096);
    AgentView::CContext* context = AgentView::AgentViewContextGet();
    ASSERTMSG(context, "avContext != NULL");
    // Without a context the manager still starts, but hears of no destroyed views; its entries
    // then leave by their idle time or by Clear.
    if (context) {
        context->AddNotify(this);
        m_avListening = true;
    }
    m_started = true;
}

void CPortraitManager::Stop() {
    if (!m_started)
        return;
    // The context may be gone by now, so it is fetched again rather than kept from Start.
    if (m_avListening)
        if (AgentView::CContext* context = AgentView::AgentViewContextGet())
            context->RemoveNotify(this);
    m_avListening = false;
    // Listeners have to unregister before the manager stops.
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifyList.IsEmpty()");
    // Portraits hold references of their own on the targets. Clear gives back the cache's
    // portraits first, then the manager's own two references go.
    Clear();
    if (m_small)
        m_small->Release();
    if (m_large)
        m_large->Release();
    m_small = m_large = nullptr;
    m_started = false;
}

// Empties the cache but leaves the targets, the listeners and the started state, so portraits can
// be asked for again straight away.
void CPortraitManager::Clear() {
    for (auto& slot : m_entries)
        FreeEntry(slot.value);
    m_entries.Clear();
    m_entries.Reserve(8);
    m_pending.Clear();
    m_used.Clear();
}

void CPortraitManager::Register(IPortraitManagerNotify* notify) {
    ASSERTMSG(!m_notifyList.IsRegistered(notify), "!m_notifyList.IsRegistered(notify)");
    // Tests again what the assert tested, so a null or repeated listener is ignored even where the
    // assert does not stop the program.
    if (notify && !m_notifyList.IsRegistered(notify))
        m_notifyList.Add(notify);
}

void CPortraitManager::Unregister(IPortraitManagerNotify* notify) { m_notifyList.Remove(notify); }

// ---- Entries ----

const char16_t* CPortraitManager::ModelFileOf(uint32_t agentId) const {
    // A source that is set replaces the character view entirely: its null is not followed by a
    // look at the view.
    return m_modelSource ? m_modelSource(agentId) : CharacterViewModel(agentId);
}

// Entries are separate allocations, so an Entry pointer stays valid when the dictionary grows. An
// entry is made even if its agent has no model yet; Advance looks for the model again later.
CPortraitManager::Entry* CPortraitManager::FindOrCreateEntry(uint32_t agentId) {
    if (Entry** found = m_entries.Get(agentId))
        return *found;
    Entry* entry = MemNew<Entry>(MemCategoryGetUI());
    entry->agentId = agentId;
    m_entries.Add(agentId, entry);
    LoadModel(entry);
    return entry;
}

// Replaces the entry's model with the one its agent has now. With no file, or a failed load, the
// entry ends with a null model and an empty modelFile; the latter makes Advance see a difference,
// and try again, once the agent's character view names a file.
void CPortraitManager::LoadModel(Entry* entry) {
    const char16_t* file = ModelFileOf(entry->agentId);
    IModel* model = nullptr;
    if (file && file[0]) {
        ModelCreateDesc desc{file, PORTRAIT_MODEL_LOAD_FLAGS};
        ModelLoadTraceBegin(__FILE__, __LINE__);
        model = ModelCreateFromFile(desc);
        ModelLoadTraceEnd();
    }
    if (entry->model) {
        // The old model leaves the scene before its reference is dropped, as the scene stays in
        // use for the next model.
        entry->model->SetScene(nullptr, 0);
        entry->model->Release();
    }
    entry->model = model;
    entry->modelFile.Clear();
    // Returning here can leave a new entry without scene, camera and rig. Render relies on the
    // reverse: an entry with a model has all three.
    if (!model)
        return;
    unsigned n = 0;
    while (file[n])
        ++n;
    // Copied with its terminator, the form SameText expects.
    entry->modelFile.Assign(file, n + 1);
    // The model runtime places a model in its scene and poses it at its
    // updates: the entry's scene holds the model at the origin from its
    // load on, lit by the portrait rig.
    if (!entry->scene) {
        entry->scene = GrSceneCreate();
        entry->camera = GrCameraCreate();
        GrCameraSetScene(entry->camera, entry->scene);
        entry->rig = GrLightCreate();
        PortraitLoadLights(entry->rig);
        entry->rig->SetScene(entry->scene);
    }
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    model->SetTransform(identity);
    model->SetScene(entry->scene, 0);
    model->SetVisible(true);
}

bool CPortraitManager::ModelReady(const Entry* entry) const { return entry->model && entry->model->IsLoaded(); }

// Drops one reference of any holder and frees the portrait with the last one. It touches neither
// the entry's list nor m_used; RemovePortrait sees to those.
void CPortraitManager::Unref(CPortrait* portrait) {
    if (--portrait->m_refs)
        return;
    if (portrait->m_target)
        portrait->m_target->Release();
    MemDelete(portrait);
}

void CPortraitManager::ReleaseRect(const Rect2f& rect) {
    for (unsigned i = 0; i < m_used.Count(); ++i) {
        if (!SameRect(m_used[i], rect))
            continue;
        // The last rectangle fills the gap. Order in m_used does not matter, because FindPlace
        // tests a candidate against the whole list.
        m_used[i] = m_used[m_used.Count() - 1];
        m_used.SetCount(m_used.Count() - 1);
        return;
    }
}

// Takes the portrait out of the cache and drops the cache's reference; the object itself lives on
// while others hold it. The last portrait moves into the freed index, so a caller must not go on
// walking the list upwards from there.
void CPortraitManager::RemovePortrait(Entry* entry, unsigned index) {
    CPortrait* portrait = entry->portraits[index];
    // Only small portraits reserve a place in m_used.
    if (!portrait->m_large)
        ReleaseRect(portrait->m_rect);
    entry->portraits[index] = entry->portraits[entry->portraits.Count() - 1];
    entry->portraits.SetCount(entry->portraits.Count() - 1);
    Unref(portrait);
}

// Frees the entry but leaves it in m_entries: DropEntry removes it there beforehand, Clear and the
// destructor empty the dictionary afterwards.
void CPortraitManager::FreeEntry(Entry* entry) {
    // Taken from the end, so no portrait has to be moved.
    while (entry->portraits.Count())
        RemovePortrait(entry, entry->portraits.Count() - 1);
    if (entry->model) {
        entry->model->SetScene(nullptr, 0);
        entry->model->Release();
    }
    if (entry->rig) {
        entry->rig->SetScene(nullptr);
        entry->rig->Release();
    }
    if (entry->camera)
        entry->camera->Release();
    if (entry->scene)
        entry->scene->Release();
    MemDelete(entry);
}

void CPortraitManager::DropEntry(uint32_t agentId) {
    Entry** found = m_entries.Get(agentId);
    if (!found)
        return;
    Entry* entry = *found;
    // Out of the dictionary first, so that no lookup can find an entry being freed.
    m_entries.Remove(agentId);
    for (unsigned i = 0; i < m_pending.Count(); ++i)
        if (m_pending[i] == agentId) {
            // One removal is enough, as QueuePending keeps an id in the list at most once.
            m_pending.RemoveAt(i);
            break;
        }
    FreeEntry(entry);
}

void CPortraitManager::QueuePending(uint32_t agentId) {
    for (uint32_t pending : m_pending)
        if (pending == agentId)
            return;
    m_pending.Add(agentId);
}

void CPortraitManager::OnCharacterViewDestroyed(AgentView::CAvCharacter* view) {
    const IAgent* agent = view ? view->GetAgent() : nullptr;
    // The entry goes at once here, without waiting out its idle time.
    if (agent)
        DropEntry(agent->GetAgentId());
}

void CPortraitManager::OnAppearanceChanged(uint32_t agentId) {
    if (!m_started || !agentId)
        return;
    // Only marks the entry; Advance does the reload, so several changes between two advances cost
    // one. An agent without an entry gets one here, which the idle countdown removes again if no
    // portrait is asked for.
    FindOrCreateEntry(agentId)->dirty = true;
}

// ---- Portraits and tokens ----

bool CPortraitManager::FindPlace(const TArray<Rect2f>& used, Coord2u dims, uint32_t w, uint32_t h, Rect2f* out) {
    // Also keeps the unsigned w - 1 and h - 1 below from wrapping.
    if (!w || !h)
        return false;
    // Scans row by row from the top left in steps of 32. The last pixel must lie inside: with
    // height 128 in 256 rows, y = 128 fits (128 + 127 = 255) and y = 160 does not.
    for (uint32_t y = 0; y + h - 1 < dims.y; y += PORTRAIT_GRID) {
        for (uint32_t x = 0; x + w - 1 < dims.x; x += PORTRAIT_GRID) {
            // Only the start is on the grid, not the size. After a portrait 40 wide at x = 0,
            // covering 0..39, the next in that row goes to x = 64, since x = 32 would overlap.
            const Rect2f candidate = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w - 1),
                                      static_cast<float>(y + h - 1)};
            bool free = true;
            for (const Rect2f& taken : used)
                if (Overlap(candidate, taken)) {
                    free = false;
                    break;
                }
            if (free) {
                *out = candidate;
                return true;
            }
        }
    }
    return false;
}

// Hands out a token for the portrait of this agent, size and camera kind, making it if it is not
// cached. The caller owns one reference and returns it through ReleaseToken.
CPortrait* CPortraitManager::GetPortrait(uint32_t agentId, uint32_t width, uint32_t height, uint32_t camera,
                                         uint32_t flags) {
    if (!m_started || !agentId || !width || !height)
        return nullptr;
    if (camera > 1) {
        ASSERTMSG(false, "No valid case for switch variable 'cam'");
        return nullptr;
    }
    // Either side over the limit is enough: 129 x 16 is large, 128 x 128 is small.
    const bool large = width > PORTRAIT_SMALL_MAX || height > PORTRAIT_SMALL_MAX;
    // Outside sizes are cut to the target rather than asserted on.
    if (width > m_dims.x || height > m_dims.y) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "A portrait of %u x %u does not fit its target of %u x %u",
                     width, height, m_dims.x, m_dims.y);
        return nullptr;
    }
    Entry* entry = FindOrCreateEntry(agentId);
    // Restarts the countdown, so a fresh request gives the model its full minute again.
    entry->idle = PORTRAIT_IDLE_SECONDS;
    CPortrait* portrait = nullptr;
    for (CPortrait* cached : entry->portraits)
        if (cached->m_camera == camera && cached->m_width == width && cached->m_height == height) {
            portrait = cached;
            break;
        }
    // A cached portrait is handed out as it is unless the caller forces a new render.
    if (!portrait || (flags & FLAG_FORCE)) {
        if (!portrait) {
            // The whole target, kept for a large portrait. These upper bounds are the target's
            // size, not its last pixel, unlike those FindPlace writes for a small one;
            // SelectTarget allows for the difference.
            Rect2f rect = {0, 0, static_cast<float>(m_dims.x), static_cast<float>(m_dims.y)};
            if (!large) {
                if (!FindPlace(m_used, m_dims, width, height, &rect)) {
                    LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__,
                                 "Unable to reserve portrait space in render target (%d x %d)", width, height);
                    // The entry stays on this failure; if it holds no portraits in use, its idle
                    // time removes it later.
                    return nullptr;
                }
                // Reserved until RemovePortrait hands the rectangle to ReleaseRect.
                m_used.Add(rect);
            }
            portrait = MemNew<CPortrait>(MemCategoryGetUI());
            portrait->m_agentId = agentId;
            portrait->m_camera = camera;
            portrait->m_width = width;
            portrait->m_height = height;
            portrait->m_rect = rect;
            portrait->m_large = large;
            portrait->m_target = large ? m_large : m_small;
            if (portrait->m_target)
                portrait->m_target->AddRef();
            portrait->m_refs = 1;  // the cache's
            entry->portraits.Add(portrait);
        }
        // A render made here is not announced to the listeners, as the caller gets the token
        // directly. One that has to wait for its model is announced by Advance through RenderAll.
        if (ModelReady(entry)) {
            Render(entry, portrait);
        } else {
            // The rectangle may still show a portrait that used this place before, so it is
            // blanked until the model is ready.
            ClearRect(portrait);
            QueuePending(agentId);
        }
    }
    ASSERTMSG(portrait, "cacheData != NULL");
    // The token's reference: a new portrait leaves here with a count of 2, the cache's and the
    // caller's.
    ++portrait->m_refs;
    return portrait;
}

// The texture comes with a reference the caller must release. A null token gives a null texture
// and an empty rectangle; with no graphics device the texture is null too.
PortraitTexture CPortraitManager::GetPortraitTexture(const CPortrait* token) const {
    PortraitTexture out;
    if (!token)
        return out;
    if (token->m_target) {
        token->m_target->AddRef();
        out.texture = token->m_target;
    }
    // For a small portrait, pixels 64..127 across and 0..63 down in a 256 x 256 target become
    // 0.25..0.5 and 0..0.25; the added 1 turns the inclusive last pixel into its outer edge.
    const float w = static_cast<float>(m_dims.x), h = static_cast<float>(m_dims.y);
    if (token->m_large)
        out.rect = Rect2f{0, 0, static_cast<float>(token->m_width) / w, static_cast<float>(token->m_height) / h};
    else
        out.rect = Rect2f{token->m_rect.x0 / w, token->m_rect.y0 / h, (token->m_rect.x1 + 1) / w,
                          (token->m_rect.y1 + 1) / h};
    return out;
}

void CPortraitManager::ReleaseToken(CPortrait** token) {
    ASSERTMSG(token && *token, "portraitToken != NULL");
    if (!token || !*token)
        return;
    CPortrait* portrait = *token;
    *token = nullptr;
    ASSERTMSG(portrait->m_refs > 1, "the cache's reference stays");
    if (portrait->m_refs <= 1)
        return;
    // The count never reaches 0 here, so the object is still valid for the lookup below.
    --portrait->m_refs;
    if (portrait->m_refs > 1)
        return;
    // Only the cache's reference remains.
    if (Entry** found = m_entries.Get(portrait->m_agentId)) {
        // The last token is gone, so the portrait leaves the cache and its place is free at once.
        // The entry and its loaded model stay for the idle time, which makes a new request for the
        // same agent cheap.
        Entry* entry = *found;
        for (unsigned i = 0; i < entry->portraits.Count(); ++i)
            if (entry->portraits[i] == portrait) {
                RemovePortrait(entry, i);
                return;
            }
    }
}

// ---- Rendering ----

void CPortraitManager::SelectTarget(const CPortrait* portrait) {
    // Makes the portrait's target current and limits the viewport to its rectangle. Callers must
    // set the full viewport and the null target again when done, as ClearRect and Render do.
    GrDeviceSetRenderTarget(portrait->m_target, true);
    const float w = static_cast<float>(m_dims.x), h = static_cast<float>(m_dims.y);
    const Rect2f& r = portrait->m_rect;
    // Small portraits add 1 to their inclusive bounds, large ones already store the full size. A
    // 64 x 64 portrait at the top left of a 256 x 256 target gets x1 = y1 = 0.25, and so the
    // viewport (0, 0.75, 0.25, 1).
    const float x1 = std::min(portrait->m_large ? r.x1 / w : (r.x1 + 1) / w, 1.0f);
    const float y1 = std::min(portrait->m_large ? r.y1 / h : (r.y1 + 1) / h, 1.0f);
    // Rectangles count rows from the target's top, the device's viewport
    // from its bottom.
    GrDeviceSetViewport(r.x0 / w, 1.0f - y1, x1, 1.0f - r.y0 / h);
}

void CPortraitManager::ClearRect(const CPortrait* portrait) {
    if (!portrait->m_target)
        return;
    // Comes before the clear, so that it is issued with this portrait's viewport and not the whole
    // target's, which other portraits share.
    SelectTarget(portrait);
    const uint32_t clear = 0;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    GrDeviceSetViewport(0, 0, 1, 1);
    GrDeviceSetRenderTarget(nullptr, true);
}

// Draws the entry's scene into the portrait's rectangle, framed by the points and the property the
// model names. It sends no notice; RenderAll does that.
void CPortraitManager::Render(const Entry* entry, CPortrait* portrait) {
    ASSERTMSG(entry->model, "renderModel");
    ASSERTMSG(ModelReady(entry), "renderModel->IsReady()");
    // Returns before any transform is pushed, so the pushes and pops below stay paired.
    if (!ModelReady(entry) || !portrait->m_target)
        return;
    IModel* model = entry->model;
    // Not null here, since LoadModel creates the camera along with the first model it loads.
    GrCamera* camera = entry->camera;

    Coord3f target, eye;
    // The aim point alone decides whether the portrait counts as framed, and with it the
    // background. A missing eye point only falls back to the origin.
    const bool framed = model->GetActionOffsetLocal(Token64(PORTRAIT_POINT_TARGET).Bits(), &target);
    if (!framed)
        target = Coord3f{0, -250, 0};
    if (!model->GetActionOffsetLocal(Token64(PORTRAIT_POINT_EYE).Bits(), &eye))
        eye = Coord3f{0, 0, 0};
    const float fov = model->GetPropertyFloat(Token64(PORTRAIT_PROP_FOV).Bits(), PORTRAIT_DEFAULT_FOV);

    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    const Coord3f up = {0, 0, -1};
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    const float aspect = static_cast<float>(portrait->m_width) / static_cast<float>(portrait->m_height);
    // The angle spans the diagonal of the picture, measured at the far plane. The default angle
    // gives d of about 1270; a square portrait then gets half sides of about 898, and 898² + 898²
    // is about 1270². Wider shapes keep the diagonal and lose height.
    const float d = std::tan(fov / 2) * PORTRAIT_FAR;
    const float halfHeight = d / std::sqrt(aspect * aspect + 1);
    const float halfWidth = halfHeight * aspect;
    const float rect[4] = {-halfWidth, -halfHeight, halfWidth, halfHeight};
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, PORTRAIT_NEAR, PORTRAIT_FAR);
    // Called while the portrait's own view and projection are loaded, and before the pops below
    // take them away.
    GrCameraCaptureFrustum(camera);

    // The key light in view space, from 30 and 40 degrees.
    const Coord3f key = PortraitLightDirection(30.0f, 40.0f);
    const float keyLight[4] = {key.x, key.y, key.z, 0};
    GrDeviceSetShaderConstant(KEY_LIGHT_TOKEN, keyLight);

    SelectTarget(portrait);
    const uint32_t clear = framed ? 0 : PORTRAIT_UNFRAMED_BACKGROUND;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    GrDeviceRenderCamera(camera, RENDER_FLAGS);
    // Gives back the transforms the caller had, one pop for each push.
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    GrDeviceSetViewport(0, 0, 1, 1);
    GrDeviceSetRenderTarget(nullptr, true);

    // Counts completed draws only; the early return above leaves it alone.
    ++m_renders;
}

// Renders all portraits of one entry, or queues the agent if its model is not ready, in which case
// nothing is announced until Advance finds it loaded.
void CPortraitManager::RenderAll(Entry* entry, bool announce) {
    if (!ModelReady(entry)) {
        QueuePending(entry->agentId);
        return;
    }
    // A listener may release a token while it hears: walk a copy.
    TArray<CPortrait*> portraits = entry->portraits;
    // The extra reference keeps each portrait in the copy alive even if a listener's call takes it
    // out of the cache.
    for (CPortrait* portrait : portraits)
        ++portrait->m_refs;
    // All are drawn before the first notice, so a listener already finds the agent's other sizes
    // up to date.
    for (CPortrait* portrait : portraits)
        Render(entry, portrait);
    if (announce)
        for (CPortrait* portrait : portraits)
            m_notifyList.Notify(&IPortraitManagerNotify::OnPortraitRendered, portrait);
    // Frees those portraits that lost their other holders meanwhile.
    for (CPortrait* portrait : portraits)
        Unref(portrait);
}

// The periodic step, with dt in seconds. In order it redraws after a device reset, draws what
// waited for its model, reloads changed models and lets unused entries expire.
void CPortraitManager::Advance(float dt) {
    if (!m_started)
        return;
    // A reset device lost the targets' contents.
    const uint32_t resets = m_small ? GrDeviceGetResetCount() : m_resetCount;
    if (resets != m_resetCount) {
        m_resetCount = resets;
        // A copy, because RenderAll calls listeners, and a portrait request from one may add to
        // m_entries during the walk.
        TArray<Entry*> all;
        for (auto& slot : m_entries)
            all.Add(slot.value);
        for (Entry* entry : all)
            RenderAll(entry, true);
    }
    // Models that have become ready.
    for (unsigned i = m_pending.Count(); i-- > 0;) {
        // The list is walked from its end, so removing the current id does not make the loop skip
        // another.
        Entry** found = m_entries.Get(m_pending[i]);
        if (!found) {
            m_pending.RemoveAt(i);
            continue;
        }
        if (!ModelReady(*found))
            continue;
        // Removed before the render, so a listener that asks for this agent does not meet a stale
        // entry in the queue.
        m_pending.RemoveAt(i);
        RenderAll(*found, true);
    }
    TArray<uint32_t> removals;
    TArray<Entry*> all;
    for (auto& slot : m_entries)
        all.Add(slot.value);
    for (Entry* entry : all) {
        // The agent's model changed under the entry: load it again.
        if (!entry->dirty && !m_modelSource) {
            // Comparison by file name covers only the default source; with a source set, a reload
            // needs OnAppearanceChanged.
            const char16_t* now = ModelFileOf(entry->agentId);
            if (now && !SameText(entry->modelFile, now))
                entry->dirty = true;
        }
        if (entry->dirty) {
            entry->dirty = false;
            // With no file to load the old model and its portraits stay as they are, and the mark
            // is already cleared.
            if (const char16_t* file = ModelFileOf(entry->agentId); file && file[0]) {
                LoadModel(entry);
                RenderAll(entry, true);
            }
        }
        bool held = false;
        // A count above 1 means someone besides the cache holds the portrait.
        for (const CPortrait* portrait : entry->portraits)
            held |= portrait->m_refs > 1;
        if (held)
            entry->idle = PORTRAIT_IDLE_SECONDS;
        else
            entry->idle -= dt;
        // Strictly below 0: with steps of 0.5 seconds, 120 unheld advances bring 60 down to 0 and
        // the next one drops the entry.
        if (entry->idle < 0)
            removals.Add(entry->agentId);
    }
    // Dropped only after the walk, since DropEntry frees the entries that the copied list points
    // to.
    for (uint32_t agentId : removals)
        DropEntry(agentId);
}

// One manager for the process, constructed at the first call but not started: until Start has run,
// GetPortrait returns null and Advance does nothing.
CPortraitManager* PortraitManagerGet() {
    static CPortraitManager s_manager;
    return &s_manager;
}

}  // namespace Ui
