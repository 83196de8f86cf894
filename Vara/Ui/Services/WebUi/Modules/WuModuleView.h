#pragma once
// "vl2/ui/view": tells a page about the frame it lives in (its size, the
// UI scale, the tab of the dialog around it) and lets it act on that frame
// (close it, set the dialog's title bar, drag targets and drags).

#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/UiContext.h"

namespace Ui {

struct WebUiDragTarget {
    TRef<TwWebValue> id;
    WebUiRect rect;
    uint32_t effect;
};

class IWebUiViewHost {
public:
    virtual void SetDragTargets(const TArray<WebUiDragTarget>& targets) = 0;
    // False when the payload cannot be read.
    virtual bool BeginDrag(uint32_t code, TwWebValue* data) = 0;
    // The selected tab of the dialog around the frame; false outside one.
    virtual bool GetDialogTab(uint32_t* tab) = 0;
    virtual void Close() = 0;
    virtual void SetTitleBar(const char16_t* title, const char16_t* iconFile) = 0;
    virtual void CancelDrag() = 0;

protected:
    ~IWebUiViewHost() = default;
};

// While bound it follows the UI context: a new UI scale is published at once.
class WuModuleView final : public IWebModule, private IUiManagerNotify {
public:
    explicit WuModuleView(IWebUiViewHost* host);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    // The frame's size in UI units (each arrange): published once.
    void SetSize(float width, float height);
    void OnTabChanged(uint32_t tab);
    void OnScaleChanged() { Publish(); }
    bool IsBound() const { return m_binder != nullptr; }
    // The host is going away while the page may still call in (the browser
    // holding the module ends later): from now on the page's calls change
    // nothing.
    void Detach() { m_host = nullptr; }

private:
    ~WuModuleView() override;
    void Publish();
    // IUiManagerNotify
    void OnUiScaleSet() override { Publish(); }
    void StopFollowingScale();
    static void DoSetDragTargets(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoDragBegin(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoDragCancel(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoClose(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSetTitleBar(void* user, TwWebArray* args, IWebPromise* promise);

    TwWebBinder* m_binder = nullptr;
    IWebUiViewHost* m_host;
    float m_width = 0, m_height = 0;
    // The UI context told of scale changes while bound.
    Ui::CContext* m_ui = nullptr;
};

// The argument checks every page function shares: "Invalid parameter count.
// Expected %u, got %u." (rejected, false).
bool WebUiCheckArgCount(TwWebArray* args, unsigned expected, IWebPromise* promise);
void WebUiRejectParam(IWebPromise* promise, unsigned index, const char16_t* error);

}  // namespace Ui
