// The in-game web view and the web view dialog.

#include "Vara/Ui/Widgets/WebBrowser/WbView.h"

#include <cstring>
#include <string>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Services/WebUi/Modules/WuDataStore.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleDialog.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleEnvironment.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleIme.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePlayer.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleServices.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleTooltip.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Services/WebUi/WuPage.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/HeroDialog/HdPaperDoll.h"
#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "Vara/World/Event/EvtCliContext.h"

namespace WbViewFile {

using namespace Ui;

// Hosts a browser page inside a frame, and a dialog that pairs such a view with an address panel.
// Frame messages carry mouse, keys, focus and input method events to the page, while the browser's
// notifications and the page's bound calls come back to drive child frames for loading, errors,
// tooltips, menus and the character preview. Views share one web context, counted in s_views. Page
// coordinates are pixels with y downward and frame coordinates are scaled units with y upward, so
// positions are converted on the way. The functions at the end reach a view by its frame id.
constexpr uint32_t VIEW_MOUSE_INPUT = 799;
constexpr float IME_TIMER_SECONDS = 0.5f;
constexpr float LOADING_TEXT_TOP = 170;
constexpr uint32_t LOADING_STYLES = 16, IME_WINDOW_STYLES = 20;
constexpr uint32_t LOADING_TEXT_PLACEMENT = 274;
constexpr uint32_t PREVIEW_STYLES = 48;
// The system input method's states as the view asks for them.
constexpr uint32_t IME_STATE_OFF = 0, IME_STATE_ON = 1, IME_STATE_CLOSE_CANDIDATES = 2, IME_STATE_COMMIT = 5;
constexpr const char16_t* LOAD_ERROR_DEFAULT = u"There was an error loading content. Please try again.";
constexpr const char* ABOUT_BLANK = "about:blank";
// The store's page tabs in the order the page names them, and the dialog
// manager's slot that opens the store.
constexpr uint32_t WEB_PAGE_TAB_MAP[VaraWeb::WEBPAGE_TABS] = {0, 1, 2};
constexpr uint32_t COMMERCE_OPEN_SLOT = 21;

// The in-game web context lives while a web view does.
uint32_t s_views = 0;
IWebContext* AcquireContext() {
    // The first view creates the context and later ones fetch it. The count rises only when a
    // context was obtained, so a view must call ReleaseContext only if its own acquire succeeded.
    IWebContext* context = s_views ? VaraWebContextGet(VARA_WEB_CONTEXT_VARA) : VaraWebContextCreate(VARA_WEB_CONTEXT_VARA);
    if (context)
        ++s_views;
    return context;
}
void ReleaseContext() {
    if (s_views && !--s_views)
        VaraWebContextRelease(VARA_WEB_CONTEXT_VARA);
}

// The match is on the exact lower-case scheme, and a null address is no game page.
bool IsGamePage(const char* url) { return url && std::strncmp(url, "coui://", 7) == 0; }

// Wraps plain text as a literal parameter of a coded line, so it can go to controls that take
// coded text. Null becomes an empty line.
TextCoded LiteralLine(const char16_t* text) {
    return TextEncodeStrWithParams(UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text ? text : u""})});
}

const void* ItemDef(int32_t itemId) { return WebUiItemDefById(itemId); }

