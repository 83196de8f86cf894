/*
 * Converts values between pages and native code in both directions. Going in, the readers check a
 * value's type and range before they narrow it to a float or an integer, and WebUiCoordValid is
 * the bound they share for coordinates. Going out, effect and drag names come from the same tables
 * that parse them, so an index and its name round-trip. Query entries are gathered with
 * WebUiParamsSet and then written behind an address by WebUiAppendQuery. The schematic lookups
 * read content records and answer null or 0 when the content or the recipe is missing.
 */
#include "Vara/Ui/Services/WebUi/WuInt.h"

#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Char/CharRecipe.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"

namespace Ui {

namespace {

constexpr uint32_t WEB_UI_TEXT_LITERAL = 49787;

// A name's position is the number it stands for, so u"move" reads as 5; reordering the table
// changes what stored or sent numbers mean.
constexpr const char16_t* DROP_EFFECTS[WEB_UI_DROP_EFFECTS] = {u"invalid", u"invalid_override", u"destroy",
                                                               u"interact", u"merge", u"move", u"swap"};
// WEB_UI_DRAG_ITEM (8) and WEB_UI_DRAG_WEB_ICON (15) index this table, so u"drag_item" and
// u"drag_web_icon" must keep their places.
constexpr const char16_t* DRAG_CODES[WEB_UI_DRAG_CODES] = {
    u"apply_item",           u"drag_logic",           u"drag_collectible",    u"drag_guild_bank_item",
    u"drag_guild_role",      u"drag_guild_upgrade",   u"drag_ingredient",     u"drag_ingredient_def",
    u"drag_item",            u"drag_specialization",  u"drag_squad_member",   u"drag_trait",
    u"drag_pvp_attribute",   u"drag_pvp_upgrade",     u"drag_wardrobe_unlock", u"drag_web_icon"};

// Writes out only on success. The range is tested on the double, before the narrowing to float.
bool RectNumber(const TwWebObject* object, const char16_t* key, float* out) {
    TRef<TwWebValue> value;
    if (!object->Get(key, &value) || !value->IsNumber() || !WebUiCoordValid(value->GetDouble()))
        return false;
    *out = static_cast<float>(value->GetDouble());
    return true;
}

// Answers count for a null or unknown name. That is one past the last index, which the functions
// turning numbers into names answer with null.
uint32_t NameLookup(const char16_t* const* table, uint32_t count, const char16_t* name) {
    if (name)
        for (uint32_t i = 0; i < count; ++i)
            if (StrCmp(table[i], name) == 0)
                return i;
    return count;
}

// Encodes the UTF-8 bytes one by one, so a character outside ASCII becomes several escapes: U+00E9
// is the bytes C3 A9 and comes out as "%C3%A9".
void AppendQueryEncoded(const char16_t* text, TString<char16_t>* out) {
    TString<char> utf8;
    utf8.AssignToUtf8(text ? text : u"");
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < utf8.Length(); ++i) {
        // The byte must be unsigned: with a signed char, bytes from 0x80 up would be negative and
        // c >> 4 would index before the start of HEX.
        const auto c = static_cast<unsigned char>(utf8.Str()[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        // '&', '=', '?' and '%' are not plain, so a name or value holding them cannot split or end
        // its query entry.
        if (plain) {
            out->AppendChar(static_cast<char16_t>(c));
        } else {
            out->AppendChar(u'%');
            out->AppendChar(static_cast<char16_t>(HEX[c >> 4]));
            out->AppendChar(static_cast<char16_t>(HEX[c & 15]));
        }
    }
}

}  // namespace

// A NaN fails both comparisons and is refused along with the infinities.
bool WebUiCoordValid(double d) { return d >= -WEB_UI_COORD_MAX && d <= WEB_UI_COORD_MAX; }

bool WebUiReadId(double d, uint32_t* out) {
    // The range test is written as a negation so that NaN is refused too. After it the cast fits
    // in 32 bits, and the floor comparison turns away fractions such as 1.5.
    if (!(d >= 1 && d <= 4294967295.0) || d != std::floor(d))
        return false;
    *out = static_cast<uint32_t>(d);
    return true;
}

// Tries the three sets of keys in turn, and the first complete one wins; an array is read by its
// length. out stays untouched when the answer is false.
bool WebUiReadRect(const TwWebValue* value, WebUiRect* out) {
    if (!value)
        return false;
    if (value->IsObject()) {
        const TRef<TwWebObject> object = value->GetObject();
        // r may keep edges from a set of keys that was only partly there. That does no harm, as a
        // set that succeeds overwrites all four.
        WebUiRect r;
        if (RectNumber(object.Get(), u"x0", &r.x0) && RectNumber(object.Get(), u"y0", &r.y0) &&
            RectNumber(object.Get(), u"x1", &r.x1) && RectNumber(object.Get(), u"y1", &r.y1)) {
            *out = r;
            return true;
        }
        if (RectNumber(object.Get(), u"left", &r.x0) && RectNumber(object.Get(), u"bottom", &r.y0) &&
            RectNumber(object.Get(), u"right", &r.x1) && RectNumber(object.Get(), u"top", &r.y1)) {
            *out = r;
            return true;
        }
        float w = 0, h = 0;
        if (RectNumber(object.Get(), u"x", &r.x0) && RectNumber(object.Get(), u"y", &r.y0) &&
            RectNumber(object.Get(), u"width", &w) && RectNumber(object.Get(), u"height", &h)) {
            // The size is added to the lower corner: x 10 and width 30 give x0 10 and x1 40.
            r.x1 = r.x0 + w;
            r.y1 = r.y0 + h;
            *out = r;
            return true;
        }
        return false;
    }
    if (!value->IsArray())
        return false;
    const TRef<TwWebArray> array = value->GetArray();
    const unsigned n = array->Count();
    if (n < 1 || n > 4)
        return false;
    float v[4] = {};
    for (unsigned i = 0; i < n; ++i) {
        double d = 0;
        // One element that is no number or is out of range refuses the whole array.
        if (!array->GetDouble(i, &d) || !WebUiCoordValid(d))
            return false;
        v[i] = static_cast<float>(d);
    }
    // The array starts at the top and runs clockwise, while WebUiRect starts at x0, y0. Thus
    // [1,2,3,4] becomes x0 4, y0 3, x1 2, y1 1, and [1,2,3] becomes x0 2, y0 3, x1 2, y1 1.
    switch (n) {
    case 1: *out = WebUiRect{v[0], v[0], v[0], v[0]}; break;
    case 2: *out = WebUiRect{v[0], v[1], v[0], v[1]}; break;
    case 3: *out = WebUiRect{v[1], v[2], v[1], v[0]}; break;
    default: *out = WebUiRect{v[3], v[2], v[1], v[0]}; break;
    }
    return true;
}

// Both fields must be integers. They are handed on as given and not compared, so a caller that
// needs min <= max has to check it.
bool WebUiReadRange(const TwWebValue* value, WebUiRange* out, TString<char16_t>* error) {
    int32_t min = 0, max = 0;
    if (value && value->IsObject()) {
        const TRef<TwWebObject> object = value->GetObject();
        TRef<TwWebValue> a, b;
        if (object->Get(u"min", &a) && object->Get(u"max", &b) && a->IsInt() && b->IsInt()) {
            min = a->GetInt();
            max = b->GetInt();
            *out = WebUiRange{min, max};
            return true;
        }
    }
    if (error)
        error->Assign(u"Invalid value; expected {min,max} object");
    return false;
}

// x may already be written when y turns out to be missing, so the caller must use neither after a
// false answer.
bool WebUiReadPoint(const TwWebValue* value, float* x, float* y, TString<char16_t>* error) {
    if (!value || !value->IsObject()) {
        if (error)
            error->Assign(u"Expected an object");
        return false;
    }
    const TRef<TwWebObject> object = value->GetObject();
    if (!RectNumber(object.Get(), u"x", x)) {
        if (error)
            error->Assign(u"Expected field x");
        return false;
    }
    if (!RectNumber(object.Get(), u"y", y)) {
        if (error)
            error->Assign(u"Expected field y");
        return false;
    }
    return true;
}

bool WebUiReadString(const TwWebValue* value, TString<char16_t>* out, TString<char16_t>* error) {
    if (!value || !value->IsString()) {
        if (error)
            error->Assign(u"Expected string type");
        return false;
    }
    value->GetString(out);
    return true;
}

uint32_t WebUiDropEffectFromName(const char16_t* name) { return NameLookup(DROP_EFFECTS, WEB_UI_DROP_EFFECTS, name); }
const char16_t* WebUiDropEffectName(uint32_t value) {
    return value < WEB_UI_DROP_EFFECTS ? DROP_EFFECTS[value] : nullptr;
}
uint32_t WebUiDragCodeFromName(const char16_t* name) { return NameLookup(DRAG_CODES, WEB_UI_DRAG_CODES, name); }
const char16_t* WebUiDragCodeName(uint32_t value) { return value < WEB_UI_DRAG_CODES ? DRAG_CODES[value] : nullptr; }

double WebUiFileTimeToMs(uint64_t fileTime) {
    if (!fileTime)
        return 0;
    constexpr uint64_t EPOCH = 116444736000000000ull;  // 1970-01-01 in 100-ns units since 1601
    // Without this test the unsigned subtraction below would wrap to a huge time for dates before
    // 1970.
    if (fileTime <= EPOCH)
        return 0;
    // Dividing first keeps whole seconds only: 15000000 units (1.5 s) past the epoch give 1000.
    const uint64_t ms = (fileTime - EPOCH) / 10000000ull * 1000ull;
    return static_cast<double>(ms < WEB_UI_TIME_MAX_MS ? ms : WEB_UI_TIME_MAX_MS);
}

const void* WebUiSchematicItemDef(uint32_t schematicId) {
    const Content::CContext* content = ContentContext();
    const void* recipe = content && schematicId ? content->FindByDataId(Content::CONTENT_TYPE_RECIPE, schematicId)
                                                : nullptr;
    const void* item = recipe ? ConstCharCraftingOutputItem(recipe) : nullptr;
    // A recipe's output may be a record of another type, so the type field is checked before the
    // pointer is handed out as an item.
    if (!item || BytesLoadLe32(static_cast<const uint8_t*>(item) + ContentSchema::RECORD_TYPE) !=
                     Content::CONTENT_TYPE_ITEM)
        return nullptr;
    return item;
}

uint64_t WebUiSchematicDuration(uint32_t schematicId) {
    const Content::CContext* content = ContentContext();
    const void* recipe = content && schematicId ? content->FindByDataId(Content::CONTENT_TYPE_RECIPE, schematicId)
                                                : nullptr;
    return recipe ? BytesLoadLe64(static_cast<const uint8_t*>(recipe) + ContentSchema::RECIPE_DURATION) : 0;
}

// The text goes in as a literal parameter of a fixed text, so characters in it that look like text
// codes are shown and not interpreted. Null reads as empty.
TextCoded WebUiMakeCodedText(const char16_t* text, TArray<char16_t>* buffer) {
    return TextSetBufferStrWithParams(buffer, WEB_UI_TEXT_LITERAL,
                                      {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text ? text : u""))});
}

