/*
 * Writes the page support files that DataGenWebFiles returns into the folder's archive, each under
 * its own id, then prints their count and total bytes; it returns 1 when the archive cannot be
 * opened and 0 otherwise.
 */
#include "tools/DataGen/DataGenWeb.h"

#include <cstdio>

#include "Services/File3/File.h"
#include "tools/DataGen/DataGen.h"

int DataGenWeb(const char* folder) {
    IFileSystem* archive = DataGenOpenArchive(folder);
    if (!archive)
        return 1;
    size_t bytes = 0;
    const std::vector<DataGenWebFile> files = DataGenWebFiles();
    for (const DataGenWebFile& file : files) {
        archive->Write(file.id, 0, static_cast<uint32_t>(file.bytes.size()), file.bytes.data(), 0, nullptr, nullptr);
        bytes += file.bytes.size();
    }
    DataGenCloseArchive(archive);
    std::printf("vl2-datagen: %zu page support file(s) (%zu bytes) in %s/Vl2.dat (prologue: file %u)\n", files.size(),
                bytes, folder, VARA_WEB_PROLOGUE_FILE);
    return 0;
}
