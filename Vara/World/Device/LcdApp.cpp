/*
 * Carries pages of controls to the display manager and brings its events back. LcdApp builds the
 * pages and owns one LcdConnection, which holds the outputs and shares a process-wide, counted
 * binding to the manager's table. Callbacks only store what they are told under a lock; the
 * client's regular update drains the queue, opens or closes displays and then draws. Initialize
 * must succeed first, and a kind and page must be selected before controls are added.
 */
#include "Vara/World/Device/LcdApp.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Core/Platform/Common/Time.h"

namespace Device {

namespace {

// The program installs no display manager on Linux.
const LcdManagerOps* NoManager() { return nullptr; }

LcdManagerBinder s_binder = nullptr;
const LcdManagerOps* s_ops = nullptr;  // while bound
unsigned s_bindAttempts = 0;
// The first connection binds and the last one to shut down unbinds; those between share s_ops.
int s_connections = 0;  // connections that hold the binding

uint32_t Bind() {
    if (s_ops)
        return LCD_ERROR_ALREADY_INITIALIZED;
    // Counted before the binder is asked, so failed attempts count too.
    ++s_bindAttempts;
    const LcdManagerOps* ops = (s_binder ? s_binder : NoManager)();
    if (!ops || !ops->Init)
        return LCD_ERROR_SERVICE_UNAVAILABLE;
    const uint32_t result = ops->Init();
    if (result != LCD_OK)
        return result;
    // Stored only after Init succeeded, so a non-null s_ops means an initialised manager, which is
    // what LcdIsBound reports.
    s_ops = ops;
    return LCD_OK;
}

void Unbind() {
    if (s_ops && s_ops->DeInit)
        s_ops->DeInit();
    s_ops = nullptr;
}

// The sizes of texts by size class: font points, line height and the
// vertical offset, for the colour and the monochrome display.
struct TextSize {
    int points, lineHeight, offset, weight;
};
TextSize SizeFor(bool color, int sizeClass) {
    static const TextSize COLOR[5] = {{8, 14, 0, 0}, {12, 19, 0, 0}, {16, 24, -1, 0}, {24, 37, 0, 0}, {16, 24, -1, 0}};
    static const TextSize MONO[5] = {{7, 12, -3, 400}, {7, 12, -3, 400}, {8, 13, -1, 400}, {12, 20, -2, 700},
                                     {8, 13, -1, 400}};
    // Classes outside 0 to 3 take the last row, which equals class 2: class 7 in colour gives 16
    // points, a line height of 24 and an offset of -1.
    const int i = sizeClass >= 0 && sizeClass <= 3 ? sizeClass : 4;
    return color ? COLOR[i] : MONO[i];
}

}  // namespace

void LcdSetManagerBinder(LcdManagerBinder binder) { s_binder = binder; }
unsigned LcdBindAttempts() { return s_bindAttempts; }
bool LcdIsBound() { return s_ops != nullptr; }

LcdOutput::LcdOutput(int kind)
    : m_kind(kind),
      m_surface(kind == LCD_KIND_MONO ? LCD_MONO_WIDTH : LCD_COLOR_WIDTH,
                kind == LCD_KIND_MONO ? LCD_MONO_HEIGHT : LCD_COLOR_HEIGHT, kind != LCD_KIND_MONO) {}

// The callbacks get this object as a raw pointer. The mutex member prevents copying and moving, so
// the address holds for the object's lifetime.
LcdConnection::LcdConnection() {
    m_ownSink.callback = &OnButtons;
    m_ownSink.context = this;
}

LcdConnection::~LcdConnection() { Shutdown(); }

// Reports an error only when binding fails. A failed Connect still returns LCD_OK, because m_bound
// is set by then and each later Update tries to connect again.
uint32_t LcdConnection::Initialize(const LcdConnectContext& context, const LcdSoftButtonSink* sink) {
    // Capabilities of 0 count as monochrome; 3 makes both outputs and 2 the colour one alone.
    if (context.capabilities == 0 || (context.capabilities & 1))
        m_mono = std::make_unique<LcdOutput>(LCD_KIND_MONO);
    if (context.capabilities & 2)
        m_color = std::make_unique<LcdOutput>(LCD_KIND_COLOR);
    if (s_connections++ == 0) {
        const uint32_t bound = Bind();
        if (bound != LCD_OK) {
            // Takes the count back so that the next Initialize binds afresh. m_bound is still
            // false, so Shutdown will not lower the count a second time.
            --s_connections;
            return bound;
        }
    }
    m_bound = true;
    // Copies the name's pointer, not its text, so the caller's string must outlive the connection;
    // LcdApp keeps it in m_name.
    m_context = context;
    // Arrival notices are what first open an output, and they reach Handle only through OnNotify.
    // LcdApp leaves this sink empty and so gets it.
    if (!m_context.notify.callback) {
        m_context.notify.callback = &OnNotify;
        m_context.notify.context = this;
    }
    // The sink is kept by address and handed over again at every Open, so it must live as long as
    // the connection.
    m_sink = sink && sink->callback ? sink : &m_ownSink;
    const uint32_t result = Connect();
    if (result == LCD_OK) {
        // Arrivals come in on the manager's thread; the pause leaves time for them to be queued
        // before the first Update drains them. The caller is blocked meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Update(true, TimeGetMs());
    }
    return LCD_OK;
}

void LcdConnection::Shutdown() {
    if (!m_bound)
        return;
    // Must come before Unbind, since closing the devices and the connection still needs s_ops. A
    // second Shutdown stops at m_bound.
    Disconnect();
    m_bound = false;
    if (--s_connections == 0)
        Unbind();
}

uint32_t LcdConnection::Connect() {
    Disconnect();
    if (!s_ops)
        return LCD_ERROR_NOT_INITIALIZED;
    // The handle goes into m_connection only on success, so after a failure the connection still
    // reads as LCD_INVALID and Update knows to retry.
    int handle = LCD_INVALID;
    const uint32_t result = s_ops->Connect(&m_context, &handle);
    if (result != LCD_OK)
        return result;
    m_connection = handle;
    return LCD_OK;
}

void LcdConnection::Disconnect() {
    // Devices are closed before the connection they were opened on is given up.
    Close(m_mono.get());
    Close(m_color.get());
    if (m_connection != LCD_INVALID && s_ops)
        s_ops->Disconnect(m_connection);
    m_connection = LCD_INVALID;
}

// Opens the output's display and sends its page at once. If the manager refuses, the output stays
// closed; m_shouldOpen is set by the first success, and from then on drawing updates reopen the
// output by themselves.
void LcdConnection::Open(LcdOutput* output) {
    if (!output || !s_ops)
        return;
    Close(output);
    int device = LCD_INVALID;
    if (s_ops->OpenByType(m_connection, output->m_kind, m_sink, &device) != LCD_OK)
        return;
    output->m_device = device;
    output->m_shouldOpen = true;
    output->m_openSink = m_sink;
    // The new device handle knows nothing of an earlier SetForeground, so the remembered wish is
    // applied again.
    s_ops->SetAsLcdForeground(device, output->m_foreground);
    // A display attached again shows the page it showed.
    SendFrame(output, TimeGetMs());
}

void LcdConnection::Close(LcdOutput* output) {
    if (!output || output->m_device == LCD_INVALID)
        return;
    if (s_ops)
        s_ops->Close(output->m_device);
    // Only the handle is dropped. Pages, shown page and m_shouldOpen stay, so a reopened output
    // carries on where it was.
    output->m_device = LCD_INVALID;
}

void LcdConnection::SetForeground(bool foreground) {
    for (LcdOutput* output : {m_mono.get(), m_color.get()})
        if (output) {
            // Remembered even while the display is closed; Open passes it on later.
            output->m_foreground = foreground;
            if (output->IsOpen() && s_ops)
                s_ops->SetAsLcdForeground(output->m_device, foreground);
        }
}

// Runs on the manager's thread, so it only queues: the code goes in a and the parameter, read
// later as the display kind, in b.
uint32_t LcdConnection::OnNotify(int, void* context, uint32_t code, uint32_t param) {
    static_cast<LcdConnection*>(context)->Queue({2, code, param});
    return 0;
}

// Reached only when Initialize was given no usable sink. LcdApp passes one of its own and works
// from button masks instead.
uint32_t LcdConnection::OnButtons(int device, uint32_t buttons, void* context) {
    static_cast<LcdConnection*>(context)->Queue({0, static_cast<uint32_t>(device), buttons});
    return 0;
}

void LcdConnection::Queue(const Event& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(event);
}

void LcdConnection::Handle(const Event& event) {
    if (event.kind == 0) {
        for (LcdOutput* output : {m_mono.get(), m_color.get()})
            if (output && output->m_device == static_cast<int>(event.a)) {
                // The exclusive or leaves just the buttons that changed: from 5 to 6 it gives 3,
                // so bit 1 goes up, bit 2 goes down, and bit 4, still held, is not reported.
                const uint32_t changed = output->m_previousButtons ^ event.b;
                LcdPage* page = output->m_shown >= 0 && output->m_shown < static_cast<int>(output->m_pages.size())
                                    ? output->m_pages[output->m_shown].get()
                                    : nullptr;
                // Shifting the top bit out makes bit 0, which ends the loop after 32 turns.
                for (uint32_t bit = 1; bit && page; bit <<= 1)
                    if (changed & bit) {
                        if (event.b & bit)
                            page->ButtonDown(bit);
                        else
                            page->ButtonUp(bit);
                    }
                // Kept even when no page is shown, so a page shown later gets no press for a
                // button that was already down.
                output->m_previousButtons = event.b;
            }
        return;
    }
    // An unknown kind gives null, which both Open and Close accept.
    LcdOutput* output = event.b == LCD_KIND_MONO ? m_mono.get() : event.b == LCD_KIND_COLOR ? m_color.get() : nullptr;
    switch (event.a) {
    case LCD_NOTIFY_DEVICE_ARRIVAL:
        Open(output);
        break;
    case LCD_NOTIFY_DEVICE_REMOVAL:
        Close(output);
        break;
    case LCD_NOTIFY_CLOSE_CONNECTION:
        // Closes both outputs as well; the next Update finds no connection and tries to make a new
        // one.
        Disconnect();
        break;
    default:  // the applet's enabling and disabling change nothing here
        break;
    }
}

// Updates the shown page, replaces it if it has expired, then draws and sends it. The callers
// ensure that the device is open.
void LcdConnection::SendFrame(LcdOutput* output, uint32_t tick) {
    if (output->m_shown < 0 || output->m_shown >= static_cast<int>(output->m_pages.size()))
        return;
    LcdPage* page = output->m_pages[output->m_shown].get();
    page->Update(tick);
    if (page->IsExpired()) {
        // The first unexpired page by index takes over, and m_shown moves to it for good: if pages
        // 0 and 2 have expired, page 1 is shown.
        int next = -1;
        for (size_t i = 0; i < output->m_pages.size() && next < 0; ++i)
            if (!output->m_pages[i]->IsExpired())
                next = static_cast<int>(i);
        output->m_shown = next;
        if (next < 0) {
            // With no page left, a cleared surface is sent once. m_shown is now -1, so later
            // frames return at the top until a page is shown again.
            output->m_surface.Clear();
            LcdBitmapRecord empty{output->m_surface.Format(), output->m_surface.Width(), output->m_surface.Height(),
                                  output->m_surface.Pixels(), output->m_surface.ByteCount()};
            s_ops->UpdateBitmap(output->m_device, &empty, 0);
            return;
        }
        page = output->m_pages[next].get();
    }
    // A priority of 0 holds back drawing and sending, but the page has still been updated and
    // checked for expiry.
    if (output->m_priority == 0)
        return;
    LcdSurface& surface = output->m_surface;
    surface.Clear();
    LcdDc dc{&surface, 0, 0, {0, 0, surface.Width(), surface.Height()}};
    page->Draw(dc);
    const LcdBitmapRecord record{surface.Format(), surface.Width(), surface.Height(), surface.Pixels(),
                                 surface.ByteCount()};
    const uint32_t result = s_ops->UpdateBitmap(output->m_device, &record, output->m_priority);
    // Not being in the foreground is an ordinary state and keeps the device open. Other errors
    // close it, and the next drawing Update tries to reopen it.
    if (result != LCD_OK && result != LCD_ERROR_NOT_FOREGROUND)
        Close(output);
}

void LcdConnection::Update(bool draw, uint32_t tick) {
    if (!m_bound)
        return;
    // A missing connection is retried on each call, also on those that do not draw.
    if (m_connection == LCD_INVALID && Connect() != LCD_OK)
        return;
    for (;;) {
        Event event;
        {
            // The lock covers only taking one event out. Handle runs without it, as it calls into
            // the manager, whose callbacks need the same lock to queue.
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_events.empty())
                break;
            event = m_events.front();
            m_events.pop_front();
        }
        Handle(event);
    }
    if (!draw)
        return;
    for (LcdOutput* output : {m_mono.get(), m_color.get()}) {
        if (!output)
            continue;
        // An open output gets its frame here; a closed one gets it from Open, so no output is sent
        // twice in one pass.
        if (output->IsOpen())
            SendFrame(output, tick);
        else if (output->m_shouldOpen && m_connection != LCD_INVALID)
            Open(output);
    }
}

