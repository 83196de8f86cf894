/*
 * Shows web pages through a page kit acquired at run time and lets those pages call native code,
 * with an inert set of classes to fall back on when the kit is absent or does not start. Each
 * context update serves file reads, runs the kit, lets every browser drop, remake or query its
 * view, and then destroys the browsers whose owners asked for it meanwhile. Page messages come in
 * as JSON through a view's listener and end as shim reports, as calls answered through promises,
 * or as messages for the owner. Answers, properties and events travel back as scripts run in the
 * view. A browser outlives its view: after a crash its address, binder and registered modules
 * remain for the next one.
 */
#include "Engine/TolmWeb/TwWebContext.h"

#include <cstring>
#include <string>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/TolmWeb/TwKitLoad.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Engine/TolmWeb/TwWebPerf.h"

namespace {

// ---- The stub ----

void NoProperty(void*, const char16_t*, TwWebValue*) {}
void NoEvent(void*, const char16_t*, TwWebArray*) {}
void NoUnset(void*, const char16_t*) {}
// Every function of the backend is filled in, so a binder without a view has something to call and
// its properties and events simply vanish.
constexpr TwWebBackend NO_BACKEND = {nullptr, NoProperty, NoEvent, NoUnset};

// The binder and module handler are real objects, so callers can bind and register as usual and
// get no null pointer back. Loads fail, there is no view or texture, and the owner's notify is not
// kept, so no callback reaches it.
class CStubBrowser final : public IWebBrowser {
public:
    TwWebBinder* GetBinder() override { return &m_binder; }
    TwModuleHandler* GetModules() override { return &m_modules; }
    bool LoadUrl(const char*) override { return false; }
    const char* GetUrl() override { return ""; }
    void Reload() override {}
    bool HasView() override { return false; }
    void RestoreView() override {}
    void SetMouseQueryEnabled(bool) override {}
    bool IsMouseOverEmpty() override { return false; }
    void Resize(unsigned, unsigned) override {}
    void MouseEvent(const TwKitMouse&) override {}
    void KeyEvent(const TwKitKey&) override {}
    void SendMessage(const TwWebValue*) override {}
    bool CopySurface(uint8_t*, unsigned, unsigned, unsigned) override { return false; }
    void KillProcess() override {}
    GrTexture* GetTexture() override { return nullptr; }
    void SetNotify(IWebBrowserNotify*) override {}

private:
    TwWebBinder m_binder{NO_BACKEND, nullptr};
    TwModuleHandler m_modules{NO_BACKEND};
};

// Owns the browsers it hands out: those not destroyed one by one go with the context.
class CStubContext final : public IWebContext {
public:
    ~CStubContext() override {
        for (CStubBrowser* browser : m_browsers)
            delete browser;
    }
    void Update() override {}
    IWebBrowser* CreateBrowser(const WebBrowserSettings&) override {
        auto* browser = new CStubBrowser;
        m_browsers.Add(browser);
        return browser;
    }
    void DestroyBrowser(IWebBrowser* browser) override {
        // The last entry fills the gap, so the order of the list is not kept. With A, B, C,
        // destroying A leaves C, B. A pointer that is not in the list ends in the assertion.
        for (unsigned i = 0; i < m_browsers.Count(); ++i) {
            if (m_browsers[i] == browser) {
                m_browsers[i] = m_browsers[m_browsers.Count() - 1];
                m_browsers.SetCount(m_browsers.Count() - 1);
                delete static_cast<CStubBrowser*>(browser);
                return;
            }
        }
        ASSERTMSG(false, "index != MAX_UNSIGNED");
    }
    uint32_t GetBackend() const override { return WEB_BACKEND_STUB; }
    bool IsReady() const override { return false; }
    // The reference lives just for this call, so a reader handed over with no other holder is let
    // go here instead of staying behind.
    void AddFileReader(IWebFileReader* reader) override { TRef<IWebFileReader> drop(reader); }
    void RemoveFileReader(IWebFileReader* reader) override { TRef<IWebFileReader> drop(reader); }
    void RegisterNotify(IWebBrowserContextNotify*) override {}
    void UnregisterNotify(IWebBrowserContextNotify*) override {}

private:
    TArray<CStubBrowser*> m_browsers;
};

// ---- The page kit ----

class CKitContext;

class CKitBrowser;

// One page call's promise: answered to the page at most once, and never
// after its view went.
class CPagePromise final : public IWebPromise {
public:
    // The id is the page's own number for the call and goes back unchanged in the answer. The
    // browser is a plain pointer, which the browser clears through Orphan before it goes.
    CPagePromise(CKitBrowser* browser, double id) : m_browser(browser), m_id(id) {}
    void Resolve(TwWebValue* value) override { Settle(true, value); }
    void Reject(TwWebValue* value) override { Settle(false, value); }
    void Orphan() { m_browser = nullptr; }

private:
    // Private, so that a promise ends through its reference count and cannot be deleted directly
    // or put on the stack.
    ~CPagePromise() override;
    void Settle(bool success, TwWebValue* value);
    CKitBrowser* m_browser;
    double m_id;
};

// One page for one owner. m_view may be null, live, or crashed and waiting to be dropped, and the
// methods have to cope with all three.
class CKitBrowser final : public IWebBrowser {
public:
    // Backend() runs while the object is still being built, which works because it merely stores
    // the this pointer. Both copies of the backend keep that pointer, so a browser must stay at
    // its address.
    CKitBrowser(const TwKitOps* kit, IWebBrowserNotify* notify)
        : m_kit(kit), m_notify(notify), m_binder(Backend(), nullptr), m_modules(Backend()) {}
    ~CKitBrowser() {
        // Modules are unbound first, while the view and binder they may still use exist. Promises
        // are orphaned next, since a binding can hold one longer than the browser lives and would
        // otherwise settle into freed memory.
        m_modules.UnloadAll();
        OrphanPromises();
        m_kit->DestroyView(m_view);
        ReleaseTexture();
    }
    void SetNotify(IWebBrowserNotify* notify) override { m_notify = notify; }
    // Kept apart from the constructor so that the context can list the browser and register its
    // modules before the kit starts to report. The listener has to be complete before RequestView,
    // because the kit can call it while the view is being made.
    void Open(TwKitSystem* system, const WebBrowserSettings& settings, const std::string& prologue) {
        m_system = system;
        m_prologue = prologue;
        m_url = settings.url ? settings.url : "";
        m_width = settings.width;
        m_height = settings.height;
        m_listener.user = this;
        m_listener.onMessage = [](void* user, const char* json, size_t length) {
            auto* self = static_cast<CKitBrowser*>(user);
            TRef<TwWebValue> message;
            // Page messages are outside input: a malformed or oversized one goes.
            if (!TwWebDecodeMessage(json, length, &message)) {
                LogPrintfA(LOG_ERROR, "Web: a page message of %u bytes was refused", static_cast<unsigned>(length));
                return;
            }
            self->OnMessage(message.Get());
        };
        m_listener.onLoad = [](void* user, int state, const char* url) {
            auto* self = static_cast<CKitBrowser*>(user);
            // A new page: the old page's imports end with it, and it will
            // not answer a query of the old one.
            // Its calls count from 1 again: an answer to the old page's
            // calls would settle one of the new page's.
            if (state == 0) {
                self->m_modules.UnloadAll();
                self->OrphanPromises();
                self->m_queryPending = false;
            }
            // A report without an address leaves the last known one in place, and that is the
            // address RequestView opens after a crash.
            if (url && *url)
                self->m_url = url;
            if (self->m_notify)
                self->m_notify->OnWebLoad(self, state == 1);
        };
        m_listener.onError = [](void* user, int code, const char* text) {
            auto* self = static_cast<CKitBrowser*>(user);
            // Codes outside the kit's range are logged but kept from the owner. TW_KIT_ERROR_NONE
            // is within it: it is passed on to the owner and not logged.
            if (code < 0 || code > TW_KIT_ERROR_MAX) {
                LogPrintfA(LOG_ERROR, "Web: view error %d: %s", code, text ? text : "");
                return;
            }
            if (code == TW_KIT_ERROR_PROCESS_CRASHED) {
                // The kit view goes after the kit's update, not inside its call.
                LogPrintfA(LOG_ERROR, "Browser view crashed");
                // HasView is false from here on, before the owner is told. An owner that calls
                // LoadUrl from OnWebError therefore stores the address and sets m_restore, and the
                // next Advance drops the dead view and opens the new address in a fresh one.
                self->m_dropView = true;
            } else if (code != TW_KIT_ERROR_NONE) {
                LogPrintfA(LOG_ERROR, "Web: view error %d: %s", code, text ? text : "");
            }
            if (self->m_notify)
                self->m_notify->OnWebError(self, code, text ? text : "");
        };
        m_listener.onDraw = [](void* user, unsigned, unsigned) {
            auto* self = static_cast<CKitBrowser*>(user);
            // The texture is filled before the owner hears of the draw, so it can use the new
            // picture inside OnWebDraw.
            self->DrawIntoTexture();
            if (self->m_notify)
                self->m_notify->OnWebDraw(self);
        };
        RequestView();
    }

