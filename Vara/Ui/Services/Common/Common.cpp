// The panels' shared drawing and formatting helpers.

#include "Vara/Ui/Services/Common/Common.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "Core/Basics/Str.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/World/Input/IbContext.h"

namespace Ui {

namespace {

// Turns rectangles, art and values into what panels show: content models added to a frame, coded
// texts and icon file names. Drawing runs in two stages: the quad functions compute model and
// texture rectangles without touching the frame, then a loop puts each quad into a copy of the
// caller's params and passes it to CommonEmit, which chooses between art records and the params'
// own material. File names made from archive ids are kept in static tables filled on first use;
// these have no lock, so calls must stay on one thread.
constexpr float COMMON_HALF_PI = 1.5707963267948966f;
// Texts: "%str1%" wraps a literal as a coded string; the number and the
// empty text lead the fractions.
constexpr uint32_t COMMON_TEXT_LITERAL = 49787, COMMON_TEXT_NUMBER = 49780, COMMON_TEXT_EMPTY = 49789;
// Ordered from the smallest style to the largest; the stepping works with positions in this list,
// not with the style numbers.
constexpr uint32_t COMMON_STYLE_LADDER[7] = {6, 3, 5, 0, 11, 9, 7};
constexpr char16_t FRACTION_WCHAR_LUT[4] = {0, u'\u00BC', u'\u00BD', u'\u00BE'};

// One model: through the art records when the art is named, else with the
// params' own material. Empty rectangles add nothing.
void CommonEmit(uint32_t frameId, FrameContentParams* params, const UiCommonArt* art) {
    const Rect2f& r = params->modelRect;
    // Written as negated comparisons so that a rectangle with a not-a-number edge is dropped too.
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0))
        return;
    if (art)
        CtlArtAddQuad(frameId, params, art->shader, art->files, art->fileCount);
    else
        FrameAddContentModel(frameId, *params);
}

void CommonNineSlice(uint32_t frameId, const FrameContentParams& in, const UiCommonArt* art, float bx, float by) {
    FrameContentParams p = in;
    UiCommonQuad quads[9];
    const uint32_t n = UiCommonNineSliceQuads(p.modelRect, p.materialDims, bx, by, quads);
    for (uint32_t i = 0; i < n; ++i) {
        p.SetModelRect(quads[i].model);
        p.SetTextureRects(quads[i].texture);
        CommonEmit(frameId, &p, art);
    }
}

void CommonTiledEdges(uint32_t frameId, uint32_t flags, const FrameContentParams& in, const UiCommonArt* art) {
    FrameContentParams p = in;
    UiCommonQuad quads[4];
    const uint32_t n = UiCommonTiledEdgeQuads(frameId, flags, p.modelRect, p.materialDims, quads);
    for (uint32_t i = 0; i < n; ++i) {
        // The turn stays in the shared copy and is not reset. That holds because the flat bottom
        // and top strips come before the turned sides.
        if (quads[i].rotation != 0)
            p.SetRotationAbout(quads[i].rotation, quads[i].rotationCenter);
        p.SetModelRect(quads[i].model);
        p.SetTextureRects(quads[i].texture);
        CommonEmit(frameId, &p, art);
    }
}

Coord2f CommonScreenScale() {
    const Coord2f screen = FrameGetScreenSize();
    // A 2048 x 1152 screen gives 2 and 1.5; an axis below 1024 or 768 stays at 1.
    return Coord2f{std::max(1.0f, screen.x / 1024), std::max(1.0f, screen.y / 768)};
}

// Coded file names of archive ids, made once and kept for the program.
struct CCommonIconName {
    char16_t chars[FILE_ID_PATH_CHARS]{};
};
const char16_t* CommonIconName(CCommonIconName* slot, uint32_t fileId) {
    // An empty first character marks a name not made yet. A filled slot ignores fileId, so a slot
    // must be cleared before it serves another id.
    if (!slot->chars[0])
        FileConvertIdToPath(fileId, 0, slot->chars);
    return slot->chars;
}

}  // namespace

// ---- drawing ----

