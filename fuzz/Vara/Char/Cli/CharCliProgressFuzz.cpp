// The progression messages into a populated character model over content
// of their own: progress definitions of every type, achievements, reward
// tracks (among them tiers of no width and a zero threshold), task
// sub-regions, WvW abilities, unlocks, items, heroes and quests, achievement
// categories (plain, rotating and of no known kind) and a map layout with
// challenge points and tasks (one list counted past the content), in a
// temporary archive loaded once. Input: a sequence of steps, each a byte that picks a message of the
// progression family, a length byte and that many bytes of its body,
// unpacked by the message's field list and handed to its handler as the
// game connection does. After each step the managers are asked what the
// panels ask (stats, tiers and fractions, progress, ranks, unlocks,
// categories, item sets, challenges and tasks). The
// model is emptied after each input, which leak checks then see.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliTraining.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Char/Cli/CharCliWvwAbility.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Vara/Char/Cli/CharCliQuestContent.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

// Write stores the pack under this id and Load turns the same id into a path, so the two must
// agree.
constexpr uint32_t PACK_FILE_ID = 7200;
// A step's byte picks by position, modulo the 78 entries, so byte 6 gives 370 and byte 84 gives
// 370 again. Reordering or inserting entries changes what every saved input means, while the seeds
// follow because they look their index up.
constexpr uint16_t FAMILY[] = {
    95, 96, 97, 98, 99, 167, 370, 371, 372, 373, 374, 375, 376, 377, 378, 379,
    380, 381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395,
    396, 397, 398, 399, 400, 401, 402, 403, 404, 405, 406, 407, 410, 411, 412, 413,
    414, 416, 417, 418, 419, 420, 421, 422, 472, 473, 474, 475, 476, 477, 478, 479,
    480, 481, 482, 483, 489, 490, 491, 492, 493, 494, 514, 515, 516, 316};
// One byte selects the entry, so past 256 entries the later ones could not be reached.
constexpr unsigned FAMILY_COUNT = sizeof FAMILY / sizeof FAMILY[0];
// Ids of the content: progress 1-6, achievements 1-3, tracks 1-4, map 1,
// sub-regions 1-4, abilities 1-2, unlocks 1-2.
constexpr uint32_t PROGRESS_IDS = 6, ACHIEVEMENTS = 3, TRACKS = 4, SUB_REGIONS = 4, ABILITIES = 2;

// A step carrying a record: its index in FAMILY as the word.
template <class R>
FuzzBytes Step(const R& record) {
    // The record's msgId has to be in FAMILY for the step to come back as the same message: 372
    // sits at index 8, and FAMILY[8] is 372 on delivery. The final 1 is the width of the index in
    // bytes and must match the 1 that LLVMFuzzerInitialize's counterpart, LLVMFuzzerTestOneInput,
    // passes to ForEachStep.
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(FAMILY, FAMILY_COUNT, record.msgId)), 1);
}

