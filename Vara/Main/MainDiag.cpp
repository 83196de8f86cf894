/*
 * Fills a config with the build, program and title, lets the settings reader work on it, then runs
 * the utility with a log path under the user's data folder.
 */
#include "Vara/Main/MainDiag.h"

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/DiagLib/Diag.h"
#include "Vara/Main/MainProduct.h"

void MainDiagRoad() {
    DiagConfig config;
    config.buildId = BuildId();
    config.programId = ProgramId();
    config.title.AssignToUtf8(ProductDisplayName());
    DiagReadSettings(&config);
    char16_t folder[DIAG_PATH_CHARS];
    EnvGetUserDataFolder(DIAG_PATH_CHARS, folder);
    // Made first, because the log's path lies in it.
    FileCreateDirectoryTree(folder, false);
    char16_t path[DIAG_PATH_CHARS];
    PathJoin(path, folder, DiagGetLogFileName(), DIAG_PATH_CHARS);
    DiagRun(config, path);
}
