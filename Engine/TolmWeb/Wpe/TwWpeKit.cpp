// The page kit over WPE WebKit: one web context, views drawn off screen
// through the FDO backend's shared-memory buffers, coui:// answered by the
// game's file handler, and page messages carried by a script message
// handler. This file alone sees GLib, libwpe and WebKit; the game reaches it
// through the operation table of TwKit.h.

#include "Engine/TolmWeb/TwKit.h"
#include "Engine/TolmWeb/Wpe/TwWpeSurface.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/wpe.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The page side of the protocol: pages post JSON texts through the message
// handler; the game answers through vl2Receive with one string literal that
// the shim parses, so no game text is ever run as script.
constexpr const char SHIM[] = R"JS((function () {
  if (window.engine) return;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vl2;
  var post = function (message) { if (handler) handler.postMessage(JSON.stringify(message)); };
  var nextId = 1, pending = {}, listeners = {};
  var engine = {
    call: function (name) {
      var args = Array.prototype.slice.call(arguments, 1), id = nextId++;
      return new Promise(function (resolve, reject) {
        pending[id] = { resolve: resolve, reject: reject };
        post({ type: 'internal_call', name: String(name), id: id, args: args });
      });
    },
    on: function (name, fn) { (listeners[name] = listeners[name] || []).push(fn); },
    off: function (name, fn) {
      var list = listeners[name] || [];
      var at = list.indexOf(fn);
      if (at >= 0) list.splice(at, 1);
    },
    trigger: function (name) {
      var args = Array.prototype.slice.call(arguments, 1);
      (listeners[name] || []).slice().forEach(function (fn) { fn.apply(null, args); });
    },
    properties: {},
    _post: post
  };
  Object.defineProperty(window, 'engine', { value: engine, writable: false, configurable: false });
  Object.defineProperty(window, 'vl2Receive', { configurable: false, writable: false, value: function (text) {
    var message;
    try { message = JSON.parse(text); } catch (e) { return; }
    if (!message || typeof message !== 'object') return;
    if (message.type === 'internal_promise') {
      var entry = pending[message.id];
      if (!entry) return;
      delete pending[message.id];
      if (message.success) entry.resolve(message.value); else entry.reject(message.value);
    } else if (message.type === 'internal_setProperty') {
      engine.properties[message.name] = message.value;
    } else if (message.type === 'internal_unsetProperty') {
      delete engine.properties[message.name];
    } else if (message.type === 'event' && Array.isArray(message.args)) {
      engine.trigger.apply(null, [String(message.name)].concat(message.args));
    } else if (message.type === 'internal_mouseQuery') {
      var at = document.elementFromPoint(Number(message.x), Number(message.y));
      post({ type: 'internal_mouseOver',
             empty: !at || at === document.documentElement || at === document.body });
    }
  }});
  // Console lines go to the game's log with the caller's file and line.
  ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      var text = Array.prototype.map.call(arguments, String).join(' ');
      var caller = String(new Error().stack || '').split('\n')[1] || '';
      var where = /@?([^@]*):(\d+):\d+$/.exec(caller);
      post({ type: 'internal_console', text: text, source: where ? where[1] : String(location.href),
             line: where ? Number(where[2]) : 0 });
      if (original) original.apply(console, arguments);
    };
  });
  // Focus of editable elements, and the cursor under the mouse.
  var editable = function (node) {
    if (!node || node.nodeType !== 1) return false;
    if (node.isContentEditable || node.tagName === 'TEXTAREA') return true;
    return node.tagName === 'INPUT' &&
      !/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/i.test(node.type);
  };
  document.addEventListener('focusin', function (e) {
    if (editable(e.target)) post({ type: 'internal_focus', focused: true });
  }, true);
  document.addEventListener('focusout', function (e) {
    if (editable(e.target)) post({ type: 'internal_focus', focused: false });
  }, true);
  var cursor = 'auto';
  document.addEventListener('mousemove', function (e) {
    var now = e.target && e.target.nodeType === 1 ? getComputedStyle(e.target).cursor : 'auto';
    if (now !== cursor) { cursor = now; post({ type: 'internal_cursor', cursor: now }); }
  }, true);
})();
)JS";