    // After each kit update: a crashed kit view goes, a requested one is
    // made, and the next mouse query starts.
    void Advance() {
        // Dropping comes before restoring, so a crash and a request to restore are both served in
        // one pass. In the other order m_view would still be set and the restore would wait for
        // another update.
        if (m_dropView)
            DropView();
        if (m_restore && !m_view) {
            // Cleared before the attempt, so one request makes one attempt: a kit that returns no
            // view is not asked again at each update.
            m_restore = false;
            RequestView();
        }
        // At most one query is open at a time, however slowly the page answers. The sign is tested
        // before the cast, as -1 would turn into a huge unsigned number. In a view 800 wide, x
        // from 0 to 799 is asked about and 800 is not.
        if (m_queryEnabled && m_view && !m_queryPending && m_mouseX >= 0 && m_mouseY >= 0 &&
            static_cast<unsigned>(m_mouseX) < m_width && static_cast<unsigned>(m_mouseY) < m_height) {
            m_queryPending = true;
            TRef<TwWebObject> query = TwWebNewObject();
            query->SetString(u"type", u"internal_mouseQuery");
            query->SetInt(u"x", m_mouseX);
            query->SetInt(u"y", m_mouseY);
            SendMessage(TwWebNewObjectValue(query.Get()).Get());
        }
    }

