#pragma once
// The HTML page kit's face: one versioned table of plain C operations that
// the kit module (vl2-webkit.so, built from Engine/TolmWeb/Wpe) exports.
// Nothing here names a GLib or WebKit type, so the rest of the program
// neither includes nor links the browser engine; a machine without the
// module runs the stub.
//
// Everything is called on one thread, the client's. Callbacks arrive only
// from inside Update: the kit iterates that thread's main loop there.
// Texts are UTF-8 and zero-terminated unless a length is given.

#include <cstddef>
#include <cstdint>

extern "C" {

#define TW_KIT_ENTRY "TwKitGetOps"
#define TW_KIT_FILE_NAME u"vl2-webkit.so"
constexpr uint32_t TW_KIT_VERSION = 1;

struct TwKitSystem;
struct TwKitView;
struct TwKitFileRequest;

// Log severities 0 (trace) to 5 (error); 4 is a failed assertion.
enum TwKitSeverity : int {
    TW_KIT_LOG_TRACE = 0,
    TW_KIT_LOG_DEBUG = 1,
    TW_KIT_LOG_INFO = 2,
    TW_KIT_LOG_WARNING = 3,
    TW_KIT_LOG_ASSERT = 4,
    TW_KIT_LOG_ERROR = 5,
};

// View error codes 0 to 11.
enum TwKitViewError : int {
    TW_KIT_ERROR_NONE = 0,
    TW_KIT_ERROR_LOAD = 1,
    TW_KIT_ERROR_REFUSED = 2,
    TW_KIT_ERROR_SURFACE = 3,
    TW_KIT_ERROR_PROCESS_CRASHED = 10,
    TW_KIT_ERROR_MAX = 11,
};

struct TwKitSettings {
    // Folders of the kit's own data (cookies, local storage) and its cache.
    const char* dataFolder;
    const char* cacheFolder;
    // Hosts whose https addresses pages may reach besides coui://; an entry
    // with a scheme ("http://127.0.0.1:8080") allows that origin alone.
    const char* const* allowedHosts;
    unsigned allowedHostCount;

    void* user;
    // A coui:// read: answered (now or in a later update) by exactly one of
    // FileRespond and FileFail.
    void (*onFileRead)(void* user, const char* address, TwKitFileRequest* request);
    void (*onLog)(void* user, int severity, const char* text);
    // The kit's own buffers (drawn surfaces): one block of the size made or
    // freed. Any thread.
    void (*onMemory)(void* user, size_t bytes, bool freed);
};

struct TwKitViewListener {
    void* user;
    // A page message from the shim: one JSON text (untrusted).
    void (*onMessage)(void* user, const char* json, size_t length);
    // 0 started, 1 finished.
    void (*onLoad)(void* user, int state, const char* url);
    void (*onError)(void* user, int code, const char* text);
    // A new surface is ready for CopySurface.
    void (*onDraw)(void* user, unsigned width, unsigned height);
};

// Mouse event kinds and buttons.
enum TwKitMouseKind : int { TW_KIT_MOUSE_MOVE = 0, TW_KIT_MOUSE_DOWN = 1, TW_KIT_MOUSE_UP = 2, TW_KIT_MOUSE_WHEEL = 3 };
struct TwKitMouse {
    int kind;
    int button;  // 1 left, 2 right, 3 middle
    int x, y;
    uint32_t modifiers;
    int wheelDelta;
};

// Keys as XKB keysyms; text for character events.
enum TwKitKeyKind : int { TW_KIT_KEY_DOWN = 0, TW_KIT_KEY_UP = 1 };
struct TwKitKey {
    int kind;
    uint32_t keysym;
    uint32_t modifiers;
};

struct TwKitOps {
    uint32_t version;
    uint32_t size;  // sizeof(TwKitOps) of the module

    // Null when the engine cannot start (logged through settings.onLog).
    TwKitSystem* (*Initialize)(const TwKitSettings* settings);
    void (*Shutdown)(TwKitSystem* system);
    // Runs the thread's main loop until nothing is pending.
    void (*Update)(TwKitSystem* system);

    // The prologue runs at document start of every page after the shim.
    // A url outside coui:// and the allowed hosts is refused (error 2).
    TwKitView* (*CreateView)(TwKitSystem* system, unsigned width, unsigned height, const char* url,
                             const char* prologue, const TwKitViewListener* listener);
    void (*DestroyView)(TwKitView* view);
    // False when the address is refused.
    bool (*LoadUrl)(TwKitView* view, const char* url);
    void (*Reload)(TwKitView* view);
    void (*Resize)(TwKitView* view, unsigned width, unsigned height);
    void (*MouseEvent)(TwKitView* view, const TwKitMouse* mouse);
    void (*KeyEvent)(TwKitView* view, const TwKitKey* key);
    // Script text of the game's own (never page or game text spliced in).
    void (*RunScript)(TwKitView* view, const char* script);
    // Copies the latest surface as 32-bit ARGB (premultiplied, B G R A in
    // memory) into a buffer of width x height at the given stride; only
    // what both sizes cover is written. False when no surface arrived yet.
    bool (*CopySurface)(TwKitView* view, uint8_t* pixels, unsigned stride, unsigned width, unsigned height);
    // Ends the web process of the view (tests of a crash).
    void (*KillProcess)(TwKitView* view);

    void (*FileRespond)(TwKitFileRequest* request, const void* data, size_t size, const char* mimeType);
    void (*FileFail)(TwKitFileRequest* request);
};

using TwKitGetOpsFn = const TwKitOps* (*)(uint32_t version);
}
