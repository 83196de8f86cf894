/*
 * Draws an on-screen graph of sampled values with D3D9 calls and keeps one renderer per graph id
 * in a table owned by the device context. A sample record creates the renderer on first use and
 * writes one point per series into a ring. The draw hook lays the current graph out for the back
 * buffer's size and draws its lines, curves and label quads. Points exist only after a layout, so
 * a graph gathers samples only once it has been the current one in a draw. Samples, draws,
 * releases, key input and reads of the set take its lock, and the static helpers expect the caller
 * to hold it.
 */
#include "Engine/Gr/Dx9/Dx9PerfGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9DdiCmd.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDebugFont.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerfGraph.h"

namespace {

constexpr uint32_t LABEL_WIDTH = 128;
constexpr uint32_t LABEL_HEIGHT = 16;
constexpr uint32_t VALUE_LABELS = 10;
constexpr uint32_t LINE_FVF = 0x44;    // XYZRHW | DIFFUSE
constexpr uint32_t LABEL_FVF = 0x144;  // XYZRHW | DIFFUSE | TEX1
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t GRID = 0xFF7F7F7Fu;
constexpr uint32_t TOGGLE_OFF = 0xFFC0C0C0u;
constexpr uint32_t RENDERER_GROW = 64;

// Index into a renderer's textures, textureLabels and quads, and into the arrays of the view, so
// the order must be the same in all of them.
enum LabelList : uint32_t { VALUES = 0, TITLES = 1, SERIES = 2, TOGGLES = 3, LABEL_LISTS = 4 };

// Positions are finished screen pixels (z 0, rhw 1), so no transform applies. Field order must
// follow LINE_FVF: four floats and a colour, 20 bytes.
struct LineVertex {
    float x, y, z, rhw;
    uint32_t color;
};
// Same as LineVertex plus one texture coordinate pair, 28 bytes, in the order LABEL_FVF demands.
struct LabelVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
// These sizes are passed as the vertex stride, so padding or a changed field would shift every
// vertex after the first.
static_assert(sizeof(LineVertex) == 20 && sizeof(LabelVertex) == 28);

// Screen pixels with y growing downwards, so bottom is the larger number. Brace initialisers must
// follow the order left, bottom, right, top.
struct Rect {
    float left, bottom, right, top;
    // Tests for the all-zero rect that Layout stores when a graph has no toggles; it is not a test
    // for zero area.
    bool Empty() const { return !left && !bottom && !right && !top; }
};

struct Renderer {
    // Index of the next point to write, shared by all series.
    uint32_t cursor = 0;
    // The size of the last layout. The width is already reduced to 8/10 of the back buffer, so
    // compare it only with a width reduced the same way.
    uint32_t layoutWidth = 0;
    uint32_t layoutHeight = 0;
    // Asks the next draw for a new layout at the same size, which rebuilds lines and quads but
    // keeps the sampled points.
    bool dirty = false;
    Rect plot{};
    Rect legend{};
    Rect toggles{};
    IDirect3DTexture9* textures[LABEL_LISTS] = {};
    // Labels each texture was made for. AddQuad derives the texture height from it, so it must be
    // set before quads of that list are added.
    uint32_t textureLabels[LABEL_LISTS] = {};
    uint32_t id = 0;
    uint32_t preferred = 0;
    uint32_t seriesCount = 0;
    TArray<uint32_t> colors;
    float range[2] = {0.0f, 0.0f};
    uint32_t toggleCount = 0;
    uint32_t toggleMask = 0;
    // seriesCount lists of points, one after the other.
    uint32_t points = 0;
    TArray<LineVertex> series;
    TArray<LineVertex> lines;
    TArray<LabelVertex> quads[LABEL_LISTS];

    // The renderer owns one reference to each label texture, so deleting it is what frees them.
    ~Renderer() {
        for (IDirect3DTexture9* texture : textures)
            if (texture)
                texture->Release();
    }
};

}  // namespace

struct Dx9PerfGraphs {
    CCriticalSection lock;
    uint32_t current = 0;
    IDirect3DDevice9* device = nullptr;
    // Entry 0 stays empty: id 0 names no graph.
    TArray<Renderer*> renderers{RENDERER_GROW};
    bool visible = true;
};