struct View;

struct System;

// What the coui scheme's handler is given. The web context can outlive the
// system (a page still loading holds it), and a request it delivers later
// on this thread's main context — from the next system's iterations — finds
// the system gone; the hook lives as long as the context.
struct SchemeHook {
    // Null once the system has shut down, which OnCouiRequest tests before it uses anything else.
    System* system = nullptr;
};

// What the opaque TwKitSystem handle points to. Views keep a plain pointer to it, so they must be
// destroyed before Shutdown deletes it.
struct System {
    TwKitSettings settings{};
    // Owned by the web context, which deletes it through the destroy notify given at registration;
    // this pointer only serves to clear the hook.
    SchemeHook* scheme = nullptr;
    std::vector<std::string> hosts;
    WebKitWebContext* context = nullptr;
    // One compiled filter shared by the views; the reference taken when it was saved is dropped in
    // Shutdown.
    WebKitUserContentFilter* filter = nullptr;
    GMainContext* loop = nullptr;
};

using Surface = TwWpeSurface;

}  // namespace

// One off-screen page. The struct belongs to the web view's backend, whose destroy notify deletes
// it; DestroyView only detaches it, so nothing else may delete a view directly.
struct TwKitView {
    System* system = nullptr;
    TwKitViewListener listener{};
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    WebKitWebView* web = nullptr;
    WebKitUserContentManager* content = nullptr;
    // The view's own copy of the last usable frame, so CopySurface works after the web process has
    // its buffer back.
    Surface surface;
    unsigned width = 0, height = 0;
    // Set by DestroyView. The web view can outlive it (a script still
    // running holds it) and go on committing frames; the backend frees the
    // view when the web view goes.
    bool gone = false;
};

// A file request waiting for the game's answer. It holds a reference to WebKit's request, and
// FileRespond or FileFail ends it, so exactly one of them must be called, once.
struct TwKitFileRequest {
    WebKitURISchemeRequest* request;
    std::string address;
};

