#include "Vara/Ui/Services/WebUi/Modules/WuModuleServices.h"

#include "Services/Clipboard/Clipboard.h"
#include "Services/Url/Url.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"

namespace Ui {

WuModuleServices::WuModuleServices(SetTextFn setClipboardText)
    : m_setClipboardText(setClipboardText ? setClipboardText : ClipboardSetText) {}

void WuModuleServices::Bind(TwWebBinder* binder) {
    binder->BindPromise(u"copyToClipboard", DoCopyToClipboard, this);
    binder->BindPromise(u"showInDefaultBrowser", DoShowInDefaultBrowser, this);
}

void WuModuleServices::DoCopyToClipboard(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TString<char16_t> text, error;
    const TRef<TwWebValue> value = args->Get(0);
    if (value && !value->IsNull() && !WebUiReadString(value.Get(), &text, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // An empty text leaves the clipboard as it was; a clipboard that cannot
    // be written is the page's to hear about, not a copy that did not happen.
    if (text.Length() && !static_cast<WuModuleServices*>(user)->m_setClipboardText(text.Str())) {
        promise->RejectText(u"Could not write the clipboard");
        return;
    }
    promise->Resolve(nullptr);
}

void WuModuleServices::DoShowInDefaultBrowser(void*, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TString<char16_t> url, error;
    if (!WebUiReadString(args->Get(0).Get(), &url, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // UrlOpenW opens only http and https addresses (anything else is logged
    // and ignored); the page is not told whether a browser came up.
    if (url.Length())
        UrlOpenW(url.Str());
    promise->Resolve(nullptr);
}

}  // namespace Ui