// The controller of one view frame. It is also the host that the browser, the page bindings, the
// tooltip and dialog modules and the preview doll call back, so these must be cut off from it
// before it goes.
class CWbView final : public CCtlController,
                      public IWebBrowserNotify,
                      public VaraWeb::IBrowserHost,
                      public IWebUiTooltipHost,
                      public IWebUiDialogHost,
                      public IHdPaperDollNotify {
public:
    // Builds in the order context, browser, bindings, modules, and stops at the first failure. The
    // members after that point stay null, which is why the other methods test m_browser and
    // m_bindings before use.
    void OnCreate(void*) override {
        m_url = ABOUT_BLANK;
        m_context = AcquireContext();
        ASSERTMSG(m_context, "m_browser");
        if (!m_context)
            return;
        WebBrowserSettings settings;
        settings.width = WB_VIEW_BROWSER_SIDE;
        settings.height = WB_VIEW_BROWSER_SIDE;
        settings.url = ABOUT_BLANK;
        settings.notify = this;
        m_browser = m_context->CreateBrowser(settings);
        ASSERTMSG(m_browser, "m_browser");
        if (!m_browser)
            return;
        m_bindings = new VaraWeb::CBrowserBindings(m_browser);
        ASSERTMSG(m_bindings, "m_bindings != NULL");
        m_bindings->SetHost(this);
        FrameSetMouseInput(m_frameId, VIEW_MOUSE_INPUT);
        // A language change reaches the page as its stats' language.
        FrameSubscribeMsg(m_frameId, FRAME_MSG_LANGUAGE_CHANGED);
        BindIme();
        // The tooltip and dialog modules point back at this view, so it keeps a reference of its
        // own to detach them later. The other four know nothing of the view, and it keeps no
        // pointer to them.
        if (TwModuleHandler* modules = m_browser->GetModules()) {
            m_tooltip = new WuModuleTooltip(this);
            m_tooltip->AddRef();
            m_dialogs = new WuModuleDialog(this);
            m_dialogs->AddRef();
            modules->RegisterModule(u"vl2/datastore", TRef<WuModuleDataStore>(new WuModuleDataStore).Get());
            modules->RegisterModule(u"vl2/environment", TRef<WuModuleEnvironment>(new WuModuleEnvironment).Get());
            modules->RegisterModule(u"vl2/player", TRef<WuModulePlayer>(new WuModulePlayer).Get());
            modules->RegisterModule(u"vl2/services", TRef<WuModuleServices>(new WuModuleServices).Get());
            modules->RegisterModule(u"vl2/ui/dialog", m_dialogs);
            modules->RegisterModule(u"vl2/ui/tooltip", m_tooltip);
        }
    }

    void OnDestroy() override {
        // This must come first: closing the input method raises an event on the page, which needs
        // the browser and its binder.
        CloseIme();
        if (m_tooltip) {
            // Detaching before the release matters because the page may still hold a reference,
            // and the module would otherwise call a view that is gone.
            m_tooltip->Detach();
            m_tooltip->Release();
            m_tooltip = nullptr;
        }
        if (m_dialogs) {
            m_dialogs->Detach();
            m_dialogs->Release();
            m_dialogs = nullptr;
        }
        // The bindings go before their view; the page's calls until its
        // browser ends reach nothing.
        delete m_bindings;
        m_bindings = nullptr;
        if (m_browser) {
            // Notifications are cut before the browser is destroyed, so nothing it reports while
            // closing reaches a half torn down view.
            m_browser->SetNotify(nullptr);
            if (m_context)
                m_context->DestroyBrowser(m_browser);
            m_browser = nullptr;
        }
        m_surface.Release();
        // The context goes last, since the browser is destroyed through it. The test keeps the
        // shared count right when the acquire had failed.
        if (m_context)
            ReleaseContext();
        m_context = nullptr;
    }

    // Asks for the default size until the first arrange has stored a size, and from then on for
    // the size it last got.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = m_width == 0 && m_height == 0 ? Coord2f{WB_VIEW_DEFAULT_SIDE, WB_VIEW_DEFAULT_SIDE}
                                                            : Coord2f{m_width, m_height};
    }

    void OnArrange(FrameArrangeRecord* record) override {
        // The size is stored before any child is placed, because UiPoint and PlaceCandidates flip
        // y with m_height.
        m_width = record->width;
        m_height = record->height;
        // The browser is sized in pixels: a width of 800 units at a scale of 1.5 becomes 1200.
        const float s = FrameGetUiScale();
        if (m_browser)
            m_browser->Resize(static_cast<unsigned>(m_width * s), static_cast<unsigned>(m_height * s));
        Rect2f r = record->content;
        if (const uint32_t text = FrameGetChild(m_frameId, WB_VIEW_CHILD_LOADING_TEXT)) {
            // With y upward, lowering y1 leaves a gap of 170 units above the box the loading text
            // is placed in.
            Rect2f below{r.x0, r.y0, r.x1, r.y1 - LOADING_TEXT_TOP};
            FrameSetMargins(text, LOADING_TEXT_PLACEMENT, &below, nullptr);
        }
        if (const uint32_t spinner = FrameGetChild(m_frameId, WB_VIEW_CHILD_LOADING_ANIMATION))
            FrameSetRect(spinner, record->content);
        PlacePreview();
        // The menu keeps its position and is only set to its native size again.
        if (const uint32_t menu = FrameGetChild(m_frameId, WB_VIEW_CHILD_CONTEXT_MENU))
            FrameSetPosSize(menu, FrameGetPos(menu), FrameGetNativeSize(menu));
        if (const uint32_t error = FrameGetChild(m_frameId, WB_VIEW_CHILD_ERROR)) {
            Rect2f all = r;
            FrameSetMargins(error, FRAME_MARGINS_PLACE_CENTER, &all, nullptr);
        }
        PlaceCandidates();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_UPDATE:
            if (m_bindings)
                m_bindings->Update();
            break;
        case FRAME_MSG_CONTENT:
            m_surface.Draw(m_frameId, m_browser, static_cast<const FrameContentRecord*>(in)->rect);
            break;
        case FRAME_MSG_MOUSE_DOWN: Mouse(TW_KIT_MOUSE_DOWN, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_UP: Mouse(TW_KIT_MOUSE_UP, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_MOVE: Mouse(TW_KIT_MOUSE_MOVE, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_WHEEL: Mouse(TW_KIT_MOUSE_WHEEL, static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_CHAR:
            if (m_browser && in)
                WebUiPageChar(m_browser, *static_cast<const FrameKeyRecord*>(in));
            break;
        case FRAME_MSG_KEYCODE_DOWN:
        case FRAME_MSG_KEYCODE_UP:
            if (m_browser && in)
                WebUiPageKeyCode(m_browser, *static_cast<const FrameKeyRecord*>(in), msgId == FRAME_MSG_KEYCODE_DOWN);
            break;
        // The focus record serves only as a yes or no: non-null means the frame gained the focus.
        case FRAME_MSG_FOCUS: Focus(in != nullptr); break;
        case FRAME_MSG_TIMER: Timer(static_cast<const FrameTimerRecord*>(in)->id); break;
        case FRAME_MSG_IME_CANDIDATES_OPEN:
        case FRAME_MSG_IME_CANDIDATES_UPDATE: ImeWindow(WB_VIEW_CHILD_IME_CANDIDATES, CtlImeCandProc, in); break;
        case FRAME_MSG_IME_CANDIDATES_CLOSE:
            DestroyChild(WB_VIEW_CHILD_IME_CANDIDATES);
            break;
        case FRAME_MSG_IME_READING_UPDATE: ImeWindow(WB_VIEW_CHILD_IME_COMPOSITION, CtlImeReadingProc, in); break;
        case FRAME_MSG_IME_READING_CLOSE: DestroyChild(WB_VIEW_CHILD_IME_COMPOSITION); break;
        case FRAME_MSG_IME_STATUS:
            if (in) {
                // The first word is the conversion state and the second the mode.
                const auto* words = static_cast<const uint32_t*>(in);
                ImeModeChanged(words[0], words[1]);
            }
            break;
        case FRAME_MSG_IME_COMPOSITION:
            if (in)
                ImeComposition(*static_cast<const FrameImeCompositionRecord*>(in));
            break;
        case FRAME_MSG_LANGUAGE_CHANGED:
            if (m_bindings)
                m_bindings->OnLanguageChanged();
            break;
        default: break;
        }
    }

    // ---- operations ----
    bool Navigate(const char16_t* address) {
        ASSERTMSG(m_browser, "m_browser");
        // An empty address is no error: it returns false and shows nothing, which the dialog
        // relies on when it opens with an empty address.
        if (!m_browser || !address || !*address)
            return false;
        TString<char> utf8;
        utf8.AssignToUtf8(address);
        // The web layer's rule decides: a refused address loads nothing and
        // is shown as a failed load.
        if (m_browser->LoadUrl(utf8.Str()))
            return true;
        LoadFailed(utf8.Str(), u"address refused");
        return false;
    }
    void SetSessionId(const uint8_t* id) {
        if (m_bindings)
            m_bindings->OnSessionId(id);
    }

    // ---- the browser view's notifications ----
    void OnWebLoad(IWebBrowser* browser, bool finished) override {
        // The view takes the address from the browser at both ends of a load, so m_url follows a
        // redirect or a link inside the page.
        if (finished)
            LoadFinished(browser->GetUrl());
        else
            LoadStarted(browser->GetUrl());
    }
    // Crashes go to the reload counter and failed or refused loads to the error text; other codes
    // are ignored. A null text becomes empty, for which LoadFailed shows its default message.
    void OnWebError(IWebBrowser* browser, int code, const char* text) override {
        if (code == TW_KIT_ERROR_PROCESS_CRASHED) {
            Crashed();
        } else if (code == TW_KIT_ERROR_LOAD || code == TW_KIT_ERROR_REFUSED) {
            TString<char16_t> message;
            message.AssignUtf8(text ? text : "");
            LoadFailed(browser->GetUrl(), message.Str());
        }
    }
    // The page has painted something new; the redraw comes back as a content message, which draws
    // m_surface.
    void OnWebDraw(IWebBrowser*) override { FrameInvalidate(m_frameId); }
    void OnWebFocus(IWebBrowser*, bool focused) override {
        if (focused) {
            // The wish is remembered besides being acted on, so that a later mouse press can take
            // the focus back if the frame lost it in between.
            m_flags |= WB_VIEW_FLAG_FOCUS_WANTED;
            FrameSetFocus(m_frameId);
        } else {
            m_flags &= ~WB_VIEW_FLAG_FOCUS_WANTED;
            FrameKillFocus(m_frameId);
        }
    }

    // ---- the page's game functions ----
    void ShowItemContextMenu(IWebBrowser*, int32_t itemId, float x, float y) override {
        const void* def = ItemDef(itemId);
        if (!def) {
            LogPrintfA(LOG_DEBUG, "could not find itemDef with itemDataId %u", static_cast<uint32_t>(itemId));
            return;
        }
        // The new menu uses the same child id, so the old one has to go first.
        DestroyChild(WB_VIEW_CHILD_CONTEXT_MENU);
        CmItemDefOpen(m_frameId, WB_VIEW_CHILD_CONTEXT_MENU, UiPoint(x, y), def, CM_ITEM_DEF_TYPE_ITEM);
    }
    void HideItemContextMenu(IWebBrowser*) override { DestroyChild(WB_VIEW_CHILD_CONTEXT_MENU); }
    void ShowItemTooltip(IWebBrowser*, int32_t itemId, const char16_t* a, const char16_t* b) override {
        // The old tooltip goes even when the new item turns out to be unknown, so no tooltip of
        // another item is left standing.
        HideTooltip();
        const void* def = ItemDef(itemId);
        if (!def) {
            LogPrintfA(LOG_DEBUG, "could not find itemDef with itemDataId %u", static_cast<uint32_t>(itemId));
            return;
        }
        // The page's two texts are extra lines, shown as they stand.
        TString<char16_t> extra;
        // Null or empty texts add no line, and the break goes only between two texts: "One" and
        // "Two" give two lines, while an empty first text and "Two" give one. The control
        // characters are dropped before the length test, so a text made only of them counts as
        // empty.
        for (const char16_t* text : {a, b}) {
            TString<char16_t> plain(text ? text : u"");
            TextDropControlChars(&plain);
            if (!plain.Length())
                continue;
            if (extra.Length())
                extra.Append(u"\n");
            extra.Append(plain.Str());
        }
        // The coded line is a temporary that lives until this call returns, so its words stay
        // valid for the whole call.
        WebUiShowDefinitionTooltip(m_frameId, WB_VIEW_CHILD_TOOLTIP, def, 0,
                                   extra.Length() ? LiteralLine(extra.Str()).words : nullptr);
    }
    void HideItemTooltip(IWebBrowser*) override { HideTooltip(); }
    void ShowTextTooltip(IWebBrowser*, const char16_t* text) override {
        WebUiShowPlainTextTooltip(m_frameId, WB_VIEW_CHILD_TOOLTIP, text);
    }
    void HideTextTooltip(IWebBrowser*) override { HideTooltip(); }
    // The page's network error in the interface's error box over the view
    // (codes 0 and 1 are no error and show nothing).
    void ShowNetErrorBasic(IWebBrowser*, uint16_t error, uint16_t product, uint16_t module, uint16_t line) override {
        const NetErrorInfo record{error, product, module, line};
        // An earlier error box is removed even when the new code shows nothing, so codes 0 and 1
        // clear the view.
        DestroyChild(WB_VIEW_CHILD_ERROR);
        ErrorShowRecord(m_frameId, WB_VIEW_CHILD_ERROR, 0, &record, sizeof record);
    }
    // The character preview over the page's rectangle (page pixels), the
    // controlled character in it; the page's calls dress it.
    void HideCharacterPreview(IWebBrowser*) override { DestroyChild(WB_VIEW_CHILD_CHARACTER); }
    void ShowCharacterPreview(IWebBrowser*, float left, float top, float right, float bottom) override {
        // One invalid coordinate drops the whole call, leaving an open preview where it was.
        for (const float v : {left, top, right, bottom})
            if (!WebUiCoordValid(v))
                return;
        // A rectangle of negative size is taken by its corners.
        m_previewRect = Rect2f{left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
                               top < bottom ? bottom : top};
        // An open preview is kept with whatever it wears and only moves to the new rectangle; a
        // new doll starts with the controlled character. The cast picks the notify base, whose
        // address may differ from that of the view itself.
        if (!Preview())
            if (HdPaperDoll* doll = CtlInstanceCreateChild<HdPaperDoll>(
                    m_frameId, PREVIEW_STYLES, WB_VIEW_CHILD_CHARACTER, static_cast<IHdPaperDollNotify*>(this)))
                doll->SetCharacter(CharClientControlled());
        PlacePreview();
    }
    void SetPreviewItem(IWebBrowser*, uint32_t itemId) override {
        const void* def = ItemDef(static_cast<int32_t>(itemId));
        if (!def) {
            LogPrintfA(LOG_DEBUG, "Could not find itemDef with itemDataId %u. Cannot equip on character.", itemId);
            return;
        }
        // Without an open preview the call has no effect, and the item is not remembered for a
        // later one.
        if (HdPaperDoll* doll = Preview())
            doll->PreviewDef(def);
    }
    void ClearPreviewItems(IWebBrowser*) override {
        if (HdPaperDoll* doll = Preview())
            doll->ResetPreview();
    }
    void SetPreviewOutfit(IWebBrowser*, unsigned outfit) override {
        if (HdPaperDoll* doll = Preview())
            doll->SetOutfitState(outfit);
    }
    void ClearPreviewOutfit(IWebBrowser*) override {
        if (HdPaperDoll* doll = Preview())
            doll->FollowCharacterOutfit();
    }
    // The store opens (when the dialog manager lets it) at the page's tab;
    // a tab past the store's three is refused.
    void ChangeTab(IWebBrowser*, unsigned tab) override {
        // The test also keeps the index within WEB_PAGE_TAB_MAP.
        if (tab >= VaraWeb::WEBPAGE_TABS)
            return;
        ScnDialogArgs args;
        args.a = WEB_PAGE_TAB_MAP[tab];
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->Open(COMMERCE_OPEN_SLOT, args);
    }
    // The page can show the loading children itself, at once and without the delay that a page
    // load goes through.
    void SetLoading(IWebBrowser*, bool loading) override {
        if (loading)
            ShowLoading();
        else
            HideLoading();
    }
    // Only the game's own pages may file a text key; the key is never
    // written anywhere but the text service.
    void SetTextKey(IWebBrowser* browser, uint32_t textId, uint64_t key) override {
        // The address is asked of the browser at the time of the call rather than taken from
        // m_url, which changes only when a load starts or finishes.
        if (!IsGamePage(browser->GetUrl())) {
            LogPrintfA(LOG_ERROR, "WebView: a text key for text %u from a page outside the game was refused", textId);
            return;
        }
        TextSetStringKey(textId, key);
    }

    // ---- the tooltip module ----
    void ShowTooltipView(const char16_t* addOn, IWebUiView* view) override {
        WebUiShowViewTooltip(m_frameId, WB_VIEW_CHILD_TOOLTIP, addOn, view);
    }
    void ShowTooltipText(const char16_t* coded) override {
        HideTooltip();
        CtlTooltipCreateText(m_frameId, WB_VIEW_CHILD_TOOLTIP, CtlTooltipText{coded, 0});
    }
    void ShowTooltipItem(const Guid& item, uint32_t flags) override {
        WebUiShowGuidTooltip(m_frameId, WB_VIEW_CHILD_TOOLTIP, item, flags);
    }
    void ShowTooltipGuildSchematic(uint32_t schematic, uint32_t flags) override {
        WebUiShowSchematicTooltip(m_frameId, WB_VIEW_CHILD_TOOLTIP, schematic, flags);
    }
    void HideTooltip() override { WebUiHideTooltip(m_frameId, WB_VIEW_CHILD_TOOLTIP); }

    // ---- the dialog module's host: the view has no prompt or stack split,
    // and answers both with 0 ----
    void ShowPrompt(const WebUiPromptRecord&, IWebPromise* promise) override {
        promise->Resolve(TwWebNewNumber(0).Get());
    }
    void ShowStackSplit(const WebUiStackSplitRecord&, IWebPromise* promise) override {
        promise->Resolve(TwWebNewNumber(0).Get());
    }

    // Null when the browser could not be created and again after OnDestroy. It belongs to the
    // context, which has to destroy it.
    IWebBrowser* m_browser = nullptr;
    VaraWeb::CBrowserBindings* m_bindings = nullptr;
    // Crashes since the last quiet window; the crash timer sets it back to 0.
    uint32_t m_crashes = 0;
    uint32_t m_flags = 0;
    // The address of the last load that started or finished; a failed load does not change it.
    std::string m_url;

private:
    // The doll is looked up by child id on every call instead of being stored, so no stale pointer
    // is left once the child is destroyed.
    HdPaperDoll* Preview() const { return HdPaperDollGet(FrameGetChild(m_frameId, WB_VIEW_CHILD_CHARACTER)); }
    // The preview at the page's rectangle, in the frame's units.
    void PlacePreview() {
        const uint32_t doll = FrameGetChild(m_frameId, WB_VIEW_CHILD_CHARACTER);
        if (!doll)
            return;
        // The page's bottom-left corner is the frame's lower one; a page's
        // rectangle far off the view stays within what a frame's place and
        // size may take.
        const Coord2f low = UiPoint(m_previewRect.x0, m_previewRect.y1);
        const Coord2f high = UiPoint(m_previewRect.x1, m_previewRect.y0);
        constexpr float REACH = ::SIZE_LIMIT / 2;  // the frame's limit
        const auto limit = [](float v) { return v < -REACH ? -REACH : (v > REACH ? REACH : v); };
        FrameSetRect(doll, Rect2f{limit(low.x), limit(low.y), limit(high.x), limit(high.y)});
    }

    // A page point (pixels, y downward) in the frame's units.
    Coord2f UiPoint(float x, float y) const {
        // The scale is divided out first and the result taken from the height in units: y 100 at
        // scale 2 in a view 600 high gives 550.
        const float s = FrameGetUiScale();
        return Coord2f{x / s, m_height - y / s};
    }

    // A child that does not exist is simply skipped, so callers need no test of their own.
    void DestroyChild(uint32_t child) {
        if (const uint32_t frame = FrameGetChild(m_frameId, child))
            FrameDestroy(frame);
    }

    void Mouse(int kind, const FrameMouseRecord* record) {
        // Events that the page layer does not know are dropped before they can move the focus or
        // end a composition.
        if (!m_browser || !record || !WebUiPageMouseKnown(kind, *record))
            return;
        if (kind == TW_KIT_MOUSE_DOWN) {
            if (m_flags & WB_VIEW_FLAG_FOCUS_WANTED)
                FrameSetFocus(m_frameId);
            // The text being composed is completed before the press reaches the page, where the
            // click may move the caret or the focus to another field.
            if ((m_flags & WB_VIEW_FLAG_COMPOSING) && (m_flags & WB_VIEW_FLAG_IME_ACTIVE))
                CtlImeRequest(CTL_IME_REQ_COMPLETE, 0, 0);
        }
        WebUiPageMouse(m_browser, kind, *record, m_height, FrameGetUiScale());
    }

    // ---- loading, errors and crashes ----
    void LoadStarted(const char* url) {
        // The loading children appear only when this delay runs out, so a quick load never flashes
        // them.
        FrameSetTimer(m_frameId, WB_VIEW_TIMER_LOADING, WB_VIEW_LOADING_DELAY);
        DestroyChild(WB_VIEW_CHILD_ERROR);
        if (m_bindings)
            m_bindings->OnPageRequest();
        m_url = url ? url : "";
    }
    void LoadFinished(const char* url) {
        // A timer left running would bring up the loading children over the finished page.
        FrameKillTimer(m_frameId, WB_VIEW_TIMER_LOADING);
        HideLoading();
        m_url = url ? url : "";
    }
    // Ends the loading display and puts the error text in its place. It serves failures reported
    // by the browser as well as addresses refused in Navigate, where no load has started. The
    // error child stays until the next load starts or another error replaces it.
    void LoadFailed(const char* url, const char16_t* message) {
        FrameKillTimer(m_frameId, WB_VIEW_TIMER_LOADING);
        HideLoading();
        DestroyChild(WB_VIEW_CHILD_ERROR);
        if (const uint32_t error = FrameCreate(m_frameId, LOADING_STYLES, WB_VIEW_CHILD_ERROR, CtlTextProc, nullptr))
            CtlTextSetCodedText(error, LiteralLine(message && *message ? message : LOAD_ERROR_DEFAULT).words);
        LogPrintfA(LOG_DEBUG, "WebView: %s did not load", url ? url : "");
    }
    // Both the timer and the page can ask for this, so each child is created only if it is missing
    // and a second call changes nothing.
    void ShowLoading() {
        if (!FrameGetChild(m_frameId, WB_VIEW_CHILD_LOADING_ANIMATION))
            FrameCreate(m_frameId, LOADING_STYLES, WB_VIEW_CHILD_LOADING_ANIMATION, CtlProgressSpinnerProc, nullptr);
        if (!FrameGetChild(m_frameId, WB_VIEW_CHILD_LOADING_TEXT))
            if (const uint32_t text = FrameCreate(m_frameId, LOADING_STYLES, WB_VIEW_CHILD_LOADING_TEXT, CtlTextProc, nullptr)) {
                CtlTextSetFont(text, 0);
                CtlTextSetCodedText(text, TextEncodeStr(WB_VIEW_LOADING_TEXT).words);
            }
    }
    void HideLoading() {
        DestroyChild(WB_VIEW_CHILD_LOADING_ANIMATION);
        DestroyChild(WB_VIEW_CHILD_LOADING_TEXT);
    }
    // Up to six crashes within the window reload the page; the count starts
    // again 10 s after the last one.
    void Crashed() {
        ++m_crashes;
        // Crashes past the limit are still counted but no longer reload, which ends a loop of a
        // page that crashes on every load.
        if (m_crashes <= WB_VIEW_CRASH_RELOADS) {
            if (m_bindings)
                m_bindings->SetCrashed(true);
            if (m_browser)
                m_browser->RestoreView();
        }
        // Every crash starts the window again, also past the limit, so the count is cleared only
        // after a whole window without one.
        FrameSetTimer(m_frameId, WB_VIEW_TIMER_CRASHES, WB_VIEW_CRASH_WINDOW);
    }
    void Timer(uint32_t id) {
        switch (id) {
        case WB_VIEW_TIMER_LOADING: ShowLoading(); break;
        case WB_VIEW_TIMER_IME:
            // The rectangle goes out in screen coordinates, so it is sent again every half second
            // to follow a frame that moves without any message handled here. The timer is set anew
            // each time it fires, until the focus is lost.
            SendRect();
            FrameSetTimer(m_frameId, WB_VIEW_TIMER_IME, IME_TIMER_SECONDS);
            break;
        case WB_VIEW_TIMER_CRASHES:
            m_crashes = 0;
            if (m_bindings)
                m_bindings->SetCrashed(false);
            break;
        default: break;
        }
    }

    // ---- focus and the input method ----
    void Focus(bool gained) {
        if (!gained) {
            // Losing the focus closes the input method but leaves WB_VIEW_FLAG_IME_WANTED set, so
            // it can be restored when the focus returns.
            FrameKillTimer(m_frameId, WB_VIEW_TIMER_IME);
            CloseIme();
            return;
        }
        FrameSetTimer(m_frameId, WB_VIEW_TIMER_IME, IME_TIMER_SECONDS);
        // Restores the input method for a page that asked for it earlier. It is switched on before
        // the rectangle, text and selection are sent to it.
        if ((m_flags & WB_VIEW_FLAG_IME_WANTED) && !(m_flags & WB_VIEW_FLAG_IME_ACTIVE)) {
            ActivateIme();
            SendRect();
            SendText();
            SendSelection();
        }
    }
    void ActivateIme() {
        m_flags |= WB_VIEW_FLAG_IME_ACTIVE;
        CtlImeRequest(IME_STATE_ON, (m_flags & WB_VIEW_FLAG_CONVERSION) ? 1 : 0, 0);
    }
    // Shuts the input method down in a fixed order: the page is told mode 0, an unfinished
    // composition is committed, the candidate and reading windows go, and the off request comes
    // last. It does nothing when the input method is not active, so losing the focus, a page's
    // disable call and OnDestroy can all call it.
    void CloseIme() {
        if (!(m_flags & WB_VIEW_FLAG_IME_ACTIVE))
            return;
        RaiseImeMode(0);
        if (m_flags & WB_VIEW_FLAG_COMPOSING)
            CtlImeRequest(IME_STATE_COMMIT, 0, 0);
        m_flags &= ~(WB_VIEW_FLAG_COMPOSING | WB_VIEW_FLAG_IME_ACTIVE);
        if (FrameGetChild(m_frameId, WB_VIEW_CHILD_IME_CANDIDATES)) {
            DestroyChild(WB_VIEW_CHILD_IME_CANDIDATES);
            // The system is asked to close its candidates only when the view was showing them.
            CtlImeRequest(IME_STATE_CLOSE_CANDIDATES, 0, 0);
        }
        DestroyChild(WB_VIEW_CHILD_IME_COMPOSITION);
        CtlImeRequest(IME_STATE_OFF, 0, 0);
        // With the mode at 0, ImeComposition ignores records that still arrive, for example from
        // the commit above, until a new status sets a mode.
        m_imeMode = 0;
    }

    void BindIme() {
        TwWebBinder* binder = m_browser->GetBinder();
        if (!binder)
            return;
        // Each handler gets this view back as its user pointer. It is passed as a CWbView, which
        // is the type Self casts back to; passing one of the base classes would make that cast
        // wrong.
        binder->BindPromise(u"ImeDisable", DoImeDisable, this);
        binder->BindPromise(u"ImeEnable", DoImeEnable, this);
        binder->BindPromise(u"ImeSetRectDim", DoImeSetRectDim, this);
        binder->BindPromise(u"ImeSetSelection", DoImeSetSelection, this);
        binder->BindPromise(u"ImeSetText", DoImeSetText, this);
    }
    static CWbView* Self(void* user) { return static_cast<CWbView*>(user); }
    // The page's calls: a call without the arguments it takes is refused
    // with an error answer and changes nothing.
    static void DoImeEnable(void* user, TwWebArray* args, IWebPromise* promise) {
        if (!WebUiCheckArgCount(args, 0, promise))
            return;
        CWbView* self = Self(user);
        self->m_flags |= WB_VIEW_FLAG_IME_WANTED;
        // When the input method is already on, enabling it again commits the open composition
        // instead of starting a second activation.
        if (self->m_flags & WB_VIEW_FLAG_IME_ACTIVE)
            CtlImeRequest(IME_STATE_COMMIT, 0, 0);
        else
            self->ActivateIme();
        promise->Resolve(nullptr);
    }
    static void DoImeDisable(void* user, TwWebArray* args, IWebPromise* promise) {
        if (!WebUiCheckArgCount(args, 0, promise))
            return;
        // The wish is cleared as well as the active state, or the next focus gain would switch the
        // input method on again.
        Self(user)->m_flags &= ~WB_VIEW_FLAG_IME_WANTED;
        Self(user)->CloseIme();
        promise->Resolve(nullptr);
    }
    static void DoImeSetRectDim(void* user, TwWebArray* args, IWebPromise* promise) {
        if (!WebUiCheckArgCount(args, 1, promise))
            return;
        TRef<TwWebObject> object;
        double d[4] = {};
        static constexpr const char16_t* MEMBERS[4] = {u"left", u"top", u"width", u"height"};
        bool valid = args->GetObject(0, &object) && object;
        // The loop stops at the first missing or invalid member, and the stored rectangle changes
        // only if all four are good.
        for (unsigned i = 0; valid && i < 4; ++i)
            valid = object->GetDouble(MEMBERS[i], &d[i]) && WebUiCoordValid(d[i]);
        if (!valid) {
            WebUiRejectParam(promise, 0, u"Expected an object with left, top, width and height");
            return;
        }
        const float s = FrameGetUiScale();
        // Width and height become right and bottom edges, and pixels become units: left 200 and
        // width 100 at scale 2 give x0 100 and x1 150. The y axis still points downward here.
        Self(user)->m_imeRect = Rect2f{static_cast<float>(d[0]) / s, static_cast<float>(d[1]) / s,
                                       static_cast<float>(d[0] + d[2]) / s, static_cast<float>(d[1] + d[3]) / s};
        Self(user)->SendRect();
        Self(user)->PlaceCandidates();
        promise->Resolve(nullptr);
    }
    static void DoImeSetSelection(void* user, TwWebArray* args, IWebPromise* promise) {
        if (!WebUiCheckArgCount(args, 2, promise))
            return;
        double start = 0, end = 0;
        if (!args->GetDouble(0, &start) || !WebUiCoordValid(start))
            return WebUiRejectParam(promise, 0, u"Expected a number");
        if (!args->GetDouble(1, &end) || !WebUiCoordValid(end))
            return WebUiRejectParam(promise, 1, u"Expected a number");
        // Stored only once both numbers have passed. The cast cuts fractions, so 3.9 becomes 3;
        // fitting the range into the text is left to SendSelection.
        Self(user)->m_selection = WebUiRange{static_cast<int32_t>(start), static_cast<int32_t>(end)};
        Self(user)->SendSelection();
        promise->Resolve(nullptr);
    }
    static void DoImeSetText(void* user, TwWebArray* args, IWebPromise* promise) {
        if (!WebUiCheckArgCount(args, 1, promise))
            return;
        TString<char16_t> text, error;
        if (!WebUiReadString(args->Get(0).Get(), &text, &error))
            return WebUiRejectParam(promise, 0, error.Str());
        Self(user)->m_imeText.Assign(text.Count() ? text.Str() : u"");
        Self(user)->SendText();
        // The selection is clamped against the text length, so it has to be sent again after each
        // new text: a stored range of 5 to 8 shrinks to 3 to 3 when the text has three characters.
        Self(user)->SendSelection();
        promise->Resolve(nullptr);
    }

    void SendRect() {
        const Rect2f frame = FrameGetScreenRect(m_frameId);
        const float s = FrameGetUiScale();
        const float screenH = FrameGetScreenSize().y;
        // The page's rectangle is from the frame's top-left, y downward.
        const float left = frame.x0 + m_imeRect.x0, right = frame.x0 + m_imeRect.x1;
        // The frame measures from the bottom of the screen and the input method from the top. At
        // scale 1 on a screen 1080 high, a frame with its upper edge at 900 starts 180 from the
        // top, so a page y of 20 gives 200.
        const float top = (screenH - frame.y1) + m_imeRect.y0, bottom = (screenH - frame.y1) + m_imeRect.y1;
        InputImeSetTextRect(static_cast<int32_t>(left * s), static_cast<int32_t>(top * s),
                            static_cast<int32_t>(right * s), static_cast<int32_t>(bottom * s));
    }
    // Both ends clamped into the text (0 .. past its last character), sent
    // as (end, smaller, larger).
    void SendSelection() {
        int32_t caret = 0;
        uint32_t start = 0, end = 0;
        // The stored range stays as the page gave it, so a longer text later can bring the full
        // selection back.
        WebUiImeSelection(m_imeText.Length(), m_selection, &caret, &start, &end);
        // Kept so that WbViewGetImeSelection can report what was really sent.
        m_sentSelection = {caret, start, end};
        InputImeSetSelection(caret, start, end);
    }
    void SendText() { InputImeSetText(m_imeText.Str(), m_imeText.Length()); }

    void PlaceCandidates() {
        const uint32_t list = FrameGetChild(m_frameId, WB_VIEW_CHILD_IME_CANDIDATES);
        if (!list)
            return;
        const Coord2f size = FrameGetNativeSize(list);
        // Hangs the list under the text. In a view 600 high with the text's lower edge at 120 and
        // a list 150 high, the position is 330, so the list covers 330 to 480 and its top meets
        // the text.
        FrameSetPosSize(list, Coord2f{m_imeRect.x0, m_height - m_imeRect.y1 - size.y}, size);
    }
    void ImeWindow(uint32_t child, FrameProc proc, void* record) {
        uint32_t frame = FrameGetChild(m_frameId, child);
        // The window is created with the first record and reused for updates, so it does not
        // flicker between them.
        if (!frame)
            frame = FrameCreate(m_frameId, IME_WINDOW_STYLES, child, proc, nullptr);
        if (frame && record)
            FrameSendMsg(frame, FRAME_MSG_EX, record, nullptr);
        if (child == WB_VIEW_CHILD_IME_CANDIDATES)
            PlaceCandidates();
    }
    void RaiseImeMode(uint32_t mode) {
        TwWebBinder* binder = m_browser ? m_browser->GetBinder() : nullptr;
        if (!binder)
            return;
        TRef<TwWebObject> object = TwWebNewObject();
        // Mode 0 and the commit state send an empty object, so the page tells them from a live
        // mode by the missing members.
        if (mode != 0 && mode != IME_STATE_COMMIT) {
            object->SetInt(u"mode", static_cast<int32_t>(mode));
            object->SetBool(u"conversion", (m_flags & WB_VIEW_FLAG_CONVERSION) != 0);
        }
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(object.Get(), 0);
        binder->TriggerEvent(u"ImeMode", args.Get());
    }
    void ImeModeChanged(uint32_t conversion, uint32_t mode) {
        if (conversion)
            m_flags |= WB_VIEW_FLAG_CONVERSION;
        else
            m_flags &= ~WB_VIEW_FLAG_CONVERSION;
        // The mode is stored before the page hears of it, since ImeComposition drops records while
        // it is 0.
        m_imeMode = mode;
        SendText();
        SendSelection();
        RaiseImeMode(mode);
    }
    void ImeComposition(const FrameImeCompositionRecord& c) {
        // No composition reaches the page while the input method is off.
        if (!m_imeMode)
            return;
        // Words 3 and 4 set or clear the composing and interim flags. They are updated even when
        // there is no binder to tell, because Mouse and CloseIme decide by the composing flag.
        m_flags = c.words[3] ? m_flags | WB_VIEW_FLAG_COMPOSING : m_flags & ~WB_VIEW_FLAG_COMPOSING;
        m_flags = c.words[4] ? m_flags | WB_VIEW_FLAG_INTERIM : m_flags & ~WB_VIEW_FLAG_INTERIM;
        TwWebBinder* binder = m_browser ? m_browser->GetBinder() : nullptr;
        if (!binder)
            return;
        TString<char16_t> text;
        if (c.text)
            text.Append(c.text, 0, c.length);
        // The length bounds the copy, so the text needs no terminator, and a missing text is sent
        // as an empty string.
        TRef<TwWebObject> store = TwWebNewObject();
        store->SetString(u"text", text.Count() ? text.Str() : u"");
        store->SetInt(u"caret", static_cast<int32_t>(c.words[2]));
        store->SetInt(u"selStart", static_cast<int32_t>(c.words[0]));
        store->SetInt(u"selEnd", static_cast<int32_t>(c.words[1]));
        store->SetBool(u"interimChar", c.words[4] != 0);
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(store.Get(), 0);
        binder->TriggerEvent(u"ImeTextStore", args.Get());
    }

public:
    // The last selection handed to the input method, after clamping.
    struct SentSelection {
        int32_t caret;
        uint32_t start, end;
    } m_sentSelection{0, 0, 0};

private:
    // Non-null exactly while this view is counted in s_views.
    IWebContext* m_context = nullptr;
    // Both modules are held by one reference of the view's own, released in OnDestroy.
    WuModuleTooltip* m_tooltip = nullptr;
    WuModuleDialog* m_dialogs = nullptr;
    CWebUiPageSurface m_surface;
    float m_width = 0, m_height = 0;
    // 0 while the input method is off or has not reported a status.
    uint32_t m_imeMode = 0;
    // In frame units but still measured from the view's top-left with y downward, unlike the
    // frame's own coordinates.
    Rect2f m_imeRect{0, 0, 0, 0};
    // The preview's rectangle as the page gave it (pixels, y downward).
    Rect2f m_previewRect{0, 0, 0, 0};
    // The page's range as it was given, not clamped to the text.
    WebUiRange m_selection;
    TString<char16_t> m_imeText{u""};
};

// Checks the frame's class before the cast, so the functions at the end accept any frame id and
// treat 0 or a frame of another kind as no view.
CWbView* ViewOf(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, WbViewProc) ? static_cast<CWbView*>(FrameGetInstance(frameId)) : nullptr;
}

// ---- the dialog ----

constexpr uint32_t CHILD_STYLES = 0x30;
constexpr uint32_t ADDRESS_PLACEMENT = 304, VIEW_PLACEMENT = 96;

// The page inside the dialog frame: an address panel and a view as children. It passes addresses
// from the one to the other and closes together with the world's event context.
class CWbDialog final : public CCtlController,
                        public IWbAddressPanelNotify,
                        private EventClient::IEventBroadcastNotify {
public:
    void OnCreate(void*) override {
        if (CDialogManager* dialogs = DialogManagerGet()) {
            dialogs->HoldDialog(WB_DIALOG_ID);
            // Remembers that the hold was really taken, so OnDestroy releases it once and only
            // then.
            m_held = true;
        }
        if ((m_events = EventClientContext()))
            m_events->RegisterNotify(this);
        // The margins and background belong to the surrounding dialog and are skipped when the
        // page has some other parent.
        if (const uint32_t dialog = Dialog()) {
            CtlDialogSetContentMargins(dialog, CONTENT_MARGINS);
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetBackgroundMask(dialog, 0);
            CtlDialogSetBackgroundMask2(dialog, 0);
        }
        // The panel reports through this pointer, and the cast selects the right base of a class
        // that has several.
        CtlCreateParam param{static_cast<IWbAddressPanelNotify*>(this), 0};
        FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, WB_DIALOG_CHILD_ADDRESS, WbAddressPanelProc,
                    &param);
        const uint32_t view =
            FrameCreate(m_frameId, CHILD_STYLES, WB_DIALOG_CHILD_VIEW, WbViewProc, nullptr);
        // The empty address loads nothing, so the view stays on its blank page until the panel
        // sends an address.
        WbViewNavigate(view, u"");
        FrameSubscribeMsg(m_frameId, WB_DIALOG_MSG_GAME);
    }
    void OnDestroy() override {
        LeaveEvents();
        if (m_held)
            if (CDialogManager* dialogs = DialogManagerGet())
                dialogs->ReleaseDialog(WB_DIALOG_ID);
        m_held = false;
    }
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f r = record->content;
        if (const uint32_t address = FrameGetChild(m_frameId, WB_DIALOG_CHILD_ADDRESS))
            FrameSetMargins(address, ADDRESS_PLACEMENT, &r, nullptr);
        if (const uint32_t view = FrameGetChild(m_frameId, WB_DIALOG_CHILD_VIEW))
            FrameSetMargins(view, VIEW_PLACEMENT, &r, nullptr);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{WB_DIALOG_WIDTH, WB_DIALOG_HEIGHT};
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        // Resizing stops at the minimum size.
        if (hdr->msgId == CTL_DIALOG_PAGE_MEASURE)
            if (auto* size = static_cast<float*>(out)) {
                // The out value is width and height in that order; each is raised to its minimum
                // on its own and left alone when larger.
                size[0] = size[0] < WB_DIALOG_MIN_WIDTH ? WB_DIALOG_MIN_WIDTH : size[0];
                size[1] = size[1] < WB_DIALOG_MIN_HEIGHT ? WB_DIALOG_MIN_HEIGHT : size[1];
            }
    }
    void OnAddressGo(const char16_t* address) override {
        // The result can be ignored, because the view itself shows a refused address as a failed
        // load.
        WbViewNavigate(FrameGetChild(m_frameId, WB_DIALOG_CHILD_VIEW), address);
    }

