// The cinematic and dialogue-scene records of the content (DataGenCinematics.h).

#include "tools/DataGen/DataGenCinematics.h"

#include <cstring>

#include "Services/File3/FileId.h"
#include "Vara/Cinematic/Cli/CinCliRecords.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Main/MainWorldAgents.h"
#include "tools/MapGen/MapGenCinemaMusic.h"

namespace {

using namespace CinematicRecord;

// Texts 612101 on: the speakers' names, the lines, the cinematic's title.
constexpr uint32_t TEXT_ILSE = 612101, TEXT_BRAM = 612102, TEXT_WARDEN = 612103;
constexpr uint32_t TEXT_LINE_1 = 612110, TEXT_LINE_2 = 612111, TEXT_LINE_3 = 612112;
constexpr uint32_t TEXT_TITLE = 612120;

// Roles, lines and the cinematic refer to these texts by id alone, so an id used in a record below
// needs its entry here.
constexpr DataGenCinematicText TEXTS[] = {
    {TEXT_ILSE, u"Ranger Ilse", 0},
    {TEXT_BRAM, u"Bram the Miller", 0},
    {TEXT_WARDEN, u"Warden", 0},
    {TEXT_LINE_1, u"You came. The mill road is not safe tonight.", 4210},
    {TEXT_LINE_2, u"Wolves by the river. Keep to the lanterns.", 0},
    {TEXT_LINE_3, u"Then I will walk it with a lantern.", 4212},
    {TEXT_TITLE, u"Vorlane", MAPGEN_CINEMA_VOICE},
};

// The roles: 0 the hero (the star), 1 a stand-in warden; the guide's two
// candidates follow in the proxy.
enum : int32_t { PROXY_GUIDE = 0, PROXY_HERO = 1, PROXY_WARDEN = 2 };

// Builds a GUID from type and id alone, so the same record gets the same GUID on every run. The
// type's low 16 bits go to bytes 10 and 11 and the id to bytes 12 to 15, high byte first; the rest
// stay zero. Type 6 with id 31 ends in 00 06 00 00 00 1F.
Guid RecordGuid(uint32_t type, uint32_t id) {
    Guid guid = {};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&guid);
    bytes[10] = static_cast<uint8_t>(type >> 8);
    bytes[11] = static_cast<uint8_t>(type);
    for (unsigned i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<uint8_t>(id >> (24 - 8 * i));
    return guid;
}

// Fills one candidate at the given offset. The condition is an index into the dialogue's condition
// list; -1 is stored as 0xFFFFFFFF and stands for no condition.
void Role(CContentPackBuilder* pack, uint32_t at, int32_t id, int32_t condition, uint32_t race, uint32_t sex,
          uint32_t nameText, uint32_t kind, uint32_t species = 0) {
    pack->SetU32(at + ROLE_SPECIES, species);
    pack->SetU32(at + ROLE_ID, static_cast<uint32_t>(id));
    pack->SetU32(at + ROLE_CONDITION, static_cast<uint32_t>(condition));
    pack->SetU32(at + ROLE_RACE, race);
    pack->SetU32(at + ROLE_SEX, sex);
    pack->SetU32(at + ROLE_NAME_TEXT, nameText);
    pack->SetU32(at + ROLE_KIND, kind);
}

// Adds the candidate array of one proxy, links it into the proxy's entry and returns the offset of
// the first candidate. The caller must fill each one with Role, the next lying ROLE_BYTES further
// on. The proxy array itself must already be in the pack.
uint32_t Proxy(CContentPackBuilder* pack, uint32_t proxies, unsigned index, unsigned candidates) {
    const uint32_t at = proxies + index * PROXY_BYTES;
    const uint32_t roles = pack->AddBytes(candidates * ROLE_BYTES);
    pack->SetLocalSlot(at + PROXY_CANDIDATES, roles);
    pack->SetU32(at + PROXY_CANDIDATE_COUNT, candidates);
    return roles;
}

// Left, right and speaker are proxy indices, not role ids: the hero is proxy 1 here though its
// role id is 0.
void Line(CContentPackBuilder* pack, uint32_t at, int32_t left, int32_t right, int32_t speaker, uint32_t text,
          uint64_t sequence, uint32_t mood) {
    pack->SetU32(at + LINE_LEFT, static_cast<uint32_t>(left));
    pack->SetU32(at + LINE_RIGHT, static_cast<uint32_t>(right));
    pack->SetU32(at + LINE_SPEAKER, static_cast<uint32_t>(speaker));
    pack->SetU32(at + LINE_TEXT, text);
    pack->SetU32(at + LINE_DURATION, CContentPackBuilder::FloatWord(1.0f));
    // The 64-bit sequence is stored as two words, low half first: 0xD1A1 becomes 0xD1A1 followed
    // by 0.
    pack->SetU32(at + LINE_SEQUENCES, static_cast<uint32_t>(sequence));
    pack->SetU32(at + LINE_SEQUENCES + 4, static_cast<uint32_t>(sequence >> 32));
    pack->SetU32(at + LINE_MOOD, mood);
    // The same all-ones word that Role stores for a condition of -1.
    pack->SetU32(at + LINE_CONDITION, UINT32_MAX);
}

}  // namespace

// Hands out the static table itself, so the caller has nothing to free; the count follows the
// array, now 7 entries.
const DataGenCinematicText* DataGenCinematicTexts(unsigned* count) {
    *count = sizeof TEXTS / sizeof TEXTS[0];
    return TEXTS;
}

