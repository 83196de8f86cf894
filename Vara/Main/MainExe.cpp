#include "Core/Platform/Common/Startup.h"
#include "Vara/Main/MainCli.h"

int main() {
    MainCliStartup();
    StartupRunExitList();
    return 0;
}
