#pragma once
// The window buttons the game draws in the screen's top-right corner
// while it runs in its own window's full screen: quit (through the prompt
// manager, which asks first when it must), leave the full screen, and
// minimise. The gameplay scene shows them with its game menu. Client
// context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"

namespace Ui::WorldMap {

enum WmWindowButton : uint32_t {
    WM_WINDOW_BUTTON_QUIT = 0,
    WM_WINDOW_BUTTON_WINDOWED = 1,
    WM_WINDOW_BUTTON_MINIMISE = 2,
    WM_WINDOW_BUTTONS = 3,
};

// What the buttons do; the defaults are the prompt manager's quit and the
// device's: mode 2 (the window) with metric 25 cleared, and minimising.
struct WmWindowActions {
    void (*quit)() = nullptr;
    void (*windowed)() = nullptr;
    void (*minimise)() = nullptr;
};
// Null entries take the defaults.
void WmWindowButtonsSetActions(const WmWindowActions& actions);

void WmWindowButtonsProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWmWindowButtons final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmWindowButtonsProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr float BUTTON = 20, GAP = 5;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);
    uint32_t m_pushed = 0;  // the buttons drawn pushed, a bit each
};

}  // namespace Ui::WorldMap
