#pragma once
// The services form of vl2-ui-dump: the interface's shared services as the
// panels use them, one section after another.

void UiDumpServicesRun();
