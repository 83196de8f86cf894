/*
 * Collects debug lines, filled shapes and text as vertex lists in pixels and draws them over the
 * screen as one model with three submodels. Begin empties the lists and builds the frame's vertex
 * sets and model, the drawing calls append to the lists, and Render copies them into the sets,
 * draws under its own orthographic projection and releases sets and model. Each Begin therefore
 * needs a Render before the next Begin, which asserts that nothing is left over. Extra models are
 * listed with a reference and drawn after the overlay's own.
 */
#include "Engine/Gr/Scene/GrDebug2d.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/AppDynaset/GrAppDynaset.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrDebugFont.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Model/GrModel.h"

// Indexed by the hex digit after a '^' in Text, so '^9' picks 0xFF0000. The entries carry no
// alpha; Text adds that of its colour argument.
const uint32_t GR_DEBUG2D_TEXT_COLOUR_TABLE[GR_DEBUG2D_TEXT_COLOURS] = {
    0x000000, 0x840000, 0x008400, 0x848400, 0x000084, 0x840084, 0x008484, 0x848484,
    0xC6C6C6, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

constexpr uint32_t DEBUG2D_FVF = 0x111;
constexpr uint32_t DEBUG2D_ATLAS_WIDTH = 256, DEBUG2D_ATLAS_HEIGHT = 128;
// The 95 printable ASCII characters. Glyph tables are indexed by the character less 32, so 'A'
// (65) is entry 33.
constexpr uint32_t DEBUG2D_FIRST_CHAR = 32, DEBUG2D_LAST_CHAR = 126;
constexpr float DEBUG2D_TWO_PI = 6.2831853f;

// Returns -1 for anything but a hex digit, which lets Text treat the character as plain text; 'c'
// and 'C' both give 12.
int Debug2dHexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void Debug2dCopy(GrAppDynaset* set, const TArray<GrDebugVertex>& vertices, float width, float height) {
    // The bounds given to the set are the whole overlay, not the extent of the vertices.
    const float min[4] = {0, 0, 0, 0}, max[4] = {width, height, 0, 0};
    // Indices are 16 bits wide, so one set takes at most 65535 vertices, which is exactly 21845
    // triangles. Vertices past that are dropped.
    const uint32_t count = vertices.Count() < 0xFFFF ? vertices.Count() : 0xFFFF - 0xFFFF % 3;
    TArray<uint16_t> indices;
    // The lists hold whole triangles with no shared vertices, so the indices simply count up.
    for (uint32_t i = 0; i < count; ++i)
        indices.Add(static_cast<uint16_t>(i));
    GrAppDynasetSetData(set, count, min, max, vertices.Data(), indices.Count(), indices.Data());
}

}  // namespace

GrDebug2d* GrDebug2dCreate() { return MemNew<GrDebug2d>(MemCategoryGetGr()); }

GrDebug2d::GrDebug2d() {
    GrTexture* white = GrBuildColorTextureDefault(0xFFFFFFFF);
    m_white = GrMaterialCreateFromTexture(white, 0, 0x7000, 2);
    // The creating reference is dropped here; the texture is reached through the material from now
    // on.
    white->Release();
    m_line = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0x4000, 6, MemCategoryGetDebugging());
    uint16_t chars[DEBUG2D_LAST_CHAR - DEBUG2D_FIRST_CHAR + 1];
    for (uint32_t c = DEBUG2D_FIRST_CHAR; c <= DEBUG2D_LAST_CHAR; ++c)
        chars[c - DEBUG2D_FIRST_CHAR] = static_cast<uint16_t>(c);
    // Zeroed, so that entries left unwritten are empty rectangles that draw nothing visible.
    GrDebugFontRect rects[DEBUG2D_LAST_CHAR - DEBUG2D_FIRST_CHAR + 1] = {};
    uint32_t padding = 0;
    // 10 pixels: 10 points at 0.75 of 96 dpi.
    ImgBits bits = GrDebugFontRasterise(u"Courier New", 10, 0, 0.75f, DEBUG2D_ATLAS_WIDTH, DEBUG2D_ATLAS_HEIGHT,
                                        DEBUG2D_LAST_CHAR - DEBUG2D_FIRST_CHAR + 1, chars, rects, &padding);
    // If the font or its texture cannot be made, no text material is created and Begin uses the
    // white one in its place.
    if (bits) {
        GrTexture* atlas = GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_4444,
                                                 {DEBUG2D_ATLAS_WIDTH, DEBUG2D_ATLAS_HEIGHT}, 1,
                                                 GR_DEBUG_FONT_TEXTURE_FLAGS, MemCategoryGetGr(),
                                                 GR_DEBUG_FONT_ALLOC_TAG);
        if (atlas) {
            m_textMaterial = GrMaterialCreateFromTexture(atlas, 0, 0x7000, 2);
            atlas->Release();
        }
    }
    for (uint32_t i = 0; i <= DEBUG2D_LAST_CHAR - DEBUG2D_FIRST_CHAR; ++i) {
        // The edges are fractions of the atlas; Glyph multiplies them by the atlas size to get
        // pixels.
        m_glyphs[i][0] = rects[i].left;
        m_glyphs[i][1] = rects[i].top;
        m_glyphs[i][2] = rects[i].right;
        m_glyphs[i][3] = rects[i].bottom;
    }
    // A monospaced face: every cell as wide as 'M''s, less its padding.
    const GrDebugFontRect& m = rects['M' - DEBUG2D_FIRST_CHAR];
    // If the 'M' rectangle spans 10 of the 256 columns and the padding is 1, the cell is 8 pixels
    // wide. A result below 1, as from an empty rectangle, leaves the width as it was.
    const float cell = (m.right - m.left) * DEBUG2D_ATLAS_WIDTH - 2.0f * static_cast<float>(padding);
    if (cell >= 1)
        m_cellWidth = static_cast<uint32_t>(cell);
}

