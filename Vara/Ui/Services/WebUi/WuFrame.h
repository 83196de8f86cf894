#pragma once
// A web frame: a frame of the interface that shows one page of the web UI's
// web context. It draws the page's surface as its content, passes mouse,
// keyboard, focus and input-method input to the page (a click on a
// transparent part of the page goes to the frames below), and offers the
// page its script modules ("vl2/ui/ime", "vl2/ui/view", ...).

#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/Frame/Frame.h"

class IWebBrowser;

namespace Ui {

class IWebUiView;

// Exactly one of view and url is set.
struct WebUiFrameParams {
    WebUiFrameParams(const char16_t* addOnName, IWebUiView* webView);
    WebUiFrameParams(const char16_t* addOnName, const char16_t* id, const char16_t* address, uint32_t w, uint32_t h);
    const char16_t* addOn = nullptr;
    IWebUiView* view = nullptr;
    const char16_t* viewId = nullptr;
    const char16_t* url = nullptr;
    uint32_t width = 0, height = 0;
};

// Notification codes to the frame's parent.
constexpr uint32_t WEB_UI_FRAME_NOTIFY_CLOSE = 1;
constexpr uint32_t WEB_UI_FRAME_NOTIFY_DESTROYING = 2;

void WebUiFrameProc(const FrameMsgHeader* hdr, void* in, void* out);
// The browser view of a web frame, or null.
IWebBrowser* WebUiFrameGetBrowser(uint32_t frameId);
// Loads another address into the frame.
void WebUiFrameLoadUrl(uint32_t frameId, const char16_t* url);
// A dialog's tab changed: the frame's view module tells the page.
void WebUiFrameTabChanged(uint32_t frameId, uint32_t tab);

}  // namespace Ui
