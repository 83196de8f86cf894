// Arbitrary bytes as the game content's pack, loaded as the common set, and
// the play's wardrobe records read from it as the wardrobe asks for them:
// every outfit (type 36) with its skins by slot, every armour skin (type
// 49) with its slot, flags, composite token and channel modes, and
// every dye colour with its three materials, by slots and counts the bytes
// decide, and ids no record has. An outfit names no more skins than it
// has slots to dress, each looked up as a skin; a skin fits a slot
// or none; nothing reads or writes outside the bytes and the arena.
//
// Seed: the starter set vl2-datagen writes (the starter armour, the outfit
// Wayfarer with its three skins, the armour dyes and skin tones).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Main/MainPlayContexts.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Content/ContentFuzzSupport.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"
#include "tools/DataGen/DataGen.h"

namespace {

constexpr uint32_t PACK_FILE = 7000;
constexpr uint32_t OUTFIT_TYPE = CharClient::CONTENT_TYPE_OUTFIT_DEF, SKIN_TYPE = 49;

IFileSystem* s_archive = nullptr;
std::string s_folder;

FuzzBytes StarterSet() {
    CContentPackBuilder pack{0};
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillStarterSet(&pack);
    return ContentFuzzPackBytes(pack);
}

uint32_t DataId(const void* record) {
    uint32_t id = 0;
    std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, 4);
    return id;
}

void Skin(CharClient::IWardrobeContent& wardrobe, uint32_t id) {
    CharClient::WardrobeSkinDef skin;
    if (!wardrobe.FindSkin(id, &skin))
        return;
    if (skin.id != id || skin.equipSlot > CHAR_EQUIP_SLOTS || (!skin.armor && skin.equipSlot != CHAR_EQUIP_SLOTS))
        __builtin_trap();
    for (uint32_t channel = 0; channel < 4; ++channel)
        (void)wardrobe.GetChannelMode(channel, 0x12345678u, channel, skin.compositeToken);
}

void Read(const Content::CContext& content) {
    CharClient::IWardrobeContent& wardrobe = MainPlayWardrobeContent();
    uint32_t cursor = 0;
    while (const void* outfit = content.GetNext(OUTFIT_TYPE, &cursor)) {
        const uint32_t id = DataId(outfit);
        const CharClient::WardrobeOutfitDef* def = wardrobe.FindOutfit(id);
        if (!def)
            continue;
        // One skin at most for each slot an outfit dresses (2 to 7).
        if (def->id != id || def->skinCount > 6 || (def->skinCount && !def->skins))
            __builtin_trap();
        for (uint32_t s = 0; s < def->skinCount; ++s)
            Skin(wardrobe, def->skins[s]);
    }
    cursor = 0;
    while (const void* skin = content.GetNext(SKIN_TYPE, &cursor))
        Skin(wardrobe, DataId(skin));
    cursor = 0;
    while (const void* dye = content.GetNext(Content::CONTENT_TYPE_DYE_COLOR, &cursor))
        (void)wardrobe.FindDye(DataId(dye));
    for (const uint32_t id : {0u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        Skin(wardrobe, id);
        (void)wardrobe.FindOutfit(id);
        (void)wardrobe.FindDye(id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
    static PropContext* s_context = PropContextCreate(0);
    PropContextSet(s_context);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(StarterSet()); });
    FileStartup();
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 1;
    JmStartup(&setup);
    // The pack goes through the file layer as the game's does, from an
    // archive in memory-backed scratch space of this process's own.
    char folder[] = "/dev/shm/vl-wardrobe-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    s_folder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    });
    const std::u16string path = TestWide(std::string(folder) + "/Content.dat");
    unsigned error = 0;
    s_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                nullptr, 1);
    if (!s_archive)
        std::abort();
    FileSetDefaultArchive(s_archive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    s_archive->Write(PACK_FILE, 0, static_cast<uint32_t>(size), data, 0, nullptr, nullptr);
    s_archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE, 0, name);
    const char16_t* names[1] = {name};
    Content::CContext* content = ContentContext();
    if (content->LoadCommonFrom(1, names, 0, nullptr))
        Read(*content);
    // The wardrobe keeps the outfits it read until the play ends.
    MainPlayContextsRemove();
    ContentReleaseCommon();
    return 0;
}
