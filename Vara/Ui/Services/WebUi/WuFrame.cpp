#include "Vara/Ui/Services/WebUi/WuFrame.h"

#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Input/Input.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleAudio.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleBenchmark.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleCombat.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleEnvironment.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleIme.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleLeaderboard.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleParty.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePerformance.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleServices.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleText.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleTooltip.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "Vara/Ui/UiConst.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/WebBrowser/VaraWeb.h"

namespace Ui {

namespace {

constexpr uint32_t WEB_FRAME_MOUSE_INPUT = 0x31F;
constexpr uint32_t PAGE_MATERIAL_VARIANT = 1;  // the image variant: texture times the model's colour
constexpr uint32_t FLAG_INPUT_FOCUS = 1, FLAG_REBUILD = 2, FLAG_ARRANGING = 4;
constexpr uint32_t BUTTON_UNDEFINED = 0xFFFFFFFFu;
// The page's native tooltip, a child of the frame.
constexpr uint32_t WEB_FRAME_CHILD_TOOLTIP = 1;
// Key codes of the keys the input layer does not name.
constexpr uint32_t WEB_FRAME_KEY_END = 23, WEB_FRAME_KEY_HOME = 24, WEB_FRAME_KEY_PAGE_DOWN = 26,
                   WEB_FRAME_KEY_PAGE_UP = 27;

// Page pixels of a frame-local point (y upward in the frame, downward on
// the page).
int32_t PagePixelX(float x, float scale) { return static_cast<int32_t>(std::lround(x * scale)); }
int32_t PagePixelY(float y, float height, float scale) { return static_cast<int32_t>(std::lround((height - y) * scale)); }

// Kit buttons are 1 left, 2 right, 3 middle.
int PageKitButton(uint32_t button) {
    switch (button) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return static_cast<int>(button) + 1;
    }
}

// The page's keysym of a key that types no character (arrows, Delete,
// Home, End, the page keys); 0 for the others, which reach the page as
// characters (or stay the game's, as Escape does).
uint32_t PageKeyCodeKeysym(uint32_t code) {
    switch (code) {
    case INPUT_KEY_LEFT: return 0xFF51;
    case INPUT_KEY_UP: return 0xFF52;
    case INPUT_KEY_RIGHT: return 0xFF53;
    case INPUT_KEY_DOWN: return 0xFF54;
    case INPUT_KEY_DELETE: return 0xFFFF;
    case WEB_FRAME_KEY_HOME: return 0xFF50;
    case WEB_FRAME_KEY_END: return 0xFF57;
    case WEB_FRAME_KEY_PAGE_UP: return 0xFF55;
    case WEB_FRAME_KEY_PAGE_DOWN: return 0xFF56;
    default: return 0;
    }
}

// The frame's modifiers (0x1 Alt, 0x2 Ctrl, 0x4 Shift) as the kit's
// (control 0x1, shift 0x2, alt 0x4).
uint32_t PageKeyModifiers(uint32_t modifiers) {
    return (modifiers & 0x2 ? 0x1u : 0u) | (modifiers & 0x4 ? 0x2u : 0u) | (modifiers & 0x1 ? 0x4u : 0u);
}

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

uint32_t PageNearestDialog(uint32_t frame) {
    for (uint32_t f = frame ? FrameGetParent(frame) : 0; f; f = FrameGetParent(f))
        if (FrameHasClass(f, CtlDialogProc))
            return f;
    return 0;
}

}  // namespace

WebUiFrameParams::WebUiFrameParams(const char16_t* addOnName, IWebUiView* webView) : addOn(addOnName), view(webView) {}

WebUiFrameParams::WebUiFrameParams(const char16_t* addOnName, const char16_t* id, const char16_t* address, uint32_t w,
                                   uint32_t h)
    : addOn(addOnName), viewId(id), url(address), width(w), height(h) {}

