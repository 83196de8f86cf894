// What follows the pointer: the cursor art in use (the mouse-focus frame's
// own, or a system cursor) with its show counter, the drag frame and the
// tooltip frame.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Services/Asset/Asset.h"

void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

// A cursor image: the source waits as the pending image until its pixels
// have arrived. It then becomes the platform cursor's image (the platform
// takes cursor images from memory, so the image itself serves) and, with
// the software cursor, is copied into the record's own 32 x 32 texture that
// its quad draws through the record's material.
struct FrameArt {
    TString<char16_t> fileName;
    Coord2u hotSpot{0, 0};
    bool unloaded = false;         // the named file is still to be loaded (once a device is up)
    GrTexture* pending = nullptr;  // referenced source waiting for its pixels
    GrTexture* texture = nullptr;  // referenced: the arrived image, the platform cursor's
    GrTexture* textureForRender = nullptr;  // the software cursor's copy
    GrMaterial* material = nullptr;         // the software quad's, over textureForRender
    bool holdsImage = false;  // texture holds an arrived image
    bool dirty = false;       // the platform cursor must be set again
};

namespace {

constexpr uint32_t DRAG_FRAME_CODE = static_cast<uint32_t>(-2);
// The tooltip keeps this far (UI units) above or below the pointer.
constexpr float TOOLTIP_GAP = 32.0f;
constexpr float TOOLTIP_RIGHT_LIMIT = 0.8f;
constexpr float TOOLTIP_TOP_LIMIT = 0.85f;
// The adapter draws with hardware acceleration; it sends stereoscopic output.
constexpr uint32_t ADAPTER_ACCELERATED = 0x800;
constexpr uint32_t ADAPTER_STEREO = 0x400000;
// The software cursor: a square of this many pixels, its material's flags,
// and the rate (per second) of its parameter fade, a sixteenth of a second.
constexpr float CURSOR_PIXELS = 32.0f;
constexpr uint32_t CURSOR_MATERIAL_FLAGS = 0x2F000;
// The material's mode: an image texture, drawn as it is (times the model's
// colour, white) and blended by its alpha, so the texels around the arrow
// let the interface show through.
constexpr uint32_t CURSOR_MATERIAL_MODE = 1;
constexpr float CURSOR_FADE_RATE = 16.0f;
// Position and one texture pair.
constexpr uint32_t CURSOR_QUAD_FVF = 0x101;
struct CursorVertex {
    float x, y, z;
    float u, v;
};

struct CachedImage {
    TString<char16_t> fileName;
    GrTexture* image;  // one reference of the cache's own
};

FrameArt s_sysArt[FRAME_CURSORS];
TArray<CachedImage> s_imageCache;
FrameArt* s_activeArt;
bool s_hardwareCursor;    // the platform draws the cursor (a device is up)
bool s_softwareCursor;    // the interface draws the cursor (a device is up)
GrTexture* s_placeholder;  // the system records' image until their art is set
Frame* s_owner;           // the mouse-focus frame, or none
uint32_t s_fallback;      // system cursor shown without an owner
int32_t s_showCounter;    // visible while >= 0
float s_pointer[2];       // window units
Frame* s_dragFrame;
Coord2f s_grabOffset;
Frame* s_tooltip;

// The software cursor quad and its parameter fade from start to target (t
// runs 0 to 1).
GrModel* s_swModel;
float s_fadeStart, s_fadeTarget, s_fadeT = 1.0f;

FrameArt& ActiveArt() {
    if (s_owner)
        return s_owner->cursorArt ? *s_owner->cursorArt : s_sysArt[0];
    return s_sysArt[s_fallback < FRAME_CURSORS ? s_fallback : 0];
}

bool DeviceUp() { return s_hardwareCursor || s_softwareCursor; }

// The image of an art file, loaded once per name (names compare without case).
GrTexture* CachedImageOf(const char16_t* fileName) {
    for (const CachedImage& cached : s_imageCache)
        if (StrCmpI(cached.fileName.Str(), fileName) == 0) {
            cached.image->AddRef();
            return cached.image;
        }
    GrTexture* image = GrTex2dCreateFromFile(fileName, GR_TEXTURE_CURSOR, MemCategoryGetUI(), 1, LOAD_PRIORITY_NORMAL);
    if (!image)
        return nullptr;
    s_imageCache.Add(CachedImage{TString<char16_t>(fileName), image});
    image->AddRef();
    return image;
}

void Release(GrTexture** texture) {
    if (*texture)
        (*texture)->Release();
    *texture = nullptr;
}

// A 32 x 32 device texture of the software cursor.
GrTexture* CursorTexture() {
    const uint32_t size = static_cast<uint32_t>(CURSOR_PIXELS);
    GrTexture* texture = GrTex2dCreate(GR_FORMAT_ARGB_8888, Coord2u{size, size}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING,
                                       MemCategoryGetUI(), 0);
    ASSERTMSG(texture, "texture");
    return texture;
}

// Makes every texel of a software cursor texture transparent.
void ClearCursorTexture(GrTexture* texture) {
    CDxTexture* device = GrTextureGetDeviceTexture(texture);
    int32_t pitch = 0;
    uint32_t format = 0;
    uint8_t* texels = device ? static_cast<uint8_t*>(DdiTextureLock(device, 0, &pitch, &format)) : nullptr;
    if (!texels)
        return;
    const size_t rowBytes = static_cast<size_t>(CURSOR_PIXELS) * 4;
    for (uint32_t y = 0; y < static_cast<uint32_t>(CURSOR_PIXELS); ++y)
        std::memset(texels + static_cast<size_t>(y) * static_cast<uint32_t>(pitch), 0, rowBytes);
    DdiTextureUnlock(device, 0, 0, nullptr);
}

// Copies a cursor image into a software cursor texture once it has loaded;
// false until then (the old image stays). Cursor images are 32 x 32: the
// texture layer refuses other sizes (and logs why), leaving the image ready
// without pixels. Such an image shows as an empty cursor, as the platform
// cursor gets no image from it, and the record is done with it rather than
// trying again every frame. An image of another size that does have pixels
// (a device texture) sits at the texture's top-left corner, where the hot
// spot counts from, on transparent texels.
bool CopyCursorImage(GrTexture* texture, GrTexture* image) {
    uint32_t dims[2] = {0, 0};
    if (!GrTextureGetDims(image, dims))
        return false;
    const uint32_t side = static_cast<uint32_t>(CURSOR_PIXELS);
    const bool whole = dims[0] == side && dims[1] == side;
    if (!whole)
        ClearCursorTexture(texture);
    if (!GrTex2dCopy(texture, image) && whole)
        ClearCursorTexture(texture);
    return true;
}

// The software cursor's texture and material of a record, made on first use;
// an image the record already holds is copied in.
void MakeRenderTexture(FrameArt* art) {
    if (art->textureForRender)
        return;
    art->textureForRender = CursorTexture();
    art->material = GrMaterialCreateFromTexture(art->textureForRender, CURSOR_MATERIAL_MODE, CURSOR_MATERIAL_FLAGS, 0);
    if (art->holdsImage && art->texture)
        CopyCursorImage(art->textureForRender, art->texture);
}

void ReleaseRenderTexture(FrameArt* art) {
    Release(&art->textureForRender);
    if (art->material)
        art->material->Release();
    art->material = nullptr;
}

void ReleaseArt(FrameArt* art) {
    Release(&art->pending);
    Release(&art->texture);
    ReleaseRenderTexture(art);
    art->holdsImage = false;
}

// Copies the pending image, once its pixels have arrived, into the record's
// textures; until then the old image stays on screen. Nothing without a device.
void Upload(FrameArt* art) {
    if (!DeviceUp())
        return;
    if (art->unloaded) {
        art->unloaded = false;
        Release(&art->pending);
        art->pending = CachedImageOf(art->fileName.Str());
    }
    if (!art->pending || !GrTextureIsReady(art->pending))
        return;
    if (s_softwareCursor) {
        MakeRenderTexture(art);
        if (!CopyCursorImage(art->textureForRender, art->pending))
            return;
    }
    Release(&art->texture);
    art->texture = art->pending;
    art->pending = nullptr;
    art->holdsImage = true;
    art->dirty = true;
}

// Whether Upload has anything to do for the record: most frames, no record
// waits for an image.
bool Waits(const FrameArt* art) { return art->unloaded || art->pending; }

void UploadAll() {
    if (!DeviceUp())
        return;
    for (FrameArt& art : s_sysArt)
        if (Waits(&art))
            Upload(&art);
    if (s_activeArt && Waits(s_activeArt))
        Upload(s_activeArt);
}

// The software quad draws through the active record's material.
void UseActiveMaterial() {
    if (!s_swModel || !s_activeArt)
        return;
    MakeRenderTexture(s_activeArt);
    if (s_activeArt->material)
        GrModelSetSubmodelMaterialAt(s_swModel, 0, s_activeArt->material, true);
}

void SelectActive() {
    FrameArt* art = &ActiveArt();
    if (art == s_activeArt)
        return;
    s_activeArt = art;
    art->dirty = true;
    Upload(art);
    UseActiveMaterial();
}

void DestroySoftwareCursor() {
    if (s_swModel)
        s_swModel->Release();
    s_swModel = nullptr;
}

// A unit quad; its transform gives it the cursor's size and place. The
// quad it replaces goes once the new one stands.
void CreateSoftwareCursor() {
    GrModel* old = s_swModel;
    static constexpr CursorVertex vertices[4] = {
        {0, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {0, 1, 0, 0, 0}, {1, 1, 0, 1, 0}};
    static constexpr uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    GrGeoSet* geoset = GrGeoCreate(4, CURSOR_QUAD_FVF, vertices, 6, indices, MemCategoryGetUI(), 0);
    ASSERT(geoset);
    GrIdObject* geometry = GrGeoAsIdObject(geoset);
    FrameArt* art = s_activeArt ? s_activeArt : &s_sysArt[0];
    MakeRenderTexture(art);
    ASSERTMSG(art->textureForRender, "m_textureForRender");
    GrMaterial* material = art->material;
    s_swModel = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
    GrGeoRelease(geoset);
    ASSERTMSG(s_swModel, "s_swModel");
    if (old)
        old->Release();
    GrModelSetLayer(s_swModel, FRAME_CONTENT_MODEL_LAYER);
}

// Gives the record an image (the caller's reference passes to it) or, with
// none, the named file to load.
void SetImage(FrameArt* art, GrTexture* image, const char16_t* fileName, Coord2u hotSpot) {
    Release(&art->pending);
    art->pending = image;
    art->fileName = fileName ? fileName : u"";
    art->unloaded = !image && !art->fileName.IsEmpty();
    art->hotSpot = hotSpot;
    Upload(art);
}

bool SameArt(const FrameArt& art, const char16_t* fileName, Coord2u hotSpot) {
    return fileName && art.fileName == fileName && art.hotSpot.x == hotSpot.x && art.hotSpot.y == hotSpot.y;
}

// An empty (fully transparent) cursor image: what a system cursor shows
// before its art is set.
GrTexture* MakePlaceholder() {
    const Coord2u dims{static_cast<uint32_t>(CURSOR_PIXELS), static_cast<uint32_t>(CURSOR_PIXELS)};
    ImgBits bits = GrImageAllocEx(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetUI(), 0, true);
    GrTexture* texture =
        GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_8888, dims, 1, GR_TEXTURE_CURSOR, MemCategoryGetUI(), 0);
    GrImageFree(bits);
    return texture;
}

// The first device: the system records without art get the placeholder.
void StartArt() {
    if (s_placeholder)
        return;
    s_placeholder = MakePlaceholder();
    for (FrameArt& art : s_sysArt) {
        if (!art.fileName.IsEmpty() || art.pending || art.holdsImage || !s_placeholder)
            continue;
        s_placeholder->AddRef();
        SetImage(&art, s_placeholder, nullptr, Coord2u{0, 0});
    }
}

Coord2f PointerUi() {
    const Coord2f screen = FrameGetScreenSize();
    return Coord2f{s_pointer[0] * screen.x, s_pointer[1] * screen.y};
}

// Pointer positions far outside the screen (a broken device, a hostile
// record) are treated as no position.
bool FiniteUi(Coord2f p) {
    constexpr float LIMIT = SIZE_LIMIT / 4;
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < LIMIT && std::fabs(p.y) < LIMIT;
}

void FollowPointer() {
    const Coord2f p = PointerUi();
    if (s_dragFrame && FiniteUi(p))
        FrameSetPos(s_dragFrame->frameId, Coord2f{p.x - s_grabOffset.x, p.y - s_grabOffset.y});
}

FrameArt* OwnArt(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    if (!frame->cursorArt)
        frame->cursorArt = MemNew<FrameArt>(MemCategoryGetUI());
    return frame->cursorArt;
}

}  // namespace

