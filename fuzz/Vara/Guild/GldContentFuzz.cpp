// Random bytes as the guild's permission and upgrade records of the
// content, read by the guild's content tables. A pack with two permissions
// (the second stands for others, its members in a list area) and two
// upgrades (a guild hall with its maps in the list area, and a tech item) is
// loaded once; each input overwrites, in the loaded content, the fields
// after each record's header and the list area (a list's slot is an arena
// offset and its count any word, as a pack's raw words are), then reads the
// tables afresh and looks up everything they hold. The loaded bytes are put
// back after each input.
// Input: the four records' fields in pack order, then the list area.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Guild/Cli/GldContentTables.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Content/ContentTestArchive.h"

namespace {

namespace CS = ContentSchema;
using GuildClient::CContentTables;

constexpr uint32_t FILE_ID = 7420;
constexpr uint32_t PERMISSION_FIELDS = CS::GUILD_PERMISSION_BYTES - CS::RECORD_HEADER_BYTES;
constexpr uint32_t UPGRADE_FIELDS = CS::GUILD_UPGRADE_BYTES - CS::RECORD_HEADER_BYTES;
constexpr uint32_t LIST_BYTES = 16;
constexpr uint32_t HEAD_BYTES = 2 * PERMISSION_FIELDS + 2 * UPGRADE_FIELDS + LIST_BYTES;

CTestContentArchive s_archive;
std::string s_folder;
PropContext* s_context = nullptr;

// Where the loaded records keep what an input replaces, in input order.
struct Part {
    uint8_t* at;
    uint32_t bytes;
};
Part s_parts[5];
uint8_t s_saved[HEAD_BYTES];

bool WritePack() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_PERMISSION);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_UPGRADE);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t lists = pack.AddBytes(LIST_BYTES);
    for (uint32_t i = 0; i < 4; ++i)
        pack.SetU32(lists + 4 * i, i < 2 ? 3 + i : 1200 + i);
    const auto permission = [&](uint32_t number, uint32_t members) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_GUILD_PERMISSION, 0,
                                                                     nullptr, number + 1, 0, nullptr, nullptr,
                                                                     CS::GUILD_PERMISSION_BYTES));
        pack.SetU32(at + CS::GUILD_PERMISSION_NUMBER, number);
        pack.SetU32(at + CS::GUILD_PERMISSION_BIT, number);
        if (members) {
            pack.SetLocalSlot(at + CS::GUILD_PERMISSION_MEMBERS, lists);
            pack.SetU32(at + CS::GUILD_PERMISSION_MEMBER_COUNT, members);
        }
    };
    const auto upgrade = [&](uint32_t id, uint32_t type, uint32_t maps) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_GUILD_UPGRADE, 0, nullptr,
                                                                     id, id, nullptr, nullptr, CS::GUILD_UPGRADE_BYTES));
        pack.SetU32(at + CS::GUILD_UPGRADE_TYPE, type);
        pack.SetU32(at + CS::GUILD_UPGRADE_WORTH, 10);
        if (maps) {
            pack.SetLocalSlot(at + CS::GUILD_UPGRADE_MAPS, lists + 8);
            pack.SetU32(at + CS::GUILD_UPGRADE_MAP_COUNT, maps);
        }
    };
    permission(1, 0);
    permission(45, 2);
    upgrade(500, 11, 2);
    upgrade(60, 9, 0);
    return s_archive.Write(FILE_ID, pack);
}

bool Locate() {
    const Content::CContext* content = ContentContext();
    unsigned part = 0;
    for (uint32_t type : {Content::CONTENT_TYPE_GUILD_PERMISSION, Content::CONTENT_TYPE_GUILD_UPGRADE}) {
        uint32_t cursor = 0;
        const uint32_t fields = type == Content::CONTENT_TYPE_GUILD_UPGRADE ? UPGRADE_FIELDS : PERMISSION_FIELDS;
        for (const void* record; part < 4 && (record = content->GetNext(type, &cursor));) {
            uint8_t* at = ContentArenaRange(ContentArenaOffsetOf(record) + CS::RECORD_HEADER_BYTES, fields);
            if (!at)
                return false;
            s_parts[part++] = {at, fields};
        }
    }
    // The list area: the members' list, then the hall's maps.
    if (part != 4)
        return false;
    uint8_t* lists = ContentArenaRange(BytesLoadLe32(s_parts[2].at + CS::GUILD_UPGRADE_MAPS - CS::RECORD_HEADER_BYTES) - 8,
                                       LIST_BYTES);
    if (!lists)
        return false;
    s_parts[4] = {lists, LIST_BYTES};
    uint32_t offset = 0;
    for (const Part& p : s_parts) {
        std::memcpy(s_saved + offset, p.at, p.bytes);
        offset += p.bytes;
    }
    return offset == HEAD_BYTES;
}

