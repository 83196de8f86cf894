#pragma once
// The 2D debug overlay: lines, rectangles, pie charts and coloured text in
// screen pixels, drawn over the frame in one call. Per frame: Begin, the
// adds, Render (which drops the frame's model and vertex sets; Begin
// asserts they are gone). Callers give y downwards from the top; lines,
// rectangles and text land at (x, height - y), pie charts as given. Text is
// drawn over the frame's filled shapes, and lines over both.
//
// Text draws with a 10-pixel monospaced face (characters 32 to 126 in a
// 256 x 128 atlas); "^" and a hexadecimal digit switch to an entry of the
// colour table (the base colour's alpha), "^^" back to the base colour.
// Main thread; not guarded.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Scene/GrDebug3d.h"

class GrAppDynaset;
class GrMaterial;
class GrTexture;
struct GrModel;

constexpr uint32_t GR_DEBUG2D_FLAG_TEXT_SHADOW = 0x1;
constexpr uint32_t GR_DEBUG2D_LINE_HEIGHT = 13;
constexpr uint32_t GR_DEBUG2D_TEXT_COLOURS = 16;
extern const uint32_t GR_DEBUG2D_TEXT_COLOUR_TABLE[GR_DEBUG2D_TEXT_COLOURS];

class GrDebug2d {
public:
    uint32_t Release();
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }

    // fixedWidth and fixedHeight 0: the device's size; viewport: fractions
    // (x0, y0, x1, y1).
    void Begin(uint32_t fixedWidth, uint32_t fixedHeight, const float viewport[4]);
    void Line(float x0, float y0, float x1, float y1, uint32_t colour);
    void PieChart(float x, float y, float radius, uint32_t count, const float* values, const uint32_t* colours);
    void Rect(float left, float top, float right, float bottom, uint32_t colour, bool filled);
    void Text(float x, float y, const char16_t* text, uint32_t colour);
    void Render();
    // A model drawn after the overlay this frame (one reference held).
    void AddModel(GrModel* model);
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint32_t GetLineHeight() const { return GR_DEBUG2D_LINE_HEIGHT; }
    uint32_t GetTextWidth(const char16_t* text) const;
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    // What this frame added (tests and tools).
    const TArray<GrDebugVertex>& Triangles() const { return m_triangles; }
    const TArray<GrDebugVertex>& Lines() const { return m_lines; }
    const TArray<GrDebugVertex>& Glyphs() const { return m_text; }
    GrModel* GetModel() const { return m_model; }

private:
    friend struct ::MemAccess;
    friend GrDebug2d* GrDebug2dCreate();
    GrDebug2d();
    ~GrDebug2d();
    void Glyph(float x, float y, uint32_t index, uint32_t colour);
    void ReleaseFrame();

    uint32_t m_refCount = 1;
    uint32_t m_flags = 0;
    GrMaterial* m_white = nullptr;
    GrMaterial* m_line = nullptr;
    GrMaterial* m_textMaterial = nullptr;
    GrAppDynaset* m_dynaset = nullptr;
    GrAppDynaset* m_dynasetLine = nullptr;
    GrAppDynaset* m_dynasetText = nullptr;
    GrModel* m_model = nullptr;
    TArray<GrModel*> m_extraModels{64};
    uint32_t m_fixedWidth = 0, m_fixedHeight = 0;
    float m_viewport[4] = {0, 0, 1, 1};
    // The font: atlas rectangles of characters 32 to 126 and the cell width.
    float m_glyphs[95][4] = {};
    uint32_t m_cellWidth = 6;
    TArray<GrDebugVertex> m_triangles{10};
    TArray<GrDebugVertex> m_lines{10};
    TArray<GrDebugVertex> m_text{10};
};

GrDebug2d* GrDebug2dCreate();