void FrameCursorSetOwner(Frame* frame) {
    s_owner = frame;
    SelectActive();
}

void FrameCursorSetFallback(uint32_t index) {
    s_fallback = index < FRAME_CURSORS ? index : 0;
    SelectActive();
}

void FrameCursorUseHardware(bool on) {
    s_hardwareCursor = on;
    if (on)
        StartArt();
    if (s_activeArt)
        s_activeArt->dirty = true;
}

bool FrameCursorWantsSoftware(uint32_t adapterFlags) {
    return !(adapterFlags & ADAPTER_ACCELERATED) || (adapterFlags & ADAPTER_STEREO);
}

void FrameCursorUseSoftware(bool on) {
    s_softwareCursor = on;
    FrameCursorUseHardware(!on);
    if (!on) {
        DestroySoftwareCursor();
        for (FrameArt& art : s_sysArt)
            ReleaseRenderTexture(&art);
        if (s_activeArt)
            ReleaseRenderTexture(s_activeArt);
        return;
    }
    StartArt();
    SelectActive();
    CreateSoftwareCursor();
    FrameCursorPlaceSoftware();
}

GrModel* FrameCursorSoftwareModel() { return s_swModel; }
GrTexture* FrameCursorSoftwareTexture() { return s_swModel && s_activeArt ? s_activeArt->textureForRender : nullptr; }

