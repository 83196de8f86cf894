#pragma once
// "vl2/benchmark": how long the game side spends on the page bridge. A run
// is "start", any "input" / "convert" / "output", then "finish", which
// answers the time the module's functions took, in whole milliseconds.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebBinder.h"

namespace Ui {

class WuModuleBenchmark final : public IWebModule {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder*) override {}
    uint64_t GetTotalTicks() const { return m_total; }

private:
    ~WuModuleBenchmark() override = default;
    static void DoStart(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoFinish(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoInput(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoConvert(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoOutput(void* user, TwWebArray* args, IWebPromise* promise);

    TArray<Guid> m_input;
    TRef<TwWebArray> m_result;
    uint64_t m_total = 0;
};

}  // namespace Ui