    bool LoadUrl(const char* url) override {
        if (HasView())
            return m_kit->LoadUrl(m_view, url);
        // With no live view the address is just remembered and a view requested, so true means
        // accepted, not loaded. Advance makes the view after the next kit update.
        m_url = url ? url : "";
        m_restore = true;
        return true;
    }
    const char* GetUrl() override { return m_url.c_str(); }
    void Reload() override {
        if (HasView())
            m_kit->Reload(m_view);
    }
    bool HasView() override { return m_view && !m_dropView; }
    void RestoreView() override {
        if (!HasView())
            m_restore = true;
    }
    void SetMouseQueryEnabled(bool enabled) override { m_queryEnabled = enabled; }
    // This is the page's last answer, so it can lag behind the mouse by a query. Switching queries
    // off hides an old answer without erasing it.
    bool IsMouseOverEmpty() override { return m_queryEnabled && m_mouseOverEmpty; }
    void Resize(unsigned width, unsigned height) override {
        if (width == m_width && height == m_height)
            return;
        if (m_view)
            m_kit->Resize(m_view, width, height);
        // A view made at a zero side gets its texture when it is made again.
        const bool hadTexture = m_width && m_height;
        // The new size is stored before MakeTexture reads it. Going from 800 by 600 to 0 by 600
        // releases the old texture and makes none.
        m_width = width;
        m_height = height;
        if (hadTexture && m_view)
            MakeTexture();
    }
    void MouseEvent(const TwKitMouse& mouse) override {
        // The position is kept even without a view, so the first query to a restored view can use
        // it before the mouse moves again.
        m_mouseX = mouse.x;
        m_mouseY = mouse.y;
        if (HasView())
            m_kit->MouseEvent(m_view, &mouse);
    }
    void KeyEvent(const TwKitKey& key) override {
        if (HasView())
            m_kit->KeyEvent(m_view, &key);
    }
    void SendMessage(const TwWebValue* message) override {
        // A message without a live view is dropped, not queued. Answers, property changes and
        // events all pass through here and share that rule.
        if (!HasView())
            return;
        TString<char> script;
        TwWebWriteReceive(message, &script);
        m_kit->RunScript(m_view, script.Str());
    }
    bool CopySurface(uint8_t* pixels, unsigned stride, unsigned width, unsigned height) override {
        return HasView() && m_kit->CopySurface(m_view, pixels, stride, width, height);
    }
    void KillProcess() override {
        if (HasView())
            m_kit->KillProcess(m_view);
    }
    // The pointer is replaced on a resize or a new view, and is null after a crashed view is
    // dropped, at a zero side or without a device. Ask for it again instead of keeping it.
    GrTexture* GetTexture() override { return m_texture; }
    TwWebBinder* GetBinder() override { return &m_binder; }
    TwModuleHandler* GetModules() override { return &m_modules; }

