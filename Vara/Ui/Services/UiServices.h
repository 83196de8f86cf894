#pragma once
// The interface's shared services as the UI context starts and stops them
// (UiHooks::serviceRun): with the interface (its start-up and shutdown) and,
// for the PvP server filters' preferences, with the context itself.

struct IUiDialogMgrNotify;

namespace Ui {

void UiServicesRun(unsigned service, bool start);
// Play starts and ends for the services (UiHooks::servicePlay).
void UiServicesPlay(unsigned service, bool start);
// The services' step once a frame in play (UiHooks::serviceAdvance).
void UiServicesAdvance(unsigned service, float seconds, float value);
// The interface's listeners of the dialog manager (UiHooks::dialogMgrRegister).
void UiServicesDialogRegister(IUiDialogMgrNotify* notify, bool add);

}  // namespace Ui
