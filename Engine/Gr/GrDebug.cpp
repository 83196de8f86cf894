// Debug layers and modes, the clear adjustment and the screen projection.

#include "Engine/Gr/GrDebug.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"

// A reference-counted set of up to four replacement materials. It starts with one reference for
// its creator and releases its materials when the last one goes.
class GrDebugLayer {
public:
    struct Entry {
        // Stays null when no colour texture could be made, so an entry below m_count may still be
        // empty.
        GrMaterial* material = nullptr;
        // Read from the material once at creation, so a draw lookup only copies four words.
        uint32_t ddi[4] = {};  // shader id, flags, texture-set id, extra word
    };
    uint32_t m_refCount = 1;
    uint32_t m_count = 0;
    Entry m_entries[GR_DEBUG_LAYER_ENTRIES];
    bool m_adjustsClears = false;

    ~GrDebugLayer() {
        for (uint32_t i = 0; i < m_count; ++i)
            if (m_entries[i].material)
                m_entries[i].material->Release();
    }
};

namespace {

// What a mode's layer is made of: its entries' colours (0 for none) and
// whether it takes the second variant with flag 0x4000.
struct DebugLayerDef {
    // The count also picks the behaviour: 2 gives the second entry flag 0x4000 and turns on the
    // clear adjustment, and 2 or 4 decide how a draw chooses its entry.
    uint32_t count;
    uint32_t colours[GR_DEBUG_LAYER_ENTRIES];
};

constexpr DebugLayerDef LAYER_PAIR_RED = {2, {0xFFFF4040, 0xFFFF4040}};
constexpr DebugLayerDef LAYER_PAIR_YELLOW = {2, {0xFFFFFF40, 0xFFFFFF40}};
constexpr DebugLayerDef LAYER_GREY = {1, {0xFF808080}};
// The order matters, as GrDebugLayerGetMaterial selects by index: white is the default, green is
// for draw kind 1, blue for flag 0x4000 and magenta for the extra bits.
constexpr DebugLayerDef LAYER_FOUR = {4, {0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF, 0xFFFF00FF}};
constexpr DebugLayerDef LAYER_CYAN = {1, {0xFF40FFFF}};
constexpr DebugLayerDef LAYER_ORANGE = {1, {0xFFFF8000}};
constexpr DebugLayerDef LAYER_PURPLE = {1, {0xFF8000FF}};

struct DebugModeDef {
    const DebugLayerDef* a;
    const DebugLayerDef* b;  // the same as a: one layer in both slots
};
// Indexed by mode, so the order of the rows is the numbering of the modes.
constexpr DebugModeDef DEBUG_MODES[GR_DEBUGS] = {
    {nullptr, nullptr},  {nullptr, nullptr},  {&LAYER_PAIR_RED, &LAYER_PAIR_RED},
    {&LAYER_PAIR_YELLOW, &LAYER_PAIR_YELLOW}, {&LAYER_GREY, &LAYER_GREY}, {&LAYER_FOUR, &LAYER_FOUR},
    {&LAYER_CYAN, &LAYER_CYAN}, {&LAYER_ORANGE, &LAYER_PURPLE}, {&LAYER_ORANGE, &LAYER_PURPLE},
    {&LAYER_ORANGE, &LAYER_PURPLE}, {&LAYER_ORANGE, &LAYER_PURPLE},
};

GrDebugLayer* DebugCreateLayer(const DebugLayerDef& def) {
    GrDebugLayer* layer = MemNew<GrDebugLayer>(MemCategoryGetGr());
    layer->m_count = def.count;
    layer->m_adjustsClears = def.count == 2;
    // Without this hook the layer is still created with its full count, but all its entries stay
    // empty.
    const auto build = GrDeviceGetSceneHooks().buildColorTexture;
    for (uint32_t i = 0; i < def.count; ++i) {
        GrTexture* texture = build ? build(def.colours[i]) : nullptr;
        if (!texture)
            continue;
        // The second of a pair is the file's other variant.
        const uint32_t flags = def.count == 2 && i == 1 ? 0x4000 : 0;
        GrDebugLayer::Entry& entry = layer->m_entries[i];
        entry.material = GrMaterialCreateBuiltin(texture, flags, 0);
        // Ends this loop's own hold on the texture, once the material has been made from it.
        texture->Release();
        GrMaterialDdiInfo info;
        GrMaterialGetDdiInfo(entry.material, &info);
        entry.ddi[0] = info.shaderId;
        entry.ddi[1] = info.flags;
        entry.ddi[2] = info.textureSetId;
        entry.ddi[3] = info.debugFlags;
    }
    return layer;
}

}  // namespace