GrDebug2d::~GrDebug2d() {
    ReleaseFrame();
    // The text material may be missing, hence the test for null.
    for (GrMaterial* material : {m_white, m_line, m_textMaterial})
        if (material)
            material->Release();
}

uint32_t GrDebug2d::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    // The count is kept in a local because the object may be gone by the time it is returned.
    const uint32_t left = --m_refCount;
    if (!left)
        MemDelete(this);
    return left;
}

void GrDebug2d::ReleaseFrame() {
    for (GrModel* model : m_extraModels)
        model->Release();
    // Emptying the list and nulling the pointers lets this run again without releasing anything
    // twice; Begin and the destructor both call it.
    m_extraModels.SetCount(0);
    if (m_model)
        m_model->Release();
    m_model = nullptr;
    for (GrAppDynaset** set : {&m_dynaset, &m_dynasetLine, &m_dynasetText}) {
        if (*set)
            (*set)->Release();
        *set = nullptr;
    }
}

void GrDebug2d::Begin(uint32_t fixedWidth, uint32_t fixedHeight, const float viewport[4]) {
    m_fixedWidth = fixedWidth;
    m_fixedHeight = fixedHeight;
    for (int i = 0; i < 4; ++i)
        m_viewport[i] = viewport ? viewport[i] : (i < 2 ? 0.0f : 1.0f);
    m_triangles.SetCount(0);
    m_lines.SetCount(0);
    m_text.SetCount(0);
    // Render leaves the extra models listed, so they are released here, before a new frame
    // collects its own.
    for (GrModel* model : m_extraModels)
        model->Release();
    m_extraModels.SetCount(0);
    // These hold when the last frame was rendered, since Render nulls all four pointers.
    ASSERTMSG(!m_dynaset, "!m_dynaset");
    ASSERTMSG(!m_dynasetLine, "!m_dynasetLine");
    ASSERTMSG(!m_dynasetText, "!m_dynasetText");
    ASSERTMSG(!m_model, "!m_model");
    ReleaseFrame();
    m_dynaset = GrAppDynasetCreate(DEBUG2D_FVF, 0);
    m_dynasetLine = GrAppDynasetCreate(DEBUG2D_FVF, 0);
    m_dynasetText = GrAppDynasetCreate(DEBUG2D_FVF, 0);
    // Sets and materials pair up by position: filled shapes, lines, text. Submodel numbers follow
    // the same order.
    GrIdObject* sets[3] = {m_dynaset, m_dynasetLine, m_dynasetText};
    // Without a font the text submodel draws with the white material.
    GrMaterial* materials[3] = {m_white, m_line, m_textMaterial ? m_textMaterial : m_white};
    m_model = GrModelCreate(3, sets, materials, 0, nullptr, nullptr, 0, nullptr);
    GrModelSetLayer(m_model, 3);
    GrModelSetSubmodelUserValue(m_model, 2, 1);  // the text submodel
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelResetTransform(m_model, 0);
}

uint32_t GrDebug2d::GetWidth() const {
    // A fixed width overrides the device's. Otherwise a 1920 pixel target with a viewport from
    // 0.25 to 0.75 gives 960.
    if (m_fixedWidth)
        return m_fixedWidth;
    const float w =
        static_cast<float>(GrDeviceGetMetricValue(GR_METRIC_WIDTH, false)) * (m_viewport[2] - m_viewport[0]);
    // A viewport with its edges reversed gives a negative width, which must not be converted to an
    // unsigned integer; it becomes 0.
    return w > 0 ? static_cast<uint32_t>(w) : 0;
}