// Each Add is one whole input whose steps run in order on one model, so later steps build on what
// earlier ones left. The ids in the records refer to the content that Build writes; changing ids
// there leaves these seeds asking for records that no longer exist.
void MakeSeeds(CFuzzSeeds& seeds) {
    // Where a record has a number just before an array, it is that array's length and must match
    // it: 2 for counts, 6 for words. Message 419 carries no such number, so its four tracks are
    // handed over without one.
    const CharMsgSrv372_counts counts[2] = {{3}, {12}};
    const CharMsgSrv371_words words[6] = {{7}, {0}, {0x20}, {1}, {0}, {0}};
    const CharMsgSrv419_tracks tracks[4] = {{1}, {2}, {3}, {4}};
    seeds.Add(Join({Step(CharMsgSrv372{372, 3, 2, counts}), Step(CharMsgSrv371{371, 2, 6, words}),
                    Step(CharMsgSrv370{370, 1, 0x100}), Step(CharMsgSrv419{419, 1, tracks}),
                    Step(CharMsgSrv422{422, 1, 3, 0}), Step(CharMsgSrv421{421, 1, 2, 0, 60}),
                    Step(CharMsgSrv418{418, 4, 1, 6}), Step(CharMsgSrv420{420, 1, 1, 1}), Step(CharMsgSrv316{316})}));
    // Message 483 is sent twice, first with two ids and then with a count of 0 and a null list, so
    // that the empty list is covered as well.
    const CharMsgSrv483_ids ids[2] = {{5}, {6}};
    const CharMsgSrv474_words done[1] = {{0x6}};
    seeds.Add(Join({Step(CharMsgSrv477{477, 1, 100, 3}), Step(CharMsgSrv483{483, 1, 100, 9, 2, ids, u"a", u"", 1}),
                    Step(CharMsgSrv483{483, 1, 100, 9, 0, nullptr, u"b", u"c", 2}), Step(CharMsgSrv481{481, 1, 2}),
                    Step(CharMsgSrv480{480, 1, 4, 100, 1}), Step(CharMsgSrv474{474, 1, 2, 0, 1, done}),
                    Step(CharMsgSrv478{478, 1}), Step(CharMsgSrv473{473, 1, 100, 2, 5}),
                    Step(CharMsgSrv482{482, 1, 2}), Step(CharMsgSrv476{476, 1})}));
    // The middle entry is 0, an id that no achievement here has, between two that exist.
    const CharMsgSrv96_ids recentIds[3] = {{1}, {0}, {3}};
    const CharMsgSrv96_tiers recentTiers[3] = {{1}, {2}, {3}};
    const CharMsgSrv96_doneBits bits[2] = {{0xFFFFFFFF}, {1}};
    seeds.Add(Join({Step(CharMsgSrv95{95, 2, 1, 0}), Step(CharMsgSrv96{96, 1, recentIds, recentTiers, 2, bits}),
                    Step(CharMsgSrv97{97, 1, 1, 2, 3}), Step(CharMsgSrv99{99, 1, 7, 8, 1, 2, 3, 10, 20}),
                    Step(CharMsgSrv167{167, 1, 5}), Step(CharMsgSrv515{515, 3, 4, 12, 100, 7}),
                    Step(CharMsgSrv516{516, 1, 1, 2}), Step(CharMsgSrv514{514, 1, 5, 2, 13}),
                    Step(CharMsgSrv516{516, 1, 2, 0})}));
    // Of the two quests listed below, 1 is in the content and 5 is not, so message 393 carries
    // both a hit and a miss. Message 385 is then sent twice with the same body, to cover a repeat.
    const CharMsgSrv375_upgrades upgrades[4] = {{1}, {0}, {2}, {9}};
    const CharMsgSrv393_quests quests[2] = {{1}, {5}};
    seeds.Add(Join({Step(CharMsgSrv375{375, 1, 5, 6, 7, 1, 1, upgrades}), Step(CharMsgSrv381{381, 1, 4, 1}),
                    Step(CharMsgSrv376{376, 1}), Step(CharMsgSrv377{377, 1, 3}), Step(CharMsgSrv396{396, 1}),
                    Step(CharMsgSrv385{385, 1, 2}), Step(CharMsgSrv385{385, 1, 2}), Step(CharMsgSrv393{393, 1, 2, quests}),
                    Step(CharMsgSrv390{390, 1, 1, 2}), Step(CharMsgSrv399{399, 1}), Step(CharMsgSrv417{417, 2.5f, 3}),
                    Step(CharMsgSrv411{411, 1, 0.5f}), Step(CharMsgSrv382{382, 1}), Step(CharMsgSrv489{489, 1, 2})}));
    // The active quest's messages, its completion in two steps and a shutdown.
    // Rewards of several kinds, a claim's withdrawal, the forge's list and
    // a recipe of attributes and an item.
    const CharMsgSrv410_currencies coins[1] = {{1, 20}};
    // The records below hold pointers to these locals rather than copies, so they must stay in
    // scope until Step has packed each record.
    const CharMsgSrv410_items items[1] = {{1, 2}};
    const CharMsgSrv410_typeLevelUp level = {20};
    const CharMsgSrv410_typeMap map = {1};
    const CharMsgSrv410_typeGenericDataId story = {1};
    const CharMsgSrv410_typePvpTrackTier tier = {1, 4};
    CharMsgSrv410 levelUp = {};
    // The four rewards use ids 7 to 10, the same range that Ask looks up. A reward seeded under
    // another id would be delivered but not asked for by id.
    levelUp.msgId = 410, levelUp.rewardId = 7, levelUp.rewardType = 12, levelUp.amount = 1;
    levelUp.currenciesCount = 1, levelUp.currencies = coins, levelUp.itemsCount = 1, levelUp.items = items;
    levelUp.typeLevelUp = &level;
    // Each later reward starts as a copy of an earlier one and keeps its amount, currencies and
    // items. The copied type pointer is cleared as the new one is set, so each record carries just
    // the one sub-record that goes with its rewardType.
    CharMsgSrv410 mapDone = levelUp;
    mapDone.rewardId = 8, mapDone.rewardType = 1, mapDone.typeLevelUp = nullptr, mapDone.typeMap = &map;
    CharMsgSrv410 storyUnlock = mapDone;
    storyUnlock.rewardId = 9, storyUnlock.rewardType = 17, storyUnlock.typeMap = nullptr, storyUnlock.typeGenericDataId = &story;
    CharMsgSrv410 track = mapDone;
    track.rewardId = 10, track.rewardType = 19, track.typeMap = nullptr, track.typePvpTrackTier = &tier;
    const CharMsgSrv412_itemIds forgeItems[2] = {{1}, {2}};
    const CharMsgSrv413_ingredients recipe[4] = {{0, 1, 0x01020400}, {0, 1, 0x00050412}, {1, 1, 1}, {2, 0, 0}};
    // Reward 8 is withdrawn by 416 while the others are still there, and reward 7 only at the end,
    // so the steps between run on a partly emptied list.
    seeds.Add(Join({Step(levelUp), Step(mapDone), Step(storyUnlock), Step(track), Step(CharMsgSrv416{416, 8}),
                    Step(CharMsgSrv412{412, 2, forgeItems}), Step(CharMsgSrv413{413, 3, 0, 4, recipe}),
                    Step(CharMsgSrv413{413, 3, 1, 4, recipe}), Step(CharMsgSrv411{411, 1, 0.5f}),
                    Step(CharMsgSrv414{414, 1, 3}), Step(CharMsgSrv417{417, 30.0f, 2000}), Step(CharMsgSrv416{416, 7})}));
    // The second position uses the largest finite float, so doubling or squaring a coordinate in
    // distance arithmetic gives infinity.
    const CharMsgPos goal = {1, 2, 3, 1}, far = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 0};
    // The ids 11, 12 and 21 are step ids from Build: 11 and 12 belong to goal 1 and 21 to goal 2.
    // That is why 391 names goal 1 before the first two and goal 2 before the last; changing the
    // step ids in Build would make these messages miss.
    seeds.Add(Join({Step(CharMsgSrv396{396, 1}), Step(CharMsgSrv386{386, 1, 1, 0}), Step(CharMsgSrv387{387, 1}),
                    Step(CharMsgSrv391{391, 1, 1}), Step(CharMsgSrv388{388, 1, goal, far}),
                    Step(CharMsgSrv401{401, 1, 12, 1}), Step(CharMsgSrv402{402, 1, 12, 2, 10}),
                    Step(CharMsgSrv403{403, 1, 11, 5}), Step(CharMsgSrv404{404, 1, 11}),
                    Step(CharMsgSrv400{400, 1, 11}), Step(CharMsgSrv400{400, 1, 12}), Step(CharMsgSrv391{391, 1, 2}),
                    Step(CharMsgSrv400{400, 1, 21}), Step(CharMsgSrv385{385, 1, 1}), Step(CharMsgSrv389{389, 1, 1}),
                    Step(CharMsgSrv386{386, 1, 2, 0}), Step(CharMsgSrv405{405, 1, 2}), Step(CharMsgSrv398{398, 1}),
                    Step(CharMsgSrv406{406, 2}), Step(CharMsgSrv407{407, 1}), Step(CharMsgSrv395{395, 3, 4}),
                    Step(CharMsgSrv399{399, 1}), Step(CharMsgSrv387{387, 1})}));
}