namespace {

// format must hold exactly one %s. A line longer than 1023 bytes is cut, and a null text prints as
// nothing.
void Log(System* system, int severity, const char* format, const char* text) {
    if (!system->settings.onLog)
        return;
    char line[1024];
    std::snprintf(line, sizeof line, format, text ? text : "");
    system->settings.onLog(system->settings.user, severity, line);
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// coui:// everywhere; https only under the allowed hosts (exact host, then
// the end, a numeric port or a path), or under an allowed origin given whole
// ("scheme://host[:port]", then the end or a path). about:blank is the
// empty page.
bool IsOrigin(const std::string& allowed) { return allowed.find("://") != std::string::npos; }
bool Allowed(const System* system, const char* url) {
    if (!url)
        return false;
    if (StartsWith(url, "coui://") || std::strcmp(url, "about:blank") == 0)
        return true;
    for (const std::string& allowed : system->hosts) {
        if (!IsOrigin(allowed))
            continue;
        if (std::strncmp(url, allowed.c_str(), allowed.size()) != 0)
            continue;
        char next = url[allowed.size()];
        if (next == 0 || next == '/' || next == '?' || next == '#')
            return true;
    }
    if (!StartsWith(url, "https://"))
        return false;
    const char* host = url + 8;
    for (const std::string& allowed : system->hosts) {
        if (IsOrigin(allowed) || std::strncmp(host, allowed.c_str(), allowed.size()) != 0)
            continue;
        const char* next = host + allowed.size();
        // A ':' is a port only when digits follow up to the path: in
        // "store.invalid:x@evil.example" it parts the user from the password
        // and the host is the one after the '@'.
        if (*next == ':') {
            // For "store.invalid:8443/x" the digits end at '/', which passes below;
            // "store.invalid:80@other" ends at '@' and does not.
            const char* port = ++next;
            while (*next >= '0' && *next <= '9')
                ++next;
            if (next == port)
                continue;
        }
        if (*next == 0 || *next == '/' || *next == '?' || *next == '#')
            return true;
    }
    return false;
}
// Blocks every load, then lets coui:// and the allowed hosts through.
std::string FilterRules(const System* system) {
    // The order matters: ignore-previous-rules cancels only the rules before it, so the rule that
    // blocks everything has to come first.
    std::string rules = R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
                        R"({"trigger":{"url-filter":"^coui:"},"action":{"type":"ignore-previous-rules"}})";
    for (const std::string& host : system->hosts) {
        const bool origin = IsOrigin(host);
        std::string pattern = origin ? "^" : "^https://";
        for (char c : host) {
            // The escape is two backslashes because the pattern sits inside a JSON string: "a.b"
            // is written as a\\.b, which JSON reads as a\.b, a literal dot. Without it the dot
            // would match any character. The cast keeps bytes above 127 from reaching isalnum as
            // negative numbers.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                pattern += "\\\\";
            pattern += c;
        }
        // The closing class ends the host, so a longer name that merely begins with it stays
        // blocked. An origin already carries its port, while a bare host may be followed by any
        // numeric one, as in Allowed.
        pattern += origin ? "[/?#]" : "(:[0-9]+)?[/?#]";
        rules += R"(,{"trigger":{"url-filter":")" + pattern + R"("},"action":{"type":"ignore-previous-rules"}})";
    }
    return rules + "]";
}

const char* GuessMime(const std::string& address) {
    static const struct {
        const char* suffix;
        const char* mime;
    } TYPES[] = {{".html", "text/html"}, {".htm", "text/html"},        {".css", "text/css"},
                 {".js", "text/javascript"}, {".json", "application/json"}, {".png", "image/png"},
                 {".jpg", "image/jpeg"},    {".svg", "image/svg+xml"},     {".ttf", "font/ttf"},
                 {".woff", "font/woff"},    {".woff2", "font/woff2"},      {".txt", "text/plain"}};
    std::string path = address.substr(0, address.find_first_of("?#"));
    for (const auto& type : TYPES) {
        size_t length = std::strlen(type.suffix);
        // Compares endings, so ".js" does not catch ".json" whatever the table order. Case counts:
        // "A.PNG" falls through to the generic type.
        if (path.size() >= length && path.compare(path.size() - length, length, type.suffix) == 0)
            return type.mime;
    }
    return "application/octet-stream";
}

// Runs on the main context when a page asks for a coui address, and hands the request to the game.
// The answer may come during the call or in a later frame.
void OnCouiRequest(WebKitURISchemeRequest* request, gpointer data) {
    System* system = static_cast<SchemeHook*>(data)->system;
    // The extra reference keeps WebKit's request alive until the answer, after this callback has
    // returned.
    auto* read = new TwKitFileRequest{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                      webkit_uri_scheme_request_get_uri(request)};
    // With nobody to answer, the request is failed here; left open, it would keep the page's load
    // waiting.
    if (!system || !system->settings.onFileRead) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, system ? "no file handler" : "shut down");
        webkit_uri_scheme_request_finish_error(read->request, error);
        g_error_free(error);
        g_object_unref(read->request);
        delete read;
        return;
    }
    // The address text belongs to read and dies with the answer, so a handler that answers later
    // may use it until then but not beyond.
    system->settings.onFileRead(system->settings.user, read->address.c_str(), read);
}

