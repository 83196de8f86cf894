#pragma once
// The interface's shared services as the UI context starts and stops them
// (UiHooks::serviceRun): with the interface (its start-up and shutdown) and,
// for the PvP server filters' preferences, with the context itself.

namespace Ui {

void UiServicesRun(unsigned service, bool start);

}  // namespace Ui