uint32_t GrDebug2d::GetHeight() const {
    if (m_fixedHeight)
        return m_fixedHeight;
    const float h =
        static_cast<float>(GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false)) * (m_viewport[3] - m_viewport[1]);
    return h > 0 ? static_cast<uint32_t>(h) : 0;
}

void GrDebug2d::Line(float x0, float y0, float x1, float y1, uint32_t colour) {
    // Callers measure y down from the top while the projection counts up from 0, so y is flipped.
    // The flip uses the height at the time of the call, and Render asks for it again.
    const float h = static_cast<float>(GetHeight());
    const GrDebugVertex from = {x0, h - y0, 0, colour, 0, 0}, to = {x1, h - y1, 0, colour, 0, 0};
    m_lines.Add(from);
    m_lines.Add(to);
    // The end point is repeated to make a degenerate triangle, because Debug2dCopy's index list is
    // cut in multiples of three.
    m_lines.Add(to);
}

void GrDebug2d::Rect(float left, float top, float right, float bottom, uint32_t colour, bool filled) {
    if (!filled) {
        // The outline is four separate lines, 12 vertices in all.
        Line(left, top, right, top, colour);
        Line(right, top, right, bottom, colour);
        Line(right, bottom, left, bottom, colour);
        Line(left, bottom, left, top, colour);
        return;
    }
    const float h = static_cast<float>(GetHeight());
    const GrDebugVertex a = {left, h - top, 0, colour, 0, 0}, b = {right, h - top, 0, colour, 0, 0},
                        c = {right, h - bottom, 0, colour, 0, 0}, d = {left, h - bottom, 0, colour, 0, 0};
    // Two triangles that share the diagonal from a to c.
    for (const GrDebugVertex& v : {a, b, c, a, c, d})
        m_triangles.Add(v);
}

void GrDebug2d::PieChart(float x, float y, float radius, uint32_t count, const float* values,
                         const uint32_t* colours) {
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += values[i];
    // With a sum of zero, as for an empty chart, there are no shares to divide.
    if (!(sum != 0))
        return;
    float start = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (values[i] == 0)
            continue;
        const float share = values[i] / sum;
        const float arc = share * DEBUG2D_TWO_PI;
        // A full circle gets 24 rim points. A quarter gets 6 and so 5 triangles; a share of 0.01
        // rounds up to 1 and is raised to 2, the fewest that make a triangle and keep points - 1
        // from being zero.
        const uint32_t points = static_cast<uint32_t>(std::fmax(2.0f, std::ceil(share * 24)));
        GrDebugVertex previous = {};
        for (uint32_t k = 0; k < points; ++k) {
            const float angle = -(start + static_cast<float>(k) / static_cast<float>(points - 1) * arc);
            const GrDebugVertex rim = {x + radius * std::cos(angle), y + radius * std::sin(angle), 0, colours[i], 0, 0};
            // The first rim point has no predecessor; each later one closes a triangle with the
            // centre and the point before it.
            if (k) {
                m_triangles.Add({x, y, 0, colours[i], 0, 0});
                m_triangles.Add(previous);
                m_triangles.Add(rim);
            }
            previous = rim;
        }
        // The next slice starts on the angle where this one's last rim point fell.
        start += arc;
    }
}

// The index must already be in range; Text filters characters before calling.
void GrDebug2d::Glyph(float x, float y, uint32_t index, uint32_t colour) {
    const float* r = m_glyphs[index];
    const float w = std::floor((r[2] - r[0]) * DEBUG2D_ATLAS_WIDTH);
    const float gh = std::floor((r[3] - r[1]) * DEBUG2D_ATLAS_HEIGHT);
    // All four corners move by the same half texel, so the texture span still matches the quad's
    // size in pixels.
    const float du = 0.5f / DEBUG2D_ATLAS_WIDTH, dv = 0.5f / DEBUG2D_ATLAS_HEIGHT;
    const float h = static_cast<float>(GetHeight());
    const GrDebugVertex a = {x, h - y, 0, colour, r[0] + du, r[1] + dv},
                        b = {x + w, h - y, 0, colour, r[2] + du, r[1] + dv},
                        c = {x + w, h - y - gh, 0, colour, r[2] + du, r[3] + dv},
                        d = {x, h - y - gh, 0, colour, r[0] + du, r[3] + dv};
    for (const GrDebugVertex& v : {a, b, c, a, c, d})
        m_text.Add(v);
}