    // The list holds plain pointers and keeps no promise alive. A promise takes itself out through
    // Forget, either when it settles or when its last reference goes.
    void Track(CPagePromise* promise) { m_promises.Add(promise); }
    void Forget(CPagePromise* promise) {
        for (unsigned i = 0; i < m_promises.Count(); ++i) {
            if (m_promises[i] == promise) {
                m_promises[i] = m_promises[m_promises.Count() - 1];
                m_promises.SetCount(m_promises.Count() - 1);
                return;
            }
        }
    }
    void Answer(double id, bool success, TwWebValue* value) {
        TRef<TwWebObject> message = TwWebNewObject();
        message->SetString(u"type", u"internal_promise");
        message->SetDouble(u"id", id);
        message->SetBool(u"success", success);
        // A binding may settle with no value at all; the page then gets an explicit null, so the
        // message has its value field in either case.
        message->Set(u"value", value ? TRef<TwWebValue>(value) : TwWebNewNull());
        SendMessage(TwWebNewObjectValue(message.Get()).Get());
    }

private:
    // The page they were made for is gone: their answers go nowhere.
    void OrphanPromises() {
        // Orphan only clears the promise's pointer and does not call Forget, so the list does not
        // change while it is walked. Their destructors then find no browser and leave the list
        // alone.
        for (CPagePromise* promise : m_promises)
            promise->Orphan();
        m_promises.Clear();
    }
    void RequestView() {
        // m_view is set only when CreateView returns. For reports that arrive during that call
        // HasView is still false, so anything sent to the page from them is dropped.
        m_view = m_kit->CreateView(m_system, m_width, m_height, m_url.empty() ? nullptr : m_url.c_str(),
                                   m_prologue.c_str(), &m_listener);
        MakeTexture();
    }
    void DropView() {
        m_dropView = false;
        // A query still open cannot be answered by a view that is going, and while the flag stands
        // Advance asks no new one.
        m_queryPending = false;
        m_modules.UnloadAll();
        OrphanPromises();
        m_kit->DestroyView(m_view);
        m_view = nullptr;
        ReleaseTexture();
    }

    void ReleaseTexture() {
        if (m_texture)
            m_texture->Release();
        // Cleared so that a second release, such as the one MakeTexture starts with, does nothing.
        m_texture = nullptr;
    }
    void MakeTexture() {
        ReleaseTexture();
        if (m_width && m_height && GrDeviceIsAvailable())
            m_texture = GrTex2dCreate(GR_FORMAT_ARGB_8888, Coord2u{m_width, m_height}, 1,
                                      GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetUI(), 0);
    }
    // The kit's surface, within the texture's own size and row pitch.
    void DrawIntoTexture() {
        CDxTexture* device = m_texture ? GrTextureGetDeviceTexture(m_texture) : nullptr;
        int32_t pitch = 0;
        uint32_t format = 0;
        auto* texels = device ? static_cast<uint8_t*>(DdiTextureLock(device, 0, &pitch, &format)) : nullptr;
        if (!texels)
            return;
        // Four bytes a texel: a width of 300 needs 1200 bytes a row. A pitch of 1280 is passed on
        // as the stride, while one of 1024 skips the copy, since rows would run into each other.
        // The unlock below runs either way.
        if (pitch >= static_cast<int32_t>(m_width * 4))
            m_kit->CopySurface(m_view, texels, static_cast<unsigned>(pitch), m_width, m_height);
        DdiTextureUnlock(device, 0, 0, nullptr);
    }

    // The functions capture nothing, as plain function pointers cannot, and find their browser
    // through user. Each wraps its data in a typed message that SendMessage turns into a script.
    TwWebBackend Backend() {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = [](void* user, const char16_t* name, TwWebValue* value) {
            TRef<TwWebObject> message = TwWebNewObject();
            message->SetString(u"type", u"internal_setProperty");
            message->SetString(u"name", name);
            message->Set(u"value", TRef<TwWebValue>(value));
            static_cast<CKitBrowser*>(user)->SendMessage(TwWebNewObjectValue(message.Get()).Get());
        };
        backend.unsetProperty = [](void* user, const char16_t* name) {
            TRef<TwWebObject> message = TwWebNewObject();
            message->SetString(u"type", u"internal_unsetProperty");
            message->SetString(u"name", name);
            static_cast<CKitBrowser*>(user)->SendMessage(TwWebNewObjectValue(message.Get()).Get());
        };
        backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
            TRef<TwWebObject> message = TwWebNewObject();
            message->SetString(u"type", u"event");
            message->SetString(u"name", name);
            message->SetArray(u"args", args);
            static_cast<CKitBrowser*>(user)->SendMessage(TwWebNewObjectValue(message.Get()).Get());
        };
        return backend;
    }

