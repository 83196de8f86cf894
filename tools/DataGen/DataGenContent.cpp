// vl2-datagen content / content-mangled: the 32 content packs of the common
// set (the last two enciphered under the data set's content key) and the
// map-metadata pack.
//
//   namespaces  Global (0), Shared (1), and the map tree of domain 7:
//               Aurel -> Westreach -> Harbor Vale -> Harbor Vale.Docks -> Harbor Vale.Docks.Inn,
//               Westreach -> Greyfen; Aurel -> Eastmarch -> Stonegate
//   records     items 1-640 (20 per pack, "Items.Kind.Name N"), skills 1-64,
//               effects by uid 1-32 and 121-125 (DataGenScreenEffects.cpp), maps 10, 11, 12, 20 (their namespaces
//               named at byte 112), configuration values, dynamic cameras
//               1-3 (DataGenCameras.cpp), cinematic 31 and dialogue scene
//               27 (DataGenCinematics.h), and in each map namespace an
//               item 5000 + n ("Maps.<map>.Token")
//   GUIDs       {00000000-0000-0000-0000-TTTTIIIIIIII}: type and id in the last group
//   map types   10 -> 2, 11 -> 2, 12 -> 4, 20 -> 5

#include <cstdio>
#include <cstring>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Content/ContentTypes.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenCinematics.h"
#include "tools/DataGen/DataGenEffects.h"
#include "tools/DataGen/DataGenMovement.h"
#include "tools/MapGen/MapGenAudioDefs.h"