// The content of every input, in a temporary archive.
class CFuzzContent {
public:
    // Runs once, before Load. It opens a new archive in a folder of its own, builds the pack in
    // memory and stores it as a single file. A failure to open the archive or to serialise the
    // pack aborts, because fuzzing on without content would look like success while reaching
    // little.
    void Write() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/vl-progressfuzz-XXXXXX";
        m_folder = mkdtemp(folder);
        char16_t path[512];
        StrConvertUtf8ToWide(path, (m_folder + "/Content.dat").c_str(), 512);
        unsigned error = 0;
        m_archive = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                    nullptr, 1);
        if (!m_archive)
            std::abort();
        // Load names the pack by file id alone, which is looked up through the default archive.
        // Remove has to undo this before it releases the archive.
        FileSetDefaultArchive(m_archive);
        for (uint32_t type : {0u, 1u, 2u, 3u, 25u, 30u, CharProgressSchema::CONTENT_TYPE_PROGRESS, 39u, 41u, 42u, 51u, 52u, 55u, 57u,
                              58u, 59u, 61u, 64u, 228u, 277u, 280u, 329u})
            m_pack.SetStandardTypeInfo(type);
        // Types are described before Build adds records to them. Type 292, used for the ladders,
        // is the exception: BuildChests describes it just before its first record.
        m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        m_pack.AddBytes(4);
        Build();
        TArray<uint8_t> bytes;
        if (!m_pack.Write(&bytes, 0, nullptr))
            std::abort();
        m_archive->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        // Flushed here so that the pack has left the archive's pending writes before Load reads it
        // back.
        m_archive->Flush();
    }
    // A false result makes the initializer abort. The loaded content stays in place for the whole
    // process, and inputs change only the character model on top of it.
    bool Load() {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE_ID, 0, name);
        const char16_t* names[] = {name};
        return ContentContext()->LoadCommonFrom(1, names, 0, nullptr);
    }
    // The order matters: content goes first, then the default archive is cleared so that nothing
    // refers to it once released, and the folder is deleted last, when the archive no longer uses
    // the file in it.
    void Remove() {
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        std::filesystem::remove_all(m_folder);
    }

