#include "Vara/Main/MainDiag.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/DiagLib/Diag.h"
#include "Vara/Main/MainProduct.h"

namespace {

// "-name" or "/name", case ignored, as the command line spells flags.
bool IsFlag(const char* argument, const char* name) {
    return argument && (argument[0] == '-' || argument[0] == '/') && StrCmpI(argument + 1, name) == 0;
}

}  // namespace

bool MainIsDiagRoad(int argc, const char* const* argv) {
    bool diag = false;
    for (int i = 1; i < argc; ++i) {
        if (IsFlag(argv[i], "exit"))
            return false;
        diag = diag || IsFlag(argv[i], "diag");
    }
    return diag;
}

void MainDiagRoad() {
    DiagConfig config;
    config.buildId = BuildId();
    config.programId = ProgramId();
    config.title.AssignToUtf8(ProductDisplayName());
    DiagReadSettings(&config);
    char16_t folder[DIAG_PATH_CHARS];
    EnvGetUserDataFolder(DIAG_PATH_CHARS, folder);
    FileCreateDirectoryTree(folder, false);
    char16_t path[DIAG_PATH_CHARS];
    PathJoin(path, folder, DiagGetLogFileName(), DIAG_PATH_CHARS);
    DiagRun(config, path);
}