LcdApp::LcdApp() {
    m_sink.callback = &OnButtons;
    m_sink.context = this;
}

// Shuts down here rather than leaving it to the member's destructor: m_sink and m_lock are
// declared after m_connection and would be destroyed before it, while the manager could still call
// OnButtons.
LcdApp::~LcdApp() {
    if (m_connection) {
        SetAsForeground(false);
        m_connection->Shutdown();
    }
}

uint32_t LcdApp::OnButtons(int, uint32_t buttons, void* context) {
    auto* app = static_cast<LcdApp*>(context);
    std::lock_guard<std::mutex> hold(app->m_lock);
    // Holds the latest mask only; TakeButtons samples it once per update.
    app->m_sinkButtons = buttons;
    return 0;
}

bool LcdApp::Initialize(const char16_t* name, int kinds, bool autoStart, bool persistent, LcdConfigureSink configure,
                        const LcdSoftButtonSink* sink) {
    m_name = name ? name : u"";
    if (m_name.size() > 259)
        m_name.resize(259);
    m_kinds = kinds;
    LcdConnectContext context;
    context.friendlyName = m_name.c_str();
    context.autoStart = autoStart;
    context.persistent = persistent;
    context.configure = configure;
    // Monochrome gives 1, colour 2 and any other value 3, which asks for both.
    context.capabilities = kinds == LCD_KIND_MONO ? 1 : kinds == LCD_KIND_COLOR ? 2 : 3;
    m_connection = std::make_unique<LcdConnection>();
    // With a caller's own sink, OnButtons here is not called, so m_sinkButtons stays 0 and
    // ButtonTriggered stays false.
    if (m_connection->Initialize(context, sink && sink->callback ? sink : &m_sink) != LCD_OK) {
        m_connection.reset();
        m_connected = false;
        return false;
    }
    m_connected = true;
    // Gives each output that exists a first page, both shown and targeted, so controls can be
    // added straight away.
    for (int kind : {LCD_KIND_MONO, LCD_KIND_COLOR})
        if (Output(kind)) {
            SelectDevice(kind);
            AddNewPage();
            ShowPage(0);
        }
    // Leaves monochrome selected. A colour-only application has to select its kind before adding
    // controls, or the calls find no output and return null.
    SelectDevice(LCD_KIND_MONO);
    return true;
}

