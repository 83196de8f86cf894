// The world contexts' start-up lists.

#include "Vara/World/Frame/WldStartup.h"

#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sector/SctCliMsg.h"

void WldContextsStartup() {
    CfgTableStartup();
    SctCliContextStartup();
}

void WldMsgsStartup() { SctCliMsgStartup(); }
