#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildPortal.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

void WuModuleGuildPortal::Bind(TwWebBinder* binder) {
    BaseBind(binder);
    binder->BindPromise(u"openPortal", DoDestination, this);
    binder->BindPromise(u"teleportPlayer", DoDestination, this);
    Attach();
    Publish();
}

void WuModuleGuildPortal::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    BaseUnbind();
    Detach();
}

void WuModuleGuildPortal::Publish() {
    if (!m_binder)
        return;
    WuModuleGuildBase::Publish(u"portalDestinations", TwWebNewArrayValue(TwWebNewArray().Get()));
    // Locked while no guild is shown; a guild's portal has no lock here.
    WuModuleGuildBase::Publish(u"portalLocked", TwWebNewBool(m_guild == nullptr));
    Raise(u"changed");
}

// "openPortal" and "teleportPlayer": an index into "portalDestinations".
// An index outside the list, or no guild, makes no request and resolves.
void WuModuleGuildPortal::DoDestination(void* user, TwWebArray* args, IWebPromise* promise) {
    (void)user;
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    int32_t index = 0;
    TwWebText error;
    if (!WebValueToInt(&index, &error, args->Get(0)))
        return WebUiRejectParam(promise, 0, error.Str());
    promise->Resolve(nullptr);
}

}  // namespace Ui
