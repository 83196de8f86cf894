#pragma once
// The shapes the web UI's script modules and frames exchange with pages:
// rectangles, ranges and points read from page values, the enumeration
// names sent back, times, coded texts and page-address queries. Every
// reader answers false with the text a module puts into its rejection.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"
#include "Engine/TolmWeb/TwWebObjects.h"

namespace CharClient {
class CInvItem;
}

namespace Ui {

struct WebUiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct WebUiRange {
    int32_t min = 0, max = 0;
};

// {"x0","y0","x1","y1"}, {"left","bottom","right","top"},
// {"x","y","width","height"}, or an array of one to four numbers (one: all
// four; two: x, y; three: top, x, bottom; four: top, right, bottom, left).
// A page's coordinates and sizes are finite and within +-WEB_UI_COORD_MAX:
// any other number is refused, so that no later scale or integer
// conversion meets an infinity or a value it cannot hold.
inline constexpr double WEB_UI_COORD_MAX = 1e7;
bool WebUiCoordValid(double d);
// A whole number from 1 to 2^32 - 1 (a file or icon id); false otherwise.
bool WebUiReadId(double d, uint32_t* out);
bool WebUiReadRect(const TwWebValue* value, WebUiRect* out);
bool WebUiReadRange(const TwWebValue* value, WebUiRange* out, TString<char16_t>* error);
bool WebUiReadPoint(const TwWebValue* value, float* x, float* y, TString<char16_t>* error);
bool WebUiReadString(const TwWebValue* value, TString<char16_t>* out, TString<char16_t>* error);

// The drop effects and drag codes by name; unknown names read as the
// tables' ends (7 and 16), and values past them name nothing (null).
enum : uint32_t { WEB_UI_DROP_EFFECTS = 7, WEB_UI_DRAG_CODES = 16 };
enum : uint32_t { WEB_UI_DRAG_ITEM = 8, WEB_UI_DRAG_WEB_ICON = 15 };
uint32_t WebUiDropEffectFromName(const char16_t* name);
const char16_t* WebUiDropEffectName(uint32_t value);
uint32_t WebUiDragCodeFromName(const char16_t* name);
const char16_t* WebUiDragCodeName(uint32_t value);

// A file time (100-ns units since 1601) as milliseconds since the Unix
// epoch; zero gives 0, times before the epoch 0, and the answer never
// reaches 2^52 (pages hold numbers as doubles).
double WebUiFileTimeToMs(uint64_t fileTime);
// The item definition a guild schematic (a recipe, by its data id) makes,
// or null when there is no such recipe or it makes no item.
const void* WebUiSchematicItemDef(uint32_t schematicId);
// How long the guild schematic's build takes, in milliseconds (0 for none
// and for no such recipe).
uint64_t WebUiSchematicDuration(uint32_t schematicId);
constexpr uint64_t WEB_UI_TIME_MAX_MS = (1ull << 52) - 1;

// An item of the character's as pages see it: {itemId, dataId, users (its
// remaining uses, 1 for an item without), count, slot, location}.
TRef<TwWebObject> WebUiItemRecord(const CharClient::CInvItem* item, uint32_t slot);

// A page string as a coded text that shows it literally.
TextCoded WebUiMakeCodedText(const char16_t* text, TArray<char16_t>* buffer);

// One query entry of a page address.
struct WebUiParam {
    TString<char16_t> name;
    TRef<TwWebValue> value;
};
using WebUiParams = TArray<WebUiParam>;
// Sets (or replaces) a named entry, keeping the order of first setting.
void WebUiParamsSet(WebUiParams* params, const char16_t* name, TwWebValue* value);
// "?name=value&..." appended in table order, names and values
// percent-encoded (UTF-8): null is empty, numbers "%.15g", booleans 0 or 1,
// strings as they are; arrays and objects as their JSON text.
void WebUiAppendQuery(const WebUiParams& params, TString<char16_t>* url);

}  // namespace Ui
