/*
 * Listens on a leaderboard context from Bind until Unbind or destruction. m_registered keeps the
 * very context that AddNotify was called on, so RemoveNotify reaches that one, and a null context
 * simply means no listener.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleLeaderboard.h"

#include "Core/Basics/Assert.h"

namespace Ui {

WuModuleLeaderboard::~WuModuleLeaderboard() {
    if (m_registered)
        m_registered->RemoveNotify(this);
}

void WuModuleLeaderboard::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    m_registered = m_context ? m_context : LbClient::LbClientContext();
    if (m_registered)
        m_registered->AddNotify(this);
}

void WuModuleLeaderboard::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    if (m_registered)
        m_registered->RemoveNotify(this);
    m_registered = nullptr;
    m_binder = nullptr;
}

}  // namespace Ui