void UiCommonAddBackdrop(uint32_t frameId, uint32_t layerA, uint32_t layerB, const Rect2f& rect, float opacity) {
    const Rect2f o{rect.x0 - UI_COMMON_BACKDROP_MARGIN_X, rect.y0 - UI_COMMON_BACKDROP_MARGIN_Y,
                   rect.x1 + UI_COMMON_BACKDROP_MARGIN_X, rect.y1 + UI_COMMON_BACKDROP_MARGIN_Y};
    const float t = UI_COMMON_BACKDROP_TILE;
    const Rect2f a{o.x0, o.y1 - t, o.x0 + t, o.y1};  // top-left
    const Rect2f b{o.x1 - t, o.y0, o.x1, o.y0 + t};  // bottom-right
    Rect2f ta, tb;
    UiMathRectToUnit(&ta, a, o);
    UiMathRectToUnit(&tb, b, o);
    // Opacity 0.5 gives 127.5, cut to 127, so the colour is 0x7FFFFFFF. An opacity that is not
    // finite counts as 0.
    const float alpha = std::clamp(std::isfinite(opacity) ? opacity : 0.0f, 0.0f, 1.0f) * 255;
    FrameContentParams p;
    p.SetModelRect(o);
    p.SetColor(0x00FFFFFF | static_cast<uint32_t>(alpha) << 24);
    p.materialDims = Coord2f{t, t};
    UiCommonArt art{UI_COMMON_BACKDROP_SHADER, {UI_COMMON_BACKDROP_FILES_A[0], UI_COMMON_BACKDROP_FILES_A[1]}, 2};
    p.SetLayer(layerA);
    p.SetTextureRect(0, ta);
    p.SetTextureRect(1, tb);
    CommonEmit(frameId, &p, &art);
    art.files[0] = UI_COMMON_BACKDROP_FILES_B[0];
    art.files[1] = UI_COMMON_BACKDROP_FILES_B[1];
    p.SetLayer(layerB);
    p.SetTextureRect(0, tb);
    p.SetTextureRect(1, ta);
    CommonEmit(frameId, &p, &art);
}

void UiCommonAddNineSlice(uint32_t frameId, const FrameContentParams& params, float borderWidthX, float borderWidthY) {
    CommonNineSlice(frameId, params, nullptr, borderWidthX, borderWidthY);
}
void UiCommonAddNineSlice(uint32_t frameId, const FrameContentParams& params, const UiCommonArt& art,
                          float borderWidthX, float borderWidthY) {
    CommonNineSlice(frameId, params, &art, borderWidthX, borderWidthY);
}

float UiCommonTiledEdgeOffset(uint32_t frameId, float textureWidth) {
    const int width = MathRoundToInt(textureWidth);
    if (width <= 0)
        return 0;
    // Whole texels: a hash of 1300 on a texture 512 wide leaves 276, and 276 / 512 is about 0.54.
    // A width that rounds to 0 has returned above, as the remainder would divide by zero.
    return static_cast<float>(HashDword(frameId) % static_cast<uint32_t>(width)) / textureWidth;
}

uint32_t UiCommonNineSliceQuads(const Rect2f& d, Coord2f dims, float bx, float by, UiCommonQuad out[9]) {
    // A destination smaller than its two borders (a window made small)
    // draws with borders cut to half its size rather than crossed ones.
    bx = std::clamp(std::isfinite(bx) ? bx : 0.0f, 0.0f, std::max(0.0f, (d.x1 - d.x0) * 0.5f));
    by = std::clamp(std::isfinite(by) ? by : 0.0f, 0.0f, std::max(0.0f, (d.y1 - d.y0) * 0.5f));
    // The clamped border is used, so a cut border shows fewer texels at the same scale: 16 of 64
    // texels is 0.25, cut to 8 it is 0.125. A texture without a usable size gives 0.
    const float u = dims.x > 0 && std::isfinite(dims.x) ? bx / dims.x : 0;
    const float v = dims.y > 0 && std::isfinite(dims.y) ? by / dims.y : 0;
    const float xs[4] = {d.x0, d.x0 + bx, d.x1 - bx, d.x1};
    const float ys[4] = {d.y0, d.y0 + by, d.y1 - by, d.y1};
    const float us[4] = {0, u, 1 - u, 1};
    const float vs[4] = {0, v, 1 - v, 1};
    // Top row first, left to right.
    uint32_t n = 0;
    // y grows upwards, so row 2 is the top band.
    for (int row = 2; row >= 0; --row)
        for (int col = 0; col < 3; ++col)
            out[n++] = UiCommonQuad{Rect2f{xs[col], ys[row], xs[col + 1], ys[row + 1]},
                                    Rect2f{us[col], vs[row], us[col + 1], vs[row + 1]}};
    return n;
}

