// Start-up of the portal model.
#include "Vara/Portal/Portal.h"

#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Vara/Portal/PlAppData.h"

void PortalModelStartup() {
    PhCommonStartup();
    PlAppDataStartup();
    // The tournament searches of the context.
    TrnSrchStartup();
}
