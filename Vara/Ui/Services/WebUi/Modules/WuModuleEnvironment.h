#pragma once
// "vl2/environment": which client a page runs in (branch, build, computer,
// game code, region), published once when a page binds the module.

#include "Engine/TolmWeb/TwWebBinder.h"

namespace Ui {

class WuModuleEnvironment final : public IWebModule {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder*) override {}

private:
    ~WuModuleEnvironment() override = default;
};

}  // namespace Ui