void GrDebugCreateLayers(uint32_t mode, GrDebugLayer** layerA, GrDebugLayer** layerB) {
    ASSERTMSG(mode < GR_DEBUGS, "debugMode < GR_DEBUGS");
    *layerA = *layerB = nullptr;
    // Where the assert does not stop the program, an out-of-range mode is treated as mode 0 and
    // gets no layers.
    const DebugModeDef& def = DEBUG_MODES[mode < GR_DEBUGS ? mode : 0];
    if (!def.a)
        return;
    *layerA = DebugCreateLayer(*def.a);
    // One layer serves both slots, and the second reference lets each slot be released on its own.
    if (def.b == def.a) {
        GrDebugLayerAddRef(*layerA);
        *layerB = *layerA;
    } else {
        *layerB = DebugCreateLayer(*def.b);
    }
}

void GrDebugLayerAddRef(GrDebugLayer* layer) { ++layer->m_refCount; }

void GrDebugLayerRelease(GrDebugLayer* layer) {
    // Modes 0 and 1 give null layers, so both slots can be released without asking which mode was
    // set.
    if (!layer)
        return;
    ASSERTMSG(layer->m_refCount, "m_refCount.count");
    // A plain decrement, not an atomic one, so all holders must stay on one thread.
    if (!--layer->m_refCount)
        MemDelete(layer);
}

uint32_t GrDebugLayerGetEntryCount(const GrDebugLayer* layer) { return layer->m_count; }

GrMaterial* GrDebugLayerGetEntry(const GrDebugLayer* layer, uint32_t entry) {
    ASSERTMSG(entry < layer->m_count, "entry < m_count");
    return layer->m_entries[entry].material;
}

void GrDebugLayerGetMaterial(const GrDebugLayer* layer, uint32_t drawKind, uint32_t* shaderId, uint32_t* flags,
                             uint32_t* textureSetId, uint32_t* extra) {
    // flags and extra are both input and output, so the index has to be settled before anything is
    // written. In a pair, extra 0x4000 gives (0x4000 >> 14) & 1 = 1, the second entry.
    uint32_t index = 0;
    if (layer->m_count == 4)
        index = (*extra & 0x3800000) ? 3 : (*flags & 0x4000) ? 2 : drawKind == 1 ? 1 : 0;
    else if (layer->m_count == 2)
        index = (*extra >> 14) & 1;
    const GrDebugLayer::Entry& entry = layer->m_entries[index];
    ASSERTMSG(entry.material, "m_material");
    // An empty entry leaves the draw with the material values it came with.
    if (!entry.material)
        return;
    *shaderId = entry.ddi[0];
    *flags = entry.ddi[1];
    *textureSetId = entry.ddi[2];
    *extra = entry.ddi[3];
}

void GrDebugAdjustClear(const GrDebugLayer* layerA, uint32_t* flags, uint32_t* value) {
    if (!layerA || !layerA->m_adjustsClears || *flags == 2)
        return;
    *flags |= 1;
    *value = 0x00000080;
}

bool GrDebugProjectToScreen(const float position[3], uint32_t pixel[2], float* depth) {
    const int32_t height = GrDeviceGetMetricValue(GR_METRIC_HEIGHT, true);
    const int32_t width = GrDeviceGetMetricValue(GR_METRIC_WIDTH, true);
    Coord3f p = {position[0], position[1], position[2]};
    GrTransTransformPoints(GR_TRANSFORM_WORLD, false, 1, &p);
    // Written before the visibility checks, so the caller gets a depth even when the result is
    // false.
    if (depth)
        *depth = p.z;
    GrTransTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
    float clip[1][4] = {{p.x, p.y, p.z, 1}};
    GrTransProjectPoints(1, clip);
    const float w = clip[0][3];
    // Keeps the divisions below away from a w of almost zero.
    if (std::fabs(w) < 0.000001f)
        return false;
    // The divide by w gives -1 to 1 across the view, which is mapped to 0 to 1.
    const float x = 0.5f * (clip[0][0] / w) + 0.5f, y = 0.5f * (clip[0][1] / w) + 0.5f,
                z = 0.5f * (clip[0][2] / w) + 0.5f;
    // Written as a negation so that a NaN x or y is rejected too.
    if (!(x > 0 && x < 1 && y > 0 && y < 1) || z >= 1)
        return false;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    // Pixel rows count down from the top, so y is flipped: at 1920 by 1080, x 0.5 and y 0.75 give
    // pixel (960, 270). The clamp matters when y is so small that fh − fh · y rounds to fh, one
    // row past the last.
    pixel[0] = static_cast<uint32_t>(std::fmin(std::fmax(std::floor(fw * x), 0.0f), fw - 1));
    pixel[1] = static_cast<uint32_t>(std::fmin(std::fmax(std::floor(fh - fh * y), 0.0f), fh - 1));
    return true;
}