    // "internal_call" {name, id, args}: the page's own binder, a module, or
    // the protocol's own names. Anything else goes to the owner.
    void OnMessage(TwWebValue* message) {
        // A message that is not an object, such as a bare string, leaves object empty and type
        // null and so reaches the owner untouched.
        TRef<TwWebObject> object = message->IsObject() ? message->GetObject() : TRef<TwWebObject>();
        const char16_t* type = nullptr;
        const char16_t* name = nullptr;
        double id = 0;
        if (object && object->GetStringPtr(u"type", &type) && OnShimMessage(type, object.Get()))
            return;
        if (!object || !type || StrCmp(type, u"internal_call") != 0) {
            if (m_notify)
                m_notify->OnWebMessage(this, message);
            return;
        }
        // A call without an id could not be answered, not even with a rejection, so it is dropped
        // here.
        if (!object->GetStringPtr(u"name", &name) || !object->GetDouble(u"id", &id))
            return;
        TRef<TwWebArray> args;
        // Missing arguments become an empty array, so modules and bindings do not have to test for
        // null.
        if (!object->GetArray(u"args", &args))
            args = TwWebNewArray();
        auto* call = new CPagePromise(this, id);
        // Tracked before it is dispatched, since a binding may settle it at once. The local
        // reference holds it through the dispatch; a binding that answers later has to keep its
        // own. If the last reference goes unsettled, the promise is merely forgotten and the page
        // gets no answer.
        Track(call);
        TRef<IWebPromise> promise(call);
        if (StrCmp(name, u"internal_import") == 0) {
            m_modules.Import(args.Get(), promise.Get());
        } else if (StrCmp(name, u"internal_getSupports") == 0) {
            TRef<TwWebObject> supports = TwWebNewObject();
            m_binder.ExportFunctions(supports.Get());
            promise->Resolve(TwWebNewObjectValue(supports.Get()).Get());
        } else if (!m_modules.Call(name, args.Get(), promise.Get())) {
            m_binder.Invoke(name, args.Get(), promise.Get());
        }
    }

    // The shim's own reports: console lines, focus, cursor and the answer
    // of a mouse query. False for any other message.
    bool OnShimMessage(const char16_t* type, TwWebObject* object) {
        const char16_t* text = nullptr;
        bool flag = false;
        if (StrCmp(type, u"internal_console") == 0) {
            const char16_t* source = u"";
            int32_t line = 0;
            object->GetStringPtr(u"source", &source);
            object->GetInt(u"line", &line);
            object->GetStringPtr(u"text", &text);
            // The file name part of the source address.
            const char16_t* name = source;
            // Keeps what follows the last slash: "ui/hud/main.js" gives "main.js", and a source
            // without a slash stays whole.
            for (const char16_t* at = source; *at; ++at)
                if (*at == u'/')
                    name = at + 1;
            TString<char> nameText, lineText;
            nameText.AssignToUtf8(name);
            lineText.AssignToUtf8(text ? text : u"");
            LogPrintfA(LOG_DEBUG, "Web Message (%s:%d): %s", nameText.Str(), static_cast<int>(line), lineText.Str());
        } else if (StrCmp(type, u"internal_focus") == 0) {
            // Repeats are swallowed, so the owner hears of changes only. A report without the flag
            // still returns true: it is the shim's message and must not reach the owner.
            if (!object->GetBool(u"focused", &flag) || flag == m_focused)
                return true;
            m_focused = flag;
            if (m_notify)
                m_notify->OnWebFocus(this, flag);
        } else if (StrCmp(type, u"internal_cursor") == 0) {
            if (object->GetStringPtr(u"cursor", &text) && m_notify)
                m_notify->OnWebCursor(this, WebCursorFromCss(text));
        } else if (StrCmp(type, u"internal_mouseOver") == 0) {
            // An answer nobody waits for belongs to an earlier page or view and must not change
            // the state. One that lacks "empty" counts as not empty.
            if (!m_queryPending)
                return true;
            m_queryPending = false;
            m_mouseOverEmpty = object->GetBool(u"empty", &flag) && flag;
        } else {
            return false;
        }
        return true;
    }