private:
    // Chest art: reward definitions 3 (a training point's, with its art) and
    // 4 (type 5, its sub-object missing), training point and package 3 of
    // definition 3, achievement points 1, and ladder seasons 1 (a tier of no
    // points, then one of 10) and 2 (tiers counted past the content).
    void BuildChests() {
        namespace RS = CharRewardSchema;
        namespace TS = CharTrainingSchema;
        for (uint32_t type : {3u, 292u})
            m_pack.SetStandardTypeInfo(type);
        // Values returned by Record are byte offsets into the pack, not pointers. This one is
        // linked from both the training point and the package below, so the two share a single
        // reward definition.
        const uint32_t def = Record(277, 3, RS::REWARD_DEF_BYTES);
        m_pack.SetU32(def + RS::REWARD_DEF_SUB_TYPE, RS::REWARD_DEF_SUB_TYPE_TRAINING_POINT);
        m_pack.SetLocalSlot(def + RS::REWARD_DEF_SUB_OBJECT, Words({7001, 7002}));
        // Only the sub type is set and the sub-object's slot gets no link, so a reader that goes
        // by the type alone would follow an absent object.
        const uint32_t bare = Record(277, 4, RS::REWARD_DEF_BYTES);
        m_pack.SetU32(bare + RS::REWARD_DEF_SUB_TYPE, RS::REWARD_DEF_SUB_TYPE_ART);
        m_pack.SetLocalSlot(Record(59, 3, TS::POINT_BYTES) + TS::POINT_REWARD, def);
        m_pack.SetLocalSlot(Record(58, 3, TS::PACKAGE_BYTES) + TS::PACKAGE_REWARD, def);
        m_pack.SetU32(Record(3, 1, CharAchieveSchema::REWARD_LIST_BYTES) + CharAchieveSchema::REWARD_LIST_POINTS, 50);
        const uint32_t ladder = Record(292, 1, RS::LADDER_BYTES);
        // A tier takes four words, the first being its points: the first tier starts with 0, and
        // the second starts 16 bytes later with 10.
        m_pack.SetLocalSlot(ladder + RS::LADDER_TIERS, Words({0, 8001, 7021, 7022, 10, 8002, 7031, 7032}));
        m_pack.SetU32(ladder + RS::LADDER_TIER_COUNT, 2);
        const uint32_t broken = Record(292, 2, RS::LADDER_BYTES);
        // Only one tier of 16 bytes is written while the count below says 9, or 144 bytes. Reading
        // this season by its count alone would run far past the list.
        m_pack.SetLocalSlot(broken + RS::LADDER_TIERS, Words({5, 8003, 7041, 7042}));
        m_pack.SetU32(broken + RS::LADDER_TIER_COUNT, 9);
    }

    // Adds a record in namespace 0 with no guid and no name, and returns the offset of its bytes,
    // which the callers add field offsets to. The size covers the whole record, header included,
    // so it must reach past the last field a caller sets.
    uint32_t Record(uint32_t type, uint32_t id, uint32_t bytes) {
        return m_pack.RecordOffset(m_pack.AddStandardRecord(type, 0, nullptr, 0, id, nullptr, nullptr, bytes));
    }
    // Writes plain numbers one after another and returns the offset of the first. A 0 is often
    // just room for a link that the caller sets afterwards with SetLocalSlot. The block is one
    // word longer than the list, so six words take 28 bytes and an empty list still gets 4.
    uint32_t Words(std::initializer_list<uint32_t> words) {
        const uint32_t at = m_pack.AddBytes(static_cast<uint32_t>(words.size()) * 4 + 4);
        uint32_t i = 0;
        for (uint32_t word : words)
            m_pack.SetU32(at + 4 * i++, word);
        return at;
    }
    // Fills both the bit mask block and the target block whatever the type is, so the type alone
    // decides which is read. Both keep bitsOrTarget in their third word: definition 2 gets {3, 0,
    // 70} as its mask block and {0, 0, 70} as its target block.
    uint32_t Progress(uint32_t id, uint32_t type, uint32_t lifetimes, uint32_t bitsOrTarget, uint32_t required) {
        namespace PS = CharProgressSchema;
        const uint32_t def = Record(PS::CONTENT_TYPE_PROGRESS, id, PS::RECORD_BYTES);
        m_pack.SetU32(def + PS::DATA_TYPE, type);
        m_pack.SetU32(def + PS::LIFETIMES, lifetimes);
        m_pack.SetLocalSlot(def + PS::BIT_MASK, Words({required, 0, bitsOrTarget}));
        m_pack.SetLocalSlot(def + PS::TARGET, Words({0, 0, bitsOrTarget}));
        return def;
    }
    void Build() {
        // Indexed by content id, with entry 0 left unused, so progress[3] is definition 3. The
        // entries are offsets for linking from the records below.
        uint32_t progress[PROGRESS_IDS + 1] = {};
        progress[1] = Progress(1, Content::PROGRESS_DATA_TYPE_BIT, 0x105, 0, 0);
        // Seventy bits do not fit in two 32-bit words, so reading this mask has to reach into a
        // third.
        progress[2] = Progress(2, Content::PROGRESS_DATA_TYPE_BIT_MASK, 0x9, 70, 3);
        progress[3] = Progress(3, Content::PROGRESS_DATA_TYPE_COUNTER, 0x101, 10, 0);
        progress[4] = Progress(4, Content::PROGRESS_DATA_TYPE_MAXIMUM, 0x1FFF, 0, 0);  // a target of 0
        progress[5] = Progress(5, Content::PROGRESS_DATA_TYPE_COUNTER, 0, 5, 0);       // no lifetimes
        progress[6] = Progress(6, 9, 0x100, 5, 0);                                      // no such type
        // Achievements: tiers (threshold, count, points); the third has none.
        const uint32_t tierSets[ACHIEVEMENTS][6] = {{5, 1, 5, 10, 1, 10}, {0, 2, 0, 0, 3, 7}, {}};
        // Offset of achievement 1, set in the first pass and then kept. Achievements 2 and 3
        // require it, and it requires itself, so code that follows prerequisites without a stop
        // would never finish.
        uint32_t first = 0;
        for (uint32_t a = 0; a < ACHIEVEMENTS; ++a) {
            namespace AS = CharAchieveSchema;
            const uint32_t record = Record(0, a + 1, AS::RECORD_BYTES);
            const uint32_t tiers = m_pack.AddBytes(2 * AS::TIER_BYTES + 4);
            // Two tiers of three words are written for every achievement, even the third. What
            // makes the third have none is its count of 0.
            for (uint32_t w = 0; w < 6; ++w)
                m_pack.SetU32(tiers + 4 * w, tierSets[a][w]);
            m_pack.SetLocalSlot(record + AS::TIERS, tiers);
            m_pack.SetU32(record + AS::TIER_COUNT, a < 2 ? 2 : 0);
            // Achievement 1 runs on the counter with a target of 10, the other two on the
            // definition whose target is 0, which would divide by zero in an unguarded fraction.
            m_pack.SetLocalSlot(record + AS::PROGRESS, progress[a == 0 ? 3 : 4]);
            m_pack.SetLocalSlot(record + AS::REPEAT, progress[3]);
            // The limits come out as 0, 1 and 2 for achievements 1, 2 and 3.
            m_pack.SetU32(record + AS::MAX_COUNT, a);
            m_pack.SetLocalSlot(record + AS::PREREQ, a ? first : record);  // the first requires itself
            first = a ? first : record;
            m_achievements[a] = record;
        }
        // Tracks: plain, repeating, a zero threshold, two equal thresholds.
        const uint32_t thresholds[TRACKS][2] = {{10, 20}, {10, 20}, {0, 0}, {10, 10}};
        for (uint32_t t = 0; t < TRACKS; ++t) {
            namespace RTS = CharRewardTrackSchema;
            const uint32_t track = Record(280, t + 1, RTS::RECORD_BYTES);
            m_pack.SetU32(track + RTS::KIND, t);
            m_pack.SetLocalSlot(track + RTS::PROGRESS, progress[3]);
            const uint32_t tiers = m_pack.AddBytes(2 * RTS::TIER_BYTES + 4);
            // Only the leading threshold of each tier is set. Equal thresholds, as in track 4 with
            // 10 and 10, give a tier of width 0, where a fraction has nothing to divide by.
            m_pack.SetU32(tiers, thresholds[t][0]);
            m_pack.SetU32(tiers + RTS::TIER_BYTES, thresholds[t][1]);
            m_pack.SetLocalSlot(track + RTS::TIERS, tiers);
            m_pack.SetU32(track + RTS::TIER_COUNT, 2);
            // True only for t == 1, so track 2 is the one that repeats.
            m_pack.SetU32(track + RTS::REPEAT, t == 1);
            m_pack.SetLocalSlot(track + RTS::UNLOCK, progress[1]);
            // The second word is room for the link to progress 2 set on the next line. Track 4
            // alone starts its prerequisite with 999, the others with 0.
            const uint32_t prereq = Words({t == 3 ? 999u : 0u, 0, 0, 5});
            m_pack.SetLocalSlot(prereq + 4, progress[2]);
            m_pack.SetLocalSlot(track + RTS::PREREQ, prereq);
            // A list of one link: the single 0 is replaced on the next line by a link to the
            // four-word entry.
            const uint32_t list = Words({0});
            m_pack.SetLocalSlot(list, Words({263, 0, 0, 3}));
            m_pack.SetLocalSlot(track + RTS::PREREQS, list);
            m_pack.SetU32(track + RTS::PREREQ_COUNT, 1);
            // Kept because the map and the unlock further down link to tracks by offset.
            m_tracks[t] = track;
        }
        const uint32_t map = Record(30, 1, CharMapLayoutSchema::MAP_DEF_BYTES);
        m_pack.SetU32(map + CharMapLayoutSchema::MAP_FLAGS, CharMapLayoutSchema::MAP_FLAG_COUNTS_PROGRESS);
        // Map 1 gets tracks 1 and 3, at indexes 0 and 2. The second has both thresholds 0, so
        // GetMapTrack in Ask meets an ordinary track and a degenerate one.
        const uint32_t mapTracks = Words({0, 0});
        m_pack.SetLocalSlot(mapTracks, m_tracks[0]);
        m_pack.SetLocalSlot(mapTracks + 4, m_tracks[2]);
        m_pack.SetLocalSlot(map + CharRewardTrackSchema::MAP_TRACKS, mapTracks);
        m_pack.SetU32(map + CharRewardTrackSchema::MAP_TRACK_COUNT, 2);
        for (uint32_t s = 1; s <= SUB_REGIONS; ++s) {
            const uint32_t record = Record(CharTaskSchema::CONTENT_TYPE_SUB_REGION, s, CharTaskSchema::RECORD_BYTES);
            // Odd ids are repeatable, so sub-regions 1 and 3 are and 2 and 4 are not.
            m_pack.SetU32(record + CharTaskSchema::FLAGS, s % 2 ? CharTaskSchema::FLAG_REPEATABLE : 0);
            m_subRegions[s - 1] = record;
        }
        for (uint32_t a = 1; a <= ABILITIES; ++a) {
            const uint32_t ability = Record(64, a, ContentSchema::RECORD_HEADER_BYTES + 8);
            // Ability 1 has two levels of three words, with 10 and 20 in the middle of each.
            // Ability 2 gets no list at all, yet the count below says 5.
            if (a == 1)
                m_pack.SetLocalSlot(ability + ContentSchema::ABILITY_LEVELS, Words({0, 10, 0, 0, 20, 0}));
            m_pack.SetU32(ability + ContentSchema::ABILITY_LEVEL_COUNT, a == 1 ? 2 : 5);  // 2: counts past its levels
        }
        const uint32_t unlock = Record(CharUnlockSchema::CONTENT_TYPE_UNLOCK, 1, CharUnlockSchema::RECORD_BYTES);
        // This is track 1, the record that Ask passes to GetWindowRemaining, so that query has an
        // unlock to find.
        m_pack.SetLocalSlot(unlock + CharUnlockSchema::CONTENT, m_tracks[0]);
        m_pack.SetLocalSlot(unlock + CharUnlockSchema::PERMANENT, progress[1]);
        m_pack.SetLocalSlot(unlock + CharUnlockSchema::QUANTITY, progress[3]);
        Record(CharUnlockSchema::CONTENT_TYPE_UNLOCK, 2, CharUnlockSchema::RECORD_BYTES);  // names nothing
        // Has to come after the achievement and sub-region loops, because it links to the offsets
        // they saved; earlier it would link to offset 0.
        BuildCategoriesAndLayout(progress, map);
        // Ids 1 and 2 of the records the other progression messages name.
        for (uint32_t type : {25u, 39u, 41u, 57u, 58u, 59u, 277u}) {
            // These records are a bare header. BuildChests adds to types 58, 59 and 277 from id 3
            // upwards, which keeps its ids clear of the two made here.
            for (uint32_t id : {1u, 2u})
                Record(type, id, ContentSchema::RECORD_HEADER_BYTES);
        }
        BuildChests();
        // Quests 1 and 2 on storylines 1 and 2 of one group: two goals of
        // two steps (one shows its own place, one ends its goal).
        namespace QS = CharQuestSchema;
        const uint32_t group = Record(QS::CONTENT_TYPE_STORYLINE_GROUP, 1, ContentSchema::RECORD_HEADER_BYTES + 4);
        for (uint32_t id : {1u, 2u}) {
            // Both quests get the same goal and step ids, so a step id such as 11 names a step
            // only together with its quest. They differ in level, 0 for quest 1 and 80 for quest
            // 2, which gives IsQuestLevelMet two different cases.
            const uint32_t storyline = chartest::WriteStorylineRecord(m_pack, id, group, id);
            chartest::WriteQuestRecord(m_pack, {.id = id,
                                                .goals = {{1, {{11, QS::STEP_FLAG_OWN_LOCATION}, {12}}},
                                                          {2, {{21, QS::STEP_FLAG_COMPLETES_GOAL}, {22}}}},
                                                .storyline = storyline,
                                                .level = id == 2 ? 80u : 0u});
        }
    }

    // Categories 1 (plain: achievements 1, 2), 2 (rotating over achievement
    // 3 with a level window, rewarded by 1) and 3 (kind 9), in a group; a
    // continent whose layout map lists challenges 1-3 (1 and 2 placed on
    // progress 2, bits 0 and 70) and sub-regions 1, 2, 2; another continent
    // whose floor count runs past the content; the world holds map 1.
    void BuildCategoriesAndLayout(const uint32_t* progress, uint32_t map) {
        namespace AS = CharAchieveSchema;
        namespace ML = CharMapLayoutSchema;
        const uint32_t group = Record(2, 1, AS::GROUP_BYTES);
        m_pack.SetU32(group + AS::GROUP_FLAGS, AS::GROUP_FLAG_UNTOUCHED_CHECK);
        const uint32_t achievements[ACHIEVEMENTS] = {AchievementOffset(1), AchievementOffset(2), AchievementOffset(3)};
        const uint32_t plain = Record(1, 1, AS::CATEGORY_BYTES);
        m_pack.SetLocalSlot(plain + AS::CATEGORY_GROUP, group);
        m_pack.SetLocalSlot(plain + AS::CATEGORY_ACHIEVEMENTS, SlotList({achievements[0], achievements[1]}));
        m_pack.SetU32(plain + AS::CATEGORY_ACHIEVEMENT_COUNT, 2);
        // The 0 is room for the link to achievement 3; 5 and 15 are the level window.
        const uint32_t entry = Words({0, 5, 15});
        m_pack.SetLocalSlot(entry, achievements[2]);
        // The rotation is a list of sets and a set is a list of entries, each level being a link
        // and a count. Every level holds one element here, so the path is rotation, set, entry,
        // achievement 3.
        const uint32_t set = m_pack.AddBytes(ContentSchema::LIST_COUNT + 12);
        m_pack.SetLocalSlot(set + ContentSchema::LIST_SLOT, SlotList({entry}));
        m_pack.SetU32(set + ContentSchema::LIST_COUNT, 1);
        const uint32_t rotation = m_pack.AddBytes(ContentSchema::LIST_COUNT + 12);
        m_pack.SetLocalSlot(rotation + ContentSchema::LIST_SLOT, SlotList({set}));
        m_pack.SetU32(rotation + ContentSchema::LIST_COUNT, 1);
        const uint32_t rotating = Record(1, 2, AS::CATEGORY_BYTES);
        m_pack.SetLocalSlot(rotating + AS::CATEGORY_GROUP, group);
        m_pack.SetU32(rotating + AS::CATEGORY_KIND, AS::CATEGORY_KIND_ROTATING);
        m_pack.SetLocalSlot(rotating + AS::CATEGORY_ROTATION, rotation);
        m_pack.SetLocalSlot(rotating + AS::CATEGORY_REWARD, achievements[0]);
        // Has no achievement list, but a count of 0x7FFFFFFF and an unknown kind.
        // GetCategoryProgress is asked about it after every step, so a loop that trusted the count
        // would read from nowhere or run for two billion rounds.
        const uint32_t odd = Record(1, 3, AS::CATEGORY_BYTES);
        m_pack.SetU32(odd + AS::CATEGORY_KIND, 9);
        m_pack.SetU32(odd + AS::CATEGORY_ACHIEVEMENT_COUNT, 0x7FFFFFFF);

        const uint32_t points = m_pack.AddBytes(2 * ML::POINT_BYTES + 4);
        m_pack.SetU32(points, 1);
        m_pack.SetU32(points + ML::POINT_BYTES, 2);
        // Progress 2 was written with 70 bits, numbered 0 to 69, so bit 70 is the first one beyond
        // them. The first point keeps bit 0.
        m_pack.SetU32(points + ML::POINT_BYTES + ML::POINT_VALUE, 70);
        // The two zeros make room for the links set below, and the 2 matches the two points.
        const uint32_t sector = Words({0, 0, 2});
        m_pack.SetLocalSlot(sector + ML::SECTOR_RECORD, progress[2]);
        m_pack.SetLocalSlot(sector + ML::SECTOR_POINTS, points);
        const uint32_t layout = m_pack.AddBytes(ML::LAYOUT_MAP_BYTES);
        m_pack.SetLocalSlot(layout + ML::MAP_DEF, map);
        // Eight words for each challenge. Words 2 to 5 of each hold n, 0, 0, 0, the same bytes as
        // the Guid that Ask builds, so the two must change together. Challenge 3 has no point in
        // the sector, which leaves it without a progress bit.
        m_pack.SetLocalSlot(layout + ML::MAP_CHALLENGES, Words({1, 0, 1, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0,
                                                                   3, 0, 3, 0, 0, 0, 0, 0}));
        m_pack.SetU32(layout + ML::MAP_CHALLENGE_COUNT, 3);
        const uint32_t subRegions[2] = {SubRegionOffset(1), SubRegionOffset(2)};
        // Sub-region 2 is listed twice, so CountTasks has to deal with a duplicate.
        m_pack.SetLocalSlot(layout + ML::MAP_TASKS, SlotList({subRegions[0], subRegions[1], subRegions[1]}));
        m_pack.SetU32(layout + ML::MAP_TASK_COUNT, 3);
        m_pack.SetLocalSlot(layout + ML::MAP_SECTORS, SlotList({sector}));
        m_pack.SetU32(layout + ML::MAP_SECTOR_COUNT, 1);
        const uint32_t region = Words({0, 1});
        m_pack.SetLocalSlot(region + ML::REGION_MAPS, SlotList({layout}));
        const uint32_t floor = Words({1, 0, 1});
        m_pack.SetLocalSlot(floor + ML::FLOOR_REGIONS, SlotList({region}));
        const uint32_t continent = Record(ML::CONTENT_TYPE_CONTINENT, 1, ML::CONTINENT_BYTES);
        m_pack.SetLocalSlot(continent + ML::FLOORS, SlotList({floor}));
        m_pack.SetU32(continent + ML::FLOOR_COUNT, 1);
        const uint32_t broken = Record(ML::CONTENT_TYPE_CONTINENT, 2, ML::CONTINENT_BYTES);
        m_pack.SetLocalSlot(broken + ML::FLOORS, SlotList({floor}));
        // The list holds one floor while the count says 65536, so walking this continent by its
        // count alone would leave the content.
        m_pack.SetU32(broken + ML::FLOOR_COUNT, 0x10000);
        const uint32_t world = Record(61, 1, ContentSchema::LIST_COUNT + 4);
        m_pack.SetLocalSlot(world + ContentSchema::WORLD_IDS, Words({1}));
        m_pack.SetU32(world + ContentSchema::WORLD_ID_COUNT, 1);
    }
    // Like Words, but each element becomes a link to an offset in the pack. An offset passed to
    // Words would be stored as a mere number and not lead anywhere after loading.
    uint32_t SlotList(std::initializer_list<uint32_t> targets) {
        const uint32_t at = m_pack.AddBytes(static_cast<uint32_t>(targets.size()) * 4 + 4);
        uint32_t i = 0;
        for (uint32_t target : targets)
            m_pack.SetLocalSlot(at + 4 * i++, target);
        return at;
    }
    // Ids start at 1 and the array at 0. The id must be between 1 and ACHIEVEMENTS, since 0 would
    // wrap to a huge index.
    uint32_t AchievementOffset(uint32_t id) const { return m_achievements[id - 1]; }
    uint32_t SubRegionOffset(uint32_t id) const { return m_subRegions[id - 1]; }

    std::string m_folder;
    // Held from Write until Remove releases it.
    IFileSystem* m_archive = nullptr;
    CContentPackBuilder m_pack{0};
    uint32_t m_tracks[TRACKS] = {};
    uint32_t m_achievements[ACHIEVEMENTS] = {};
    uint32_t m_subRegions[SUB_REGIONS] = {};
};

