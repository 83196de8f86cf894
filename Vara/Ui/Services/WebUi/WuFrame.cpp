/*
 * Runs a web page inside a game frame and carries traffic both ways between them. Creation turns a
 * view or an address into a browser, then builds the modules and bindings that the page's scripts
 * call. After that, frame messages flow in as size, mouse, key and input-method events, while the
 * page's requests come back through the host interfaces as tooltips, menus, prompts, focus changes
 * or a close. Modules and browser may outlive the frame for a while, so teardown cuts their links
 * to it before it gives them up. The free functions at the end reach a live frame by its id and
 * tolerate ids of other frames.
 */
#include "Vara/Ui/Services/WebUi/WuFrame.h"


#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Input/Input.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WebUi/Modules/WuDataStore.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleAudio.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleBenchmark.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleCombat.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleDialog.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleEnvironment.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBasic.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildEscrow.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildHistory.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildInfluence.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildMission.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildPermissions.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildPortal.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildRoster.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleIme.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleInput.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleInventory.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleLeaderboard.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleParty.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePerformance.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePlayer.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleServices.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleText.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleTooltip.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Services/WebUi/WuPage.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "Vara/Ui/UiConst.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"
#include "Vara/WebBrowser/VaraWeb.h"

namespace Ui {

namespace {

constexpr uint32_t WEB_FRAME_MOUSE_INPUT = 0x31F;
// Bits of m_flags. Bit 1 remembers that the page itself asked for the focus, which a later mouse
// press uses to give the frame the focus again.
constexpr uint32_t FLAG_INPUT_FOCUS = 1, FLAG_ARRANGING = 4;
// The page's native tooltip, a child of the frame.
constexpr uint32_t WEB_FRAME_CHILD_TOOLTIP = 1;
// The guild roster's user menu opens under this child code. The codes must differ from one
// another, because a tooltip, a menu and a prompt may all be children of the same frame.
constexpr uint32_t WEB_FRAME_CHILD_USER_MENU = 2;
// The page's prompt, one at a time.
constexpr uint32_t WEB_FRAME_CHILD_MODAL_POPUP = 3;
// The game's "OK".
constexpr uint32_t WEB_FRAME_TEXT_OK = 48058;

// Walks up from the parent, so the frame itself is never the answer. Gives 0 for frame 0 and when
// no ancestor is a dialog, and callers treat 0 as "not in a dialog".
uint32_t PageNearestDialog(uint32_t frame) {
    for (uint32_t f = frame ? FrameGetParent(frame) : 0; f; f = FrameGetParent(f))
        if (FrameHasClass(f, CtlDialogProc))
            return f;
    return 0;
}

}  // namespace

// For a page with a view: OnCreate asks the view for the address and the size, so neither is given
// here.
WebUiFrameParams::WebUiFrameParams(const char16_t* addOnName, IWebUiView* webView) : addOn(addOnName), view(webView) {}

// For a plain address: there is no view to ask, so the caller supplies the size. OnCreate asserts
// that a view or an address is set, but not both.
WebUiFrameParams::WebUiFrameParams(const char16_t* addOnName, const char16_t* id, const char16_t* address, uint32_t w,
                                   uint32_t h)
    : addOn(addOnName), viewId(id), url(address), width(w), height(h) {}

// The controller of one web frame. It implements the host interface of the modules and bindings it
// creates, so their calls land here directly, and it must detach itself from them before it goes
// away.
class CWebUiFrame final : public CCtlController,
                          public IWebBrowserNotify,
                          public IWebUiImeHost,
                          public IWebUiViewHost,
                          public IWebUiTooltipHost,
                          public VaraWeb::IBrowserHost,
                          public IWebUiPartyHost,
                          public IWebUiRosterHost,
                          public IWebUiDialogHost,
                          public ICtlPromptNotify {
public:
    // On a missing parameter, context or browser this returns early and leaves the browser,
    // modules and bindings null. The frame then still exists, which is why the input handlers and
    // OnDestroy test these pointers before use.
    void OnCreate(void* createParam) override {
        const auto* params = static_cast<const WebUiFrameParams*>(createParam);
        ASSERTMSG(params, "params != NULL");
        IWebContext* context = VaraWebContextGet(VARA_WEB_CONTEXT_UI);
        ASSERTMSG(context, "webContext != NULL");
        ASSERTMSG(!m_browser, "m_browser == NULL");
        if (!params || !context)
            return;
        // Negating both sides turns each into a bool, so the test holds when exactly one is set:
        // view set and url null gives false != true, while both set gives false != false and
        // asserts.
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
        // The settings only point into utf8, so that string has to stay alive across
        // CreateBrowser.
        settings.url = utf8.Str();
        // From here on the browser can call back into this object, even though the bindings are
        // not made yet; OnWebLoad therefore checks m_bindings.
        settings.notify = this;
        m_browser = context->CreateBrowser(settings);
        if (!m_browser)
            return;
        // The page answers what lies under the pointer once it has loaded
        // (OnWebLoad): a question put to a page still loading goes unanswered.
        m_browser->SetMouseQueryEnabled(false);
        // Each module made here gets a reference of the frame's own, which OnDestroy releases.
        // They must all exist before BindModules, which registers these same pointers.
        m_ime = new WuModuleIme(this);
        m_ime->AddRef();
        m_view = new WuModuleView(this);
        m_view->AddRef();
        m_tooltip = new WuModuleTooltip(this);
        m_tooltip->AddRef();
        m_party = new WuModuleParty(this);
        m_party->AddRef();
        m_roster = new WuModuleGuildRoster(this);
        m_roster->AddRef();
        m_dialogs = new WuModuleDialog(this);
        m_dialogs->AddRef();
        BindModules();
        // The game's own page functions (stats, item records, tooltips).
        m_bindings = new VaraWeb::CBrowserBindings(m_browser);
        m_bindings->SetHost(this);
        FrameSetMouseInput(m_frameId, WEB_FRAME_MOUSE_INPUT);
        // Set last, so a frame whose creation failed measures as 0 by 0. A 300 by 200 page reports
        // 300.0 by 200.0.
        m_nativeSize = Coord2f{static_cast<float>(width), static_cast<float>(height)};
    }

    // The order matters: detach the modules, settle the prompt, delete the bindings, silence and
    // end the browser, then drop the frame's references. Every step tests for null, as creation
    // may have stopped early.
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
        if (m_roster)
            m_roster->DetachHost();
        if (m_dialogs)
            m_dialogs->Detach();
        // A prompt still open settles as refused.
        if (TRef<IWebPromise> prompt = std::move(m_prompt))
            prompt->Reject(nullptr);
        // The bindings go before their view; the page's calls that come
        // until its browser ends reach nothing.
        delete m_bindings;
        // Cleared at once, because OnWebLoad and the update message test this pointer before they
        // use it.
        m_bindings = nullptr;
        if (m_browser) {
            // The browser can live on until the context's update is over, so its notifications
            // must stop before the frame's memory goes.
            m_browser->SetNotify(nullptr);
            // The context is looked up afresh rather than stored. If it no longer exists there is
            // nobody to hand the browser to, and the pointer is just dropped.
            if (IWebContext* context = VaraWebContextGet(VARA_WEB_CONTEXT_UI))
                context->DestroyBrowser(m_browser);
            m_browser = nullptr;
        }
        ReleaseMaterial();
        // Dropping the frame's reference need not end a module, since the browser may still hold
        // one; the Detach calls above are what make that harmless to this frame.
        if (m_ime)
            m_ime->Release();
        if (m_view)
            m_view->Release();
        if (m_tooltip)
            m_tooltip->Release();
        if (m_party)
            m_party->Release();
        m_party = nullptr;
        if (m_roster)
            m_roster->Release();
        m_roster = nullptr;
        if (m_dialogs)
            m_dialogs->Release();
        m_dialogs = nullptr;
        m_ime = nullptr;
        m_view = nullptr;
        m_tooltip = nullptr;
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_nativeSize; }

