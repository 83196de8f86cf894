#pragma once
// "vl2/leaderboard": keeps a page's listener on the leaderboard context
// while the page has the module bound. No functions, properties or events.

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/World/Leaderboard/LbCliContext.h"

namespace Ui {

class WuModuleLeaderboard final : public IWebModule, private LbClient::ILeaderboardContextNotify {
public:
    // context: null takes the client's leaderboard context at binding.
    explicit WuModuleLeaderboard(LbClient::CContext* context = nullptr) : m_context(context) {}
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleLeaderboard() override;

    LbClient::CContext* m_context;
    // The context the listener is on (null when there was none).
    LbClient::CContext* m_registered = nullptr;
    TwWebBinder* m_binder = nullptr;
};

}  // namespace Ui