uint32_t UiCommonTiledEdgeQuads(uint32_t frameId, uint32_t flags, const Rect2f& r, Coord2f dims, UiCommonQuad out[4]) {
    // h is half the thickness: a strip straddles its edge, for 16 texels reaching 8 units to
    // either side.
    const float w = dims.x, h = dims.y * 0.5f;
    if (!(w > 0) || !std::isfinite(w))
        return 0;
    const float offset = UiCommonTiledEdgeOffset(frameId, w);
    // The side strips are laid flat with length up. Their turning point (0, h) counts from the
    // strip's own corner at r.y0 - h, so it lands at r.y0, the lower end of the edge, and the
    // turned strip runs along that edge.
    const float across = r.x1 - r.x0, up = r.y1 - r.y0;
    uint32_t n = 0;
    // Texture u past 1 repeats the strip: 1024 units over a 512 texel width from offset 0.25 run
    // from 0.25 to 2.25.
    if (flags & UI_COMMON_EDGE_BOTTOM)
        out[n++] = UiCommonQuad{Rect2f{r.x0, r.y0 - h, r.x1, r.y0 + h}, Rect2f{offset, 0, offset + across / w, 1}};
    // One unit above centred; mirrored so the same side faces out.
    if (flags & UI_COMMON_EDGE_TOP)
        out[n++] = UiCommonQuad{Rect2f{r.x0, r.y1 - h + 1, r.x1, r.y1 + h + 1}, Rect2f{-offset, 1, across / w - offset, 0}};
    // The side strips are horizontal ones turned a quarter about their start.
    if (flags & UI_COMMON_EDGE_LEFT)
        out[n++] = UiCommonQuad{Rect2f{r.x0, r.y0 - h, r.x0 + up, r.y0 + h}, Rect2f{offset, 0, offset + up / w, 1},
                                COMMON_HALF_PI, Coord2f{0, h}};
    // One unit left of the edge.
    if (flags & UI_COMMON_EDGE_RIGHT)
        out[n++] = UiCommonQuad{Rect2f{r.x1 - 1, r.y0 - h, r.x1 - 1 + up, r.y0 + h}, Rect2f{-offset, 1, up / w - offset, 0},
                                COMMON_HALF_PI, Coord2f{0, h}};
    return n;
}

void UiCommonAddTiledEdges(uint32_t frameId, uint32_t edgeFlags, const FrameContentParams& params) {
    CommonTiledEdges(frameId, edgeFlags, params, nullptr);
}
void UiCommonAddTiledEdges(uint32_t frameId, uint32_t edgeFlags, const FrameContentParams& params,
                           const UiCommonArt& art) {
    CommonTiledEdges(frameId, edgeFlags, params, &art);
}

void UiCommonAddTiledBorder(uint32_t frameId, const Rect2f& rect, uint32_t color, uint32_t layer) {
    FrameContentParams p;
    p.SetLayer(layer);
    p.SetColor(color);
    p.SetModelRect(rect);
    p.materialDims = UI_COMMON_BORDER_DIMS;
    const UiCommonArt art{UI_COMMON_BORDER_SHADER, {UI_COMMON_BORDER_FILE}, 1};
    CommonTiledEdges(frameId, UI_COMMON_EDGE_ALL, p, &art);
}

Rect2f UiCommonRectInset(const Rect2f& rect, float left, float right, float top, float bottom) {
    Rect2f r = rect;
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &r, left);
    FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &r, right);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, top);
    FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, bottom);
    return r;
}

// ---- geometry and scaling ----

Coord2f UiCommonVectorFromAngle(float angle) { return Coord2f{std::cos(angle), std::sin(angle)}; }
float UiCommonVectorAngle(Coord2f vector) { return std::atan2(vector.y, vector.x); }

