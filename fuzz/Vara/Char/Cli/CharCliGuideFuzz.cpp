// The content guide's rule evaluation over rule trees made from the input:
// rule sets of every evaluation kind (and none known) with rotation times
// of 0 to 3 seconds, rules nested, single, of no known type and pointing
// back up the tree, weights of 0, below 0, huge and not a number, masks,
// conditions nested in AND and OR (of every type and past the known ones),
// level requirements of every operation with ranges and fixed bounds that
// contradict, and object filters of every kind over a small world. Each
// input is written as a content pack, loaded as the common content of the
// process's property context, evaluated (settings, the search cache, several passes, the rule tree
// directly and what the tracker reads) and released again.

#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliGuideContent.h"

namespace {

using namespace CharClient;
namespace GS = CharGuideSchema;

constexpr uint32_t PACK_FILE_ID = 7210;
constexpr unsigned DEPTH_MAX = 6, RULES_MAX = 6, CONDITIONS_MAX = 4;

using CReader = CFuzzReader;

float Weight(uint8_t b) {
    static const float WEIGHTS[] = {1, 0, 0.5f, 2, -1, 3.0e38f, std::bit_cast<float>(0x7FC00000u), 1e-30f};
    return WEIGHTS[b % 8];
}

// The tree as the input spells it, written straight into the pack so that
// rules can point back at sets already written.
class CTreeWriter {
public:
    CTreeWriter(CContentPackBuilder& pack, CReader& in) : m_pack(pack), m_in(in) {
        for (uint32_t type = 0; type < 13; ++type)
            m_filters.push_back(chartest::WriteGuideFilter(
                pack, {type, static_cast<uint32_t>(type * 7 % 64), type % 3, type % 4 ? 0u : 2u}));
        // The filters over the world's task, sector, challenge and marker
        // lists with each of their flags, markers of definition 1.
        for (uint32_t type : {6u, 7u, 8u, 10u})
            for (uint32_t flags = 0; flags < 4; ++flags)
                m_filters.push_back(chartest::WriteGuideFilter(pack, {type, flags, 0, 1}));
    }

