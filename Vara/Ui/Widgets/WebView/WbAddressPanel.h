#pragma once
// The in-game web view's address panel: an edit box 400 wide and a "GO"
// button beside it at the top. A click on the button, or Enter in the box,
// hands the box's whole text to the panel's listener as typed (no trimming,
// no scheme added, an empty box gives ""); what is loaded is the web view's
// decision. The web view makes the panel as its child with
// FRAME_STYLE_INSTANCE_PRESET and a CtlCreateParam whose listener is its
// IWbAddressPanelNotify; FRAME_MSG_SET_NOTIFY_TARGET replaces it. Client
// context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t WB_ADDRESS_PANEL_CHILD_EDIT = 0;
constexpr uint32_t WB_ADDRESS_PANEL_CHILD_GO = 1;
constexpr float WB_ADDRESS_PANEL_EDIT_WIDTH = 400;

class IWbAddressPanelNotify {
public:
    // The address is valid only during the call.
    virtual void OnAddressGo(const char16_t* address) = 0;

protected:
    ~IWbAddressPanelNotify() = default;
};

void WbAddressPanelProc(const FrameMsgHeader* hdr, void* in, void* out);
