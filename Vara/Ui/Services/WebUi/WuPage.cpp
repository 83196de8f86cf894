/*
 * Joins a frame to the browser view of the page it shows. Frame points, buttons and keys are
 * translated into the kit's pixels, button numbers and keysyms and sent to the browser, with typed
 * characters and keys that type nothing taking separate routes. In the other direction
 * CWebUiPageSurface fetches the page's texture on each draw and rebuilds its material when that
 * texture changes. The tooltip functions share one child slot of the frame: each removes the child
 * already there before it decides whether to create another.
 */
#include "Vara/Ui/Services/WebUi/WuPage.h"

#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/TextApi.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

constexpr uint32_t PAGE_MATERIAL_VARIANT = 1;  // the image variant: texture times the model's colour
// The button value of a record that names no button; WebUiPageMouseKnown refuses it for presses
// and releases.
constexpr uint32_t BUTTON_UNDEFINED = 0xFFFFFFFFu;
// Key codes of the keys the input layer does not name.
constexpr uint32_t PAGE_KEY_END = 23, PAGE_KEY_HOME = 24, PAGE_KEY_PAGE_DOWN = 26, PAGE_KEY_PAGE_UP = 27;

// Kit buttons are 1 left, 2 right, 3 middle.
int PageKitButton(uint32_t button) {
    switch (button) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return static_cast<int>(button) + 1;
    }
}

// The page's keysym of a key that types no character; 0 for the others,
// which reach the page as characters (or stay the game's, as Escape does).
uint32_t PageKeyCodeKeysym(uint32_t code) {
    // The answers are X11 keysyms, the same numbering that PageKeysym uses for characters.
    switch (code) {
    case INPUT_KEY_LEFT: return 0xFF51;
    case INPUT_KEY_UP: return 0xFF52;
    case INPUT_KEY_RIGHT: return 0xFF53;
    case INPUT_KEY_DOWN: return 0xFF54;
    case INPUT_KEY_DELETE: return 0xFFFF;
    case PAGE_KEY_HOME: return 0xFF50;
    case PAGE_KEY_END: return 0xFF57;
    case PAGE_KEY_PAGE_UP: return 0xFF55;
    case PAGE_KEY_PAGE_DOWN: return 0xFF56;
    default: return 0;
    }
}

// The frame's modifiers (0x1 Alt, 0x2 Ctrl, 0x4 Shift) as the kit's
// (control 0x1, shift 0x2, alt 0x4).
uint32_t PageKeyModifiers(uint32_t modifiers) {
    // The bits have to be moved one by one because the two layouts differ: Ctrl with Shift, 0x6,
    // becomes 0x3, and Alt, 0x1, becomes 0x4.
    return (modifiers & 0x2 ? 0x1u : 0u) | (modifiers & 0x4 ? 0x2u : 0u) | (modifiers & 0x1 ? 0x4u : 0u);
}

// Follows the X11 rule: Latin-1 characters are their own keysym, others are 0x01000000 plus the
// code, so U+20AC gives 0x010020AC.
uint32_t PageKeysym(char16_t ch) {
    if (ch == 8)
        return 0xFF08;  // BackSpace
    if (ch == 13)
        return 0xFF0D;  // Return
    if (ch == 9)
        return 0xFF09;  // Tab
    if (ch < 0x100)
        return ch;
    return 0x01000000u + ch;
}

}  // namespace

int32_t WebUiPagePixelX(float x, float scale) { return static_cast<int32_t>(std::lround(x * scale)); }
// Flips the axis before scaling, so y and height must both be in UI units: y 590 in a frame 600
// high at scale 2 is page row 20.
int32_t WebUiPagePixelY(float y, float height, float scale) {
    return static_cast<int32_t>(std::lround((height - y) * scale));
}

// Only presses and releases are judged by their button. A wheel record carries its turn in that
// field, so testing it there would drop valid events.
bool WebUiPageMouseKnown(int kind, const FrameMouseRecord& record) {
    return (kind != TW_KIT_MOUSE_DOWN && kind != TW_KIT_MOUSE_UP) ||
           (record.button != BUTTON_UNDEFINED && record.button < FRAME_MOUSE_BUTTONS);
}