    uint32_t Set(unsigned depth) {
        const uint32_t set = m_pack.AddBytes(GS::SET_BYTES);
        m_sets.push_back(set);
        const uint8_t head = m_in.Byte();
        m_pack.SetU32(set + GS::SET_EVAL, head % 4);
        m_pack.SetU32(set + GS::SET_SECONDS, head / 4 % 4);
        const uint32_t count = m_in.More() ? m_in.Byte() % (RULES_MAX + 1) : 0;
        m_pack.SetU32(set + GS::SET_COUNT, count);
        if (!count)
            return set;
        const uint32_t rules = m_pack.AddBytes(count * GS::RULE_BYTES);
        m_pack.SetLocalSlot(set + GS::SET_RULES, rules);
        for (uint32_t i = 0; i < count; ++i)
            Rule(rules + i * GS::RULE_BYTES, depth);
        return set;
    }

private:
    void Rule(uint32_t at, unsigned depth) {
        const uint8_t kind = m_in.Byte();
        m_pack.SetU32(at + GS::RULE_WEIGHT, std::bit_cast<uint32_t>(Weight(m_in.Byte())));
        const uint8_t mask = m_in.Byte();
        m_pack.SetU32(at + GS::RULE_MASK, mask & 0x80 ? 0u : (mask & 0x7Fu) << (mask % 5));
        switch (kind % 5) {
        case 0:  // nested
            m_pack.SetU32(at + GS::RULE_TYPE, Content::CONTENT_GUIDE_RULE_TYPE_NESTED);
            if (depth < DEPTH_MAX)
                m_pack.SetLocalSlot(at + GS::RULE_TARGET, Set(depth + 1));
            break;
        case 1:  // back up the tree
            m_pack.SetU32(at + GS::RULE_TYPE, Content::CONTENT_GUIDE_RULE_TYPE_NESTED);
            m_pack.SetLocalSlot(at + GS::RULE_TARGET, m_sets[m_in.Byte() % m_sets.size()]);
            break;
        case 2:  // of no known type
            m_pack.SetU32(at + GS::RULE_TYPE, 2 + kind / 5);
            m_pack.SetLocalSlot(at + GS::RULE_TARGET, m_filters[0]);
            break;
        default:
            m_pack.SetU32(at + GS::RULE_TYPE, Content::CONTENT_GUIDE_RULE_TYPE_SINGLE);
            m_pack.SetLocalSlot(at + GS::RULE_TARGET, Single());
            break;
        }
    }
    uint32_t Single() {
        const uint32_t single = m_pack.AddBytes(GS::SINGLE_BYTES);
        const uint8_t parts = m_in.Byte();
        if (parts & 1)
            m_pack.SetLocalSlot(single + GS::SINGLE_FILTER, m_filters[m_in.Byte() % m_filters.size()]);
        if (parts & 2) {
            const uint32_t condition = m_pack.AddBytes(GS::COND_BYTES);
            Condition(condition, 0);
            m_pack.SetLocalSlot(single + GS::SINGLE_CONDITION, condition);
        }
        if (parts & 4) {
            const uint32_t level = m_pack.AddBytes(GS::LEVEL_BYTES);
            m_pack.SetU32(level + GS::LEVEL_OP, m_in.Byte() % 7);
            for (uint32_t field : {GS::LEVEL_MIN, GS::LEVEL_MAX, GS::LEVEL_RANGE})
                m_pack.SetU32(level + field, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(m_in.Byte()))));
            m_pack.SetLocalSlot(single + GS::SINGLE_LEVEL, level);
        }
        return single;
    }
    void Condition(uint32_t at, unsigned depth) {
        const uint8_t head = m_in.Byte();
        const uint32_t type = head % 11;
        m_pack.SetU32(at + GS::COND_FLAGS, head >> 7);
        m_pack.SetU32(at + GS::COND_TYPE, type);
        uint32_t data = 0;
        if (type == Content::CONTENT_GUIDE_CONDITION_AND || type == Content::CONTENT_GUIDE_CONDITION_OR) {
            data = m_pack.AddBytes(GS::LIST_BYTES);
            const uint32_t count = depth < DEPTH_MAX ? m_in.Byte() % (CONDITIONS_MAX + 1) : 0;
            if (count) {
                const uint32_t items = m_pack.AddBytes(count * GS::COND_BYTES);
                for (uint32_t i = 0; i < count; ++i)
                    Condition(items + i * GS::COND_BYTES, depth + 1);
                m_pack.SetLocalSlot(data + GS::LIST_ITEMS, items);
            }
            m_pack.SetU32(data + GS::LIST_COUNT, count);
        } else if (head & 0x40) {
            data = m_pack.AddBytes(GS::PROGRESS_BYTES);
            for (uint32_t i = 0; i < GS::PROGRESS_BYTES; i += 4)
                m_pack.SetU32(data + i, static_cast<uint32_t>(m_in.Byte()) * 0x01010101u >> (m_in.Byte() % 32));
            if (type == Content::CONTENT_GUIDE_CONDITION_PROGRESS)
                m_pack.SetU32(data + GS::PROGRESS_RECORD, 0);  // no progress records here
        }
        if (data)
            m_pack.SetLocalSlot(at + GS::COND_DATA, data);
    }

    CContentPackBuilder& m_pack;
    CReader& m_in;
    std::vector<uint32_t> m_filters;
    std::vector<uint32_t> m_sets;
};

TArray<uint8_t> PackOf(const uint8_t* data, size_t size) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(GS::CONTENT_TYPE_DEFINITION);
    pack.SetStandardTypeInfo(GS::CONTENT_TYPE_GUIDE);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    CReader in(data, size);
    const uint8_t head = in.Byte();
    CTreeWriter tree(pack, in);
    const uint32_t root = tree.Set(0);
    const uint32_t guide = pack.RecordOffset(
        pack.AddStandardRecord(GS::CONTENT_TYPE_GUIDE, 0, nullptr, 0, 1, nullptr, nullptr, GS::GUIDE_BYTES));
    pack.SetU32(guide + GS::GUIDE_OFF_MAP, std::bit_cast<uint32_t>(Weight(head)));
    pack.SetLocalSlot(guide + GS::GUIDE_ROOT, root);
    chartest::WriteGuideDefinition(pack, guide, head >> 6 & 2, head & 0x3F, head & 8 ? 0.5f : 0.0f);
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    return bytes;
}

// A world of three maps, two of them reachable, a few points of interest.
chartest::CGuideTestWorld s_world;
std::string s_folder;
IFileSystem* s_archive = nullptr;

