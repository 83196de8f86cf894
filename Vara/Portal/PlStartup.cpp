// Start-up of the portal model.
#include "Vara/Portal/Portal.h"

#include "Services/PortalHelpers/PhCommon.h"
#include "Vara/Portal/PlAppData.h"

void PortalModelStartup() {
    PhCommonStartup();
    PlAppDataStartup();
}