// Call WebUiPageMouseKnown first, as the button of a press or release is not checked again here.
void WebUiPageMouse(IWebBrowser* browser, int kind, const FrameMouseRecord& record, float frameHeight, float scale) {
    // For a wheel event record.button is the signed amount turned, 0xFFFFFF88 being -120, so it
    // goes into the wheel field and the button is sent as 0.
    const bool buttonless = kind == TW_KIT_MOUSE_WHEEL || kind == TW_KIT_MOUSE_MOVE;
    TwKitMouse mouse{kind, buttonless ? 0 : PageKitButton(record.button), WebUiPagePixelX(record.x, scale),
                     WebUiPagePixelY(record.y, frameHeight, scale), 0,
                     kind == TW_KIT_MOUSE_WHEEL ? static_cast<int>(record.button) : 0};
    browser->MouseEvent(mouse);
}

void WebUiPageChar(IWebBrowser* browser, const FrameKeyRecord& key) {
    // The low 16 bits of the code are the typed UTF-16 unit. A typed character is a single event
    // here, so the page gets both the press and the release at once.
    const uint32_t keysym = PageKeysym(static_cast<char16_t>(key.code & 0xFFFF));
    browser->KeyEvent(TwKitKey{TW_KIT_KEY_DOWN, keysym, 0});
    browser->KeyEvent(TwKitKey{TW_KIT_KEY_UP, keysym, 0});
}

void WebUiPageKeyCode(IWebBrowser* browser, const FrameKeyRecord& key, bool down) {
    // Keys without a keysym here are dropped: they reach the page through WebUiPageChar, and
    // sending them here as well would type them twice.
    if (const uint32_t keysym = PageKeyCodeKeysym(key.code))
        browser->KeyEvent(TwKitKey{down ? TW_KIT_KEY_DOWN : TW_KIT_KEY_UP, keysym, PageKeyModifiers(key.modifiers)});
}