// Returns the number of pages, not the new index: the first call gives 1, while ShowPage knows
// that page as 0. The new page is neither targeted nor shown.
int LcdApp::AddNewPage() {
    LcdOutput* output = Selected();
    if (!output)
        return 0;
    // A start tick of 0 would mean a page that never started.
    auto page = std::make_unique<LcdPage>(std::max<uint32_t>(TimeGetMs(), 1));
    page->SetSize(output->Surface().Width(), output->Surface().Height());
    output->Pages().push_back(std::move(page));
    return static_cast<int>(output->Pages().size());
}

bool LcdApp::ModifyControlsOnPage(int page) {
    LcdOutput* output = Selected();
    if (!output || page < 0 || page >= static_cast<int>(output->Pages().size()))
        return false;
    // Each kind keeps its own target, so switching kinds does not lose it. m_selected is the index
    // into two slots, so SelectDevice must be given monochrome or colour.
    m_target[m_selected] = page;
    return true;
}

// Also makes the page the target for new controls; ModifyControlsOnPage alone builds a page
// without showing it.
bool LcdApp::ShowPage(int page) {
    if (!ModifyControlsOnPage(page))
        return false;
    Selected()->SetShownPage(page);
    return true;
}

int LcdApp::GetShownPage() const {
    LcdOutput* output = const_cast<LcdApp*>(this)->Output(m_selected);
    return output ? output->ShownPage() : -1;
}