void Apply(const uint8_t* head) {
    uint32_t offset = 0;
    for (const Part& p : s_parts) {
        std::memcpy(p.at, head + offset, p.bytes);
        offset += p.bytes;
    }
}

// The loaded records, then damaged forms: counts past the limits or that
// wrap, lists outside the content, shared bits and ids, no id.
void MakeSeeds(CFuzzSeeds& seeds) {
    const FuzzBytes loaded(s_saved, s_saved + HEAD_BYTES);
    constexpr uint32_t P1 = PERMISSION_FIELDS, U0 = 2 * PERMISSION_FIELDS, U1 = U0 + UPGRADE_FIELDS;
    constexpr uint32_t H = CS::RECORD_HEADER_BYTES;
    const auto seed = [&](std::initializer_list<std::pair<uint32_t, uint32_t>> words) {
        FuzzBytes bytes = loaded;
        for (const auto& [at, word] : words)
            BytesStoreLe32(bytes.data() + at, word);
        seeds.Add(bytes);
    };
    seed({});
    seed({{P1 + CS::GUILD_PERMISSION_MEMBER_COUNT - H, 0xFFFFFFFFu}});
    seed({{P1 + CS::GUILD_PERMISSION_MEMBER_COUNT - H, CS::GUILD_PERMISSION_MEMBERS_MAX}});
    seed({{P1 + CS::GUILD_PERMISSION_MEMBERS - H, 0xFFFFFFF8u}});
    seed({{P1 + CS::GUILD_PERMISSION_BIT - H, 1}});
    seed({{U0 + CS::GUILD_UPGRADE_MAP_COUNT - H, 0x40000001u}});
    seed({{U0 + CS::GUILD_UPGRADE_MAPS - H, 0}, {U0 + CS::GUILD_UPGRADE_MAP_COUNT - H, 3}});
    seed({{U1 + CS::GUILD_UPGRADE_TYPE - H, 11}, {U1 + CS::GUILD_UPGRADE_WORTH + 4 - H, 0x80000000u}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
    s_context = PropContextCreate(0);
    PropContextSet(s_context);
    char folder[] = "/tmp/vl-gldcontentfuzz-XXXXXX";
    if (!mkdtemp(folder) || !s_archive.Open((s_folder = folder) + "/Guild.dat") || !WritePack() ||
        !CTestContentArchive::Load(FILE_ID) || !Locate())
        std::abort();
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
        s_archive.Close();
        unlink((s_folder + "/Guild.dat").c_str());
        rmdir(s_folder.c_str());
    });
    // The seeds hold the loaded content's own offsets.
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size != HEAD_BYTES)
        return 0;
    Apply(data);
    {
        CContentTables tables;
        (void)tables.Load();
        uint64_t sum = 0;
        for (unsigned i = 0; i < tables.PermissionCount(); ++i) {
            const GuildClient::PermissionDef* def = tables.PermissionAt(i);
            if (tables.PermissionByBit(def->bitIndex) != def)
                std::abort();
            for (uint32_t bit : def->memberBits)
                sum += bit;
        }
        for (unsigned i = 0; i < tables.UpgradeCount(); ++i) {
            const GuildClient::UpgradeDef* def = tables.UpgradeAt(i);
            if (tables.FindUpgrade(def->id) != def)
                std::abort();
            for (uint32_t map : def->unlockMaps)
                sum += map;
        }
        (void)sum;
    }
    Apply(s_saved);
    return 0;
}
