#include "Core/Platform/Common/Startup.h"

int main() {
    StartupSeal();
    StartupRunExitList();
    return 0;
}
