// Arbitrary bytes as the web UI's outside input: a page path (a coui://
// address or a description's relative path) and an add-on description or
// list as JSON. A path either stays inside the add-ons folder or is
// refused; a description loads or fails without ending the program, and
// every view it keeps has a size its kind allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Services/WebUi/WuPath.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "tests/Support/TestPlatformStartup.h"

using namespace Ui;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16)
        return 0;
    // The first half as a path (one character a byte pair), the rest as JSON.
    const size_t half = size / 2 & ~size_t{1};
    TString<char16_t> text;
    for (size_t i = 0; i + 1 < half; i += 2) {
        const char16_t ch = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (!ch)
            break;
        text.AppendChar(ch);
    }
    CWebUiPath path;
    path.SetFromUrl(text.Count() ? text.Str() : u"");
    if (StrLen(path.Text()) >= WEB_UI_PATH_CHARS)
        std::abort();
    TString<char16_t> url, full;
    path.GetUrl(&url);
    path.SetExtension(u".html");
    path.PrependAddOn(u"hud");
    if (WebUiResolveUnder(u"/addons", path.Text(), &full) && StrCmp(full.Str(), u"/addons/", 8) != 0)
        std::abort();
    if (path.IsValid() && path.Kind() == WEB_UI_PATH_ADDON)
        std::abort();  // no add-ons folder: no folder path is valid

    TRef<TwWebValue> value;
    if (!TwWebDecodeMessage(reinterpret_cast<const char*>(data + half), size - half, &value) || !value)
        return 0;
    WebUiRect rect;
    WebUiReadRect(value.Get(), &rect);
    WebUiRange range;
    TString<char16_t> error;
    WebUiReadRange(value.Get(), &range, &error);
    if (!value->IsObject())
        return 0;
    const TRef<TwWebObject> root = value->GetObject();
    for (auto item : *root)
        WebUiEnvironmentApplies(item.key);
    for (uint32_t fromDisk = 0; fromDisk < 2; ++fromDisk) {
        CWebUiAddOn addOn(u"hud", nullptr, fromDisk, nullptr);
        if (!addOn.Load(root.Get()))
            continue;
        for (unsigned i = 0; i < addOn.ViewCount(); ++i) {
            const CWebUiView* view = addOn.ViewAt(i);
            if (view->GetType() != WEB_UI_VIEW_WIDGET && (!view->HasWidth() || !view->HasHeight()))
                std::abort();
            if (!fromDisk && view->GetPath().Kind() != WEB_UI_PATH_FILE)
                std::abort();  // a shipped view's page is an archive file
            if (view->GetType() == WEB_UI_VIEW_WIDGET) {
                const WebUiRect r = static_cast<const CWebUiWidgetView*>(view)->PlaceIn(WebUiRect{0, 0, 800, 600});
                if (!(r.x0 <= r.x1) || !(r.y0 <= r.y1))
                    std::abort();
            }
        }
    }
    return 0;
}
