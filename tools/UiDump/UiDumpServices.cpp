// The services form of vl2-ui-dump: each section builds its frames under
// the root, prints what it shows and takes them down again.

#include "tools/UiDump/UiDumpServices.h"

#include <cstdio>

#include "tools/UiDump/UiDumpServicesPop.h"

void UiDumpServicesRun() {
    std::printf("== the interface's services\n");
    UiDumpServicesPopSection();
}