    const TwKitOps* m_kit;
    IWebBrowserNotify* m_notify;
    TwKitSystem* m_system = nullptr;
    // The kit is given the address of this member, so it lives as long as the browser and not just
    // during Open.
    TwKitViewListener m_listener{};
    std::string m_url, m_prologue;
    // -1 means no mouse event yet, which keeps Advance from asking.
    int32_t m_mouseX = -1, m_mouseY = -1;
    bool m_dropView = false, m_restore = false, m_focused = false;
    bool m_queryEnabled = false, m_queryPending = false, m_mouseOverEmpty = false;
    TwKitView* m_view = nullptr;
    GrTexture* m_texture = nullptr;
    unsigned m_width = 0, m_height = 0;
    TwWebBinder m_binder;
    TwModuleHandler m_modules;
    TArray<CPagePromise*> m_promises;
};

// Defined down here because it needs the complete CKitBrowser. After Settle or Orphan the pointer
// is null and there is nothing left to take out of the list.
CPagePromise::~CPagePromise() {
    if (m_browser)
        m_browser->Forget(this);
}

void CPagePromise::Settle(bool success, TwWebValue* value) {
    // The promise counts as settled before the answer is sent: the pointer is copied and cleared
    // first, so a second Resolve or Reject, even from within Answer, returns at the top.
    CKitBrowser* browser = m_browser;
    if (!browser)
        return;
    browser->Forget(this);
    m_browser = nullptr;
    browser->Answer(m_id, success, value);
}

// Owns the kit system, the file handler and the browsers, and holds one acquisition of the kit,
// which its destructor gives back.
class CKitContext final : public IWebContext {
public:
    CKitContext(const TwKitOps* kit, const WebSettings& settings) : m_kit(kit), m_files(kit) {
        ASSERTMSG(settings.outputDir, "params.outputDir != NULL");
        if (settings.prologue)
            m_prologue = settings.prologue;
        // For an output folder "out" this gives "out/user" and "out/user/Cache"; with clearCache
        // the kit works in "out/user/NoCache" instead. Both cache folders are then removed, so
        // nothing from earlier runs with a cache is left either.
        const std::string user = std::string(settings.outputDir ? settings.outputDir : ".") + "/user";
        const std::string cache = user + "/Cache";
        // Without a cache the kit still needs a folder of its own: an empty
        // one inside the user folder, emptied again at each start.
        const std::string kitCache = settings.clearCache ? user + "/NoCache" : cache;
        TString<char16_t> wide;
        wide.AssignUtf8(user.c_str());
        FileCreatePrivateDirectoryTree(wide.Str());
        if (settings.clearCache) {
            for (const std::string& folder : {cache, kitCache}) {
                wide.AssignUtf8(folder.c_str());
                if (FileIsDirectory(wide.Str()))
                    FileRemoveDirectoryTree(wide.Str());
            }
        }
        wide.AssignUtf8(kitCache.c_str());
        FileCreatePrivateDirectoryTree(wide.Str());

        TwKitSettings kitSettings{};
        kitSettings.dataFolder = user.c_str();
        kitSettings.cacheFolder = kitCache.c_str();
        kitSettings.allowedHosts = settings.allowedHosts;
        kitSettings.allowedHostCount = settings.allowedHostCount;
        // The callbacks reach m_files and m_perf through this. Both members are built before the
        // constructor's body runs, so the kit may call back while it is still inside Initialize.
        kitSettings.user = this;
        kitSettings.onFileRead = [](void* user, const char* address, TwKitFileRequest* request) {
            static_cast<CKitContext*>(user)->m_files.Read(address, request);
        };
        kitSettings.onLog = [](void*, int severity, const char* text) { TwWebKitLog(severity, text); };
        kitSettings.onMemory = [](void* user, size_t bytes, bool freed) {
            TwWebPerf& perf = static_cast<CKitContext*>(user)->m_perf;
            if (freed)
                perf.CountFree(bytes);
            else
                perf.CountAlloc(bytes);
        };
        m_system = kit->Initialize(&kitSettings);
    }
    ~CKitContext() override {
        // The reads the kit waits for end before it shuts down and unloads.
        m_files.Close();
        // The browsers go while the system and m_perf still exist, because each destroys a kit
        // view and unbinds its modules. Browsers waiting in m_deferred are still in this list too,
        // so they are deleted once, here.
        for (CKitBrowser* browser : m_browsers)
            delete browser;
        m_browsers.Clear();
        if (m_system)
            m_kit->Shutdown(m_system);
        // Pairs with the TwKitAcquire in WebContextCreate and runs even when the kit did not
        // start.
        TwKitRelease();
    }
    bool Started() const { return m_system != nullptr; }