void FileJobStartup() {
    FileStartup();
    JmStartup(nullptr);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // A first-rule set of singles with conditions; a weighted set with a
    // nested rotational one; a rotation of no time pointing back at the root.
    seeds.Add({0x08, 0x00, 3, 3, 0, 0, 7, 5, 0x02, 0x00, 0, 3, 0, 0, 3, 5, 0x04, 4, 0xF6, 0x0A, 0x02, 3, 0, 0, 1, 5});
    seeds.Add({0x48, 0x01, 2, 0, 3, 0, 0x04, 3, 3, 0, 0, 3, 5, 3, 1, 0, 3, 9, 4, 1, 2, 0x81, 0x05, 2, 0x04, 0x41});
    seeds.Add({0x00, 0x02, 3, 1, 0, 0, 0, 3, 0, 0, 3, 3, 3, 7, 2, 0, 0, 0, 3, 2, 1, 3, 5});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    CharCliFuzz::Startup({FileJobStartup, ContentStartup});
    chartest::AgentsStartup();
    char folder[] = "/tmp/vl-guidefuzz-XXXXXX";
    s_folder = mkdtemp(folder);
    char16_t path[512];
    StrConvertUtf8ToWide(path, (s_folder + "/Content.dat").c_str(), 512);
    unsigned error = 0;
    s_archive = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr, 1);
    if (!s_archive)
        std::abort();
    FileSetDefaultArchive(s_archive);
    std::atexit([] {
        FileSetDefaultArchive(nullptr);
        s_archive->Release();
        std::filesystem::remove_all(s_folder);
    });
    s_world.maps = {{1, 5, 0x4, 0, 1, 15, false}, {2, 5, 0x4, 0, 5, 12, false}, {3, 5, 0x4, 0x8, 1, 80, true}};
    s_world.layout = {1, 2, 3};
    s_world.connections = {{2, 0, {}, {100, 0, 0}}, {3, GUIDE_CONNECTION_FLAG_STEP, {}, {0, 50, 0}}};
    s_world.routes = {{3, {2, 900, {100, 0, 0, 0}}}};
    s_world.pois = {{1, 0, 1, false, {10, 0, 0, 0}, 0}, {2, 1, 1, true, {0, 300, 0, 0}, 3}, {3, 2, 2, false, {0, 0, 0, 0}, 0}};
    // Tasks, sectors, challenges and markers, among them a circle (two
    // points), an outline of no size and one point, completed and
    // unknown ones, levels beyond any character's.
    static const Coord2f square[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    static const Coord2f circle[] = {{500, 0}, {50, 0}};
    static const Coord2f point[] = {{7, 7}, {7, 7}, {7, 7}};
    s_world.tasks = {{1, 11, false, false, 3, 2, {0, 0, 0, 0}, 1, square, 4},
                     {1, 12, true, false, 90, 0, {500, 0, 0, 0}, 2, circle, 2},
                     {2, 21, false, true, 0, 0, {0, 40, 0, 0}, 1, point, 1}};
    s_world.sectors = {{5, 0, 1, 2, false, square, 4}, {6, 1, 1, 200, false, point, 3}, {7, 2, 2, 0, true, circle, 2}};
    s_world.challenges = {{8, true, true, true, false, 4, {1, 2, 3, 9}, 1}, {9, true, true, true, true, 0, {0, 0, 0, 0}, 2}};
    s_world.mapMarkers = {{1, 1, {10, 10, 0, 0}, 1, true, false, 5}, {1, 2, {0, 0, 0, 0}, 2, false, false, 0},
                          {2, 3, {-5, 0, 0, 0}, 1, true, true, 99}};
    CharCliSetContentGuideWorld(&s_world);
    CharCliFuzz::PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const TArray<uint8_t> bytes = PackOf(data, size);
    s_archive->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (ContentContext()->LoadCommonFrom(1, names, 0, nullptr)) {
        CContentDirectionMgr guide(nullptr);
        guide.SetRuleOption(size % 5);
        ContentDirection::CTargetObjectInfo info;
        for (int pass = 0; pass < 3; ++pass) {
            guide.Refresh(false);  // settings, travel table, cache, evaluation
            while (!guide.RefreshSearchCache(2)) {
            }
            const void* root = ProgressContentSlot(guide.GetGuide(), GS::GUIDE_ROOT, GS::SET_BYTES);
            guide.EvaluateRuleSet(root, &info);
            guide.GetTargetDebugText();
            guide.GetTargetDirection();
            guide.GetTargetDistance();
            guide.GetTargetLabel();
        }
        ContentDirectionEvent event;
        event.eventId = size;
        guide.SetEventInfo(event);
        guide.Refresh(false);
        guide.ClearEventInfo();
        guide.Refresh(true);
    }
    ContentReleaseCommon();
    return 0;
}