    // Passes the new size on in two units: the browser gets physical pixels, the view module gets
    // the unscaled interface size.
    void OnArrange(FrameArrangeRecord* record) override {
        m_flags |= FLAG_ARRANGING;
        const float scale = FrameGetUiScale();
        // The cast drops the fraction: a width of 333 at scale 1.5 is 499.5 and gives the page 499
        // pixels.
        if (m_browser)
            m_browser->Resize(static_cast<unsigned>(record->width * scale), static_cast<unsigned>(record->height * scale));
        if (m_view)
            m_view->SetSize(record->width, record->height);
        if (m_ime) {
            const Rect2f screen = FrameGetScreenRect(m_frameId);
            const Coord2f size = FrameGetScreenSize();
            // The screen rectangle's y counts upwards, while the input method is given the
            // distance from the top. With a screen height of 1000, y1 of 900 and scale 1.5, the
            // top edge is (1000 - 900) * 1.5 = 150 pixels.
            m_ime->OnLayout(screen.x0 * scale, (size.y - screen.y1) * scale, scale, scale);
        }
        m_flags &= ~FLAG_ARRANGING;
    }

    // Dispatches the frame's messages to the page. The input pointer's type depends on the
    // message, so each case must cast to the record that belongs to its own id.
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
        // The message carries the state in the pointer itself: null means the focus was lost,
        // anything else that it was gained.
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
                // The composition text comes with a length, so it is copied by that count into a
                // string of our own, which stays alive through the call. A null text becomes an
                // empty string.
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
    // Called with false when a load begins and true when it is done. The mouse query is switched
    // off again for each new load, and the bindings are told at its start that the old page is
    // going.
    void OnWebLoad(IWebBrowser* browser, bool finished) override {
        browser->SetMouseQueryEnabled(finished);
        if (!finished && m_bindings)
            m_bindings->OnPageRequest();
    }
    // Draws nothing itself: it marks the frame as stale, and the painting happens when the content
    // message arrives and calls Draw.
    void OnWebDraw(IWebBrowser*) override { FrameInvalidate(m_frameId); }
    // The page's own focus drives the frame's. The flag is updated before the frame call, so
    // whatever that call sets off already sees the new state.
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
    // Returns false, leaving *tab untouched, when the page is not in a dialog or the dialog has no
    // tabs; tab 0 is thus never confused with "no tab".
    bool GetDialogTab(uint32_t* tab) override {
        const uint32_t dialog = PageNearestDialog(m_frameId);
        if (!dialog || !CtlDialogGetTabCount(dialog))
            return false;
        *tab = CtlDialogGetTab(dialog);
        return true;
    }
    // Inside a web dialog the frame asks its parent to close, so that the whole window goes and
    // not just its content. Elsewhere it destroys itself, and nothing may touch the object after
    // that call.
    void Close() override {
        const uint32_t parent = FrameGetParent(m_frameId);
        if (parent && WebUiDialogGet(parent)) {
            FrameNotify(m_frameId, WEB_UI_FRAME_NOTIFY_CLOSE, 0, nullptr);
            return;
        }
        FrameDestroy(m_frameId);
    }
    // Does nothing outside a dialog. The title is coded into a local buffer that has to last until
    // the dialog has taken it.
    void SetTitleBar(const char16_t* title, const char16_t* iconFile) override {
        const uint32_t dialog = PageNearestDialog(m_frameId);
        if (!dialog)
            return;
        TArray<char16_t> coded;
        CtlDialogSetTitle(dialog, WebUiMakeCodedText(title, &coded));
        CWebUiPath icon;
        icon.SetFromUrl(iconFile);
        // An icon that begins with a digit is set again by its file id: "12345" takes this branch,
        // "img/12.png" does not. An icon without a file path ends up as an empty name.
        if (iconFile && iconFile[0] >= u'0' && iconFile[0] <= u'9')
            icon.SetFileId(icon.FileId());
        TString<char16_t> file;
        icon.GetFilePath(&file);
        CtlDialogSetCornerIconFile(dialog, file.Count() ? file.Str() : u"");
    }
    void CancelDrag() override { FrameCancelDrag(); }