void FileRespond(TwKitFileRequest* read, const void* data, size_t size, const char* mime) {
    // g_bytes_new copies the data, so the caller may free its buffer as soon as this returns.
    GBytes* bytes = g_bytes_new(data, size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    // A type given by the game wins; otherwise the address's ending decides.
    webkit_uri_scheme_response_set_content_type(response, mime ? mime : GuessMime(read->address));
    // coui pages fetch each other's files.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    // The response takes ownership of the headers, so they are not freed below with the rest.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(read->request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    // Drops the reference taken in OnCouiRequest; read must not be used after this call.
    g_object_unref(read->request);
    delete read;
}

// The other way to end a request. The page sees "not found" whatever the game's reason was.
void FileFail(TwKitFileRequest* read) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(read->request, error);
    g_error_free(error);
    g_object_unref(read->request);
    delete read;
}

// Finishes the save that Initialize is waiting for. The flag is set on failure too, with a null
// filter, or the wait would never end.
void OnFilterSaved(GObject* store, GAsyncResult* result, gpointer data) {
    auto* out = static_cast<std::pair<bool, WebKitUserContentFilter*>*>(data);
    GError* error = nullptr;
    out->second = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error)
        g_error_free(error);
    out->first = true;
}

TwKitSystem* Initialize(const TwKitSettings* settings) {
    // Loading the backend is done once per process, not per system. After a failure the flag stays
    // false and the next Initialize tries again.
    static bool s_loaded = false;
    if (!s_loaded) {
        if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1") || !wpe_fdo_initialize_shm()) {
            // Called directly because no System exists yet for Log to use.
            if (settings->onLog)
                settings->onLog(settings->user, TW_KIT_LOG_ERROR, "WebKit: the FDO backend cannot start");
            return nullptr;
        }
        s_loaded = true;
    }
    auto* system = new System;
    system->settings = *settings;
    for (unsigned i = 0; i < settings->allowedHostCount; ++i)
        system->hosts.emplace_back(settings->allowedHosts[i]);
    // Callbacks come through the calling thread's main context, which
    // Update iterates; every later call comes from the same thread.
    system->loop = g_main_context_ref_thread_default();

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", settings->dataFolder, "base-cache-directory", settings->cacheFolder, nullptr);
    system->context = webkit_web_context_new_with_website_data_manager(data);
    // The context holds its own reference to the data manager.
    g_object_unref(data);
    webkit_web_context_set_cache_model(system->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    system->scheme = new SchemeHook{system};
    webkit_web_context_register_uri_scheme(system->context, "coui", OnCouiRequest, system->scheme,
                                           [](gpointer hook) { delete static_cast<SchemeHook*>(hook); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(system->context);
    // Registered as secure so that coui pages count as a secure context.
    webkit_security_manager_register_uri_scheme_as_secure(security, "coui");
    // Lets coui addresses take part in cross-origin requests; the header added in FileRespond then
    // grants them.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "coui");

    // The content filter is compiled once into the cache folder.
    std::string folder = std::string(settings->cacheFolder) + "/filters";
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    std::string rules = FilterRules(system);
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    // Lives on this stack frame while OnFilterSaved writes to it, so the function may not return
    // before the callback has run.
    std::pair<bool, WebKitUserContentFilter*> saved{false, nullptr};
    // Saved at each start under the same name, replacing the stored filter, so a changed host list
    // takes effect.
    webkit_user_content_filter_store_save(store, "vl2-network", source, nullptr, OnFilterSaved, &saved);
    // TRUE lets each iteration sleep until something is ready. Other sources on this thread's
    // context may run here as well.
    while (!saved.first)
        g_main_context_iteration(system->loop, TRUE);
    g_bytes_unref(source);
    g_object_unref(store);
    system->filter = saved.second;
    // Without the filter a page's subresource loads would go unrestricted, so no system is handed
    // out. The hook is cleared before the context is released, as in Shutdown.
    if (!system->filter) {
        Log(system, TW_KIT_LOG_ERROR, "WebKit: the network filter did not compile%s", "");
        system->scheme->system = nullptr;
        system->scheme = nullptr;
        g_object_unref(system->context);
        g_main_context_unref(system->loop);
        delete system;
        return nullptr;
    }
    return reinterpret_cast<TwKitSystem*>(system);
}

// Page callbacks such as frames, messages and load events reach the game from inside this call.
// FALSE keeps it from waiting, and it returns early once nothing is ready.
void Update(TwKitSystem* handle) {
    System* system = reinterpret_cast<System*>(handle);
    // Bounded: a source that is always ready must not hold the frame.
    for (int i = 0; i < 1000 && g_main_context_iteration(system->loop, FALSE); ++i) {
    }
}

// Destroy the views first: DestroyView still reports the freed surface through the system. A null
// handle is ignored.
void Shutdown(TwKitSystem* handle) {
    System* system = reinterpret_cast<System*>(handle);
    if (!system)
        return;
    webkit_user_content_filter_unref(system->filter);
    // Cleared first: the context's last reference may go in the unref or in
    // the iterations after it, and the hook with it.
    system->scheme->system = nullptr;
    system->scheme = nullptr;
    g_object_unref(system->context);
    // Runs the work that releasing the context has queued; the loop and the system must still
    // exist for it.
    Update(handle);
    g_main_context_unref(system->loop);
    delete system;
}

// ---- Views ----
// A surface's buffer is the kit memory the game is told of.
void CountSurface(System* system, Surface& surface, size_t bytes) {
    // Reports the old size with true, then the new one with false: going from 40000 to 80000 bytes
    // gives (40000, true) and (80000, false). Zero bytes only gives the old block back.
    auto onMemory = system->settings.onMemory;
    if (onMemory && !surface.pixels.empty())
        onMemory(system->settings.user, surface.pixels.size(), true);
    // Swapping with an empty vector really frees the block; resize alone would keep its capacity
    // while the game is told it is gone.
    std::vector<uint8_t>().swap(surface.pixels);
    surface.pixels.resize(bytes);
    if (onMemory && bytes)
        onMemory(system->settings.user, bytes, false);
}

// Takes one frame from the web process: check it, copy it into the view's surface, give the buffer
// back, then tell the listener.
void OnShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer) {
    TwKitView* view = static_cast<TwKitView*>(data);
    if (view->gone) {
        // Even an unwanted frame is released and completed, because the web process waits for both
        // before it goes on drawing.
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(view->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(view->exportable);
        return;
    }
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    // The sizes come from the web process (TwWpeSurface.h keeps the copy
    // within them and the view's).
    const int64_t width = wl_shm_buffer_get_width(shm);
    const int64_t height = wl_shm_buffer_get_height(shm);
    const int64_t stride = wl_shm_buffer_get_stride(shm);
    uint32_t format = wl_shm_buffer_get_format(shm);
    // Both accepted formats take four bytes a pixel; XRGB carries no alpha, which the copy below
    // is told.
    const bool usable = TwWpeBufferUsable(width, height, stride,
                                          format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888);
    if (usable) {
        // Access to the shared memory is bracketed, so that libwayland can handle a pool the web
        // process shrinks during the copy.
        wl_shm_buffer_begin_access(shm);
        const uint8_t* source = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
        Surface& surface = view->surface;
        const size_t bytes = TwWpeSurfaceFit(&surface, width, height, view->width, view->height);
        // The block is replaced only when its size changes, so frames of a steady size allocate
        // nothing.
        if (bytes != surface.pixels.size())
            CountSurface(view->system, surface, bytes);
        TwWpeCopyRows(&surface, source, stride, format == WL_SHM_FORMAT_XRGB8888);
        wl_shm_buffer_end_access(shm);
    }
    // Given back only after the copy, since the web process may draw into it again at once. This
    // also happens for an unusable buffer.
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(view->exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(view->exportable);
    // The listener is called last, so this function has no further use for the view if the
    // listener destroys it.
    if (!usable) {
        if (view->listener.onError)
            view->listener.onError(view->listener.user, TW_KIT_ERROR_SURFACE, "unusable surface");
        return;
    }
    if (view->listener.onDraw)
        view->listener.onDraw(view->listener.user, view->surface.width, view->surface.height);
}

void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    TwKitView* view = static_cast<TwKitView*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // The shim posts JSON text, so anything that is not a string is dropped.
    if (!jsc_value_is_string(value))
        return;
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const char* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty string has no data pointer and is skipped. The text is passed with its size and is
    // valid only during the call.
    if (view->listener.onMessage && text)
        view->listener.onMessage(view->listener.user, text, size);
    g_bytes_unref(bytes);
}

// Applies the address rules to navigations the page starts itself, such as links, redirects and
// scripts; LoadUrl does so for the game's own. TRUE means the decision has been made here, FALSE
// leaves it to WebKit.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    TwKitView* view = static_cast<TwKitView*>(data);
    // Response decisions are of another class, so they must leave before the cast below.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // New windows are refused even for allowed addresses, since a view has only the one surface.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !Allowed(view->system, uri)) {
        Log(view->system, TW_KIT_LOG_WARNING, "WebKit: navigation refused: %s", uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

// Returning null refuses the new view that a page's script asks for.
WebKitWebView* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Passes on only the start (0) and the finish (1). WebKit also sends the finish after a failed
// load, so a 1 does not by itself mean success.
void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    TwKitView* view = static_cast<TwKitView*>(data);
    if (!view->listener.onLoad)
        return;
    if (event == WEBKIT_LOAD_STARTED)
        view->listener.onLoad(view->listener.user, 0, webkit_web_view_get_uri(web));
    else if (event == WEBKIT_LOAD_FINISHED)
        view->listener.onLoad(view->listener.user, 1, webkit_web_view_get_uri(web));
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    TwKitView* view = static_cast<TwKitView*>(data);
    if (view->listener.onError)
        view->listener.onError(view->listener.user, TW_KIT_ERROR_LOAD, error ? error->message : uri);
    // TRUE marks the failure as handled, so WebKit does not load its own error page into the view.
    return TRUE;
}

// The reason is not examined, so an end requested through KillProcess is reported as a crash too.
void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    TwKitView* view = static_cast<TwKitView*>(data);
    if (view->listener.onError)
        view->listener.onError(view->listener.user, TW_KIT_ERROR_PROCESS_CRASHED, "the web process ended");
}

// True means only that the load was begun; its outcome arrives through OnLoadChanged and
// OnLoadFailed. A null address is refused like a forbidden one.
bool LoadUrl(TwKitView* view, const char* url) {
    if (!Allowed(view->system, url)) {
        Log(view->system, TW_KIT_LOG_WARNING, "WebKit: address refused: %s", url);
        if (view->listener.onError)
            view->listener.onError(view->listener.user, TW_KIT_ERROR_REFUSED, "address refused");
        return false;
    }
    webkit_web_view_load_uri(view->web, url);
    return true;
}

// Builds the view from the inside out: the exportable, its backend, the content manager with
// filter and scripts, then the web view that ties them together. The system must outlive the
// view's use by the game.
TwKitView* CreateView(TwKitSystem* handle, unsigned width, unsigned height, const char* url, const char* prologue,
                      const TwKitViewListener* listener) {
    System* system = reinterpret_cast<System*>(handle);
    auto* view = new TwKitView;
    view->system = system;
    view->listener = *listener;
    // A zero size is raised to 1 so the backend never gets an empty surface.
    view->width = width ? width : 1;
    view->height = height ? height : 1;

    // Only the shared-memory slot is filled, matching the shared-memory setup in Initialize.
    // Static, so the table outlives the views that use it.
    static const wpe_view_backend_exportable_fdo_client CLIENT = {nullptr, nullptr, OnShmBuffer, nullptr, nullptr};
    view->exportable = wpe_view_backend_exportable_fdo_create(&CLIENT, view, view->width, view->height);
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(view->exportable);
    // No real window reports these states, and without them the page would be treated as hidden
    // and its drawing held back.
    wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                     wpe_view_activity_state_in_window);
    // The backend goes when the web view is finalized, and the view with it.
    WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(
        backend,
        [](gpointer data) {
            TwKitView* owned = static_cast<TwKitView*>(data);
            // The exportable goes first, because its callbacks are given the view as their data.
            wpe_view_backend_exportable_fdo_destroy(owned->exportable);
            delete owned;
        },
        view);

    view->content = webkit_user_content_manager_new();
    webkit_user_content_manager_add_filter(view->content, system->filter);
    std::string script = SHIM;
    // Appended to the shim in one script, so the prologue can already use window.engine.
    if (prologue)
        script += prologue;
    // Injected before the page's own scripts run, and into the top frame only: embedded frames get
    // no engine object.
    WebKitUserScript* user = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(view->content, user);
    webkit_user_script_unref(user);
    // Connected before the handler is registered, so no message can arrive unheard. The name must
    // match messageHandlers.vl2 in the shim.
    g_signal_connect(view->content, "script-message-received::vl2", G_CALLBACK(OnScriptMessage), view);
    webkit_user_content_manager_register_script_message_handler(view->content, "vl2");

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);

    // The backend, context and content manager can only be set at construction, hence g_object_new
    // with properties. The reference it returns is the one DestroyView drops.
    view->web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context",
                                             system->context, "user-content-manager", view->content, "settings",
                                             settings, nullptr));
    g_object_unref(settings);
    // Zero alpha: whatever the page leaves unpainted stays transparent in the copied surface.
    WebKitColor clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view->web, &clear);
    g_signal_connect(view->web, "decide-policy", G_CALLBACK(OnDecidePolicy), view);
    g_signal_connect(view->web, "create", G_CALLBACK(OnCreate), view);
    g_signal_connect(view->web, "load-changed", G_CALLBACK(OnLoadChanged), view);
    g_signal_connect(view->web, "load-failed", G_CALLBACK(OnLoadFailed), view);
    g_signal_connect(view->web, "web-process-terminated", G_CALLBACK(OnTerminated), view);
    // Comes after the signals are connected, so the policy check and the start event cover the
    // first load. A refused address still gives a view, and the listener hears the error before
    // CreateView returns.
    if (url)
        LoadUrl(view, url);
    return view;
}

