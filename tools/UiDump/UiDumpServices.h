#pragma once
// The services form of vl2-ui-dump: the shared panel helpers on one page
// (UiDumpServices.cpp).

void UiDumpServicesRun();
