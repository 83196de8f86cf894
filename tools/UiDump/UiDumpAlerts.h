#pragma once
// vl2-ui-dump --alerts: the alert trays and widgets through the states of
// UiDumpAlertsScene.h, each fed through the alert context in-process.

void UiDumpAlertsRun();
