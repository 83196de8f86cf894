#pragma once
// The keyboard display device: fixed pages of game information on a
// keyboard's monochrome (160 x 43, four buttons) and colour (320 x 240,
// seven buttons) displays, filled from what the host reports whenever the
// host invalidates a group of values or a button is pressed.

#include <memory>

#include "Vara/World/Device/DvHost.h"
#include "Vara/World/Device/LcdApp.h"

namespace Device {

class LgLcdApp;

class LgDevice final : public IDvDevice {
public:
    // Without a display manager the device keeps working with every
    // operation doing nothing.
    explicit LgDevice(IDvHost* host);
    ~LgDevice() override;
    void Update(uint32_t elapsedMs) override;
    void OnCharacterAvailable() override;
    void OnCharacterLost() override;
    void Invalidate(uint32_t bits) override { m_pending |= bits; }

    bool HasApp() const { return m_app != nullptr; }
    LgLcdApp* App() { return m_app.get(); }

private:
    IDvHost* m_host;
    uint32_t m_pending = 0;
    std::unique_ptr<LgLcdApp> m_app;
};

// The shown page of a display kind (-1 without one), for tools and tests.
int LgDeviceShownPage(LgDevice* device, int kind);
bool LgDeviceIsBuilt(LgDevice* device);
// The chat page's list (null before the pages are built).
LcdTextList* LgDeviceChatList(LgDevice* device);

}  // namespace Device