// Global because the cleanup function registered in LLVMFuzzerInitialize captures nothing and has
// to reach it when the process ends.
CFuzzContent s_content;

// Flushing here means that the first message of an input starts without notifications left over
// from creating the hero.
void Populate(CContext* context) {
    CreateHero(context);
    context->FlushQueuedNotifications();
}

// What the panels ask after a message.
void Ask(CPlayer* player) {
    // The answers are thrown away. What counts is that every query walks the state the last
    // message left, so that a bad index or stale pointer shows up at the step that caused it.
    Content::CContext* content = ContentContext();
    CQuestMgr& quests = player->GetQuestMgr();
    if (const CQuest* quest = quests.GetActiveQuest()) {
        for (unsigned i = 0; i < quest->GetStepCount(); ++i)
            quest->GetStep(i).IsHidden();
        quest->IsFinalGoalActive();
        for (uint32_t g = 0; g < QuestDefGetGoalCount(quest->GetQuestDef()); ++g)
            quest->IsGoalComplete(QuestDefGetGoal(quest->GetQuestDef(), g));
    }
    quests.GetQuestLocation();
    quests.ShowsStorylineQuestMarkers();
    CRewardMgr& rewards = player->GetRewardMgr();
    for (uint32_t id = 7; id <= 10; ++id) {
        if (const CReward* reward = rewards.FindReward(id)) {
            reward->GetTitle();
            uint32_t art[2];
            reward->GetChestArt(&art[0], &art[1]);
            reward->IsPriority();
            reward->GetLadderTier();
            // Unlike the queries above, this acts on the reward, so it comes last and the reward
            // pointer is not used after it.
            rewards.ClaimRewardChoice(id, 0);
        }
    }
    rewards.GetRewardMeterValue();
    // Items 1 and 2 each appear twice, so matching a recipe has to cope with duplicate
    // ingredients. HasRecipeFor is then given only the first two.
    const void* forgeDefs[4] = {content->FindByDataId(Content::CONTENT_TYPE_ITEM, 1),
                                content->FindByDataId(Content::CONTENT_TYPE_ITEM, 2),
                                content->FindByDataId(Content::CONTENT_TYPE_ITEM, 1),
                                content->FindByDataId(Content::CONTENT_TYPE_ITEM, 2)};
    rewards.GetForge().FindRecipe(forgeDefs, 4);
    rewards.GetForge().HasRecipeFor(forgeDefs, 2);
    rewards.GetForge().IsIngredient(forgeDefs[0]);
    for (uint32_t id : {1u, 2u}) {
        quests.IsStorylineAvailable(content->FindByDataId(CharQuestSchema::CONTENT_TYPE_STORYLINE, id));
        quests.IsQuestLevelMet(content->FindByDataId(CharQuestSchema::CONTENT_TYPE_QUEST, id));
    }
    CAchievementMgr& achievements = player->GetAchievementMgr();
    for (uint32_t a = 1; a <= ACHIEVEMENTS; ++a) {
        const void* achievement = content->FindByDataId(0, a);
        AchievementStats stats;
        achievements.GetStats(achievement, &stats);
        achievements.GetProgressTotal(achievement);
        achievements.IsComplete(achievement);
        achievements.IsLocked(achievement);
        achievements.IsUntouched(achievement, nullptr);
        achievements.IsReachable(a);
        achievements.IsBlocked(achievement);
        achievements.UsesGlobalPoints(achievement);
    }
    for (uint32_t c = 1; c <= 3; ++c) {
        AchievementCategoryProgress progress = {};
        achievements.GetCategoryProgress(content->FindByDataId(1, c), &progress);
    }
    unsigned cursor = 0;
    achievements.FindNextItemSetAchievement(25, content->FindByDataId(25, 1), 0x15, &cursor);
    uint32_t completed = 0, total = 0;
    player->GetSkillMgr().CountChallenges(nullptr, &completed, &total);
    for (uint32_t n = 1; n <= 3; ++n) {
        Guid challenge;
        // The bytes are copied in because a Guid has fields of other sizes. The four words must
        // cover a whole Guid, 16 bytes, as the copy takes its length from the Guid.
        const uint32_t words[4] = {n, 0, 0, 0};
        std::memcpy(&challenge, words, sizeof challenge);
        player->GetSkillMgr().IsChallengeCompleted(challenge);
    }
    player->GetTaskMgr().CountTasks(nullptr, &completed, &total);
    achievements.GetFirstResetRemaining();
    for (unsigned i = 0; i < achievements.GetRecentCount(); ++i)
        achievements.GetRecentAchievement(i);
    // This manager is returned as a pointer and may be absent; the other managers used here are
    // references.
    if (CRewardTrackMgr* tracks = player->GetRewardTrackMgr()) {
        for (uint32_t slot = 0; slot < CHAR_REWARD_TRACK_SLOTS; ++slot) {
            if (const void* track = tracks->GetSlotTrack(slot)) {
                tracks->GetSlotCycleFraction(slot);
                tracks->GetTierFraction(track);
                tracks->IsTrackVisibleFor(track, false);
                tracks->CanAdvance(track);
            }
        }
        tracks->GetMapTrack(1);
    }
    CTaskMgr& tasks = player->GetTaskMgr();
    for (uint32_t s = 1; s <= SUB_REGIONS; ++s)
        tasks.GetSubRegionProgress(content->FindByDataId(CharTaskSchema::CONTENT_TYPE_SUB_REGION, s));
    CWvwAbilityMgr& wvw = player->GetWvwAbilityMgr();
    // Rank 2 is the last that ability 1 has levels for, while for ability 2 it lies within the
    // count but has no level behind it.
    for (uint32_t a = 1; a <= ABILITIES; ++a)
        wvw.CanBuyRank(content->FindByDataId(CONTENT_TYPE_WVW_ABILITY, a), 2);
    player->GetUnlockMgr().GetWindowRemaining(content->FindByDataId(280, 1));
}

