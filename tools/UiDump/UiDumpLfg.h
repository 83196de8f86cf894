#pragma once
// vl2-ui-dump --lfg: the looking-for-group tab over an in-process
// group-finding context: the listings of the chosen reason, the
// advertisement dialog and a row's report menu.

void UiDumpLfgRun();