    // ---- the page's native tooltips ----
    void ShowTooltipView(const char16_t* addOn, IWebUiView* view) override {
        WebUiShowViewTooltip(m_frameId, WEB_FRAME_CHILD_TOOLTIP, addOn, view);
    }
    // The old tooltip goes first, because the new one is created under the same child code.
    void ShowTooltipText(const char16_t* coded) override {
        HideTooltip();
        CtlTooltipCreateText(m_frameId, WEB_FRAME_CHILD_TOOLTIP, CtlTooltipText{coded, 0});
    }
    void ShowTooltipItem(const Guid& item, uint32_t flags) override {
        WebUiShowGuidTooltip(m_frameId, WEB_FRAME_CHILD_TOOLTIP, item, flags);
    }
    void ShowTooltipGuildSchematic(uint32_t schematic, uint32_t flags) override {
        WebUiShowSchematicTooltip(m_frameId, WEB_FRAME_CHILD_TOOLTIP, schematic, flags);
    }
    void ShowDefinitionTooltip(const void* def, uint32_t flags) {
        WebUiShowDefinitionTooltip(m_frameId, WEB_FRAME_CHILD_TOOLTIP, def, flags);
    }
    void HideTooltip() override { WebUiHideTooltip(m_frameId, WEB_FRAME_CHILD_TOOLTIP); }