float FrameCursorEase(float t) {
    const float f = 2 * t;
    if (f < 1)
        return f * f * f / 2;
    const float g = f - 2;
    return (g * g * g + 2) / 2;
}

float FrameCursorParam() { return s_fadeStart + (s_fadeTarget - s_fadeStart) * FrameCursorEase(s_fadeT); }

void FrameCursorPlaceSoftware() {
    if (!s_swModel)
        return;
    SelectActive();
    const Coord2f p = PointerUi();
    if (!FiniteUi(p))
        return;
    // The hot spot, plus half a texel, lies on the pointer.
    const float size = CURSOR_PIXELS * FrameGetPixelSize();
    const Coord2u hot = s_activeArt ? s_activeArt->hotSpot : Coord2u{0, 0};
    const float dx = -(static_cast<float>(hot.x) / CURSOR_PIXELS + 1.0f / 64) * size;
    const float dy = -(1.0f - static_cast<float>(hot.y) / CURSOR_PIXELS - 1.0f / 64) * size;
    // Drawn through the root frame's transform, as the frames' content is.
    if (FrameRootExists())
        FrameContentLoadTransform(FrameGetRoot());
    // The world transform is left as it was for the models made after.
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    const Coord3f scale{size, size, 1};
    const Coord3f offset{p.x + dx, p.y + dy, 0};
    GrTransScaleTranslate(GR_TRANSFORM_WORLD, &scale, &offset);
    GrModelResetTransform(s_swModel, 0);
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    GrModelCaptureFrustum(s_swModel);
}

