#pragma once
// The web layer's root: a web context owns the page kit's system, its
// browser views and the coui:// file handler. Backend 0 is the page kit
// module; backend 1 is disabled; backend 2 is the stub, whose views are
// inert so the game runs without pages. A backend 0 context whose kit is
// missing runs as the stub (logged), never ends the program.
//
// Client context thread only. The kit's callbacks (view messages, loads,
// errors, file reads) arrive inside Update; a view destroyed from one of
// them goes after the kit's update returns.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwKit.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebFiles.h"
#include "Engine/TolmWeb/TwWebObjects.h"

enum WebBackend : uint32_t {
    WEB_BACKEND_COHERENT = 0,
    WEB_BACKEND_COHERENT_GT = 1,
    WEB_BACKEND_STUB = 2,
    WEB_BACKENDS = 3,
};

struct WebVersion {
    uint16_t major, minor, build, revision;
};
// False (and zeros) for a backend without a kit version.
bool WebGetVersion(uint32_t backend, WebVersion* version);

struct WebSettings {
    uint32_t backend = WEB_BACKEND_COHERENT;
    // Under it the kit keeps "user" and "user/Cache" (UTF-8 path).
    const char* outputDir = nullptr;
    // Put before every view's own prologue.
    const char* prologue = nullptr;
    // Hosts whose https addresses pages may reach (besides coui://); an
    // entry with a scheme ("http://127.0.0.1:8080") allows that origin alone.
    const char* const* allowedHosts = nullptr;
    unsigned allowedHostCount = 0;
    // Deletes the cache folder and runs without a cache.
    bool clearCache = false;
};

class IWebBrowser;
class GrTexture;

// The cursors a page asks for: its CSS cursor under the mouse.
enum WebCursor : unsigned {
    WEB_CURSOR_ARROW = 0,  // every other cursor
    WEB_CURSOR_HAND = 1,   // pointer
    WEB_CURSOR_IBEAM = 2,  // text, vertical-text
    WEB_CURSOR_MOVE = 3,   // move, all-scroll, grab, grabbing
    WEB_CURSOR_WAIT = 4,   // wait, progress
    WEB_CURSORS_COUNT = 5,
};
// The kind of a CSS cursor name (arrow for unknown ones).
unsigned WebCursorFromCss(const char16_t* name);

// What a view tells its owner, during the context's update.
class IWebBrowserNotify {
public:
    // A page message other than a page call: the decoded tree of a
    // well-formed one.
    virtual void OnWebMessage(IWebBrowser*, TwWebValue*) {}
    virtual void OnWebLoad(IWebBrowser*, bool finished) { (void)finished; }
    // Codes 0 to 11 (10: the web process ended).
    virtual void OnWebError(IWebBrowser*, int code, const char* text) {
        (void)code;
        (void)text;
    }
    virtual void OnWebDraw(IWebBrowser*) {}
    // An editable element of the page took (true) or lost the focus.
    virtual void OnWebFocus(IWebBrowser*, bool focused) { (void)focused; }
    // The page's cursor under the mouse changed (a WebCursor).
    virtual void OnWebCursor(IWebBrowser*, unsigned cursor) { (void)cursor; }

protected:
    ~IWebBrowserNotify() = default;
};

struct WebBrowserSettings {
    unsigned width = 0, height = 0;
    const char* url = nullptr;
    const char* prologue = nullptr;
    IWebBrowserNotify* notify = nullptr;
};

class IWebBrowser {
public:
    // Without a kit view (after its web process ended) the address is kept
    // and loads in the view that RestoreView or this call makes at the
    // context's next update; a later call before that replaces it. False
    // for an address the kit refuses.
    virtual bool LoadUrl(const char* url) = 0;
    // The page's address as last navigated to.
    virtual const char* GetUrl() = 0;
    virtual void Reload() = 0;
    // Whether the kit view exists: a view whose web process ended loses it
    // (the owner hears error 10) until RestoreView makes a new one, at the
    // context's next update, on the last address.
    virtual bool HasView() = 0;
    virtual void RestoreView() = 0;
    // While enabled, each update asks the page what lies under the last
    // mouse position (within the view); IsMouseOverEmpty is true when the
    // last answer found only the page's own background, and false while
    // disabled.
    virtual void SetMouseQueryEnabled(bool enabled) = 0;
    virtual bool IsMouseOverEmpty() = 0;
    virtual void Resize(unsigned width, unsigned height) = 0;
    virtual void MouseEvent(const TwKitMouse& mouse) = 0;
    virtual void KeyEvent(const TwKitKey& key) = 0;
    // Hands a message to the page's receiver (as data, never as script).
    virtual void SendMessage(const TwWebValue* message) = 0;
    // The latest surface as premultiplied BGRA; false before the first.
    virtual bool CopySurface(uint8_t* pixels, unsigned stride, unsigned width, unsigned height) = 0;
    // Ends the web process (a crash for tests).
    virtual void KillProcess() = 0;
    // The drawn page as an ARGB 8888 texture of the view's size, refreshed at
    // each draw; null without a graphics device, at a zero side, or while no
    // view exists. The view keeps the reference.
    virtual GrTexture* GetTexture() = 0;
    // Page calls without "::" reach the view's own binder; calls of
    // imported modules go through the module handler. A page's modules are
    // unbound when the next page starts to load.
    virtual TwWebBinder* GetBinder() = 0;
    virtual TwModuleHandler* GetModules() = 0;
    // Replaces the owner's notify; null silences the browser. An owner that
    // goes away while the browser lives on (a destroy asked for during the
    // context's update takes effect after it) clears it first.
    virtual void SetNotify(IWebBrowserNotify* notify) = 0;

protected:
    ~IWebBrowser() = default;
};

class IWebBrowserContextNotify {
public:
    virtual void OnWebContextReady() = 0;

protected:
    ~IWebBrowserContextNotify() = default;
};

class IWebContext {
public:
    virtual ~IWebContext() = default;
    virtual void Update() = 0;
    virtual IWebBrowser* CreateBrowser(const WebBrowserSettings& settings) = 0;
    virtual void DestroyBrowser(IWebBrowser* browser) = 0;
    virtual uint32_t GetBackend() const = 0;
    virtual bool IsReady() const = 0;
    virtual void AddFileReader(IWebFileReader* reader) = 0;
    virtual void RemoveFileReader(IWebFileReader* reader) = 0;
    virtual void RegisterNotify(IWebBrowserContextNotify* notify) = 0;
    virtual void UnregisterNotify(IWebBrowserContextNotify* notify) = 0;
};

// Null only for the disabled backend ("Feature disabled", logged).
IWebContext* WebContextCreate(const WebSettings& settings);
void WebContextDestroy(IWebContext* context);

// The kit's log line as the program's ("WebKit %s: %s", at most 511
// bytes); severities outside 0 to 5 count as errors.
void TwWebKitLog(int severity, const char* text);