    void Update() override {
        m_files.Update();
        // While this is set DestroyBrowser only takes note, because a callback may come from
        // inside the very view its owner wants gone. The loop below goes by index and reads the
        // count anew, as a callback can also create a browser and so grow the list.
        m_inUpdate = true;
        m_perf.AdvanceStart();
        m_kit->Update(m_system);
        m_perf.AdvanceEnd();
        m_perf.Update();
        // A view made again here can report at once: an owner that destroys
        // its browser then has it destroyed after the loop.
        for (unsigned i = 0; i < m_browsers.Count(); ++i)
            m_browsers[i]->Advance();
        m_inUpdate = false;
        // The list is moved out and reset, and the flag is already down, so these calls really
        // destroy. A browser must be handed in once: a second entry would no longer be found and
        // would end in the assertion.
        TArray<IWebBrowser*> deferred = std::move(m_deferred);
        m_deferred = TArray<IWebBrowser*>();
        for (IWebBrowser* browser : deferred)
            DestroyBrowser(browser);
    }
    IWebBrowser* CreateBrowser(const WebBrowserSettings& settings) override {
        ASSERTMSG(IsReady(), "m_flags.TestBit(FLAG_IS_READY)");
        // The context's prologue comes first, so a browser's own script can build on it.
        std::string prologue = m_prologue;
        if (settings.prologue)
            prologue += settings.prologue;
        auto* browser = new CKitBrowser(m_kit, settings.notify);
        // Listed and given its module before Open, since the page can start to call as soon as its
        // view exists.
        m_browsers.Add(browser);
        browser->GetModules()->RegisterModule(TwWebPerf::NAME, &m_perf);
        // A refused address is reported from inside Open: the owner's
        // destroy then waits for the next update.
        const bool inUpdate = std::exchange(m_inUpdate, true);
        browser->Open(m_system, settings, prologue);
        // The earlier value is put back instead of false: a browser created from a callback during
        // Update must leave the guard up for the rest of that update.
        m_inUpdate = inUpdate;
        return browser;
    }
    void DestroyBrowser(IWebBrowser* browser) override {
        if (m_inUpdate) {
            // The browser stays in m_browsers and goes on reporting until the update ends. An
            // owner that disappears sooner has to call SetNotify(nullptr) first.
            m_deferred.Add(browser);
            return;
        }
        for (unsigned i = 0; i < m_browsers.Count(); ++i) {
            if (m_browsers[i] == browser) {
                m_browsers[i] = m_browsers[m_browsers.Count() - 1];
                m_browsers.SetCount(m_browsers.Count() - 1);
                delete static_cast<CKitBrowser*>(browser);
                return;
            }
        }
        ASSERTMSG(false, "index != MAX_UNSIGNED");
    }
    uint32_t GetBackend() const override { return WEB_BACKEND_COHERENT; }
    // The kit is ready as soon as it started: WebKit needs no host handshake.
    bool IsReady() const override { return m_system != nullptr; }
    void AddFileReader(IWebFileReader* reader) override {
        m_files.AddFileReader(reader);
        TRef<IWebFileReader> drop(reader);
    }
    void RemoveFileReader(IWebFileReader* reader) override {
        // Held before the removal, so the reader stays valid through it even if the file handler
        // had the last reference.
        TRef<IWebFileReader> drop(reader);
        m_files.RemoveFileReader(reader);
    }
    void RegisterNotify(IWebBrowserContextNotify* notify) override {
        // A listener registered twice is kept once and is not told again. It is added before it is
        // called, so it can unregister itself from within OnWebContextReady.
        for (IWebBrowserContextNotify* known : m_notifies)
            if (known == notify)
                return;
        m_notifies.Add(notify);
        // Ready from the start: a late listener hears it at once.
        if (IsReady())
            notify->OnWebContextReady();
    }
    void UnregisterNotify(IWebBrowserContextNotify* notify) override {
        for (unsigned i = 0; i < m_notifies.Count(); ++i) {
            if (m_notifies[i] == notify) {
                m_notifies.RemoveAt(i);
                return;
            }
        }
    }

private:
    const TwKitOps* m_kit;
    // Null when the kit did not start; Started and IsReady both rest on this.
    TwKitSystem* m_system = nullptr;
    // Before the views: they hold it while they live.
    TwWebPerf m_perf;
    TwCohFileHandler m_files;
    std::string m_prologue;
    TArray<CKitBrowser*> m_browsers;
    TArray<IWebBrowser*> m_deferred;
    TArray<IWebBrowserContextNotify*> m_notifies;
    bool m_inUpdate = false;
};

}  // namespace