void DestroyView(TwKitView* view) {
    if (!view)
        return;
    // Signals are cut first, so nothing raised during the teardown reaches a listener the game may
    // already have dropped.
    g_signal_handlers_disconnect_by_data(view->web, view);
    g_signal_handlers_disconnect_by_data(view->content, view);
    webkit_user_content_manager_unregister_script_message_handler(view->content, "vl2");
    view->listener = {};
    view->gone = true;
    // The pixels are given back now, since the struct itself may live on for as long as the web
    // view does.
    CountSurface(view->system, view->surface, 0);
    // Held in a local because the unref of the web view may delete view, after which its members
    // cannot be read.
    WebKitUserContentManager* content = view->content;
    view->content = nullptr;
    // Often the last reference: the backend's notify then frees the view.
    g_object_unref(view->web);
    g_object_unref(content);
}

void Reload(TwKitView* view) { webkit_web_view_reload(view->web); }

// Only the wanted size changes here. The surface keeps the old frame until OnShmBuffer copies the
// next one, so CopySurface may still deliver the former size.
void Resize(TwKitView* view, unsigned width, unsigned height) {
    view->width = width ? width : 1;
    view->height = height ? height : 1;
    wpe_view_backend_dispatch_set_size(wpe_view_backend_exportable_fdo_get_view_backend(view->exportable), view->width,
                                       view->height);
}

