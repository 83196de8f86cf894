#pragma once
// The drawing and formatting helpers the game's panels share: the framed
// backdrop behind lists, tooltips and interior dialogs, nine-slice panels,
// tiled edge strips and the standard tiled border, rectangle insets, screen
// scaling of sizes and text styles, coins, colours, quarter fractions,
// profession and crafting-discipline icons and the text of a hint that
// names input actions.
//
// Rectangles are the frame layer's UI units {x0, y0, x1, y1} with y growing
// upwards; texture coordinates follow them (v = 0 at the y0 side). Colours
// are 32-bit values whose bytes are blue, green, red and alpha from the
// lowest. Everything runs on the client context thread and keeps no state
// of its own (the hint text's warning is logged once per process).
//
// The drawing helpers come in two forms: one takes a filled content record
// with its material (the caller's material, as a panel with textures of
// its own has), the other names the art by its files and material-cache
// shader and records the pieces it drew with the controls' art records
// (CtlArt.h), so that tools and tests can name what a frame shows.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextFormat.h"

namespace Ui {

// Art named by its files (0 past the last) and the cache's shader.
struct UiCommonArt {
    uint32_t shader = 0;
    uint32_t files[4] = {};
    uint32_t fileCount = 0;
};

// ---- drawing ----

// Edge flags of the tiled edges.
enum : uint32_t {
    UI_COMMON_EDGE_LEFT = 1,
    UI_COMMON_EDGE_RIGHT = 2,
    UI_COMMON_EDGE_TOP = 4,
    UI_COMMON_EDGE_BOTTOM = 8,
    UI_COMMON_EDGE_ALL = 15,
};

// The backdrop's margins outside the rectangle and its art.
constexpr float UI_COMMON_BACKDROP_MARGIN_X = 41, UI_COMMON_BACKDROP_MARGIN_Y = 23;
constexpr float UI_COMMON_BACKDROP_TILE = 512;
constexpr uint32_t UI_COMMON_BACKDROP_SHADER = 32;
constexpr uint32_t UI_COMMON_BACKDROP_FILES_A[2] = {197272, 197273};
constexpr uint32_t UI_COMMON_BACKDROP_FILES_B[2] = {197270, 197271};
// The standard tiled border's art: one strip of 512 x 16 texels.
constexpr uint32_t UI_COMMON_BORDER_FILE = 197167;
constexpr uint32_t UI_COMMON_BORDER_SHADER = 6;
constexpr Coord2f UI_COMMON_BORDER_DIMS{512, 16};

// The framed backdrop: two models over rect grown by the backdrop margins,
// each pinned at one corner of it, in white at the opacity (0..1).
void UiCommonAddBackdrop(uint32_t frameId, uint32_t layerA, uint32_t layerB, const Rect2f& rect, float opacity);

// Nine models over the params' model rectangle: corners of the border
// widths at their texel size, edges and centre stretched between them. A
// rectangle narrower or lower than its two borders (a small window) gets
// borders cut to half of its width or height.
void UiCommonAddNineSlice(uint32_t frameId, const FrameContentParams& params, float borderWidthX, float borderWidthY);
void UiCommonAddNineSlice(uint32_t frameId, const FrameContentParams& params, const UiCommonArt& art,
                          float borderWidthX, float borderWidthY);

// Strips as thick as the texture along the chosen edges of the params'
// model rectangle, repeating the texture at one texel per unit from an
// offset that the frame id decides (neighbouring frames start the pattern
// at different places, a frame always at the same).
void UiCommonAddTiledEdges(uint32_t frameId, uint32_t edgeFlags, const FrameContentParams& params);
void UiCommonAddTiledEdges(uint32_t frameId, uint32_t edgeFlags, const FrameContentParams& params,
                           const UiCommonArt& art);
inline void UiCommonAddTiledEdgesAll(uint32_t frameId, const FrameContentParams& params) {
    UiCommonAddTiledEdges(frameId, UI_COMMON_EDGE_ALL, params);
}
inline void UiCommonAddTiledEdgesAll(uint32_t frameId, const FrameContentParams& params, const UiCommonArt& art) {
    UiCommonAddTiledEdges(frameId, UI_COMMON_EDGE_ALL, params, art);
}
// The offset (0..1 of the texture's width) at which the frame's strips start.
float UiCommonTiledEdgeOffset(uint32_t frameId, float textureWidth);

// The models the nine-slice and the tiled edges add: model and texture
// rectangles (texture v upward) and the side strips' quarter turn about
// their start point (relative to the model rectangle's x0, y0 corner).
struct UiCommonQuad {
    Rect2f model;
    Rect2f texture;
    float rotation = 0;
    Coord2f rotationCenter{0, 0};
};
// Nine quads, top row first, left to right.
uint32_t UiCommonNineSliceQuads(const Rect2f& dest, Coord2f materialDims, float borderWidthX, float borderWidthY,
                                UiCommonQuad out[9]);
// In the order bottom, top, left, right, for the edges flagged.
uint32_t UiCommonTiledEdgeQuads(uint32_t frameId, uint32_t edgeFlags, const Rect2f& rect, Coord2f materialDims,
                                UiCommonQuad out[4]);

// The standard border along all four edges of rect.
void UiCommonAddTiledBorder(uint32_t frameId, const Rect2f& rect, uint32_t color, uint32_t layer);

// Moves each edge inwards by its distance; no edge passes the opposite one.
Rect2f UiCommonRectInset(const Rect2f& rect, float left, float right, float top, float bottom);

// ---- geometry and scaling ----

Coord2f UiCommonVectorFromAngle(float angle);
float UiCommonVectorAngle(Coord2f vector);
// Sizes for screens larger than 1024 x 768 (never smaller).
Coord2f UiCommonScaleSizeToScreen(Coord2f size);
float UiCommonScaleWidthToScreen(float width);
uint32_t UiCommonScaleTextStyle(uint32_t style);
// The style `scale` steps up the ladder {6, 3, 5, 0, 11, 9, 7}: scale 1
// keeps it, scale 2 reaches the largest. A style off the ladder is kept.
uint32_t UiCommonStepTextStyle(uint32_t style, float scale);

// ---- formatting and lookups ----

struct UiCoins {
    uint32_t copper, silver, gold;
};
uint32_t UiCommonCoinsFromParts(uint32_t copper, uint32_t silver, uint32_t gold);
UiCoins UiCommonCoinsSplit(uint32_t amount);
void UiCommonCoinsSplitOut(uint32_t amount, uint32_t* copper, uint32_t* silver, uint32_t* gold);

// "#RRGGBB" into a buffer of chars characters (cut to fit, always ended).
void UiCommonFormatHexColor(uint32_t color, char16_t* buffer, unsigned chars);

// A dye colour definition's colour for a material, as a panel shows it:
// the interface's base colour record shifted by the definition's shift
// for the material (its saturation times scale), alpha 255. Without the
// base record the base is black.
void UiCommonColorFromColorDef(uint32_t* out, const void* colorDef, uint32_t materialId, float scale);
inline void UiCommonColorFromColorDefDefault(uint32_t* out, const void* colorDef) {
    UiCommonColorFromColorDef(out, colorDef, 1, 1.0f);
}

// How far the controlled character has come on a map: (done, total) of
// points of interest of kind 0, character challenges, tasks, points of
// interest of kind 1 and of kind 3, then the sums of the five. All zero
// without a controlled character; pairs of a map the content does not lay
// out stay zero.
struct UiMapCompletion {
    uint32_t poi0Done, poi0Total;
    uint32_t challengesDone, challengesTotal;
    uint32_t tasksDone, tasksTotal;
    uint32_t poi1Done, poi1Total;
    uint32_t poi3Done, poi3Total;
    uint32_t done, total;
};
static_assert(sizeof(UiMapCompletion) == 12 * sizeof(uint32_t));
void UiCommonGetMapCompletion(UiMapCompletion* completion, uint32_t mapId);

// The name of an area type (0 to 9) and of a territory (1 to 8). Content
// naming another value gets an empty text (area types) or the territories'
// fallback text, and one data-check line.
constexpr uint32_t UI_COMMON_AREA_TYPES = 10;
constexpr uint32_t UI_COMMON_TERRITORY_FIRST = 1, UI_COMMON_TERRITORIES = 9;
TextCoded UiCommonAreaTypeText(uint32_t areaType);
TextCoded UiCommonTerritoryText(uint32_t territory);

// A world's name: its world record's (content type 294, found by the world
// id) or, for a world the content does not hold, the id as a number.
TextCoded UiCommonWorldName(uint32_t worldId);

// The record (content type 22) a configuration value names: the one its
// configuration record refers to, or the record itself; null when the
// content holds none of that type.
const void* UiCommonResolveConfigRecord(uint32_t config);

// The attribute column an item modifier type sums into (0: none).
uint32_t UiCommonModifierAttributeIndex(uint32_t modifierType);

// The coded file name of a crafting discipline's icon (0 to 8), or null.
const char16_t* UiCommonDisciplineIcon(uint32_t discipline);
// A specialization's own icons, used when its flag bit 0 is set and the
// current map plays in its default mode.
struct UiSpecializationIcons {
    uint32_t flags = 0;
    const char16_t* icon[2] = {};  // set 0, other sets
};
// The coded file name of an archive id, kept for the program (a few dozen
// ids at most: the content's specialization icons).
const char16_t* UiCommonFileName(uint32_t fileId);
// The profession's icon (1 to 9) for the set, or null for another profession.
const char16_t* UiCommonProfessionIcon(const UiSpecializationIcons* specialization, uint32_t profession,
                                       uint32_t set, bool nonDefaultMapMode = false);

// The value in quarters (a tiny positive value shows one quarter): the
// whole number then ¼, ½ or ¾; below one the fraction alone. A coded
// string in the text engine's scratch buffers. Negative or not-a-number
// values read as 0.
TextCoded UiCommonFractionText(float value);

// A hint's text whose parameters name the keys of up to six input actions:
// "%str1%"-like coded parameters 1 to 6 (kinds 13 + i) carry the key texts.
struct UiInputActionText {
    uint32_t textId = 0;
    const uint32_t* firstAction = nullptr;  // the first action's id, or null
    const uint32_t* moreActions = nullptr;
    uint32_t moreCount = 0;
};
constexpr uint32_t UI_COMMON_MAX_INPUT_ACTIONS = 6;
// A record naming more than six actions (content can) shows the first six
// and logs once.
TextCoded UiCommonFormatInputActionText(const UiInputActionText& record);

}  // namespace Ui