void FrameCursorScreenChanged() {
    if (s_swModel)
        FrameCursorUseSoftware(true);
}

void FrameCursorUpdate(float elapsed) {
    UploadAll();
    if (!s_swModel || s_showCounter < 0)
        return;
    // The mouse-focus frame may ask for another value of the parameter.
    float answer = static_cast<float>(FrameGetRenderCursorValue());
    if (Frame* focus = FrameMouseFocus()) {
        const Coord2f p = PointerUi();
        const Coord2f local = FiniteUi(p) ? FrameScreenToLocal(focus->frameId, p) : Coord2f{0, 0};
        const FrameMouseEvent& last = FrameMouseLastEvent();
        FrameMouseRecord record{last.button, last.doubleClick & 1, local.x, local.y, 1, focus->buttonState, last.extra};
        FrameMsgSend(focus, FRAME_MSG_CURSOR_PARAM, &record, &answer);
    }
    if (answer != s_fadeTarget) {
        s_fadeStart = FrameCursorParam();
        s_fadeTarget = answer;
        s_fadeT = 0;
    }
    if (std::isfinite(elapsed) && elapsed > 0)
        s_fadeT = std::fmin(1.0f, s_fadeT + CURSOR_FADE_RATE * elapsed);
    GrModelSetFeatureConstant(s_swModel, FrameCursorParam());
    FrameCursorPlaceSoftware();
}

