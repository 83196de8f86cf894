#pragma once
// The item content of the item fuzz targets: the generated items of every
// type (tests/Vara/World/Item/ItCliTestItems.h) written as a content pack
// into the default archive and loaded as the common content.

#include <cstdint>
#include <cstdlib>

#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace ItCliFuzz {

inline void LoadTestItems(uint32_t packFileId) {
    CContentPackBuilder pack(0);
    ItCliTestItems::Add(pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    IFileSystem* archive = FileGetDefaultArchive();
    archive->Write(packFileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(packFileId, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

}  // namespace ItCliFuzz