void TwWebKitLog(int severity, const char* text) {
    static const char* const NAMES[] = {"Trace", "Debug", "Info", "Warning", "AssertFailure", "Error"};
    // Severities the kit has no name for are errors, not assertions.
    if (severity < 0 || severity > 5)
        severity = 5;
    // Text beyond 511 bytes is cut. strncpy writes no terminator when the source fills the space,
    // so the last byte is set by hand. Severity 3 goes to the debug log as "Warning", while 4 and
    // 5, and so anything out of range, go to the error log.
    char line[512];
    std::strncpy(line, text ? text : "", sizeof line - 1);
    line[sizeof line - 1] = 0;
    LogPrintfA(severity >= 4 ? LOG_ERROR : LOG_DEBUG, "WebKit %s: %s", NAMES[severity], line);
}

// Names must match exactly. A null or unlisted name gives the arrow, so the result is usable for
// any text a page sends.
unsigned WebCursorFromCss(const char16_t* name) {
    static const struct {
        const char16_t* css;
        unsigned cursor;
    } CURSORS[] = {{u"pointer", WEB_CURSOR_HAND},  {u"text", WEB_CURSOR_IBEAM},     {u"vertical-text", WEB_CURSOR_IBEAM},
                   {u"move", WEB_CURSOR_MOVE},     {u"all-scroll", WEB_CURSOR_MOVE}, {u"grab", WEB_CURSOR_MOVE},
                   {u"grabbing", WEB_CURSOR_MOVE}, {u"wait", WEB_CURSOR_WAIT},       {u"progress", WEB_CURSOR_WAIT}};
    for (const auto& entry : CURSORS)
        if (name && StrCmp(name, entry.css) == 0)
            return entry.cursor;
    return WEB_CURSOR_ARROW;
}

bool WebGetVersion(uint32_t backend, WebVersion* version) {
    ASSERTMSG(backend < WEB_BACKENDS, "backend < arrsize(s_versionGetters)");
    *version = WebVersion{};
    // The version is already zeroed here, so a caller that ignores the false reads zeros and not
    // leftovers.
    if (backend != WEB_BACKEND_COHERENT)
        return false;
    *version = WebVersion{2, 38, 6, 0};
    return true;
}

// Null comes back only for WEB_BACKEND_COHERENT_GT. Every other backend yields a context, but
// perhaps the inert one, which a caller can tell by GetBackend or by IsReady being false.
IWebContext* WebContextCreate(const WebSettings& settings) {
    ASSERTMSG(settings.backend < WEB_BACKENDS, "settings.backend < WEB_BACKENDS");
    if (settings.backend == WEB_BACKEND_COHERENT_GT) {
        LogPrintfA(LOG_ERROR, "Feature disabled");
        return nullptr;
    }
    if (settings.backend == WEB_BACKEND_COHERENT) {
        bool stub = true;
        const TwKitOps* kit = TwKitAcquire(&stub);
        if (!stub) {
            auto* context = new CKitContext(kit, settings);
            if (context->Started())
                return context;
            // The destructor releases the kit on this path, so the explicit TwKitRelease below
            // belongs only to the branch where no kit context was made.
            delete context;
            LogPrintfA(LOG_ERROR, "Web: the page kit did not start; pages will not show");
        } else {
            TwKitRelease();
        }
    }
    return new CStubContext;
}

void WebContextDestroy(IWebContext* context) {
    ASSERTMSG(context, "context != NULL");
    // Browsers still in the context's list are deleted with it, so their pointers must not be used
    // afterwards.
    delete context;
}