Coord2f UiCommonScaleSizeToScreen(Coord2f size) {
    const Coord2f s = CommonScreenScale();
    return Coord2f{size.x * s.x, size.y * s.y};
}
float UiCommonScaleWidthToScreen(float width) { return width * CommonScreenScale().x; }
uint32_t UiCommonScaleTextStyle(uint32_t style) {
    const Coord2f s = CommonScreenScale();
    // The smaller factor decides, so text does not outgrow the axis that has less room to spare.
    return UiCommonStepTextStyle(style, std::min(s.x, s.y));
}

uint32_t UiCommonStepTextStyle(uint32_t style, float scale) {
    int i = 0;
    while (i < 7 && COMMON_STYLE_LADDER[i] != style)
        ++i;
    if (i == 7)
        return style;
    // Runs from the style's own position i at scale 1 to 6 at scale 2. Style 5 has i = 2; scale
    // 1.5 gives 4 * 0.5 + 2 = 4, which is style 11.
    const float steps = std::isfinite(scale) ? static_cast<float>(6 - i) * (scale - 1) + static_cast<float>(i) : 0;
    // Clamped before the conversion, since a float outside the int range has no defined result.
    const int c = static_cast<int>(std::clamp(steps, -1.0f, 7.0f));
    // The lower bound i keeps a scale below 1, or one that is not finite, from shrinking the text.
    return COMMON_STYLE_LADDER[std::max(i, std::min(c, 6))];
}

// ---- formatting and lookups ----

uint32_t UiCommonCoinsFromParts(uint32_t copper, uint32_t silver, uint32_t gold) {
    // 3 gold, 25 silver and 7 copper make 32507. The parts are not limited to 99, and a sum past
    // 32 bits wraps.
    return gold * 10000 + silver * 100 + copper;
}
UiCoins UiCommonCoinsSplit(uint32_t amount) { return UiCoins{amount % 100, amount / 100 % 100, amount / 10000}; }
void UiCommonCoinsSplitOut(uint32_t amount, uint32_t* copper, uint32_t* silver, uint32_t* gold) {
    const UiCoins coins = UiCommonCoinsSplit(amount);
    *copper = coins.copper;
    *silver = coins.silver;
    *gold = coins.gold;
}

void UiCommonFormatHexColor(uint32_t color, char16_t* buffer, unsigned chars) {
    if (!buffer || !chars)
        return;
    // The alpha byte is dropped: 0xFF336699 gives #336699, which needs 8 characters with the
    // terminator.
    StrPrintf(buffer, chars, u"#%02X%02X%02X", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

uint32_t UiCommonModifierAttributeIndex(uint32_t modifierType) {
    // Types come in pairs from 1; the pair of 3 names no attribute.
    static constexpr uint32_t COLUMNS[] = {10, 0, 8, 7, 9, 5, 6, 1, 2, 3, 4};
    if (modifierType < 1 || modifierType > 21 || modifierType == 3)
        return 0;
    // Types 4 and 5 both give 2, column 8; 20 and 21 give 10, the last entry, which is why 21 is
    // the upper bound above.
    const uint32_t pair = modifierType <= 2 ? 0 : (modifierType - 2) / 2 + 1;
    return COLUMNS[pair];
}

const char16_t* UiCommonDisciplineIcon(uint32_t discipline) {
    static constexpr uint32_t FILES[9] = {197902, 197904, 197903, 197905, 197906, 197907, 197908, 197909, 820012};
    static CCommonIconName s_names[9];
    // Content may name a discipline this client does not know: no icon.
    if (discipline >= 9)
        return nullptr;
    return CommonIconName(&s_names[discipline], FILES[discipline]);
}

const char16_t* UiCommonFileName(uint32_t fileId) {
    struct Named {
        uint32_t fileId;
        CCommonIconName name;
    };
    static Named s_named[64];
    static uint32_t s_count = 0;
    if (!fileId)
        return nullptr;
    for (uint32_t i = 0; i < s_count; ++i)
        if (s_named[i].fileId == fileId)
            return s_named[i].name.chars;
    // Past the table's end the last entry is named anew.
    Named& slot = s_named[s_count < 64 ? s_count++ : 63];
    // Assigning a fresh entry also empties the name, which makes CommonIconName convert the new id
    // when the last slot is reused.
    slot = Named{fileId, {}};
    return CommonIconName(&slot.name, fileId);
}

const char16_t* UiCommonProfessionIcon(const UiSpecializationIcons* specialization, uint32_t profession,
                                       uint32_t set, bool nonDefaultMapMode) {
    static constexpr uint32_t FILES[9][2] = {{130098, 130097}, {130106, 130105}, {130096, 130095},
                                             {130102, 130101}, {130104, 130103}, {130094, 130093},
                                             {130100, 130099}, {197935, 197934}, {587605, 589756}};
    static CCommonIconName s_names[9][2];
    if (profession < 1 || profession > 9)
        return nullptr;
    // The specialization's icon needs the default mode, flag bit 0 and a non-empty name; failing
    // one of these, the profession's own icon is used.
    if (!nonDefaultMapMode && specialization && (specialization->flags & 1))
        if (const char16_t* own = specialization->icon[set == 0 ? 0 : 1]; own && own[0])
            return own;
    // The file table holds set 0 in its second column, the reverse of the specialization's icon
    // array.
    const uint32_t column = set != 0 ? 0 : 1;
    return CommonIconName(&s_names[profession - 1][column], FILES[profession - 1][column]);
}

TextCoded UiCommonFractionText(float value) {
    // The cap keeps the quarters within 32 bits: 1e9 times 4 is 4e9, below 4294967295.
    const float v = std::isfinite(value) && value > 0 ? std::min(value, 1e9f) : 0.0f;
    // Halves round up: 1.125 is five quarters.
    uint32_t q = static_cast<uint32_t>(std::floor(static_cast<double>(v) * 4 + 0.5));
    if (v > 0 && q == 0)
        q = 1;
    // 2.5 is 10 quarters: the number 2, then 10 % 4 = 2 picks the half sign. Below 4 quarters the
    // empty text takes the number's place, and for 0 it is the whole result.
    TextCoded text = q < 4 ? TextEncodeStr(COMMON_TEXT_EMPTY)
                           : TextEncodeStrWithParams(COMMON_TEXT_NUMBER, {TextParam::Number(1, q / 4)});
    if (const uint32_t part = q % 4) {
        const char16_t sign[2] = {FRACTION_WCHAR_LUT[part], 0};
        text = TextAppendStrWithParams(text, COMMON_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{sign})});
    }
    return text;
}