LcdPage* LcdApp::TargetPage() {
    LcdOutput* output = Selected();
    if (!output || m_target[m_selected] < 0)
        return nullptr;
    return output->Pages()[m_target[m_selected]].get();
}

LcdBitmap* LcdApp::AddBitmap(int w, int h) {
    LcdOutput* output = Selected();
    if (!output || m_target[m_selected] < 0)
        return nullptr;
    auto bitmap = std::make_unique<LcdBitmap>();
    bitmap->SetSize(w, h);
    // The page takes ownership; the returned pointer is only for reaching the control while the
    // page holds it.
    return static_cast<LcdBitmap*>(output->Pages()[m_target[m_selected]]->Add(std::move(bitmap)));
}

LcdText* LcdApp::AddText(int kind, int sizeClass, uint32_t alignment, int width, int lines, int weight) {
    LcdOutput* output = Selected();
    if (!output || m_target[m_selected] < 0)
        return nullptr;
    const bool color = m_selected == LCD_KIND_COLOR;
    const TextSize size = SizeFor(color, sizeClass);
    auto text = std::make_unique<LcdText>();
    LcdFont font;
    font.face = color || kind == LCD_KIND_FITTED_TEXT ? u"Arial" : u"Microsoft Sans Serif";
    font.points = size.points;
    // Colour text uses the caller's weight and monochrome text the table's; the zero weights in
    // the colour table are not read.
    font.weight = color ? weight : size.weight;
    text->SetFont(font);
    text->SetAlignment(alignment);
    text->SetWordWrap(lines > 1);
    // Three lines of class 1 in colour make 19 * 3 = 57 pixels, and 0 lines count as one. A class
    // outside 0 to 3 gets a single row whatever was asked.
    const int rows = sizeClass >= 0 && sizeClass <= 3 ? std::max(lines, 1) : 1;
    text->SetSize(width, size.lineHeight * rows);
    text->SetLogicalOrigin(0, size.offset);
    text->SetObjectKind(kind == LCD_KIND_FITTED_TEXT ? LCD_KIND_FITTED_TEXT : LCD_KIND_STATIC_TEXT);
    text->SetBackgroundMode(color || kind == LCD_KIND_FITTED_TEXT ? LCD_BG_TRANSPARENT : LCD_BG_OPAQUE);
    return static_cast<LcdText*>(output->Pages()[m_target[m_selected]]->Add(std::move(text)));
}