// Builds each record first and then hangs its arrays on it. An array is a block of its own in the
// pack, tied to its owner by a local slot and a separate count field. The count has to agree with
// the size passed to AddBytes, as nothing else here records the array's length.
void DataGenFillCinematics(CContentPackBuilder* pack, uint32_t namespaceIndex) {
    using CinematicClient::CONTENT_TYPE_CINEMATIC;
    using CinematicClient::CONTENT_TYPE_LIMITED_CINEMATIC;
    pack->SetStandardTypeInfo(CONTENT_TYPE_CINEMATIC);
    pack->SetStandardTypeInfo(CONTENT_TYPE_LIMITED_CINEMATIC);
    char16_t file[FILE_ID_PATH_CHARS];

    Guid guid = RecordGuid(CONTENT_TYPE_CINEMATIC, DATAGEN_CINEMATIC_ID);
    const uint32_t cinematic = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_CINEMATIC, namespaceIndex, &guid, 0, DATAGEN_CINEMATIC_ID, u"Cinematics.Arrival", nullptr,
        CINEMATIC_BYTES));
    FileConvertIdToPath(DATAGEN_CINEMATIC_FILE, 0, file);
    pack->SetTextSlot(cinematic + CINEMATIC_FILE, file);
    // A list of a single text id, hence four bytes and a count of 1.
    const uint32_t texts = pack->AddBytes(4);
    pack->SetU32(texts, TEXT_TITLE);
    pack->SetLocalSlot(cinematic + CINEMATIC_TEXTS, texts);
    pack->SetU32(cinematic + CINEMATIC_TEXT_COUNT, 1);

    // The type is part of the GUID, so the dialogue's differs from the cinematic's whatever their
    // ids are.
    guid = RecordGuid(CONTENT_TYPE_LIMITED_CINEMATIC, DATAGEN_DIALOGUE_ID);
    const uint32_t dialogue = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_LIMITED_CINEMATIC, namespaceIndex, &guid, 0, DATAGEN_DIALOGUE_ID, u"Dialogue.Mill", nullptr,
        LIMITED_BYTES));
    FileConvertIdToPath(DATAGEN_DIALOGUE_FILE, 0, file);
    pack->SetTextSlot(dialogue + LIMITED_FILE, file);
    pack->SetU32(dialogue + LIMITED_USE_PROXIES, 1);

    // Condition 0: the hero is a Grovak (race 1).
    const uint32_t condition = pack->AddBytes(CONDITION_BYTES);
    const uint32_t check = pack->AddBytes(CHECK_BYTES);
    // The races are a bit mask with one bit per race number, so race 1 alone is the value 2; a
    // further race would be or-ed in.
    pack->SetU32(check + CHECK_RACES, 1u << 1);
    pack->SetLocalSlot(condition + CONDITION_CHECKS, check);
    pack->SetU32(condition + CONDITION_CHECK_COUNT, 1);
    pack->SetLocalSlot(dialogue + LIMITED_CONDITIONS, condition);
    pack->SetU32(dialogue + LIMITED_CONDITION_COUNT, 1);

    // The proxies: the guide (Ilse for a Grovak, else Bram), the hero, the
    // warden (a stand-in).
    const uint32_t proxies = pack->AddBytes(3 * PROXY_BYTES);
    uint32_t roles = Proxy(pack, proxies, PROXY_GUIDE, 2);
    // Ilse depends on condition 0, the only one in the list, while Bram has none and so can serve
    // any other hero.
    Role(pack, roles, 1, 0, 1, 1, TEXT_ILSE, CinematicClient::LC_ROLE_SPECIES, MAIN_AGENTS_SPECIES_ID);
    Role(pack, roles + ROLE_BYTES, 2, -1, 2, 0, TEXT_BRAM, CinematicClient::LC_ROLE_SPECIES, MAIN_AGENTS_SPECIES_ID);
    roles = Proxy(pack, proxies, PROXY_HERO, 1);
    // The player fills this role, so race and sex are left open and the name text is 0, an id the
    // text table does not have.
    Role(pack, roles, 0, -1, CinematicClient::LC_RACE_NONE, CinematicClient::LC_SEX_NONE, 0,
         CinematicClient::LC_ROLE_PLAYER);
    roles = Proxy(pack, proxies, PROXY_WARDEN, 1);
    // Role ids run from 0 to 3 across all proxies, so the warden gets 3 after the guide's
    // candidates 1 and 2.
    Role(pack, roles, 3, -1, 0, 0, TEXT_WARDEN, CinematicClient::LC_ROLE_STANDIN);
    pack->SetLocalSlot(dialogue + LIMITED_PROXIES, proxies);
    pack->SetU32(dialogue + LIMITED_PROXY_COUNT, 3);

    const uint32_t lines = pack->AddBytes(3 * LINE_BYTES);
    // In every line the speaker is one of the two proxies shown: the left one in the first two
    // lines, the hero on the right in the third. Each line takes the sequence of its own index, so
    // reordering the lines means reordering the sequences with them.
    Line(pack, lines, PROXY_GUIDE, PROXY_HERO, PROXY_GUIDE, TEXT_LINE_1, DATAGEN_DIALOGUE_LINE_SEQUENCES[0], 0);
    Line(pack, lines + LINE_BYTES, PROXY_WARDEN, PROXY_HERO, PROXY_WARDEN, TEXT_LINE_2,
         DATAGEN_DIALOGUE_LINE_SEQUENCES[1], CinematicClient::LC_MOOD_NONE);
    Line(pack, lines + 2 * LINE_BYTES, PROXY_GUIDE, PROXY_HERO, PROXY_HERO, TEXT_LINE_3,
         DATAGEN_DIALOGUE_LINE_SEQUENCES[2], 5);
    pack->SetLocalSlot(dialogue + LIMITED_LINES, lines);
    pack->SetU32(dialogue + LIMITED_LINE_COUNT, 3);
}
