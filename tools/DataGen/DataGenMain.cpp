// vl2-datagen KIND FOLDER: writes the data of one kind into the archive
// "Vl2.dat" of the folder (made when missing).

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Platform.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/DataGen/DataGen.h"

namespace {

// Looks up the first argument in a table of kinds and runs the matching function with the folder,
// its result becoming the exit code. The usage text and DataGenCommands read the same table, so a
// new row shows up in all three. The main function opens no archive itself: DataGenOpenArchive
// starts the services and opens it, and DataGenCloseArchive is its counterpart.
constexpr uint32_t PROGRAM_ID = 111;

constexpr DataGenCommand COMMANDS[] = {
    {"text", "string files of six languages and the text pack files", DataGenText},
    {"content", "the 32 content packs (two enciphered) and the map metadata", DataGenContent},
    {"content-mangled", "the content packs with mangled record names", DataGenContentMangled},
    {"composite", "the composite data file of the playable models", DataGenComposite},
    {"web", "the page support files of the web views (the prologue)", DataGenWeb},
};

int Usage() {
    std::fprintf(stderr, "usage: vl2-datagen KIND FOLDER\nkinds:\n");
    // Names are padded to 16 columns; the longest, content-mangled, has 15 characters.
    for (const DataGenCommand& command : COMMANDS)
        std::fprintf(stderr, "  %-16s %s\n", command.name, command.summary);
    return 2;
}

}  // namespace

// The table has static storage, so the returned pointer stays valid; count must not be null.
const DataGenCommand* DataGenCommands(unsigned* count) {
    *count = sizeof COMMANDS / sizeof COMMANDS[0];
    return COMMANDS;
}

IFileSystem* DataGenOpenArchive(const char* folder) {
    // With an error_code a file system failure does not throw, and an existing folder is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    TestPlatformStartup();
    PlatformInit();
    FileStartup();
    JmStartup(nullptr);
    const std::string path = std::string(folder) + "/Vl2.dat";
    char16_t widePath[1024];
    StrConvertUtf8ToWide(widePath, path.c_str(), 1024);
    unsigned openError = 0;
    IFileSystem* archive = FileArchiveOpen(widePath, PROGRAM_ID, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0,
                                           &openError, nullptr, nullptr, 1);
    if (!archive)
        std::fprintf(stderr, "vl2-datagen: cannot open %s (error %u)\n", path.c_str(), openError);
    return archive;
}

// Needs a non-null archive, so a failed open must not be passed on. Flush comes first because the
// pointer is given up by Release.
void DataGenCloseArchive(IFileSystem* archive) {
    archive->Flush();
    archive->Release();
    JmShutdown();
}

int main(int argc, char** argv) {
    // The program's name counts too, so 3 means two arguments.
    if (argc != 3)
        return Usage();
    for (const DataGenCommand& command : COMMANDS) {
        // Whole names are compared: "content" does not select content-mangled.
        if (!std::strcmp(argv[1], command.name))
            return command.run(argv[2]);
    }
    std::fprintf(stderr, "vl2-datagen: no data kind \"%s\"\n", argv[1]);
    return Usage();
}
