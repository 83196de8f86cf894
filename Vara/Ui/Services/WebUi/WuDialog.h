#pragma once
// A web dialog: a game dialog window whose content is one web frame. The
// content frame's controller makes the web frame with the page's address
// (the parameters as its query), dresses the window from a description
// (title, icon, backgrounds, margins, title-bar art, tabs, size limits),
// closes the window when the page asks, and tells its listeners when it is
// destroyed, hidden, shown or its tab changes.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Services/WebUi/WuPath.h"

namespace Ui {

constexpr uint32_t CHILD_WEB_UI_FRAME = 0;
constexpr uint32_t WEB_UI_TAB_ICON_DEFAULT = 198057;
constexpr uint32_t WEB_UI_DIALOG_MIN_SIDE = 20;
// The window styles of a web dialog, fixed and resizable.
constexpr uint32_t WEB_UI_DIALOG_STYLES = 0x1204, WEB_UI_DIALOG_STYLES_RESIZABLE = 0x1A04;

struct WebUiDialogTab {
    CWebUiPath icon;
    TString<char16_t> name;
};

struct WebUiDialogDesc {
    TString<char16_t> addOn, viewId;
    CWebUiPath path;
    WebUiParams params;
    TString<char16_t> title;
    uint32_t width = 512, height = 512;
    uint32_t minWidth = 20, minHeight = 20;
    uint32_t maxWidth = 0xFFFFFFFFu, maxHeight = 0xFFFFFFFFu;
    float top = 10, right = 20, bottom = 17, left = 25;
    uint32_t resizable = 1;
    CWebUiPath icon;
    TArray<WebUiDialogTab> tabs;
    CWebUiPath background, maskBottom, maskRight;
    CWebUiPath titleBar[4];  // left normal, left hover, right normal, right hover
};

class CWebUiDialog;

class IWebUiDialogNotify {
public:
    virtual void OnDialogDestroyed(CWebUiDialog* dialog) { (void)dialog; }
    virtual void OnDialogHidden(CWebUiDialog* dialog) { (void)dialog; }
    virtual void OnDialogShown(CWebUiDialog* dialog) { (void)dialog; }
    virtual void OnTabChanged(CWebUiDialog* dialog, uint32_t tab) { (void)dialog, (void)tab; }

protected:
    ~IWebUiDialogNotify() = default;
};

// The page address of a description: the path's address and the query.
void WebUiDialogUrl(const WebUiDialogDesc& desc, TString<char16_t>* url);

class CWebUiDialog final : public CCtlController {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void Configure(const WebUiDialogDesc& desc);
    uint32_t GetWebFrame() const;
    void RegisterNotify(IWebUiDialogNotify* notify);
    void UnregisterNotify(IWebUiDialogNotify* notify);
    // The listeners hear that the dialog was shown or hidden. The window
    // hides as a whole (the dialog manager shows and hides the window, not
    // this content frame): whoever does that tells the content.
    void NotifyShown(bool shown);

    float m_minSize[2] = {20, 20};
    float m_maxSize[2] = {10000, 10000};

private:
    TArray<IWebUiDialogNotify*> m_notifier;
};

// The content frame procedure of a web dialog (create parameter: a
// WebUiDialogDesc that lives as long as the dialog).
void WebUiDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// The controller of a content frame made by WebUiDialogProc, or null.
CWebUiDialog* WebUiDialogGet(uint32_t contentFrame);

}  // namespace Ui
