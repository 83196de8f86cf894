#pragma once
// "vl2/text": a page turns the game's coded text into display text in the
// user's language. "decode" renders a coded string or a text id; "resolve"
// builds a coded string from a named game text and its parameters (numbers,
// strings and nested [name, parameters...] texts), then renders it. Both
// settle once the text engine has the strings, perhaps in a later frame.

#include <cstdint>

#include "Engine/TolmWeb/TwWebBinder.h"

namespace Ui {

// How deep "resolve" nests texts inside texts.
constexpr unsigned WEB_UI_TEXT_MAX_DEPTH = 8;

class WuModuleText final : public IWebModule {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder*) override {}

private:
    ~WuModuleText() override = default;
    static void DoDecode(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoResolve(void* user, TwWebArray* args, IWebPromise* promise);
};

}  // namespace Ui
