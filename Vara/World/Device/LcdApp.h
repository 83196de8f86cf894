#pragma once
// The keyboard display application: the connection to the display manager
// (a service outside the program that owns the keyboards' displays), its two
// outputs (monochrome 160 x 43, colour 320 x 240) with their pages, the
// manager's notifications and button changes, which arrive on the manager's
// thread and are handed to the client thread through a locked queue, and a
// per-frame push of the shown pages.
//
// The manager is reached through a table of operations that a binder hands
// out. The program has no binder of its own on Linux, where no display
// manager exists: binding then fails (1722) and the application does not
// start. Nothing is ever loaded from a path found at run time; tests install
// a binder of their own.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Vara/World/Device/LcdControls.h"

namespace Device {

// The manager's results (system error codes).
constexpr uint32_t LCD_OK = 0;
constexpr uint32_t LCD_ERROR_ALREADY_INITIALIZED = 1247;
constexpr uint32_t LCD_ERROR_SERVICE_UNAVAILABLE = 1722;
constexpr uint32_t LCD_ERROR_NOT_INITIALIZED = 1062;
constexpr uint32_t LCD_ERROR_NOT_FOREGROUND = 1728;
constexpr uint32_t LCD_ERROR_FAIL = 0x80004005u;

constexpr int LCD_INVALID = -1;
constexpr int LCD_KIND_MONO = 0;
constexpr int LCD_KIND_COLOR = 1;
constexpr int LCD_KINDS_BOTH = 2;
constexpr uint32_t LCD_PRIORITY_NORMAL = 128;

// Manager notifications.
constexpr uint32_t LCD_NOTIFY_DEVICE_ARRIVAL = 1;
constexpr uint32_t LCD_NOTIFY_DEVICE_REMOVAL = 2;
constexpr uint32_t LCD_NOTIFY_CLOSE_CONNECTION = 3;
constexpr uint32_t LCD_NOTIFY_APPLET_DISABLED = 4;
constexpr uint32_t LCD_NOTIFY_APPLET_ENABLED = 5;

// Button bits: monochrome 1, 2, 4, 8; colour left, right, OK, cancel, up,
// down, menu.
constexpr uint32_t LCD_BUTTON_LEFT = 0x100;
constexpr uint32_t LCD_BUTTON_RIGHT = 0x200;
constexpr uint32_t LCD_BUTTON_OK = 0x400;
constexpr uint32_t LCD_BUTTON_CANCEL = 0x800;
constexpr uint32_t LCD_BUTTON_UP = 0x1000;
constexpr uint32_t LCD_BUTTON_DOWN = 0x2000;
constexpr uint32_t LCD_BUTTON_MENU = 0x4000;

struct LcdSoftButtonSink {
    uint32_t (*callback)(int device, uint32_t buttons, void* context) = nullptr;
    void* context = nullptr;
};
struct LcdNotificationSink {
    uint32_t (*callback)(int connection, void* context, uint32_t code, uint32_t param) = nullptr;
    void* context = nullptr;
};
struct LcdConfigureSink {
    uint32_t (*callback)(int connection, void* context) = nullptr;
    void* context = nullptr;
};
struct LcdConnectContext {
    const char16_t* friendlyName = nullptr;
    bool persistent = false;
    bool autoStart = false;
    LcdConfigureSink configure;
    uint32_t capabilities = 0;  // bit 1 monochrome, bit 2 colour
    LcdNotificationSink notify;
};
struct LcdBitmapRecord {
    uint32_t format = 0;  // LCD_FORMAT_*
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
    size_t bytes = 0;
};

// The manager's operations (in the order of its table: initialise 0,
// de-initialise 1, connect 4, disconnect 6, close 11, update bitmap 13,
// foreground 24, open by kind 26).
struct LcdManagerOps {
    uint32_t (*Init)();
    uint32_t (*DeInit)();
    uint32_t (*Connect)(LcdConnectContext* context, int* connection);
    uint32_t (*Disconnect)(int connection);
    uint32_t (*Close)(int device);
    uint32_t (*UpdateBitmap)(int device, const LcdBitmapRecord* bitmap, uint32_t priority);
    uint32_t (*SetAsLcdForeground)(int device, bool foreground);
    uint32_t (*OpenByType)(int connection, int kind, const LcdSoftButtonSink* sink, int* device);
};

// Hands out the manager's table, or null when no manager is installed.
using LcdManagerBinder = const LcdManagerOps* (*)();
// Null restores the program's own (none on Linux).
void LcdSetManagerBinder(LcdManagerBinder binder);
// Binding attempts made in the process (each asks the binder once).
unsigned LcdBindAttempts();
bool LcdIsBound();

class LcdConnection;

// One display kind's output: its pages, the page shown and the surface.
class LcdOutput {
public:
    LcdOutput(int kind);
    int Kind() const { return m_kind; }
    bool IsOpen() const { return m_device != LCD_INVALID; }
    int Device() const { return m_device; }
    LcdSurface& Surface() { return m_surface; }
    std::vector<std::unique_ptr<LcdPage>>& Pages() { return m_pages; }
    int ShownPage() const { return m_shown; }
    void SetShownPage(int page) { m_shown = page; }
    void SetPriority(uint32_t priority) { m_priority = priority; }

private:
    friend class LcdConnection;
    int m_kind;
    int m_device = LCD_INVALID;
    int m_shown = -1;
    uint32_t m_priority = LCD_PRIORITY_NORMAL;
    LcdSurface m_surface;
    std::vector<std::unique_ptr<LcdPage>> m_pages;
    uint32_t m_previousButtons = 0;
    bool m_foreground = false;
    bool m_shouldOpen = false;
    const LcdSoftButtonSink* m_openSink = nullptr;
};

class LcdConnection {
public:
    LcdConnection();
    ~LcdConnection();
    // Makes the outputs, binds the manager and connects; an error code.
    uint32_t Initialize(const LcdConnectContext& context, const LcdSoftButtonSink* sink);
    void Shutdown();
    bool IsConnected() const { return m_connection != LCD_INVALID; }
    // Drains the events; with draw, also sends the shown pages.
    void Update(bool draw, uint32_t tick);
    LcdOutput* Output(int kind) { return kind == LCD_KIND_MONO ? m_mono.get() : m_color.get(); }
    void SetForeground(bool foreground);

private:
    struct Event {
        int kind;  // 0 buttons, 2 notification
        uint32_t a, b;
    };
    static uint32_t OnNotify(int connection, void* context, uint32_t code, uint32_t param);
    static uint32_t OnButtons(int device, uint32_t buttons, void* context);
    void Queue(const Event& event);
    void Handle(const Event& event);
    uint32_t Connect();
    void Disconnect();
    void Open(LcdOutput* output);
    void Close(LcdOutput* output);
    void SendFrame(LcdOutput* output, uint32_t tick);