// Stands in for the objective lookup by reading both numbers out of the id: the low byte is the
// current value and the next byte the maximum. 0x1403 gives 3 of 20, and 5 gives 5 of 0.
bool ObjectiveCounter(uint32_t objective, uint32_t* current, uint32_t* maximum) {
    *current = objective & 0xFF;
    *maximum = objective >> 8 & 0xFF;  // 0 for small values
    return true;
}

// Startup is given functions that take no arguments, so JmStartup, which needs one, is wrapped
// here together with the file service.
void FileJobStartup() {
    FileStartup();
    JmStartup(nullptr);
}

}  // namespace

// Runs once before any input. The services must be up before the archive is written, and the pack
// must be written before it is loaded. The two query hooks are set here as well, so they hold for
// every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({FileJobStartup, ContentStartup});
    TaskSetObjectiveQuery(&ObjectiveCounter);
    // A fixed answer of 15 keeps the result of an input dependent on its bytes alone.
    RewardTrackSetSkillPointsQuery([](CPlayer*) { return 15u; });
    s_content.Write();
    PropContextForProcess([] { s_content.Remove(); });
    if (!s_content.Load())
        std::abort();
    return 0;
}

// Every input works on the same process-wide context, so it is filled at the start and emptied at
// the end; anything left behind would make the next input depend on this one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    CDelivery delivery;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        // The modulo maps every possible byte to a message, so no step is wasted on an unknown id.
        delivery.Deliver(FAMILY[word % FAMILY_COUNT], body, length);
        // The players are looked up again after each message, so no pointer is carried over a
        // handler that may have changed the model. An id without a player is skipped.
        for (uint32_t playerId : {1u, 2u}) {
            if (CPlayer* player = context->PlayerFind(playerId))
                Ask(player);
        }
        // Time moves by a fixed 16 after each step, so anything timed gets to run between messages
        // and an input replays the same way.
        context->Advance(16);
    });
    Empty(context);
    return 0;
}