// Microseconds to milliseconds; the 32-bit result wraps after about 49.7 days, so only differences
// between event times mean anything.
uint32_t Now() { return static_cast<uint32_t>(g_get_monotonic_time() / 1000); }

// The wheel goes out as an axis event and everything else as a pointer event.
void MouseEvent(TwKitView* view, const TwKitMouse* mouse) {
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(view->exportable);
    if (mouse->kind == TW_KIT_MOUSE_WHEEL) {
        wpe_input_axis_event event{wpe_input_axis_event_type_motion, Now(), mouse->x, mouse->y, 0,
                                   mouse->wheelDelta, mouse->modifiers};
        wpe_view_backend_dispatch_axis_event(backend, &event);
        return;
    }
    wpe_input_pointer_event event{};
    event.type = mouse->kind == TW_KIT_MOUSE_MOVE ? wpe_input_pointer_event_type_motion
                                                   : wpe_input_pointer_event_type_button;
    event.time = Now();
    event.x = mouse->x;
    event.y = mouse->y;
    event.button = static_cast<uint32_t>(mouse->button);
    // Only a press sets 1; releases and moves send 0.
    event.state = mouse->kind == TW_KIT_MOUSE_DOWN ? 1 : 0;
    event.modifiers = mouse->modifiers;
    wpe_view_backend_dispatch_pointer_event(backend, &event);
}