bool LcdApp::SetOrigin(LcdControl* control, int x, int y) {
    if (!control)
        return false;
    control->SetOrigin(x, y);
    return true;
}

bool LcdApp::SetBitmap(LcdBitmap* bitmap, const LcdImage* image, float zoom) {
    // The zoom changes only once the image has been accepted.
    if (!bitmap || !bitmap->SetBitmap(image))
        return false;
    bitmap->SetZoom(zoom);
    return true;
}

bool LcdApp::SetText(LcdText* text, const std::u16string& value) {
    if (!text)
        return false;
    text->SetText(value);
    // Replaces the alignment given to AddText, and must follow SetText because it measures the new
    // text. In a box 100 wide, a text of 120 is set to the right and one of 80 gets 0.
    if (text->ObjectKind() == LCD_KIND_FITTED_TEXT)
        text->SetAlignment(text->TextWidth() >= text->Width() ? LCD_TEXT_RIGHT : 0);
    return true;
}

void LcdApp::SetAsForeground(bool foreground) {
    if (m_connection)
        m_connection->SetForeground(foreground);
}

bool LcdApp::ButtonTriggered(int button) const {
    // Indexed by button number, which does not follow bit order: up and down are 6 and 7, ahead of
    // OK at 8.
    static const uint32_t BITS[11] = {1,           2,           4,           8,           LCD_BUTTON_LEFT, LCD_BUTTON_RIGHT,
                                      LCD_BUTTON_UP, LCD_BUTTON_DOWN, LCD_BUTTON_OK, LCD_BUTTON_CANCEL, LCD_BUTTON_MENU};
    if (button < 0 || button > 10)
        return false;
    const uint32_t bit = BITS[button];
    // True only on the sample where the button goes down: previous 0 and current 4 trigger button
    // 2, and while it is held the next sample has 4 in both and does not.
    return (m_currentButtons & bit) && !(m_previousButtons & bit);
}

// Each call moves the comparison on by one sample. The lock guards m_sinkButtons alone, since the
// callback does not touch the other two masks.
void LcdApp::TakeButtons() {
    m_previousButtons = m_currentButtons;
    std::lock_guard<std::mutex> hold(m_lock);
    m_currentButtons = m_sinkButtons;
}

void LcdApp::Update() {
    if (!m_connected)
        return;
    m_connection->Update(true, TimeGetMs());
    TakeButtons();
}

// For a pass that should not draw. Use either this or Update before testing buttons: calling both
// takes two samples, and a press seen by the first is no longer new after the second.
void LcdApp::ReadSoftButtons() {
    if (!m_connected)
        return;
    m_connection->Update(false, TimeGetMs());
    TakeButtons();
}

}  // namespace Device