// Clearing both pointers lets this run again, as when the destructor follows an explicit call.
void CWebUiPageSurface::Release() {
    if (m_material)
        m_material->Release();
    m_material = nullptr;
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

// Fetches the page's texture, refreshes the held references if it changed, then adds one quad to
// the frame. When the browser has no texture at the moment, the one held from an earlier draw is
// shown again.
void CWebUiPageSurface::Draw(uint32_t frameId, IWebBrowser* browser, const Rect2f& r) {
    if (!browser || !browser->HasView())
        return;
    GrTexture* texture = browser->GetTexture();
    if (!texture && !m_texture) {
        Release();
        m_rebuild = false;
        return;
    }
    // The pointers differ here, so releasing the old texture first cannot free the new one.
    if (texture && texture != m_texture) {
        if (m_texture)
            m_texture->Release();
        m_texture = texture;
        m_texture->AddRef();
        m_rebuild = true;
    }
    // A material that could not be created stays null, so the next draw tries again.
    if (!m_material || m_rebuild) {
        if (m_material)
            m_material->Release();
        m_material = GrMaterialCreateFromTexture(m_texture, PAGE_MATERIAL_VARIANT, 0, 0);
        m_rebuild = false;
    }
    if (!m_material)
        return;
    const float scale = FrameGetUiScale();
    uint32_t dims[3] = {};
    if (IGrTextureData* data = m_texture->GetData())
        data->GetDims(dims);
    // Covers a texture without data too, since dims then keeps its zeros.
    if (!dims[0] || !dims[1])
        return;
    const float w = static_cast<float>(dims[0]) / scale;
    const float h = static_cast<float>(dims[1]) / scale;
    FrameContentParams params;
    params.SetLayer(0);
    params.SetMaterial(m_material, Coord2f{w, h});
    // y runs upward, so the top edge is y1 and the quad hangs down from it. A 400 by 200 quad in
    // the rectangle 0, 0, 500, 300 covers 0, 100 to 400, 300; it is not stretched to fill the
    // frame.
    params.SetModelRect(Rect2f{r.x0, r.y1 - h, r.x0 + w, r.y1});
    params.SetTextureRects(Rect2f{0, 0, 1, 1});
    FrameAddContentModel(frameId, params);
}

const void* WebUiItemDefById(int32_t itemId) {
    const Content::CContext* content = ContentContext();
    // The sign is tested before the cast, as -1 would otherwise be looked up as 4294967295.
    return content && itemId > 0 ? content->FindByDataId(Content::CONTENT_TYPE_ITEM, static_cast<uint32_t>(itemId))
                                 : nullptr;
}

void WebUiHideTooltip(uint32_t frameId, uint32_t child) {
    if (const uint32_t old = FrameGetChild(frameId, child))
        FrameDestroy(old);
}

void WebUiShowDefinitionTooltip(uint32_t frameId, uint32_t child, const void* def, uint32_t flags,
                                const char16_t* codedNote) {
    // The old tooltip goes first, so a null definition amounts to hiding it.
    WebUiHideTooltip(frameId, child);
    if (!def)
        return;
    ItemToolTipCreateParams params;
    params.Init(nullptr, def);
    params.flags = flags;
    // The extra character is the terminator, which has to be stored with the note.
    if (codedNote && *codedNote)
        params.noteText.Append(codedNote, StrLen(codedNote) + 1);
    // params is a local passed by pointer, so it may be released only after the create call.
    CtlTooltipCreate(frameId, child, CtlTooltipContent{0, TtItemProc, &params});
    params.Release();
}

void WebUiShowSchematicTooltip(uint32_t frameId, uint32_t child, uint32_t schematic, uint32_t flags) {
    WebUiHideTooltip(frameId, child);
    const void* def = WebUiSchematicItemDef(schematic);
    if (!def) {
        LogPrintfA(LOG_DEBUG, "WebUi: guild schematic %u makes no item", schematic);
        return;
    }
    ItemToolTipCreateParams params;
    ItemConstDef read;
    const void* skin = ItemConstReadDef(def, &read) ? ItemConstGetDefaultSkin(&read) : nullptr;
    const uint64_t duration = WebUiSchematicDuration(schematic);
    // A duration of 0 means none is known and is passed as null, not as a time of zero.
    params.InitWithDuration(def, skin, duration ? &duration : nullptr, flags);
    CtlTooltipCreate(frameId, child, CtlTooltipContent{0, TtItemProc, &params});
    params.Release();
}

void WebUiShowGuidTooltip(uint32_t frameId, uint32_t child, const Guid& item, uint32_t flags) {
    WebUiHideTooltip(frameId, child);
    const Content::CContext* content = ContentContext();
    const void* def = content ? content->FindByGuid(item) : nullptr;
    // The page names the record: only an item has an item tooltip.
    if (!def ||
        BytesLoadLe32(static_cast<const uint8_t*>(def) + ContentSchema::RECORD_TYPE) != Content::CONTENT_TYPE_ITEM)
        return;
    WebUiShowDefinitionTooltip(frameId, child, def, flags);
}

void WebUiShowPlainTextTooltip(uint32_t frameId, uint32_t child, const char16_t* text) {
    WebUiHideTooltip(frameId, child);
    // Shown as it stands, never read as text codes.
    TString<char16_t> plain(text ? text : u"");
    // Control characters go before the length test, so a text made only of them shows no tooltip.
    TextDropControlChars(&plain);
    if (!plain.Length())
        return;
    const TextCoded coded = TextEncodeStrWithParams(
        UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{plain.Str()})});
    CtlTooltipCreateText(frameId, child, CtlTooltipText{coded.words, 0});
}

void WebUiShowViewTooltip(uint32_t frameId, uint32_t child, const char16_t* addOn, IWebUiView* view) {
    WebUiHideTooltip(frameId, child);
    if (!view)
        return;
    WebUiFrameParams params(addOn, view);
    CtlTooltipCreate(frameId, child, CtlTooltipContent{0, WebUiFrameProc, &params});
}

}  // namespace Ui