void FrameCursorRender() {
    if (s_swModel) {
        if (s_showCounter >= 0)
            GrDeviceRenderModelList(1, &s_swModel, nullptr, FRAME_RENDER_FLAGS);
        return;
    }
    if (!s_hardwareCursor || s_showCounter < 0)
        return;
    SelectActive();
    FrameArt* art = s_activeArt;
    if (!art)
        return;
    Upload(art);
    // A record whose first image has not arrived yet is set once it has.
    if (!art->dirty || !art->holdsImage)
        return;
    art->dirty = false;
    ASSERTMSG(art->texture, "m_texture");
    GrTex2dSetCursor(art->texture, Coord2i{static_cast<int32_t>(art->hotSpot.x), static_cast<int32_t>(art->hotSpot.y)});
}

void FrameCursorPointerMoved(float x, float y) {
    s_pointer[0] = x;
    s_pointer[1] = y;
    FollowPointer();
    FrameCursorPlaceSoftware();
}

bool FrameCursorIsTooltip(const Frame* frame) { return s_tooltip && FrameIsInside(frame, s_tooltip); }
Frame* FrameCursorTooltip() { return s_tooltip; }
Frame* FrameCursorDragFrame() { return s_dragFrame; }

void FrameCursorTooltipRule(Frame* frame) {
    if (!s_tooltip || frame == s_tooltip->parent)
        return;
    Frame* tooltip = s_tooltip;
    s_tooltip = nullptr;
    FrCacheResetOrder();
    FrameClose(tooltip->frameId);
}

void FrameCursorTooltipCreated(Frame* frame) {
    if (s_tooltip && s_tooltip != frame) {
        Frame* old = s_tooltip;
        s_tooltip = nullptr;
        FrameClose(old->frameId);
        if (!FrameMsgAlive(frame))
            return;
    }
    s_tooltip = frame;
    frame->mouseMask = 0;
    FrCacheResetOrder();
}

void FrameCursorQueueTooltipParent() {
    if (s_tooltip && s_tooltip->parent)
        FramePlaceQueue(s_tooltip);
}

bool FrameCursorPlaceTooltip(Frame* frame, const Rect2f& parentScreen, Coord2f size, Rect2f* placed) {
    if (frame != s_tooltip)
        return false;
    const Coord2f screen = FrameGetScreenSize();
    const Coord2f p = PointerUi();
    if (!FiniteUi(p))
        return false;
    const float w = size.x, h = size.y;
    const float rx = std::fmin(screen.x - w, TOOLTIP_RIGHT_LIMIT * screen.x) - parentScreen.x1;
    const float ry = std::fmin(screen.y - h, TOOLTIP_TOP_LIMIT * screen.y) - TOOLTIP_GAP - parentScreen.y1;
    const float sx = rx > 0 ? 1.0f : (rx < 0 ? -1.0f : 0.0f);
    const float sy = ry > 0 ? 1.0f : (ry < 0 ? -1.0f : 0.0f);
    const float x = p.x - w / 2 + sx * w / 2;
    const float y = p.y - h / 2 + sy * (h / 2 + TOOLTIP_GAP);
    *placed = Rect2f{x, y, x + w, y + h};
    return true;
}

void FrameCursorDragEnded() {
    if (Frame* drag = s_dragFrame) {
        s_dragFrame = nullptr;
        FrameDestroy(drag->frameId);
    }
}

void FrameCursorFrameDying(Frame* frame) {
    if (frame == s_owner) {
        s_owner = nullptr;
        SelectActive();
    }
    if (frame == s_dragFrame)
        s_dragFrame = nullptr;
    if (frame == s_tooltip) {
        s_tooltip = nullptr;
        FrCacheResetOrder();
    }
    if (frame->cursorArt) {
        if (frame->cursorArt == s_activeArt)
            s_activeArt = nullptr;
        ReleaseArt(frame->cursorArt);
        MemDelete(frame->cursorArt);
        frame->cursorArt = nullptr;
    }
}

