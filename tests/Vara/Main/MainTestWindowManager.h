#pragma once
// What a window manager does to a client's window when the player acts on
// its frame, for tests on a virtual X server that runs none.

#include <string>
#include <utility>
#include <vector>

// The close box: the window's WM_PROTOCOLS message WM_DELETE_WINDOW, sent
// on the display of DISPLAY to the window (an id as xdotool prints it).
// False when the display or the window cannot be reached.
bool MainTestCloseThroughWindowManager(const std::string& window);

// Minimising and restoring: the window's state says it is hidden (or
// nothing) and it is unmapped (or mapped again), as a window manager does.
bool MainTestMinimiseThroughWindowManager(const std::string& window, bool minimise);
// The maximise box: the window's state says it is maximised and it takes
// the whole screen.
bool MainTestMaximiseThroughWindowManager(const std::string& window);
// Whether no client holds the pointer (a grab of the test's own succeeds).
bool MainTestPointerIsFree();

// Watches the top-level windows of the display of DISPLAY from its making
// on, as a window manager sees them come and go.
class CMainTestWindowWatch {
public:
    CMainTestWindowWatch();
    ~CMainTestWindowWatch();
    CMainTestWindowWatch(const CMainTestWindowWatch&) = delete;
    CMainTestWindowWatch& operator=(const CMainTestWindowWatch&) = delete;
    bool Ok() const { return m_display != nullptr; }
    // How many were made and destroyed so far.
    unsigned Made();
    unsigned Destroyed();
    // The size (width, height) of each window when it was shown (mapped).
    std::vector<std::pair<int, int>> Mapped();
    // The last size of each window that was shown.
    std::vector<std::pair<int, int>> MappedLastSizes();

private:
    void Read();
    void* m_display = nullptr;  // Xlib's Display, kept out of this header
    unsigned m_made = 0;
    unsigned m_destroyed = 0;
    struct WindowSize {
        unsigned long window;
        int width;
        int height;
        bool mapped;
    };
    void Resized(unsigned long window, int width, int height);
    void OnMapped(unsigned long window);
    std::vector<WindowSize> m_sizes;
    std::vector<std::pair<int, int>> m_mapped;
};