void WebUiParamsSet(WebUiParams* params, const char16_t* name, TwWebValue* value) {
    for (WebUiParam& param : *params)
        if (param.name == name) {
            // Replacing in place keeps the entry's position: setting a, b and then a again still
            // writes a before b.
            param.value = TRef<TwWebValue>(value);
            return;
        }
    params->Add(WebUiParam{TString<char16_t>(name), TRef<TwWebValue>(value)});
}

void WebUiAppendQuery(const WebUiParams& params, TString<char16_t>* url) {
    // The first entry writes '?', so url must arrive without a query of its own.
    bool first = true;
    for (const WebUiParam& param : params) {
        url->AppendChar(first ? u'?' : u'&');
        first = false;
        AppendQueryEncoded(param.name.Str(), url);
        url->AppendChar(u'=');
        const TwWebValue* value = param.value.Get();
        // The name and '=' are already written, so a null value leaves "name=".
        if (!value || value->IsNull())
            continue;
        TString<char16_t> text;
        if (value->IsNumber()) {
            text.Printf(u"%.15g", value->GetDouble());
        } else if (value->IsBool()) {
            text.Printf(u"%d", value->GetBool() ? 1 : 0);
        } else if (value->IsString()) {
            value->GetString(&text);
        } else {
            TString<char> json;
            // The JSON text is percent-encoded like any other value; its braces, for instance,
            // become %7B and %7D.
            TwWebWriteJson(value, &json);
            text.AssignUtf8(json.Str());
        }
        AppendQueryEncoded(text.Str(), url);
    }
}

// item must not be null, but its definition may be: dataId is then 0.
TRef<TwWebObject> WebUiItemRecord(const CharClient::CInvItem* item, uint32_t slot) {
    TRef<TwWebObject> record = TwWebNewObject();
    record->Reserve(6);
    const CharClient::CInvItemDef* def = item->GetDef();
    record->SetDouble(TwWebKey(u"itemId"), item->GetId());
    record->SetDouble(TwWebKey(u"dataId"), def ? def->id : 0);
    record->SetDouble(TwWebKey(u"users"), item->GetUsesLeft() ? item->GetUsesLeft() : 1);
    record->SetDouble(TwWebKey(u"count"), item->GetQuantity());
    record->SetDouble(TwWebKey(u"slot"), slot);
    record->SetDouble(TwWebKey(u"location"), item->GetLocationType());
    return record;
}

}  // namespace Ui