    int m_connection = LCD_INVALID;
    bool m_bound = false;
    std::unique_ptr<LcdOutput> m_mono;
    std::unique_ptr<LcdOutput> m_color;
    LcdConnectContext m_context;
    LcdSoftButtonSink m_ownSink;
    const LcdSoftButtonSink* m_sink = nullptr;
    std::mutex m_lock;
    std::deque<Event> m_events;
};

class LcdApp {
public:
    LcdApp();
    virtual ~LcdApp();
    // False (and not connected) when the manager cannot be reached.
    bool Initialize(const char16_t* name, int kinds, bool autoStart, bool persistent, LcdConfigureSink configure,
                    const LcdSoftButtonSink* sink);
    bool IsConnected() const { return m_connected; }
    void SelectDevice(int kind) { m_selected = kind; }
    int AddNewPage();
    bool ModifyControlsOnPage(int page);
    bool ShowPage(int page);
    int GetShownPage() const;
    LcdBitmap* AddBitmap(int w, int h);
    LcdText* AddText(int kind, int sizeClass, uint32_t alignment, int width, int lines, int weight);
    static bool SetOrigin(LcdControl* control, int x, int y);
    static bool SetBitmap(LcdBitmap* bitmap, const LcdImage* image, float zoom);
    static bool SetText(LcdText* text, const std::u16string& value);
    void SetAsForeground(bool foreground);
    bool ButtonTriggered(int button) const;
    // Events, drawing and sending, then the new button state.
    void Update();
    // Events only, then the new button state.
    void ReadSoftButtons();
    LcdOutput* Output(int kind) { return m_connection ? m_connection->Output(kind) : nullptr; }
    // The page of the selected kind that receives new controls.
    LcdPage* TargetPage();

private:
    static uint32_t OnButtons(int device, uint32_t buttons, void* context);
    void TakeButtons();
    LcdOutput* Selected() { return Output(m_selected); }

    std::u16string m_name;
    std::unique_ptr<LcdConnection> m_connection;
    int m_kinds = LCD_KINDS_BOTH;
    int m_target[2] = {-1, -1};
    bool m_connected = false;
    std::mutex m_lock;
    uint32_t m_sinkButtons = 0;
    uint32_t m_previousButtons = 0;
    uint32_t m_currentButtons = 0;
    LcdSoftButtonSink m_sink;
    int m_selected = LCD_KIND_MONO;
};

}  // namespace Device