    // ---- the game's page functions ----
    void ShowItemContextMenu(IWebBrowser*, int32_t itemId, float, float) override {
        LogPrintfA(LOG_DEBUG, "WebUi: no item context menu for item %d", itemId);
    }
    void HideItemContextMenu(IWebBrowser*) override {}
    // Hides before looking the item up, so an unknown item id leaves no tooltip of the previous
    // item on screen.
    void ShowItemTooltip(IWebBrowser*, int32_t itemId, const char16_t*, const char16_t*) override {
        HideTooltip();
        if (const void* def = WebUiItemDefById(itemId))
            ShowDefinitionTooltip(def, 0);
    }
    void HideItemTooltip(IWebBrowser*) override { HideTooltip(); }
    void ShowTextTooltip(IWebBrowser*, const char16_t* text) override {
        WebUiShowPlainTextTooltip(m_frameId, WEB_FRAME_CHILD_TOOLTIP, text);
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
    // Shows the display name as plain text. Without a portal context, a matching user or a name it
    // does nothing, and a tooltip already open stays.
    void ShowMemberTooltip(const Guid& user) override {
        PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CUser* member = portal ? portal->FindUser(user) : nullptr;
        if (member && member->GetDisplayName())
            ShowTextTooltip(m_browser, member->GetDisplayName());
    }

    // ---- the guild roster's user menu, where the pointer last was ----
    void ShowUserContextMenu(const Guid& user) override {
        if (!CmUserOpen(m_frameId, WEB_FRAME_CHILD_USER_MENU, user, m_pointer, 0, nullptr))
            LogPrintfA(LOG_DEBUG, "WebUi: no user menu for the roster's member");
    }

    // ---- the page's prompts ----
    void ShowPrompt(const WebUiPromptRecord& record, IWebPromise* promise) override {
        // Both tests are needed: a button press empties m_prompt, yet the prompt's child frame may
        // still exist, and a second one cannot share its child code.
        if (m_prompt || FrameGetChild(m_frameId, WEB_FRAME_CHILD_MODAL_POPUP)) {
            promise->RejectText(u"Prompt is already in use.");
            return;
        }
        CtlPrompt* prompt = CtlPromptCreate(m_frameId, WEB_FRAME_CHILD_MODAL_POPUP, this);
        if (!prompt) {
            promise->RejectText(u"Prompt is already in use.");
            return;
        }
        // Stored only after the prompt exists, so a failed creation leaves the frame ready for the
        // next request.
        m_prompt = promise;
        TArray<char16_t> body, accept, cancel;
        prompt->SetText(WebUiMakeCodedText(record.body.Count() ? record.body.Str() : u"", &body).words);
        if (record.defaultAccept)
            TextSetBufferStr(&accept, WEB_FRAME_TEXT_OK);
        else
            WebUiMakeCodedText(record.accept.Count() ? record.accept.Str() : u"", &accept);
        // The button ids are a contract with OnPromptButton: 0 resolves the promise and any other
        // id rejects it.
        prompt->AddButtonEx(accept.Data(), 0, true, 0x400);
        // With no cancel text the prompt has just the accept button.
        if (record.cancel.Count()) {
            WebUiMakeCodedText(record.cancel.Str(), &cancel);
            prompt->AddButtonEx(cancel.Data(), 1, true, 0x200);
        }
    }
    // This client has no stack-split box.
    void ShowStackSplit(const WebUiStackSplitRecord&, IWebPromise* promise) override {
        promise->RejectText(u"Stack split is not available");
    }
    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override {
        ASSERTMSG(promptChildCode == WEB_FRAME_CHILD_MODAL_POPUP, "promptChildCode == CHILD_MODAL_POPUP");
        // Moved out before it is settled, so a second press finds no promise and returns, and a
        // promise is never settled twice.
        TRef<IWebPromise> promise = std::move(m_prompt);
        if (!promise)
            return;
        if (buttonId == 0)
            promise->Resolve(nullptr);
        else
            promise->Reject(nullptr);
    }

    // Created and destroyed through the web context, never deleted here. Null before creation,
    // after a failed one and after OnDestroy.
    IWebBrowser* m_browser = nullptr;
    WuModuleView* m_view = nullptr;
    VaraWeb::CBrowserBindings* m_bindings = nullptr;
    WuModuleParty* m_party = nullptr;
    WuModuleGuildRoster* m_roster = nullptr;
    WuModuleDialog* m_dialogs = nullptr;
    // The promise of the open prompt; empty means that no answer is owed to the page.
    TRef<IWebPromise> m_prompt;

private:
    // Publishes the modules under the names by which the page asks for them. Those made inline are
    // held by a temporary that ends with its statement, so afterwards the handler's reference
    // keeps them alive. The member modules are registered by the pointers the frame keeps, because
    // it has to detach them later.
    void BindModules() {
        TwModuleHandler* modules = m_browser->GetModules();
        if (!modules)
            return;
        modules->RegisterModule(u"vl2/audio", TRef<WuModuleAudio>(new WuModuleAudio).Get());
        modules->RegisterModule(u"vl2/benchmark", TRef<WuModuleBenchmark>(new WuModuleBenchmark).Get());
        modules->RegisterModule(u"vl2/combat", TRef<WuModuleCombat>(new WuModuleCombat).Get());
        modules->RegisterModule(u"vl2/environment", TRef<WuModuleEnvironment>(new WuModuleEnvironment).Get());
        modules->RegisterModule(u"vl2/ui/dialog", m_dialogs);
        modules->RegisterModule(u"vl2/ui/ime", m_ime);
        modules->RegisterModule(u"vl2/ui/view", m_view);
        modules->RegisterModule(u"vl2/ui/tooltip", m_tooltip);
        modules->RegisterModule(u"vl2/datastore", TRef<WuModuleDataStore>(new WuModuleDataStore).Get());
        modules->RegisterModule(u"vl2/input", TRef<WuModuleInput>(new WuModuleInput).Get());
        modules->RegisterModule(u"vl2/inventory", TRef<WuModuleInventory>(new WuModuleInventory).Get());
        modules->RegisterModule(u"vl2/leaderboard", TRef<WuModuleLeaderboard>(new WuModuleLeaderboard).Get());
        modules->RegisterModule(u"vl2/party", m_party);
        modules->RegisterModule(u"vl2/performance", TRef<WuModulePerformance>(new WuModulePerformance).Get());
        modules->RegisterModule(u"vl2/player", TRef<WuModulePlayer>(new WuModulePlayer).Get());
        modules->RegisterModule(u"vl2/services", TRef<WuModuleServices>(new WuModuleServices).Get());
        modules->RegisterModule(u"vl2/text", TRef<WuModuleText>(new WuModuleText).Get());
        // This client has no native guild creation or message-of-the-day dialog.
        modules->RegisterModule(u"vl2/guild/basic", TRef<WuModuleGuildBasic>(new WuModuleGuildBasic(nullptr)).Get());
        modules->RegisterModule(u"vl2/guild/escrow", TRef<WuModuleGuildEscrow>(new WuModuleGuildEscrow).Get());
        modules->RegisterModule(u"vl2/guild/history", TRef<WuModuleGuildHistory>(new WuModuleGuildHistory).Get());
        modules->RegisterModule(u"vl2/guild/influence",
                                TRef<WuModuleGuildInfluence>(new WuModuleGuildInfluence).Get());
        modules->RegisterModule(u"vl2/guild/mission", TRef<WuModuleGuildMission>(new WuModuleGuildMission).Get());
        modules->RegisterModule(u"vl2/guild/permissions",
                                TRef<WuModuleGuildPermissions>(new WuModuleGuildPermissions).Get());
        modules->RegisterModule(u"vl2/guild/portal", TRef<WuModuleGuildPortal>(new WuModuleGuildPortal).Get());
        modules->RegisterModule(u"vl2/guild/roster", m_roster);
    }

    void ReleaseMaterial() { m_surface.Release(); }
    void Draw(const FrameContentRecord* record) { m_surface.Draw(m_frameId, m_browser, record->rect); }

    // Can only turn a hit into a miss: a point already judged outside is left alone.
    void HitTest(FrameHitTestRecord* record) {
        if (!m_browser || !*record->result)
            return;
        const float scale = FrameGetUiScale();
        TwKitMouse mouse{TW_KIT_MOUSE_MOVE, 0, WebUiPagePixelX(record->point.x, scale),
                         WebUiPagePixelY(record->point.y, record->size.y, scale), 0, 0};
        // A transparent spot of the page lets the click through to the
        // frames below; the position still goes to the page, so that its
        // next answer follows the pointer.
        if (m_browser->IsMouseOverEmpty() && !m_buttons) {
            *record->result = 0;
            m_browser->MouseEvent(mouse);
        }
    }

    // Shared by press, release, move and wheel. Events the page does not know are dropped first,
    // before they can alter the button state or the pointer position.
    void Mouse(int kind, const FrameMouseRecord* record) {
        if (!m_browser || !record || !WebUiPageMouseKnown(kind, *record))
            return;
        if (kind == TW_KIT_MOUSE_DOWN) {
            // If the page believes it has the focus, a press makes the frame agree again, since
            // the frame may have lost it to another one meanwhile.
            if (m_flags & FLAG_INPUT_FOCUS)
                FrameSetFocus(m_frameId);
            if (m_ime)
                m_ime->OnMouseDown();
            // One bit per held button: pressing 0 and then 2 gives 1 | 4 = 5, and releasing 0
            // leaves 4, so HitTest still sees a held button.
            m_buttons |= 1u << record->button;
        } else if (kind == TW_KIT_MOUSE_UP) {
            m_buttons &= ~(1u << record->button);
        }
        m_pointer = Coord2f{record->x, record->y};
        const Rect2f rect = FrameGetScreenRect(m_frameId);
        // The mouse record's position is converted with the frame's height, taken from its screen
        // rectangle: y1 of 700 and y0 of 400 give 300.
        WebUiPageMouse(m_browser, kind, *record, rect.y1 - rect.y0, FrameGetUiScale());
    }

    void Char(const FrameKeyRecord* key) {
        if (m_browser && key)
            WebUiPageChar(m_browser, *key);
    }

    void KeyCode(const FrameKeyRecord* key, bool down) {
        if (m_browser && key)
            WebUiPageKeyCode(m_browser, *key, down);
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
    CWebUiPageSurface m_surface;
    uint32_t m_flags = 0;
    // A bit set of the buttons pressed on this frame and not yet released, kept by Mouse and read
    // by HitTest.
    uint32_t m_buttons = 0;
    Coord2f m_nativeSize{0, 0};
    // The last position Mouse saw, in the frame's units and not in page pixels; the user menu
    // opens there.
    Coord2f m_pointer{0, 0};
    TArray<WebUiDragTarget> m_dragTargets;
};

// The class name query is answered here and returns early; the other messages go to the template
// that ties the frame to its CWebUiFrame.
void WebUiFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<CWebUiFrame>::Proc(hdr, in, out);
}

namespace {

// The class check guards the cast: the instance of a frame run by another procedure would be some
// other type. Frame 0 and foreign frames give null.
CWebUiFrame* WebFrameOf(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, WebUiFrameProc) ? static_cast<CWebUiFrame*>(FrameGetInstance(frameId))
                                                             : nullptr;
}

}  // namespace

// The pointer is lent: it is valid only until the frame is destroyed. Null also when the frame
// exists but its browser could not be made.
IWebBrowser* WebUiFrameGetBrowser(uint32_t frameId) {
    CWebUiFrame* frame = WebFrameOf(frameId);
    return frame ? frame->m_browser : nullptr;
}

// A null address is ignored, but an empty one is passed on to the browser. The frame's size and
// modules stay as they are.
void WebUiFrameLoadUrl(uint32_t frameId, const char16_t* url) {
    IWebBrowser* browser = WebUiFrameGetBrowser(frameId);
    if (!browser || !url)
        return;
    TString<char> utf8;
    utf8.AssignToUtf8(url);
    browser->LoadUrl(utf8.Str());
}

// Forwards the tab to the page through the view module, which is null if creation stopped early.
void WebUiFrameTabChanged(uint32_t frameId, uint32_t tab) {
    CWebUiFrame* frame = WebFrameOf(frameId);
    if (frame && frame->m_view)
        frame->m_view->OnTabChanged(tab);
}

}  // namespace Ui