namespace {

using namespace Content;
using namespace ContentSchema;

constexpr unsigned ITEMS_PER_PACK = 20;
// The first enciphered file index: with 32 common packs it is 30, so packs 30 and 31 are written
// under the content key and 0 to 29 in the plain.
constexpr unsigned ENCIPHERED_FROM = CONTENT_COMMON_FILES - 2;
constexpr uint32_t MAP_ITEM_FIRST = 5000;

const char16_t* const KINDS[] = {u"Weapons", u"Armor", u"Trinkets", u"Food"};
// The noun is picked by id % 8 and the kind by id % 4, so noun i must suit kind i % 4: Sword (0)
// and Bow (4) both fall under Weapons, Bread (3) and Stew (7) under Food. Reordering either table
// alone breaks that pairing.
const char16_t* const NOUNS[] = {u"Sword", u"Helm", u"Ring", u"Bread", u"Bow", u"Boots", u"Amulet", u"Stew"};

struct MapSpace {
    const char16_t* name;
    int parent;  // index in this table, -1 for a root
    uint32_t mapId;  // 0: no map record
    // Goes to the map-metadata pack, not into the map record, and is read only where mapId is not
    // 0.
    uint8_t mapType;
};
// Parents are named by position, so inserting or moving a row means renumbering the parents that
// point past it. Positions also give the token items their ids: Stonegate, row 7, gets 5007.
constexpr MapSpace MAPS[] = {
    {u"Aurel", -1, 0, 0},          {u"Westreach", 0, 0, 0},
    {u"Harbor Vale", 1, 10, 2},    {u"Harbor Vale.Docks", 2, 11, 2},
    {u"Harbor Vale.Docks.Inn", 3, 0, 0}, {u"Greyfen", 1, 12, 4},
    {u"Eastmarch", 0, 0, 0},       {u"Stonegate", 6, 20, 5},
};
constexpr unsigned MAP_SPACES = sizeof MAPS / sizeof MAPS[0];

// Writes the type's low 16 bits and the whole id high byte first, so both read in order in the
// GUID's last group; id 5000 (0x1388) ends it in 00001388. Equal type and id give the same GUID on
// every run, and a type above 0xFFFF would lose its upper bits.
Guid MakeGuid(uint32_t type, uint32_t id) {
    Guid guid = {};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&guid);
    bytes[10] = static_cast<uint8_t>(type >> 8);
    bytes[11] = static_cast<uint8_t>(type);
    for (unsigned i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<uint8_t>(id >> (24 - 8 * i));
    return guid;
}

void AddItem(CContentPackBuilder* pack, uint32_t space, uint32_t id, const char16_t* name) {
    const Guid guid = MakeGuid(CONTENT_TYPE_ITEM, id);
    pack->AddStandardRecord(CONTENT_TYPE_ITEM, space, &guid, 0, id, name, nullptr);
}

// A map's audio script (MapGenAudioDefs.h).
void AddMapAudioScript(CContentPackBuilder* pack, uint32_t map) {
    const uint32_t script = pack->AddBytes(MAP_AUDIO_SCRIPT_BYTES);
    const uint64_t handle = Token64(MAPGEN_MAP_AUDIO_HANDLE).Bits();
    // The 64-bit handle is stored as two 32-bit halves, low half first.
    pack->SetU32(script + MAP_AUDIO_SCRIPT_HANDLE, static_cast<uint32_t>(handle));
    pack->SetU32(script + MAP_AUDIO_SCRIPT_HANDLE + 4, static_cast<uint32_t>(handle >> 32));
    char16_t file[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAPGEN_MAP_AUDIO_SCRIPT_ID, 0, file);
    pack->SetTextSlot(script + MAP_AUDIO_SCRIPT_FILE, file);
    pack->SetLocalSlot(map + MAP_AUDIO_SCRIPTS, script);
    pack->SetU32(map + MAP_AUDIO_SCRIPT_COUNT, 1);
}

// The first pack: the shared tables, the maps and the map namespaces' items.
void FillFirst(CContentPackBuilder* pack) {
    for (uint32_t type : {CONTENT_TYPE_ITEM, CONTENT_TYPE_SKILL, CONTENT_TYPE_MAP, CONTENT_TYPE_EFFECT,
                          CONTENT_TYPE_CONFIGURATION, CONTENT_TYPE_MOVEMENT_SETTINGS})
        pack->SetStandardTypeInfo(type);
    pack->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack->AddNamespace(u"Shared", 1, CONTENT_NO_OFFSET);
    // Taken after Global and Shared are added, so it is the index of the first map namespace. A
    // row's parent is turned into a namespace index by adding it: if firstMap is 2, the Docks'
    // parent 2 becomes 4, Harbor Vale.
    const uint32_t firstMap = pack->Image().namespaces.Count();
    for (const MapSpace& space : MAPS)
        pack->AddNamespace(space.name, NAMESPACE_DOMAIN_MAP,
                           space.parent < 0 ? CONTENT_NO_OFFSET : firstMap + static_cast<uint32_t>(space.parent));
    for (unsigned m = 0; m < MAP_SPACES; ++m) {
        char16_t name[96];
        StrPrintf(name, 96, u"Maps.%s.Token", MAPS[m].name);
        // Every namespace of the tree gets its item, also those without a map, such as Aurel. The
        // item lies in the map's own namespace, while the map record below goes into namespace 0.
        AddItem(pack, firstMap + m, MAP_ITEM_FIRST + m, name);
        if (!MAPS[m].mapId)
            continue;
        const Guid guid = MakeGuid(CONTENT_TYPE_MAP, MAPS[m].mapId);
        StrPrintf(name, 96, u"Maps.%s", MAPS[m].name);
        const uint32_t entry =
            pack->AddStandardRecord(CONTENT_TYPE_MAP, 0, &guid, 0, MAPS[m].mapId, name, nullptr, MAP_DEF_FULL_BYTES);
        pack->SetTextSlot(pack->RecordOffset(entry) + MAP_NAMESPACE_NAME, MAPS[m].name);
        AddMapAudioScript(pack, pack->RecordOffset(entry));
    }
    DataGenFillAppearance(pack);
    DataGenFillCameras(pack);
    DataGenFillTeamColors(pack);
    DataGenFillScreenEffects(pack);
    DataGenFillGuild(pack);
    DataGenFillCinematics(pack, 0);
    DataGenFillMovement(pack, 0);
    for (uint32_t uid = 1; uid <= 32; ++uid) {
        const Guid guid = MakeGuid(CONTENT_TYPE_EFFECT, uid);
        char16_t name[48];
        StrPrintf(name, 48, u"Effects.Glow %u", uid);
        // Effects are numbered by the uid argument and leave the id after it 0; items, skills and
        // maps do the reverse.
        pack->AddStandardRecord(CONTENT_TYPE_EFFECT, 1, &guid, uid, 0, name, nullptr);
    }
    DataGenFillEffects(pack, 1);
}

void FillPack(CContentPackBuilder* pack, unsigned file) {
    for (unsigned i = 0; i < ITEMS_PER_PACK; ++i) {
        // The + 1 keeps id 0 unused and the packs' ranges adjoining: file 0 holds 1 to 20, file 31
        // holds 621 to 640, well below the map items from 5000.
        const uint32_t id = file * ITEMS_PER_PACK + i + 1;
        char16_t name[64];
        StrPrintf(name, 64, u"Items.%s.%s %u", KINDS[id % 4], NOUNS[id % 8], id);
        AddItem(pack, 0, id, name);
    }
    // Two skills per pack, counted the same way: file 0 holds 1 and 2, file 31 holds 63 and 64.
    for (uint32_t id = file * 2 + 1; id <= file * 2 + 2; ++id) {
        const Guid guid = MakeGuid(CONTENT_TYPE_SKILL, id);
        char16_t name[48];
        StrPrintf(name, 48, u"Skills.Skill %u", id);
        pack->AddStandardRecord(CONTENT_TYPE_SKILL, 0, &guid, 0, id, name, nullptr);
    }
}

int Generate(const char* folder, uint32_t flags) {
    IFileSystem* archive = DataGenOpenArchive(folder);
    if (!archive)
        return 1;
    // Cleared by the first pack that fails to build, which ends the loop and skips the metadata;
    // packs handed to the archive before it are not taken back, and the archive is closed either
    // way.
    bool written = true;
    for (unsigned file = 0; file < CONTENT_COMMON_FILES && written; ++file) {
        CContentPackBuilder pack(flags);
        if (file == 0)
            FillFirst(&pack);
        // Runs for file 0 too, after FillFirst, so the first pack carries its 20 items and two
        // skills besides the shared records.
        FillPack(&pack, file);
        TArray<uint8_t> bytes;
        const bool encipher = file >= ENCIPHERED_FROM;
        written = pack.Write(&bytes, encipher ? DATAGEN_CONTENT_KEY_BYTES : 0,
                             encipher ? DATAGEN_CONTENT_KEY : nullptr);
        if (written)
            archive->Write(ContentCommonFileId(file), 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    }
    // Sized for every row, though only rows with a map id are copied in; mapCount ends at 4, in
    // table order 10, 11, 12, 20.
    PackMapMetadataMap maps[MAP_SPACES];
    unsigned mapCount = 0;
    for (const MapSpace& space : MAPS) {
        if (space.mapId)
            maps[mapCount++] = PackMapMetadataMap{static_cast<uint16_t>(space.mapId), space.mapType};
    }
    TArray<uint8_t> bytes;
    written = written && ContentWriteMapMetadata(maps, mapCount, &bytes);
    if (written)
        archive->Write(CONTENT_MAP_METADATA_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    DataGenCloseArchive(archive);
    if (!written) {
        std::fprintf(stderr, "vl2-datagen: the content packs could not be written\n");
        return 1;
    }
    std::printf("vl2-datagen: %u content packs (%u enciphered) and the map metadata in %s/Vl2.dat\n",
                CONTENT_COMMON_FILES, CONTENT_COMMON_FILES - ENCIPHERED_FROM, folder);
    return 0;
}

}  // namespace

int DataGenContent(const char* folder) { return Generate(folder, 0); }
// Differs from the plain run only in the flag given to each pack's builder: file ids, records,
// enciphered packs and map metadata are the same.
int DataGenContentMangled(const char* folder) { return Generate(folder, CONTENT_FLAG_MANGLED_NAMES); }