void FrameCursorReset() {
    DestroySoftwareCursor();
    for (FrameArt& art : s_sysArt) {
        ReleaseArt(&art);
        art = FrameArt{};
    }
    for (CachedImage& cached : s_imageCache)
        cached.image->Release();
    s_imageCache.Free();
    Release(&s_placeholder);
    s_activeArt = nullptr;
    s_hardwareCursor = false;
    s_softwareCursor = false;
    s_owner = nullptr;
    s_fallback = 0;
    s_showCounter = 0;
    s_pointer[0] = s_pointer[1] = 0;
    s_dragFrame = nullptr;
    s_tooltip = nullptr;
    s_fadeStart = s_fadeTarget = 0;
    s_fadeT = 1.0f;
}

// ---- public ----

void FrameSetSystemCursorArt(uint32_t cursor, const char16_t* fileName, Coord2u hotSpot) {
    ASSERTMSG(cursor < FRAME_CURSORS, "cursor < FRAME_CURSORS");
    ASSERTMSG(fileName, "filename");
    FrameArt* art = &s_sysArt[cursor];
    if (!SameArt(*art, fileName, hotSpot))
        SetImage(art, nullptr, fileName, hotSpot);
}

void FrameSetCursor(uint32_t frameId, uint32_t cursor) {
    ASSERTMSG(cursor < FRAME_CURSORS, "cursor < arrsize(s_sysArt)");
    Frame* frame = FrameFromId(frameId);
    const bool hadArt = frame->cursorArt != nullptr;
    // The system cursor's current image: the one waiting, else its copy.
    const FrameArt& system = s_sysArt[cursor];
    GrTexture* image = system.pending ? system.pending : (system.holdsImage ? system.texture : nullptr);
    if (image)
        image->AddRef();
    SetImage(OwnArt(frameId), image, system.fileName.Str(), system.hotSpot);
    if (!hadArt && frame == s_owner)
        SelectActive();
}

void FrameSetCursorArt(uint32_t frameId, const char16_t* fileName, Coord2u hotSpot) {
    ASSERTMSG(fileName, "filename");
    Frame* frame = FrameFromId(frameId);
    const bool hadArt = frame->cursorArt != nullptr;
    FrameArt* art = OwnArt(frameId);
    if (!SameArt(*art, fileName, hotSpot))
        SetImage(art, nullptr, fileName, hotSpot);
    if (!hadArt && frame == s_owner)
        SelectActive();
}

void FrameShowCursor(bool show) {
    const bool wasVisible = s_showCounter >= 0;
    s_showCounter += show ? 1 : -1;
    const bool visible = s_showCounter >= 0;
    if (visible == wasVisible)
        return;
    if (visible) {
        FrameMouseRequestRepick();
        if (s_activeArt)
            s_activeArt->dirty = true;
    } else {
        if (!FrameMousePressCount())
            FrameMouseClearFocus();
        if (s_hardwareCursor)
            GrTex2dSetCursor(nullptr, Coord2i{0, 0});
    }
    FrameMsgBroadcast(FRAME_MSG_CURSOR_VISIBLE, reinterpret_cast<void*>(uintptr_t{visible ? 1u : 0u}), nullptr);
}

bool FrameGetCursorVisible() { return s_showCounter >= 0; }

FrameCursorArt FrameGetActiveCursor() {
    const FrameArt& art = ActiveArt();
    return FrameCursorArt{art.fileName.Str(), art.hotSpot};
}

uint32_t FrameCreateDragFrame(uint32_t styles, FrameProc proc, void* createParam, Coord2f grabOffset) {
    ASSERTMSG(proc && !s_dragFrame, "frameProc && !s_dragFrame");
    const uint32_t id = FrameCreate(FrameGetRootId(), styles | FRAME_STYLE_POPUP, DRAG_FRAME_CODE, proc, createParam);
    Frame* frame = FrameFromIdOrNull(id);
    if (!frame)
        return id;
    s_dragFrame = frame;
    s_grabOffset = grabOffset;
    FrameSetMouseInput(id, 0);
    FollowPointer();
    return id;
}

uint32_t FrameGetDragFrame() { return s_dragFrame ? s_dragFrame->frameId : 0; }
uint32_t FrameGetTooltip() { return s_tooltip ? s_tooltip->frameId : 0; }
