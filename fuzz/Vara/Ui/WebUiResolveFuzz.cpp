// Arbitrary bytes as the arguments a page gives vl2/text's "resolve": a
// text's name and its parameters, nested texts among them with their own.
// Every call settles (a text, or a rejection that says why) once the text
// engine has run, however deep or wide the parameters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Const/ConstTxt.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleText.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

using namespace Ui;

namespace {

struct CFuzzPromise final : IWebPromise {
    void Resolve(TwWebValue*) override { ++settled; }
    void Reject(TwWebValue* value) override {
        ++settled;
        if (!value || !value->IsString() || !value->GetStringPtr() || !value->GetStringPtr()[0])
            std::abort();  // a rejection carries its reason
    }
    int settled = 0;
};

void Ignore(void*, const char16_t*, TwWebValue*) {}
void IgnoreEvent(void*, const char16_t*, TwWebArray*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UiFuzzStartup();
    ConstTxtStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText(R"(["TEXTSTR_UI_GUILDHALL_NO", 1, 2, 3, 4, 5, 6])"));
        seeds.Add(FuzzText(R"(["TEXTSTR_UI_GUILDHALL_CONFIRM", "a", ["TEXTSTR_UI_GUILDHALL_TREASURY", 5], "b"])"));
        seeds.Add(FuzzText(
            R"(["TEXTSTR_UI_GUILDHALL_INVENTORY", ["TEXTSTR_UI_GUILDHALL_INVENTORY", ["TEXTSTR_UI_GUILDHALL_INVENTORY", ["TEXTSTR_UI_GUILDHALL_INVENTORY", "x"]]]])"));
        seeds.Add(FuzzText(R"(["TEXTSTR_UI_METER_MONEY_TOOLTIP"])"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRef<TwWebValue> args;
    if (!TwWebDecodeMessage(reinterpret_cast<const char*>(data), size, &args) || !args->IsArray())
        return 0;
    TwWebBackend backend;
    backend.setProperty = Ignore;
    backend.triggerEvent = IgnoreEvent;
    TwWebBinder binder(backend, u"vl2/text");
    TRef<WuModuleText> module(new WuModuleText);
    module->Bind(&binder);
    TRef<CFuzzPromise> promise(new CFuzzPromise);
    binder.Invoke(u"resolve", args->GetArray().Get(), promise.Get());
    for (int i = 0; i < 8 && !promise->settled; ++i)
        TextAdvance(0);
    if (promise->settled != 1)
        std::abort();
    module->Unbind(&binder);
    return 0;
}
