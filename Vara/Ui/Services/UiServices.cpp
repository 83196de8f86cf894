// The services the interface starts and stops.

#include "Vara/Ui/Services/UiServices.h"

#include "Vara/Ui/Services/CompassManager/CompassManager.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Services/Pvp/PvpServerFilterManager.h"
#include "Vara/Ui/UiContext.h"

namespace Ui {

// The dye manager's start and stop are empty. The dialog manager, the
// portrait manager, the world-map managers, the PvP scoreboard controller,
// the recurring notifications and the material cache have no part in this
// build yet: the interface starts nothing for them.
void UiServicesRun(unsigned service, bool start) {
    switch (service) {
        case UI_SERVICE_COMPASS:
            if (start)
                CompassManager()->Initialize();
            else
                CompassManager()->Shutdown();
            break;
        case UI_SERVICE_ERROR_CONTEXT:
            if (start)
                ErrorContextGet()->StartUp();
            else
                ErrorContextGet()->ShutDown();
            break;
        case UI_SERVICE_PVP_SERVER_FILTER:
            if (start)
                PvpServerFilterManagerGet()->AttachTournament();
            else
                PvpServerFilterManagerGet()->DetachTournament();
            break;
        case UI_SERVICE_PVP_SERVER_FILTER_PREFS:
            if (start)
                PvpServerFilterManagerGet()->StartUp();
            else
                PvpServerFilterManagerGet()->ShutDown();
            break;
        default:
            break;
    }
}

}  // namespace Ui