TextCoded UiCommonFormatInputActionText(const UiInputActionText& record) {
    // Without a first action the count is 0, whatever moreCount says.
    uint32_t count = record.firstAction ? 1 + record.moreCount : 0;
    if (count > UI_COMMON_MAX_INPUT_ACTIONS) {
        static std::atomic<bool> s_logged{false};
        // exchange returns the former value, so one caller logs even if several arrive together.
        if (!s_logged.exchange(true, std::memory_order_relaxed))
            LogPrintfA(LOG_ERROR, "hint text %u names %u input actions: only the first %u are shown", record.textId,
                       count, UI_COMMON_MAX_INPUT_ACTIONS);
        // The cap also keeps i within the six-element arrays below.
        count = UI_COMMON_MAX_INPUT_ACTIONS;
    }
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    char16_t keys[UI_COMMON_MAX_INPUT_ACTIONS][64];
    // The parameters point into these buffers, so they must live until the final encode.
    TArray<char16_t> coded[UI_COMMON_MAX_INPUT_ACTIONS];
    TextParam params[UI_COMMON_MAX_INPUT_ACTIONS];
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* def = i == 0 ? record.firstAction : record.moreActions ? &record.moreActions[i - 1] : nullptr;
        if (!def)
            continue;
        const InputBinding::CAction* action = bindings ? bindings->GetAction(*def) : nullptr;
        const std::string text =
            action ? action->GetText(0) : InputBinding::IbUnboundText();
        StrConvertUtf8ToWide(keys[i], text.c_str(), 64);
        // A key name the text engine cannot carry is left out.
        if (!TextValidateLiteral(keys[i]))
            keys[i][0] = 0;
        TextSetBufferStrWithParams(&coded[i], COMMON_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{keys[i]})});
        // The kind follows i, not used: if the second action is missing, the third still fills the
        // third parameter and nothing shifts.
        params[used++] = TextParam::Coded(TEXT_PARAM_CODED_FIRST + i, TextCoded{coded[i].begin()});
    }
    return TextEncodeCodedWithParamArray(TextEncodeStr(record.textId), params, used);
}

}  // namespace Ui