void KeyEvent(TwKitView* view, const TwKitKey* key) {
    // Filled by position, so the values must follow the struct's order. The hardware key code is 0
    // because the game supplies only the keysym.
    wpe_input_keyboard_event event{Now(), key->keysym, 0, key->kind == TW_KIT_KEY_DOWN, key->modifiers};
    wpe_view_backend_dispatch_keyboard_event(wpe_view_backend_exportable_fdo_get_view_backend(view->exportable), &event);
}

void RunScript(TwKitView* view, const char* script) {
    // Runs asynchronously with no completion callback, so results and script errors are not
    // reported here.
    webkit_web_view_run_javascript(view->web, script, nullptr, nullptr, nullptr);
}

bool CopySurface(TwKitView* view, uint8_t* pixels, unsigned stride, unsigned width, unsigned height) {
    const Surface& surface = view->surface;
    // Nothing to copy until the first usable frame has arrived.
    if (surface.pixels.empty())
        return false;
    // Clipped to the smaller of both sizes: an 800x600 surface copied into 1024x512 gives 512 rows
    // of 3200 bytes, and the rest of the target is left as it was. stride must be at least the
    // bytes copied per row.
    unsigned rows = height < surface.height ? height : surface.height;
    unsigned columns = width < surface.width ? width : surface.width;
    for (unsigned y = 0; y < rows; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * stride,
                    surface.pixels.data() + static_cast<size_t>(y) * surface.stride, static_cast<size_t>(columns) * 4);
    return true;
}

void KillProcess(TwKitView* view) { webkit_web_view_terminate_web_process(view->web); }

// Filled by position in the order TwKitOps declares. Entries of the same signature, such as Reload
// and KillProcess, could be swapped without a compile error.
constexpr TwKitOps OPS = {TW_KIT_VERSION, sizeof(TwKitOps), Initialize, Shutdown,  Update,     CreateView,
                          DestroyView,    LoadUrl,          Reload,     Resize,    MouseEvent, KeyEvent,
                          RunScript,      CopySurface,      KillProcess, FileRespond, FileFail};

}  // namespace

// Exported under its plain C name so it can be looked up by that name. Any version but the exact
// one gets null, which keeps a caller from using a table of another layout; the table is static
// and is never freed.
extern "C" __attribute__((visibility("default"))) const TwKitOps* TwKitGetOps(uint32_t version) {
    return version == TW_KIT_VERSION ? &OPS : nullptr;
}
