#pragma once
// "vl2/services": a page puts text on the clipboard and opens a web address
// in the user's default browser.

#include "Engine/TolmWeb/TwWebBinder.h"

namespace Ui {

class WuModuleServices final : public IWebModule {
public:
    // Writes the clipboard; false when it cannot be written.
    using SetTextFn = bool (*)(const char16_t* text);
    explicit WuModuleServices(SetTextFn setClipboardText = nullptr);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder*) override {}

private:
    ~WuModuleServices() override = default;
    static void DoCopyToClipboard(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowInDefaultBrowser(void* user, TwWebArray* args, IWebPromise* promise);

    SetTextFn m_setClipboardText;
};

}  // namespace Ui