private:
    static constexpr Rect2f CONTENT_MARGINS = {0, 10, 0, 0};
    static constexpr uint32_t BACKGROUND_BASE = 16;

    uint32_t Dialog() const {
        // Returns the parent only when it is a dialog frame, otherwise 0.
        const uint32_t parent = FrameGetParent(m_frameId);
        return parent && FrameHasClass(parent, CtlDialogProc) ? parent : 0;
    }
    void LeaveEvents() {
        // The pointer is cleared before the call, so a second run does nothing. That happens when
        // the context ends: OnContextDestroyed leaves first, and OnDestroy comes through here
        // again.
        if (EventClient::CContext* events = std::exchange(m_events, nullptr))
            events->UnregisterNotify(this);
    }
    // The world's events go with the world: the dialog goes with them.
    void OnContextDestroyed() override {
        LeaveEvents();
        const uint32_t dialog = Dialog();
        // The whole dialog goes, or just this frame when there is none. It has to stay the last
        // statement, because destroying the frame ends this page too.
        FrameDestroy(dialog ? dialog : m_frameId);
    }

    EventClient::CContext* m_events = nullptr;
    bool m_held = false;
};

}  // namespace WbViewFile

// The class name is answered here, before the instance handling, so it needs no view object. All
// other messages go to the instance.
void WbViewProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<WbViewFile::CWbView>::Proc(hdr, in, out);
}

void WbDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<WbViewFile::CWbDialog>::Proc(hdr, in, out);
}

// True means that the web layer accepted the address, not that the page has loaded; a later
// failure arrives through OnWebError.
bool WbViewNavigate(uint32_t frameId, const char16_t* address) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    return view && view->Navigate(address);
}

void WbBrowserSetSessionId(uint32_t frameId, const uint8_t* sessionId) {
    if (WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId))
        view->SetSessionId(sessionId);
}

// The browser stays owned by the view, so the pointer must not be kept beyond the view's life.
IWebBrowser* WbViewGetBrowser(uint32_t frameId) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    return view ? view->m_browser : nullptr;
}

VaraWeb::CBrowserBindings* WbViewGetBindings(uint32_t frameId) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    return view ? view->m_bindings : nullptr;
}

// Falls back to 0 once the crash window has passed quietly.
uint32_t WbViewGetCrashCount(uint32_t frameId) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    return view ? view->m_crashes : 0;
}

uint32_t WbViewGetFlags(uint32_t frameId) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    return view ? view->m_flags : 0;
}

// The text belongs to the view and is good only until its address changes or the view is
// destroyed. Without a view the result is an empty string, never null.
const char* WbViewGetUrl(uint32_t frameId) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    return view ? view->m_url.c_str() : "";
}

// Reports the selection as last sent, after clamping, or zeros without a view. All three pointers
// are written without a test and must not be null.
void WbViewGetImeSelection(uint32_t frameId, int32_t* caret, uint32_t* start, uint32_t* end) {
    WbViewFile::CWbView* view = WbViewFile::ViewOf(frameId);
    *caret = view ? view->m_sentSelection.caret : 0;
    *start = view ? view->m_sentSelection.start : 0;
    *end = view ? view->m_sentSelection.end : 0;
}