void GrDebug2d::Text(float x, float y, const char16_t* text, uint32_t colour) {
    uint32_t current = colour;
    const uint32_t alpha = colour & 0xFF000000u;
    // Three pixels are left between cells: a cell of 8 advances by 11.
    const float advance = static_cast<float>(m_cellWidth + 3);
    for (const char16_t* at = text; *at; ++at) {
        // '^^' goes back to the colour passed in and '^' with a hex digit picks from the table;
        // neither draws or advances. A '^' before anything else, or at the end, falls through and
        // is drawn as a character.
        if (*at == u'^' && at[1]) {
            if (at[1] == u'^') {
                current = colour;
                ++at;
                continue;
            }
            const int digit = Debug2dHexDigit(at[1]);
            if (digit >= 0) {
                ASSERTMSG(static_cast<uint32_t>(digit) < GR_DEBUG2D_TEXT_COLOURS,
                          "colorIndex < arrsize(s_textColorTable)");
                current = alpha | GR_DEBUG2D_TEXT_COLOUR_TABLE[digit];
                ++at;
                continue;
            }
        }
        // Characters without a glyph, line breaks among them, are passed over and take no space.
        if (*at < DEBUG2D_FIRST_CHAR || *at > DEBUG2D_LAST_CHAR)
            continue;
        const uint32_t index = *at - DEBUG2D_FIRST_CHAR;
        if (m_flags & GR_DEBUG2D_FLAG_TEXT_SHADOW) {
            // The shadow is black with the text's alpha. It is added before the glyph so that the
            // glyph is painted over it.
            Glyph(x + 1, y + 1, index, alpha);
            Glyph(x, y + 1, index, alpha);
        }
        Glyph(x, y, index, current);
        x += advance;
    }
}

uint32_t GrDebug2d::GetTextWidth(const char16_t* text) const {
    uint32_t count = 0;
    for (const char16_t* at = text; *at; ++at) {
        // The test of the following character keeps a '^' at the very end from stepping past the
        // terminator. With a cell of 8, 'AB^9C' counts three characters and gives 33.
        if (*at == u'^' && at[1]) {
            ++at;
            continue;
        }
        ++count;
    }
    return count * (m_cellWidth + 3);
}

void GrDebug2d::AddModel(GrModel* model) {
    // The reference keeps the model alive until the next Begin or the destructor lets it go.
    model->AddRef();
    m_extraModels.Add(model);
}

void GrDebug2d::Render() {
    // The model exists between Begin and Render, so a second Render without a Begin does nothing.
    if (!m_model)
        return;
    const bool task = GrPerfBeginTask("GrDebugRender2d");
    const float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
    Debug2dCopy(m_dynaset, m_triangles, w, h);
    Debug2dCopy(m_dynasetLine, m_lines, w, h);
    Debug2dCopy(m_dynasetText, m_text, w, h);
    // The overlay's own camera; the caller's stacks are kept.
    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    const float rect[4] = {0, 0, w, h};
    GrTransOrtho(GR_TRANSFORM_PROJECTION, rect, 1.0f / 1024, 1.0f);
    // Frustums are captured after the overlay's projection is loaded, so that they describe it and
    // not the caller's view.
    GrModelsCaptureFrustum(1, &m_model);
    if (m_extraModels.Count())
        GrModelsCaptureFrustum(m_extraModels.Count(), m_extraModels.Data());
    GrDeviceSetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    // The overlay paints in the order it was given: its filled shapes, then
    // its text over them (its lines sort later by their material). Sorted by
    // state, a sort group orders by material and texture-set ids; those come
    // back most recently freed first, so after a screen that freed many (the
    // character select's composite) the text's could sort below the panel
    // behind it, and the panel was drawn over the text.
    GrDeviceRenderModelList(1, &m_model, nullptr, 0x2000000 | GR_PASS_NO_SORT);
    if (m_extraModels.Count())
        GrDeviceRenderModelList(m_extraModels.Count(), m_extraModels.Data(), nullptr, 0x2000000);
    // The viewport goes back to the whole target, not to what it was before the call.
    GrDeviceSetViewport(0, 0, 1, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    // The task is ended only if beginning it reported success.
    if (task)
        GrPerfEndTask();
    // The vertex sets and model are the frame's; extra models stay listed
    // until the next Begin.
    if (m_model)
        m_model->Release();
    m_model = nullptr;
    // No null tests are needed: Begin creates the three sets together with the model tested at the
    // top.
    for (GrAppDynaset** set : {&m_dynaset, &m_dynasetLine, &m_dynasetText}) {
        (*set)->Release();
        *set = nullptr;
    }
}