class CWebUiFrame final : public CCtlController,
                          public IWebBrowserNotify,
                          public IWebUiImeHost,
                          public IWebUiViewHost,
                          public IWebUiTooltipHost,
                          public VaraWeb::IBrowserHost,
                          public IWebUiPartyHost {
public:
    void OnCreate(void* createParam) override {
        const auto* params = static_cast<const WebUiFrameParams*>(createParam);
        ASSERTMSG(params, "params != NULL");
        IWebContext* context = VaraWebContextGet(VARA_WEB_CONTEXT_UI);
        ASSERTMSG(context, "webContext != NULL");
        ASSERTMSG(!m_browser, "m_browser == NULL");
        if (!params || !context)
            return;
        ASSERTMSG(!params->view != !params->url, "IS_TRUE(params->view) != IS_TRUE(params->url)");
        TString<char16_t> url;
        uint32_t width = params->width, height = params->height;
        if (params->view) {
            params->view->GetPath().GetUrl(&url);
            params->view->GetSize(&width, &height);
        } else if (params->url) {
            url.Assign(params->url);
        }
        TString<char> utf8;
        utf8.AssignToUtf8(url.Count() ? url.Str() : u"");
        WebBrowserSettings settings;
        settings.width = width;
        settings.height = height;
        settings.url = utf8.Str();
        settings.notify = this;
        m_browser = context->CreateBrowser(settings);
        if (!m_browser)
            return;
        // The page answers what lies under the pointer once it has loaded
        // (OnWebLoad): a question put to a page still loading goes unanswered.
        m_browser->SetMouseQueryEnabled(false);
        m_ime = new WuModuleIme(this);
        m_ime->AddRef();
        m_view = new WuModuleView(this);
        m_view->AddRef();
        m_tooltip = new WuModuleTooltip(this);
        m_tooltip->AddRef();
        m_party = new WuModuleParty(this);
        m_party->AddRef();
        BindModules();
        // The game's own page functions (stats, item records, tooltips).
        m_bindings = new VaraWeb::CBrowserBindings(m_browser);
        m_bindings->SetHost(this);
        FrameSetMouseInput(m_frameId, WEB_FRAME_MOUSE_INPUT);
        m_nativeSize = Coord2f{static_cast<float>(width), static_cast<float>(height)};
    }

    void OnDestroy() override {
        // A page may close its own frame from inside the web context's update,
        // which ends the browser (and the modules it holds) only once the
        // update is over: nothing it delivers until then may reach this frame.
        if (m_ime)
            m_ime->Detach();
        if (m_view)
            m_view->Detach();
        if (m_tooltip)
            m_tooltip->Detach();
        if (m_party)
            m_party->Detach();
        // The bindings go before their view; the page's calls that come
        // until its browser ends reach nothing.
        delete m_bindings;
        m_bindings = nullptr;
        if (m_browser) {
            m_browser->SetNotify(nullptr);
            if (IWebContext* context = VaraWebContextGet(VARA_WEB_CONTEXT_UI))
                context->DestroyBrowser(m_browser);
            m_browser = nullptr;
        }
        ReleaseMaterial();
        if (m_ime)
            m_ime->Release();
        if (m_view)
            m_view->Release();
        if (m_tooltip)
            m_tooltip->Release();
        if (m_party)
            m_party->Release();
        m_party = nullptr;
        m_ime = nullptr;
        m_view = nullptr;
        m_tooltip = nullptr;
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_nativeSize; }

    void OnArrange(FrameArrangeRecord* record) override {
        m_flags |= FLAG_ARRANGING;
        const float scale = FrameGetUiScale();
        if (m_browser)
            m_browser->Resize(static_cast<unsigned>(record->width * scale), static_cast<unsigned>(record->height * scale));
        if (m_view)
            m_view->SetSize(record->width, record->height);
        if (m_ime) {
            const Rect2f screen = FrameGetScreenRect(m_frameId);
            const Coord2f size = FrameGetScreenSize();
            m_ime->OnLayout(screen.x0 * scale, (size.y - screen.y1) * scale, scale, scale);
        }
        m_flags &= ~FLAG_ARRANGING;
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_UPDATE:
            if (m_bindings)
                m_bindings->Update();
            break;
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)); break;
        case FRAME_MSG_HIT_TEST: HitTest(static_cast<FrameHitTestRecord*>(in)); break;
        case FRAME_MSG_MOUSE_DOWN: Mouse(TW_KIT_MOUSE_DOWN, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_UP: Mouse(TW_KIT_MOUSE_UP, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_MOVE: Mouse(TW_KIT_MOUSE_MOVE, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_WHEEL: Mouse(TW_KIT_MOUSE_WHEEL, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_CHAR: Char(static_cast<const FrameKeyRecord*>(in)); break;
        case FRAME_MSG_KEYCODE_DOWN: KeyCode(static_cast<const FrameKeyRecord*>(in), true); break;
        case FRAME_MSG_KEYCODE_UP: KeyCode(static_cast<const FrameKeyRecord*>(in), false); break;
        case FRAME_MSG_FOCUS: Focus(in != nullptr); break;
        case FRAME_MSG_IME_STATUS:
            if (in && m_ime) {
                const auto* words = static_cast<const uint32_t*>(in);
                m_ime->OnImeNotify(words[0], words[1]);
            }
            break;
        case FRAME_MSG_IME_COMPOSITION:
            if (in && m_ime) {
                const auto* c = static_cast<const FrameImeCompositionRecord*>(in);
                TString<char16_t> text;
                if (c->text)
                    text.Append(c->text, 0, c->length);
                m_ime->OnComposition(WebUiImeComposition{static_cast<int32_t>(c->words[0]),
                                                         static_cast<int32_t>(c->words[1]),
                                                         static_cast<int32_t>(c->words[2]), c->words[3],
                                                         static_cast<int32_t>(c->words[4]), text.Count() ? text.Str() : u""});
            }
            break;
        default: break;
        }
    }

    // ---- the page's notifications ----
    void OnWebError(IWebBrowser* browser, int code, const char*) override {
        if (code == 10)
            browser->RestoreView();
    }
    void OnWebLoad(IWebBrowser* browser, bool finished) override {
        browser->SetMouseQueryEnabled(finished);
        if (!finished && m_bindings)
            m_bindings->OnPageRequest();
    }
    void OnWebDraw(IWebBrowser*) override { FrameInvalidate(m_frameId); }
    void OnWebFocus(IWebBrowser*, bool focused) override {
        if (focused) {
            m_flags |= FLAG_INPUT_FOCUS;
            FrameSetFocus(m_frameId);
        } else {
            m_flags &= ~FLAG_INPUT_FOCUS;
            FrameKillFocus(m_frameId);
        }
    }

    // ---- the IME host ----
    void RepositionCandidates() override {}

    // ---- the view host ----
    void SetDragTargets(const TArray<WebUiDragTarget>& targets) override { m_dragTargets = targets; }
    bool BeginDrag(uint32_t, TwWebValue*) override { return false; }
    bool GetDialogTab(uint32_t* tab) override {
        const uint32_t dialog = PageNearestDialog(m_frameId);
        if (!dialog || !CtlDialogGetTabCount(dialog))
            return false;
        *tab = CtlDialogGetTab(dialog);
        return true;
    }
    void Close() override {
        const uint32_t parent = FrameGetParent(m_frameId);
        if (parent && WebUiDialogGet(parent)) {
            FrameNotify(m_frameId, WEB_UI_FRAME_NOTIFY_CLOSE, 0, nullptr);
            return;
        }
        FrameDestroy(m_frameId);
    }
    void SetTitleBar(const char16_t* title, const char16_t* iconFile) override {
        const uint32_t dialog = PageNearestDialog(m_frameId);
        if (!dialog)
            return;
        TArray<char16_t> coded;
        CtlDialogSetTitle(dialog, WebUiMakeCodedText(title, &coded));
        CWebUiPath icon;
        icon.SetFromUrl(iconFile);
        if (iconFile && iconFile[0] >= u'0' && iconFile[0] <= u'9')
            icon.SetFileId(icon.FileId());
        TString<char16_t> file;
        icon.GetFilePath(&file);
        CtlDialogSetCornerIconFile(dialog, file.Count() ? file.Str() : u"");
    }
    void CancelDrag() override { FrameCancelDrag(); }

    // ---- the page's native tooltips ----
    void ShowTooltipView(const char16_t* addOn, IWebUiView* view) override {
        HideTooltip();
        WebUiFrameParams params(addOn, view);
        CtlTooltipCreate(m_frameId, WEB_FRAME_CHILD_TOOLTIP, CtlTooltipContent{0, WebUiFrameProc, &params});
    }
    void ShowTooltipText(const char16_t* coded) override {
        HideTooltip();
        CtlTooltipCreateText(m_frameId, WEB_FRAME_CHILD_TOOLTIP, CtlTooltipText{coded, 0});
    }
    void ShowTooltipItem(const Guid& item, uint32_t flags) override {
        HideTooltip();
        const Content::CContext* content = ContentContext();
        const void* def = content ? content->FindByGuid(item) : nullptr;
        // The page names the record: only an item has an item tooltip.
        if (!def || BytesLoadLe32(static_cast<const uint8_t*>(def) + ContentSchema::RECORD_TYPE) !=
                        Content::CONTENT_TYPE_ITEM)
            return;
        ShowDefinitionTooltip(def, flags);
    }
    void ShowTooltipGuildSchematic(uint32_t schematic, uint32_t flags) override {
        HideTooltip();
        // The item tooltip of what the schematic makes.
        const void* def = WebUiSchematicItemDef(schematic);
        if (!def) {
            LogPrintfA(LOG_DEBUG, "WebUi: guild schematic %u makes no item", schematic);
            return;
        }
        ShowDefinitionTooltip(def, flags);
    }
    // The item tooltip of an item definition, as the frame's tooltip child.
    void ShowDefinitionTooltip(const void* def, uint32_t flags) {
        ItemToolTipCreateParams params;
        params.Init(nullptr, def);
        params.flags = flags;
        CtlTooltipCreate(m_frameId, WEB_FRAME_CHILD_TOOLTIP, CtlTooltipContent{0, TtItemProc, &params});
        params.Release();
    }
    void HideTooltip() override {
        if (const uint32_t old = FrameGetChild(m_frameId, WEB_FRAME_CHILD_TOOLTIP))
            FrameDestroy(old);
    }

    // ---- the game's page functions ----
    void ShowItemContextMenu(IWebBrowser*, int32_t itemId, float, float) override {
        LogPrintfA(LOG_DEBUG, "WebUi: no item context menu for item %d", itemId);
    }
    void HideItemContextMenu(IWebBrowser*) override {}
    void ShowItemTooltip(IWebBrowser*, int32_t itemId, const char16_t*, const char16_t*) override {
        HideTooltip();
        const Content::CContext* content = ContentContext();
        const void* def =
            content && itemId > 0 ? content->FindByDataId(Content::CONTENT_TYPE_ITEM, static_cast<uint32_t>(itemId))
                                  : nullptr;
        if (def)
            ShowDefinitionTooltip(def, 0);
    }
    void HideItemTooltip(IWebBrowser*) override { HideTooltip(); }
    void ShowTextTooltip(IWebBrowser*, const char16_t* text) override {
        // Shown as it stands, never read as text codes.
        TString<char16_t> plain(text ? text : u"");
        TextDropControlChars(&plain);
        if (!plain.Length())
            return HideTooltip();
        const TextCoded coded = TextEncodeStrWithParams(
            UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{plain.Str()})});
        ShowTooltipText(coded.words);
    }
    void HideTextTooltip(IWebBrowser*) override { HideTooltip(); }
    void ShowNetErrorBasic(IWebBrowser*, uint16_t error, uint16_t product, uint16_t module, uint16_t line) override {
        LogPrintfA(LOG_ERROR, "WebUi: page network error %u (%u, %u, %u)", error, product, module, line);
    }
    // The character preview, outfits, store tabs and text keys belong to
    // the store's own view; a web UI frame has none of them.
    void HideCharacterPreview(IWebBrowser*) override {}
    void ShowCharacterPreview(IWebBrowser*, float, float, float, float) override {}
    void SetPreviewItem(IWebBrowser*, uint32_t) override {}
    void ClearPreviewItems(IWebBrowser*) override {}
    void SetPreviewOutfit(IWebBrowser*, unsigned) override {}
    void ClearPreviewOutfit(IWebBrowser*) override {}
    void ChangeTab(IWebBrowser*, unsigned) override {}
    void SetLoading(IWebBrowser*, bool) override {}
    void SetTextKey(IWebBrowser*, uint32_t, uint64_t) override {}

    // ---- the party module's member tooltip and menu ----
    void ShowMemberContextMenu(const Guid&) override { LogPrintfA(LOG_DEBUG, "WebUi: no party member menu"); }
    void HideMemberTooltip() override { HideTooltip(); }
    void ShowMemberTooltip(const Guid& user) override {
        PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CUser* member = portal ? portal->FindUser(user) : nullptr;
        if (member && member->GetDisplayName())
            ShowTextTooltip(m_browser, member->GetDisplayName());
    }

    IWebBrowser* m_browser = nullptr;
    WuModuleView* m_view = nullptr;
    VaraWeb::CBrowserBindings* m_bindings = nullptr;
    WuModuleParty* m_party = nullptr;

