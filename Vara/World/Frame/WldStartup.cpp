// The world contexts' start-up lists.

#include "Vara/World/Frame/WldStartup.h"

#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMsg.h"
#include "Vara/World/Quest/QstCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sector/SctCliMsg.h"
#include "Vara/World/Tag/TagCliContext.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "Vara/World/TimeOfDay/TimeOfDayCliMsg.h"

void WldContextsStartup() {
    CfgTableStartup();
    MlCliContextStartup();
    MsCliContextStartup();
    QstCliContextStartup();
    SctCliContextStartup();
    TagCliContextStartup();
    TimeOfDayCliStartup();
}

void WldMsgsStartup() {
    MsCliMsgStartup();
    SctCliMsgStartup();
    TimeOfDayCliMsgStartup();
}