namespace {

// Rounds the height up to a power of two: 3 labels need 48 rows and get 64, while 4 labels need
// exactly 64 and keep it. CreateLabels and AddQuad must both use this function, or the texture
// coordinates miss the text.
uint32_t LabelTextureHeight(uint32_t count) {
    uint32_t height = LABEL_HEIGHT * count;
    if (height & (height - 1)) {
        uint32_t power = 1;
        while (power < height)
            power <<= 1;
        height = power;
    }
    return height;
}

// White texels whose alpha is the text's coverage; null when the texture
// cannot be made (its quads then draw untextured).
IDirect3DTexture9* CreateLabels(IDirect3DDevice9* device, uint32_t count, const char16_t* const* strings) {
    const uint32_t height = LabelTextureHeight(count);
    IDirect3DTexture9* texture = nullptr;
    // Managed textures survive a device reset, so they need not be made again after one.
    if (D3d9Failed(device->CreateTexture(LABEL_WIDTH, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return nullptr;
    std::vector<uint8_t> coverage(size_t{LABEL_WIDTH} * height, 0);
    GrDebugFontDrawLines(u"Verdana", LABEL_HEIGHT, count, strings, LABEL_WIDTH, height, coverage.data());
    D3DLOCKED_RECT locked{};
    if (D3d9Succeeded(texture->LockRect(0, &locked, nullptr, 0))) {
        for (uint32_t row = 0; row < height; ++row) {
            // Rows are stepped by the locked pitch, which may be larger than 4 * LABEL_WIDTH.
            uint8_t* out = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * row;
            for (uint32_t col = 0; col < LABEL_WIDTH; ++col) {
                out[4 * col + 0] = 0xFF;
                out[4 * col + 1] = 0xFF;
                out[4 * col + 2] = 0xFF;
                // In A8R8G8B8 the bytes lie in memory as blue, green, red, alpha, so the fourth
                // one is the alpha.
                out[4 * col + 3] = coverage[size_t{row} * LABEL_WIDTH + col];
            }
        }
        texture->UnlockRect(0);
    }
    return texture;
}

// The slot's old pointer is overwritten without a Release, so call this only for a list that has
// no texture. The label count is stored even when creation fails, which keeps AddQuad's
// coordinates valid.
void MakeLabels(Renderer* renderer, uint32_t list, IDirect3DDevice9* device, uint32_t count,
                const char16_t* const* strings) {
    renderer->textures[list] = CreateLabels(device, count, strings);
    renderer->textureLabels[list] = count;
}

struct MakeContext {
    Renderer* renderer;
    IDirect3DDevice9* device;
};

// Callback of GrPerfGraphGetInfo; arg is the MakeContext through which the new renderer is
// returned. A graph without series leaves it null. Names are drawn into textures here, so no
// pointer to them is kept.
void MakeFromInfo(const GrPerfGraphInfo& info, void* arg) {
    MakeContext& make = *static_cast<MakeContext*>(arg);
    if (!info.seriesCount)
        return;
    Renderer* renderer = MemNew<Renderer>(MemCategoryGetGr());
    renderer->preferred = info.preferred;
    renderer->seriesCount = info.seriesCount;
    renderer->colors.Assign(info.seriesColor, info.seriesCount);
    renderer->range[0] = info.valueRange[0];
    renderer->range[1] = info.valueRange[1];
    renderer->toggleCount = info.toggleCount;
    renderer->toggleMask = info.toggleMask;
    const char16_t* const titles[3] = {info.title, u"Legend", u"Toggles"};
    MakeLabels(renderer, TITLES, make.device, 3, titles);
    MakeLabels(renderer, SERIES, make.device, info.seriesCount, info.seriesName);
    if (info.toggleCount)
        MakeLabels(renderer, TOGGLES, make.device, info.toggleCount, info.toggleName);
    make.renderer = renderer;
}

// Null both for an id beyond the table and for an empty entry, so callers need only one test.
Renderer* Entry(const Dx9PerfGraphs* set, uint32_t id) {
    return id < set->renderers.Count() ? set->renderers[id] : nullptr;
}

// Writes one value per series at the cursor and steps it, overwriting the oldest point once the
// ring is full. If fewer values than series arrive, the remaining series keep their old y at this
// position; surplus values are ignored.
void WriteSample(Renderer* renderer, const float* values, uint32_t count) {
    if (!renderer->points)
        return;
    // A layout for a smaller window can leave the cursor beyond the new point count.
    if (renderer->cursor >= renderer->points)
        renderer->cursor = 0;
    const float span = renderer->range[1] - renderer->range[0];
    const Rect& plot = renderer->plot;
    for (uint32_t s = 0; s < renderer->seriesCount && s < count; ++s) {
        // An empty range draws everything on the bottom line.
        float t = span != 0.0f ? (values[s] - renderer->range[0]) / span : 0.0f;
        // std::clamp passes NaN through, so NaN is turned into 0 first. Values outside the range
        // stick to the plot's edge.
        t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
        // Each series owns a run of points entries: with 416 points, series 1 at cursor 5 is entry
        // 421. For a range of 0 to 100 and a plot from y 144 to 576, the value 25 gives t = 0.25
        // and y = 144 + 0.75 * 432 = 468.
        renderer->series[s * renderer->points + renderer->cursor].y = plot.top + (1.0f - t) * (plot.bottom - plot.top);
    }
    if (++renderer->cursor == renderer->points)
        renderer->cursor = 0;
}

// Selects another graph; the caller holds the lock. The search for a preferred graph runs only
// while none is selected, and in both directions.
void Cycle(Dx9PerfGraphs* set, bool backwards) {
    const uint32_t entries = set->renderers.Count();
    if (!set->current) {
        for (uint32_t id = 1; id < entries; ++id) {
            if (set->renderers[id] && set->renderers[id]->preferred) {
                set->current = id;
                return;
            }
        }
    }
    if (!entries)
        return;
    const uint32_t start = set->current < entries ? set->current : 0;
    uint32_t id = start;
    // Skips empty entries and wraps at both ends: with 4 entries, going backwards from 1 tries 0
    // and then 3. Coming back to the start ends the loop, so it finishes even if no entry is
    // filled.
    do {
        id = backwards ? (id ? id - 1 : entries - 1) : (id + 1) % entries;
    } while (!set->renderers[id] && id != start);
    set->current = id;
}

// The entry is cleared but not removed, because the ids of the other graphs are their positions in
// the table.
void DestroyRenderer(Dx9PerfGraphs* set, uint32_t id) {
    MemDelete(set->renderers[id]);
    set->renderers[id] = nullptr;
}

// ---- Layout -----------------------------------------------------------------------------

void AddLine(TArray<LineVertex>* list, float x0, float y0, float x1, float y1, uint32_t color) {
    list->Add(LineVertex{x0, y0, 0.0f, 1.0f, color});
    list->Add(LineVertex{x1, y1, 0.0f, 1.0f, color});
}

void AddOutline(TArray<LineVertex>* list, float left, float top, float right, float bottom, uint32_t color) {
    AddLine(list, left, top, right, top, color);
    AddLine(list, right, top, right, bottom, color);
    AddLine(list, right, bottom, left, bottom, color);
    AddLine(list, left, bottom, left, top, color);
}

// Adds one label at its texture size, 128 by 16 pixels, as two clockwise triangles. The label
// number picks the strip of the texture: in a texture of 3 labels, 64 rows high, label 1 spans v
// 0.25 to 0.5.
void AddQuad(Renderer* renderer, uint32_t list, float x, float y, uint32_t label, uint32_t color) {
    const float texHeight = static_cast<float>(LabelTextureHeight(renderer->textureLabels[list]));
    const float v0 = static_cast<float>(LABEL_HEIGHT * label) / texHeight;
    const float v1 = static_cast<float>(LABEL_HEIGHT * (label + 1)) / texHeight;
    const float x1 = x + LABEL_WIDTH;
    const float y1 = y + LABEL_HEIGHT;
    const LabelVertex tl{x, y, 0.0f, 1.0f, color, 0.0f, v0};
    const LabelVertex tr{x1, y, 0.0f, 1.0f, color, 1.0f, v0};
    const LabelVertex bl{x, y1, 0.0f, 1.0f, color, 0.0f, v1};
    const LabelVertex br{x1, y1, 0.0f, 1.0f, color, 1.0f, v1};
    TArray<LabelVertex>& quads = renderer->quads[list];
    quads.Add(tl);
    quads.Add(tr);
    quads.Add(bl);
    quads.Add(bl);
    quads.Add(tr);
    quads.Add(br);
}

void MakeValueLabels(Renderer* renderer, IDirect3DDevice9* device) {
    char16_t text[VALUE_LABELS][16];
    const char16_t* strings[VALUE_LABELS];
    for (uint32_t j = 0; j < VALUE_LABELS; ++j) {
        Dx9PerfGraphsValueLabel(renderer->range[0], renderer->range[1], j, text[j]);
        strings[j] = text[j];
    }
    MakeLabels(renderer, VALUES, device, VALUE_LABELS, strings);
}

// Computes all rectangles and rebuilds lines and quads. For a back buffer of 1280 by 720 the graph
// is 1024 wide, and the plot is 832 wide (x 4 to 836) and 432 high (y 144 to 576).
void Layout(Renderer* renderer, IDirect3DDevice9* device, uint32_t width, uint32_t height) {
    const uint32_t graphWidth = width * 8 / 10;
    // Must be worked out before the new size is stored below.
    const bool resized = graphWidth != renderer->layoutWidth || height != renderer->layoutHeight;
    renderer->layoutWidth = graphWidth;
    renderer->layoutHeight = height;
    renderer->dirty = false;
    // A graph narrower than its side panels has no room for points.
    const uint32_t plotWidth = graphWidth > 192 ? graphWidth - 192 : 0;
    const uint32_t plotHeight = height * 60 / 100;
    const float top = static_cast<float>((height - plotHeight) / 2);
    Rect& plot = renderer->plot;
    plot = Rect{4.0f, top + plotHeight, 4.0f + plotWidth, top};
    // Only a change of size resets the curves to the bottom line; a layout caused by a toggle
    // leaves them alone. With one point every 2 pixels, a plot 832 wide holds 416 points.
    if (resized) {
        renderer->points = plotWidth / 2;
        renderer->series.SetCount(renderer->seriesCount * renderer->points);
        for (uint32_t s = 0; s < renderer->seriesCount; ++s)
            for (uint32_t k = 0; k < renderer->points; ++k)
                renderer->series[s * renderer->points + k] =
                    LineVertex{4.0f + 2.0f * k, plot.bottom, 0.0f, 1.0f, renderer->colors[s]};
    }
    const float graphRight = static_cast<float>(graphWidth);
    // One row of 16 pixels per series. With 3 series and top 144 the legend ends at 192 and the
    // toggle box starts at 212; that gap of 20 leaves room for the 16-pixel title above the
    // toggles.
    renderer->legend = Rect{graphRight - 124.0f, top + 16.0f * renderer->seriesCount, graphRight - 4.0f, top};
    const Rect& legend = renderer->legend;
    renderer->toggles = renderer->toggleCount ? Rect{legend.left, legend.bottom + 20.0f + 20.0f * renderer->toggleCount,
                                                     legend.right, legend.bottom + 20.0f}
                                              : Rect{};
    const Rect& toggles = renderer->toggles;

    TArray<LineVertex>& lines = renderer->lines;
    lines.Clear();
    AddOutline(&lines, plot.left, plot.top, plot.right, plot.bottom, WHITE);
    for (uint32_t i = 1; i <= 9; ++i) {
        const float y = plot.top + i / 10.0f * (plot.bottom - plot.top);
        AddLine(&lines, plot.left + 1.0f, y, plot.right, y, GRID);
    }
    for (TArray<LabelVertex>& quads : renderer->quads)
        quads.Clear();
    // The range is fixed when the renderer is made, so these labels are made once. If the texture
    // could not be created, the next layout tries again.
    if (!renderer->textures[VALUES])
        MakeValueLabels(renderer, device);
    // Labels run upwards while i runs down the screen, hence the reversed index. For 0 to 100, i =
    // 0 puts "100" at the top edge and i = 9 puts "10" on the lowest grid line; the bottom edge
    // has no label. The 8 pixels taken off centre the text on its line.
    for (uint32_t i = 0; i < VALUE_LABELS; ++i)
        AddQuad(renderer, VALUES, std::floor(plot.right) + 1.0f,
                std::floor(plot.top + i / 10.0f * (plot.bottom - plot.top)) - 8.0f, VALUE_LABELS - 1 - i, WHITE);
    AddOutline(&lines, legend.left, legend.top, legend.right, legend.bottom, WHITE);
    for (uint32_t s = 0; s < renderer->seriesCount; ++s)
        AddQuad(renderer, SERIES, std::floor(legend.left) + 2.0f, std::floor(legend.top) + 16.0f * s, s,
                renderer->colors[s]);
    if (renderer->textures[TOGGLES]) {
        AddOutline(&lines, toggles.left, toggles.top, toggles.right, toggles.bottom, WHITE);
        for (uint32_t i = 0; i < renderer->toggleCount; ++i) {
            const float y = std::floor(toggles.top) + 2.0f + 20.0f * i;
            const float left = toggles.left + 2.0f;
            const float right = left + 16.0f;
            const float bottom = y + 16.0f;
            AddOutline(&lines, left, y, right, bottom, WHITE);
            // Toggle i is bit i of the mask, the same numbering Dx9PerfGraphsOnChar uses for its
            // keys.
            const bool on = (renderer->toggleMask >> i) & 1u;
            if (on) {
                // The tick is two strokes that meet a third of the way across the box.
                const float midX = left + 16.0f / 3.0f;
                AddLine(&lines, left + 1.0f, y + 8.0f, midX, bottom - 2.0f, WHITE);
                AddLine(&lines, midX, bottom - 2.0f, right - 1.0f, y + 1.0f, WHITE);
            }
            AddQuad(renderer, TOGGLES, std::floor(toggles.left) + 20.0f, y, i, on ? WHITE : TOGGLE_OFF);
        }
    }
    AddQuad(renderer, TITLES, std::floor(plot.left) + 1.0f, std::floor(plot.top) - 16.0f, 0, WHITE);
    AddQuad(renderer, TITLES, std::floor(legend.left) + 1.0f, std::floor(legend.top) - 16.0f, 1, WHITE);
    if (!toggles.Empty())
        AddQuad(renderer, TITLES, std::floor(toggles.left) + 1.0f, std::floor(toggles.top) - 16.0f, 2, WHITE);
}

void DrawRenderer(DxContext* context, Renderer* renderer) {
    IDirect3DDevice9* device = context->device;
    IDirect3DSurface9* backBuffer = nullptr;
    if (D3d9Failed(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
        return;
    D3DSURFACE_DESC desc{};
    const bool described = D3d9Succeeded(backBuffer->GetDesc(&desc));
    // GetBackBuffer added a reference; it is given back at once because only the description is
    // needed.
    backBuffer->Release();
    if (!described)
        return;
    // The width is reduced exactly as in Layout; any other rounding would force a new layout, and
    // so clear the curves, on every draw.
    if (desc.width * 8 / 10 != renderer->layoutWidth || desc.height != renderer->layoutHeight || renderer->dirty)
        Layout(renderer, device, desc.width, desc.height);
    Dx9ShaderBeginFixedFunction(context);
    device->BeginScene();
    device->SetFVF(LINE_FVF);
    if (renderer->lines.Count())
        device->DrawPrimitiveUP(D3DPT_LINELIST, renderer->lines.Count() / 2, renderer->lines.Data(), sizeof(LineVertex));
    // A strip of n points has n - 1 segments, so fewer than two points must not get here: 0 - 1
    // would wrap to a huge count. Points are drawn in index order, so the curve does not scroll;
    // new samples sweep across it and replace the old ones.
    if (renderer->points > 1)
        for (uint32_t s = 0; s < renderer->seriesCount; ++s)
            device->DrawPrimitiveUP(D3DPT_LINESTRIP, renderer->points - 1,
                                    renderer->series.Data() + size_t{s} * renderer->points, sizeof(LineVertex));
    for (uint32_t list : {VALUES, TITLES, SERIES, TOGGLES}) {
        const TArray<LabelVertex>& quads = renderer->quads[list];
        // Only the toggle list can be empty after a layout; the others have at least one quad
        // each.
        if (list == TOGGLES && !quads.Count())
            continue;
        device->SetFVF(LABEL_FVF);
        device->SetTexture(0, renderer->textures[list]);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, quads.Count() / 3, quads.Data(), sizeof(LabelVertex));
    }
    device->EndScene();
    // What the caches believed is no longer bound.
    device->SetTexture(0, nullptr);
    // The context's record of the bound state must match what was just set, or later draws could
    // skip a state change they need. The value labels are drawn every time, so LABEL_FVF is the
    // last format set.
    context->samplers[0] = nullptr;
    context->fvf = LABEL_FVF;
}

// ---- Handlers -----------------------------------------------------------------------------

uint32_t CmdShow(DxContext* context, const void* record, uint32_t) {
    if (context->devLost)
        return DDI_RESULT_DEVICE_LOST;
    const bool on = static_cast<const DdiCmdPerfGraphs*>(record)->on != 0;
    if (Dx9PerfGraphs* set = context->perfGraphs) {
        CCriticalSectionScope scope(set->lock);
        set->visible = on;
    } else if (on) {
        set = MemNew<Dx9PerfGraphs>(MemCategoryGetGr());
        set->device = context->device;
        // Creates the empty entry 0, so that a current id of 0 finds no renderer.
        set->renderers.SetCount(1);
        context->perfGraphs = set;
    }
    return DDI_RESULT_OK;
}

// Takes a header followed directly by count floats. Samples are dropped while no set exists, but
// are still recorded while the set is hidden.
uint32_t CmdSample(DxContext* context, const void* record, uint32_t size) {
    Dx9PerfGraphs* set = context->perfGraphs;
    if (!set)
        return DDI_RESULT_OK;
    DdiCmdPerfGraphSample cmd;
    std::memcpy(&cmd, record, sizeof(cmd));
    ASSERT(size >= sizeof(cmd) + size_t{cmd.count} * sizeof(float));
    const float* values = reinterpret_cast<const float*>(static_cast<const uint8_t*>(record) + sizeof(cmd));
    CCriticalSectionScope scope(set->lock);
    // Grows the table to reach the id: id 5 needs 6 entries. The skipped entries must be null,
    // since null is what marks an id without a renderer.
    if (set->renderers.Count() < cmd.id + 1)
        set->renderers.SetCount(cmd.id + 1);
    Renderer* renderer = set->renderers[cmd.id];
    if (!renderer) {
        MakeContext make{nullptr, context->device};
        GrPerfGraphGetInfo(cmd.id, &MakeFromInfo, &make);
        // No renderer came back, so the sample is dropped; the next one for this id asks again.
        if (!make.renderer)
            return DDI_RESULT_OK;
        renderer = make.renderer;
        renderer->id = cmd.id;
        // Marks the id under the same kind that ReleaseGraph is registered for.
        IGrIdMarkDdiObject(DDI_ID_PERF_GRAPH, cmd.id);
        set->renderers[cmd.id] = renderer;
    }
    WriteSample(renderer, values, cmd.count);
    return DDI_RESULT_OK;
}

void ReleaseGraph(DxContext* context, uint32_t, uint32_t id) {
    Dx9PerfGraphs* set = context ? context->perfGraphs : nullptr;
    if (!set)
        return;
    CCriticalSectionScope scope(set->lock);
    if (!Entry(set, id))
        return;
    // Destroyed before Cycle runs, so that the search finds this entry empty and moves on to
    // another graph.
    DestroyRenderer(set, id);
    if (set->current == id)
        Cycle(set, false);
}

// Hook for the end of the frame. With nothing selected it picks a graph itself, so the overlay
// needs no key press to show the first one.
void Draw(DxContext* context) {
    Dx9PerfGraphs* set = context->perfGraphs;
    if (!set || !context->device)
        return;
    CCriticalSectionScope scope(set->lock);
    if (!set->visible)
        return;
    if (!set->current)
        Cycle(set, false);
    if (Renderer* renderer = Entry(set, set->current))
        DrawRenderer(context, renderer);
}

// The lock is part of the set and is deleted with it, so it is not taken here; the caller must
// ensure that no other thread is still using the set.
void Destroy(DxContext* context) {
    Dx9PerfGraphs* set = context->perfGraphs;
    if (!set)
        return;
    for (uint32_t id = 0; id < set->renderers.Count(); ++id)
        if (set->renderers[id])
            DestroyRenderer(set, id);
    MemDelete(set);
    context->perfGraphs = nullptr;
}

void Teardown() {
    DdiSetCommandHandler(DDI_CMD_PERF_GRAPHS, nullptr);
    DdiSetCommandHandler(DDI_CMD_PERF_GRAPH_SAMPLE, nullptr);
    DdiSetReleaseHandler(DDI_ID_PERF_GRAPH, nullptr);
    // The hooks are read, changed and written back as a whole, so that those of other modules stay
    // in place.
    DdiModuleHooks hooks = DdiGetModuleHooks();
    hooks.graphsDraw = nullptr;
    hooks.graphsDestroy = nullptr;
    DdiSetModuleHooks(hooks);
}

}  // namespace

// Writes at most 16 characters to out. For 0 to 100, j = 2 gives "30"; for 0 to 1 the remainder is
// 1, so j = 4 gives "0.50".
void Dx9PerfGraphsValueLabel(float min, float max, uint32_t j, char16_t out[16]) {
    const float span = max - min;
    const double value = min + static_cast<double>(span) * (j + 1) / 10.0;
    StrPrintf(out, 16, std::fmod(span, 10.0f) >= 0.01f ? u"%0.2f" : u"%0.0f", value);
}

void Dx9PerfGraphsStartup() {
    // The installed draw hook serves as the mark that startup has run, which keeps Teardown from
    // being registered twice. Teardown clears it, so a later startup registers again.
    if (DdiGetModuleHooks().graphsDraw == &Draw)
        return;
    DdiSetCommandHandler(DDI_CMD_PERF_GRAPHS, &CmdShow);
    DdiSetCommandHandler(DDI_CMD_PERF_GRAPH_SAMPLE, &CmdSample);
    DdiSetReleaseHandler(DDI_ID_PERF_GRAPH, &ReleaseGraph);
    DdiModuleHooks hooks = DdiGetModuleHooks();
    hooks.graphsDraw = &Draw;
    hooks.graphsDestroy = &Destroy;
    DdiSetModuleHooks(hooks);
    StartupRegisterExit(&Teardown);
}

void Dx9PerfGraphsCycle(DxContext* context, bool backwards) {
    if (Dx9PerfGraphs* set = context->perfGraphs) {
        CCriticalSectionScope scope(set->lock);
        Cycle(set, backwards);
    }
}

void Dx9PerfGraphsOnChar(DxContext* context, uint32_t c) {
    Dx9PerfGraphs* set = context->perfGraphs;
    if (!set)
        return;
    CCriticalSectionScope scope(set->lock);
    Renderer* renderer = Entry(set, set->current);
    if (!set->visible || !renderer)
        return;
    uint32_t bit;
    if (c >= '0' && c <= '9')
        bit = c - '0';
    else if (c >= 'a' && c <= 'z')
        bit = (c - 'a' + 10) % 32;
    else
        return;
    // Flips one bit in a copy. The renderer takes the new mask only if GrPerfGraphSetToggles
    // accepts it, so the ticks drawn agree with the accepted state.
    const uint32_t mask = renderer->toggleMask ^ (1u << bit);
    if (!GrPerfGraphSetToggles(renderer->id, mask))
        return;
    renderer->toggleMask = mask;
    // Leaves the rebuild to the next draw, so no device call is made from the key handler.
    renderer->dirty = true;
}

bool Dx9PerfGraphsExist(const DxContext* context) { return context && context->perfGraphs; }

// Copies the state under the lock. For an id without a renderer only current and visible are
// filled, and the rest stays zero. The texture pointers carry no reference of their own, so they
// are good only while the renderer lives.
Dx9PerfGraphView Dx9PerfGraphsView(const DxContext* context, uint32_t id) {
    Dx9PerfGraphView view{};
    Dx9PerfGraphs* set = context->perfGraphs;
    if (!set)
        return view;
    CCriticalSectionScope scope(set->lock);
    view.current = set->current;
    view.visible = set->visible;
    const Renderer* renderer = Entry(set, id);
    if (!renderer)
        return view;
    view.exists = true;
    view.cursor = renderer->cursor;
    view.points = renderer->points;
    const Rect* rects[3] = {&renderer->plot, &renderer->legend, &renderer->toggles};
    float* outs[3] = {view.plot, view.legend, view.toggles};
    for (int i = 0; i < 3; ++i) {
        outs[i][0] = rects[i]->left;
        outs[i][1] = rects[i]->bottom;
        outs[i][2] = rects[i]->right;
        outs[i][3] = rects[i]->top;
    }
    view.toggleMask = renderer->toggleMask;
    view.lineVertices = renderer->lines.Count();
    for (uint32_t list = 0; list < LABEL_LISTS; ++list) {
        view.quadVertices[list] = renderer->quads[list].Count();
        view.textures[list] = renderer->textures[list];
    }
    return view;
}

float Dx9PerfGraphsPointY(const DxContext* context, uint32_t id, uint32_t series, uint32_t k) {
    Dx9PerfGraphs* set = context->perfGraphs;
    if (!set)
        return -1.0f;
    CCriticalSectionScope scope(set->lock);
    const Renderer* renderer = Entry(set, id);
    // k is checked against the points of one series; without that, a large k would read into the
    // next series' run.
    if (!renderer || series >= renderer->seriesCount || k >= renderer->points)
        return -1.0f;
    return renderer->series[series * renderer->points + k].y;
}
