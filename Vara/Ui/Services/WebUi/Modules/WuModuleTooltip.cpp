/*
 * Checks a page's tooltip requests and passes them to the host that draws them. Bind registers one
 * static handler per request with the module as its user pointer, and a handler reaches the host
 * through HostOf. Arguments are checked before the host is looked at, so a malformed call is
 * rejected even after Detach. A well-formed call resolves whether or not a host was there to act
 * on it, so a resolved promise does not prove that a tooltip is on screen.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleTooltip.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

WuModuleTooltip::WuModuleTooltip(IWebUiTooltipHost* host) : m_host(host) { ASSERTMSG(host, "notify != NULL"); }

void WuModuleTooltip::Bind(TwWebBinder* binder) {
    ASSERTMSG(m_host, "m_notify != NULL");
    binder->BindPromise(u"showView", DoShowView, this);
    binder->BindPromise(u"showText", DoShowText, this);
    binder->BindPromise(u"showItem", DoShowItem, this);
    binder->BindPromise(u"showGuildSchematic", DoShowGuildSchematic, this);
    binder->BindPromise(u"hide", DoHide, this);
}

void WuModuleTooltip::DoShowView(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 2, promise))
        return;
    TString<char16_t> addOn, viewId, error;
    for (unsigned i = 0; i < 2; ++i) {
        // The first argument is the add-on and the second the view; the loop index doubles as the
        // parameter number in the rejection.
        if (!WebUiReadString(args->Get(i).Get(), i ? &viewId : &addOn, &error)) {
            WebUiRejectParam(promise, i, error.Str());
            return;
        }
    }
    const WebUiViewKey key(addOn.Count() ? addOn.Str() : u"", viewId.Count() ? viewId.Str() : u"");
    IWebUiView* view = WebUiContextGet()->FindView(key);
    IWebUiTooltipHost* host = HostOf(user);
    // An unknown view is not an error for the page: nothing is shown and the promise still
    // resolves.
    if (view && host)
        host->ShowTooltipView(key.AddOn(), view);
    promise->Resolve(nullptr);
}

void WuModuleTooltip::DoShowText(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TString<char16_t> text, error;
    if (!WebUiReadString(args->Get(0).Get(), &text, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // The page's text is shown as it stands, never read as text codes; the
    // characters plain text may not hold are dropped first.
    TextDropControlChars(&text);
    // Tested after the control characters are dropped, so a text made up only of those shows
    // nothing, just like an empty one.
    if (text.Length()) {
        const TextCoded coded = TextEncodeStrWithParams(
            UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text.Str()})});
        if (IWebUiTooltipHost* host = HostOf(user))
            host->ShowTooltipText(coded.words);
    }
    promise->Resolve(nullptr);
}

void WuModuleTooltip::DoShowItem(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    const TRef<TwWebValue> value = args->Get(0);
    // Stays all zero when the page passes null, and the host is still called with it; only a value
    // that is present but unreadable is rejected.
    Guid item{};
    if (value && !value->IsNull()) {
        TString<char16_t> text;
        // The comma expression fills the text before its length is tested, so an empty string is
        // refused without reaching the parser.
        if (!value->IsString() || !(value->GetString(&text), text.Count()) || !GuidFromStr(text.Str(), &item)) {
            WebUiRejectParam(promise, 0, u"Could not parse guid");
            return;
        }
    }
    if (IWebUiTooltipHost* host = HostOf(user))
        host->ShowTooltipItem(item, 0);
    promise->Resolve(nullptr);
}

void WuModuleTooltip::DoShowGuildSchematic(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    const TRef<TwWebValue> value = args->Get(0);
    if (!value || !value->IsNumber()) {
        WebUiRejectParam(promise, 0, u"Invalid type; expected number");
        return;
    }
    const double id = value->GetDouble();
    // Written as a negated range so that NaN, which fails every comparison, is rejected too. The
    // floor test refuses fractions such as 2.5, and the upper bound keeps the later cast to
    // uint32_t within range.
    if (!(id >= 0 && id <= 4294967295.0) || std::floor(id) != id) {
        WebUiRejectParam(promise, 0, u"Invalid type; expected integer");
        return;
    }
    if (IWebUiTooltipHost* host = HostOf(user))
        host->ShowTooltipGuildSchematic(static_cast<uint32_t>(id), WEB_UI_SCHEMATIC_TOOLTIP_FLAGS);
    promise->Resolve(nullptr);
}

void WuModuleTooltip::DoHide(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (IWebUiTooltipHost* host = HostOf(user))
        host->HideTooltip();
    promise->Resolve(nullptr);
}

}  // namespace Ui
