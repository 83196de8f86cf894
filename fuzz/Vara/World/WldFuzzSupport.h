#pragma once
// What the world fuzz targets share: the start-up of a process whose world
// contexts read content, and one property context for the whole run,
// released at exit before anything registered earlier goes.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Common/Prop.h"
#include "Core/Collections/Array.h"
#include "Core/Common/Random.h"
#include "Engine/Text/Text.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Frame/WldMsg.h"
#include "tests/Support/TestPlatformStartup.h"

namespace WldFuzz {

// The platform, the random generators (chatter draws from them), the text
// engine and the content database.
inline void StartContent() {
    TestPlatformStartup();
    RandomStartup();
    TextStartup();
    ContentStartup();
}

// Hands one world message's wire body (without its id) to the world
// dispatcher as the game connection does: unpacked by the message's field
// list; an id without one, or a body that does not unpack, goes nowhere.
inline void Deliver(uint16_t id, const uint8_t* body, uint8_t length) {
    MsgFieldDef* def = WldMsgGetDef(id);
    if (!def)
        return;
    static TArray<uint8_t> s_record;
    uint8_t packed[2 + 256];
    std::memcpy(packed, &id, 2);
    std::memcpy(packed + 2, body, length);
    if (const void* unpacked = MsgUnpackFromBuffer(&s_record, def, static_cast<uint32_t>(2 + length), packed))
        (void)WldMsgDispatch(unpacked);
}

// Makes the process's property context current (after the slot
// registrations); the exit list destroys it.
inline void PropContextForProcess() {
    static PropContext* s_context = PropContextCreate(0);
    PropContextSet(s_context);
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
    });
}

// A temporary local archive for the run, as the client always has one: the
// map types of an open map (5), an instance (40) and a map no game type
// serves (60); the folder goes at exit.
inline IFileSystem* ArchiveWithMaps() {
    FileStartup();
    JmStartup(nullptr);
    static std::string s_folder;
    char folder[] = "/tmp/vl-worldfuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    s_folder = folder;
    char16_t path[512];
    StrConvertUtf8ToWide(path, (s_folder + "/Local.dat").c_str(), 512);
    unsigned error = 0;
    IFileSystem* archive =
        FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr, 1);
    if (!archive)
        std::abort();
    FileSetDefaultArchive(archive);
    const PackMapMetadataMap maps[] = {{5, 3}, {40, 4}, {60, 6}};
    TArray<uint8_t> bytes;
    if (!ContentWriteMapMetadata(maps, 3, &bytes))
        std::abort();
    archive->Write(CONTENT_MAP_METADATA_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    std::atexit([] { std::filesystem::remove_all(s_folder); });
    return archive;
}

}  // namespace WldFuzz