private:
    void BindModules() {
        TwModuleHandler* modules = m_browser->GetModules();
        if (!modules)
            return;
        modules->RegisterModule(u"vl2/audio", TRef<WuModuleAudio>(new WuModuleAudio).Get());
        modules->RegisterModule(u"vl2/benchmark", TRef<WuModuleBenchmark>(new WuModuleBenchmark).Get());
        modules->RegisterModule(u"vl2/combat", TRef<WuModuleCombat>(new WuModuleCombat).Get());
        modules->RegisterModule(u"vl2/environment", TRef<WuModuleEnvironment>(new WuModuleEnvironment).Get());
        modules->RegisterModule(u"vl2/ui/ime", m_ime);
        modules->RegisterModule(u"vl2/ui/view", m_view);
        modules->RegisterModule(u"vl2/ui/tooltip", m_tooltip);
        modules->RegisterModule(u"vl2/leaderboard", TRef<WuModuleLeaderboard>(new WuModuleLeaderboard).Get());
        modules->RegisterModule(u"vl2/party", m_party);
        modules->RegisterModule(u"vl2/performance", TRef<WuModulePerformance>(new WuModulePerformance).Get());
        modules->RegisterModule(u"vl2/services", TRef<WuModuleServices>(new WuModuleServices).Get());
        modules->RegisterModule(u"vl2/text", TRef<WuModuleText>(new WuModuleText).Get());
    }

    void ReleaseMaterial() {
        if (m_material)
            m_material->Release();
        m_material = nullptr;
        if (m_texture)
            m_texture->Release();
        m_texture = nullptr;
    }

    void Draw(const FrameContentRecord* record) {
        if (!m_browser || !m_browser->HasView())
            return;
        GrTexture* texture = m_browser->GetTexture();
        if (!texture && !m_texture) {
            ReleaseMaterial();
            m_flags &= ~FLAG_REBUILD;
            return;
        }
        if (texture && texture != m_texture) {
            if (m_texture)
                m_texture->Release();
            m_texture = texture;
            m_texture->AddRef();
            m_flags |= FLAG_REBUILD;
        }
        if (!m_material || (m_flags & FLAG_REBUILD)) {
            if (m_material)
                m_material->Release();
            m_material = GrMaterialCreateFromTexture(m_texture, PAGE_MATERIAL_VARIANT, 0, 0);
            m_flags &= ~FLAG_REBUILD;
        }
        if (!m_material)
            return;
        const Rect2f& r = record->rect;
        const float scale = FrameGetUiScale();
        uint32_t dims[3] = {};
        if (IGrTextureData* data = m_texture->GetData())
            data->GetDims(dims);
        if (!dims[0] || !dims[1])
            return;
        const float w = static_cast<float>(dims[0]) / scale;
        const float h = static_cast<float>(dims[1]) / scale;
        FrameContentParams params;
        params.SetLayer(0);
        params.SetMaterial(m_material, Coord2f{w, h});
        params.SetModelRect(Rect2f{r.x0, r.y1 - h, r.x0 + w, r.y1});
        params.SetTextureRects(Rect2f{0, 0, 1, 1});
        FrameAddContentModel(m_frameId, params);
    }

    void HitTest(FrameHitTestRecord* record) {
        if (!m_browser || !*record->result)
            return;
        const float scale = FrameGetUiScale();
        TwKitMouse mouse{TW_KIT_MOUSE_MOVE, 0, PagePixelX(record->point.x, scale),
                         PagePixelY(record->point.y, record->size.y, scale), 0, 0};
        // A transparent spot of the page lets the click through to the
        // frames below; the position still goes to the page, so that its
        // next answer follows the pointer.
        if (m_browser->IsMouseOverEmpty() && !m_buttons) {
            *record->result = 0;
            m_browser->MouseEvent(mouse);
        }
    }

    void Mouse(int kind, const FrameMouseRecord* record) {
        if (!m_browser || !record)
            return;
        // A press or release of no known button is outside input: ignored.
        if ((kind == TW_KIT_MOUSE_DOWN || kind == TW_KIT_MOUSE_UP) &&
            (record->button == BUTTON_UNDEFINED || record->button >= FRAME_MOUSE_BUTTONS))
            return;
        if (kind == TW_KIT_MOUSE_DOWN) {
            if (m_flags & FLAG_INPUT_FOCUS)
                FrameSetFocus(m_frameId);
            if (m_ime)
                m_ime->OnMouseDown();
            m_buttons |= 1u << record->button;
        } else if (kind == TW_KIT_MOUSE_UP) {
            m_buttons &= ~(1u << record->button);
        }
        const float scale = FrameGetUiScale();
        const Rect2f rect = FrameGetScreenRect(m_frameId);
        TwKitMouse mouse{kind, kind == TW_KIT_MOUSE_WHEEL || kind == TW_KIT_MOUSE_MOVE ? 0 : PageKitButton(record->button),
                         PagePixelX(record->x, scale), PagePixelY(record->y, rect.y1 - rect.y0, scale), 0,
                         kind == TW_KIT_MOUSE_WHEEL ? static_cast<int>(record->button) : 0};
        m_browser->MouseEvent(mouse);
    }

    void Char(const FrameKeyRecord* key) {
        if (!m_browser || !key)
            return;
        const uint32_t keysym = PageKeysym(static_cast<char16_t>(key->code & 0xFFFF));
        m_browser->KeyEvent(TwKitKey{TW_KIT_KEY_DOWN, keysym, 0});
        m_browser->KeyEvent(TwKitKey{TW_KIT_KEY_UP, keysym, 0});
    }

    void KeyCode(const FrameKeyRecord* key, bool down) {
        if (!m_browser || !key)
            return;
        if (const uint32_t keysym = PageKeyCodeKeysym(key->code))
            m_browser->KeyEvent(
                TwKitKey{down ? TW_KIT_KEY_DOWN : TW_KIT_KEY_UP, keysym, PageKeyModifiers(key->modifiers)});
    }

    // The input method goes before the page hears of a lost focus.
    void Focus(bool gained) {
        if (!m_ime)
            return;
        if (gained)
            m_ime->Activate();
        else
            m_ime->Deactivate();
    }

    WuModuleIme* m_ime = nullptr;
    WuModuleTooltip* m_tooltip = nullptr;
    GrTexture* m_texture = nullptr;
    GrMaterial* m_material = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_buttons = 0;
    Coord2f m_nativeSize{0, 0};
    TArray<WebUiDragTarget> m_dragTargets;
};

void WebUiFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<CWebUiFrame>::Proc(hdr, in, out);
}

namespace {

CWebUiFrame* WebFrameOf(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, WebUiFrameProc) ? static_cast<CWebUiFrame*>(FrameGetInstance(frameId))
                                                             : nullptr;
}

}  // namespace

IWebBrowser* WebUiFrameGetBrowser(uint32_t frameId) {
    CWebUiFrame* frame = WebFrameOf(frameId);
    return frame ? frame->m_browser : nullptr;
}

void WebUiFrameLoadUrl(uint32_t frameId, const char16_t* url) {
    IWebBrowser* browser = WebUiFrameGetBrowser(frameId);
    if (!browser || !url)
        return;
    TString<char> utf8;
    utf8.AssignToUtf8(url);
    browser->LoadUrl(utf8.Str());
}

void WebUiFrameTabChanged(uint32_t frameId, uint32_t tab) {
    CWebUiFrame* frame = WebFrameOf(frameId);
    if (frame && frame->m_view)
        frame->m_view->OnTabChanged(tab);
}

}  // namespace Ui
