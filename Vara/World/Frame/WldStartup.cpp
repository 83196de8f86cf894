// The world contexts' start-up lists.

#include "Vara/World/Frame/WldStartup.h"

#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sector/SctCliMsg.h"

void WldContextsStartup() { SctCliContextStartup(); }

void WldMsgsStartup() { SctCliMsgStartup(); }
