#pragma once
// The character model with content: the local game connection of
// CharCliLocalTest over a content set that the test writes with the content
// pack builder into a temporary archive and loads. Builders for the records
// that the progression managers read (progress definitions, reward tracks,
// abilities, task records) lay them out as the managers' schemas say.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"

// A content set written into a temporary archive and loaded into the
// calling thread's content context; the pack starts with the type table and
// a global namespace.
namespace RT = CharRewardTrackSchema;

class CTestContent {
public:
    static constexpr uint32_t PACK_FILE_ID = 7100;

    void Open(const std::string& root) {
        unsigned error = 0;
        ASSERT_TRUE(m_archive.Open(root + "/Content.dat", &error)) << error;
        for (uint32_t type : {0u, 1u, 3u, 22u, 25u, 48u, 30u, CharProgressSchema::CONTENT_TYPE_PROGRESS, 39u, 41u, 42u, 51u, 52u, 55u, 57u, 58u, 59u, 60u, 64u,
                              130u, 131u, 255u, 277u, 280u, 307u, 329u})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(4);  // no record at offset 0: the builders take 0 for none
    }
    // After the property context that loaded the set is gone.
    void Close() { m_archive.Close(); }
    // Writes and loads the pack built so far.
    bool Load() { return m_archive.Write(PACK_FILE_ID, pack) && m_archive.Load(PACK_FILE_ID); }

    // A record of the type with the data id; returns its content offset.
    uint32_t Record(uint32_t type, uint32_t id, uint32_t bytes, const Guid* guid = nullptr,
                    const char16_t* name = nullptr) {
        return pack.RecordOffset(pack.AddStandardRecord(type, 0, guid, 0, id, name, nullptr, bytes));
    }

    // A progress definition. Bit masks take the bit count and the required
    // count; counters and maxima the target.
    uint32_t Progress(uint32_t id, uint32_t dataType, uint32_t lifetimes, uint32_t bitsOrTarget = 0,
                      uint32_t required = 0, const Guid* guid = nullptr) {
        using namespace CharProgressSchema;
        const uint32_t def = Record(CONTENT_TYPE_PROGRESS, id, RECORD_BYTES, guid);
        pack.SetU32(def + DATA_TYPE, dataType);
        pack.SetU32(def + LIFETIMES, lifetimes);
        if (dataType == Content::PROGRESS_DATA_TYPE_BIT_MASK) {
            const uint32_t mask = pack.AddBytes(MASK_BYTES);
            pack.SetU32(mask + MASK_REQUIRED, required);
            pack.SetU32(mask + MASK_BIT_COUNT, bitsOrTarget);
            pack.SetLocalSlot(def + BIT_MASK, mask);
        } else if (dataType >= Content::PROGRESS_DATA_TYPE_COUNTER) {
            const uint32_t target = pack.AddBytes(TARGET_BYTES);
            pack.SetU32(target + TARGET_VALUE, bitsOrTarget);
            pack.SetLocalSlot(def + TARGET, target);
        }
        return def;
    }

    struct Achievement {
        uint32_t id;
        uint32_t progress = 0;  // offsets
        std::vector<std::vector<uint32_t>> tiers = {};  // threshold, count, points
        uint32_t repeat = 0;
        uint32_t maxCount = 0;
        uint32_t maxPoints = 0;
        uint32_t prereq = 0;
    };
    uint32_t AddAchievement(const Achievement& a) {
        namespace AS = CharAchieveSchema;
        const uint32_t record = Record(Content::CONTENT_TYPE_ACHIEVEMENT, a.id, AS::RECORD_BYTES);
        const uint32_t tiers = pack.AddBytes(static_cast<uint32_t>(a.tiers.size()) * AS::TIER_BYTES + 4);
        for (uint32_t i = 0; i < a.tiers.size(); ++i) {
            pack.SetU32(tiers + i * AS::TIER_BYTES + AS::TIER_THRESHOLD, a.tiers[i][0]);
            pack.SetU32(tiers + i * AS::TIER_BYTES + AS::TIER_COUNT_VALUE, a.tiers[i][1]);
            pack.SetU32(tiers + i * AS::TIER_BYTES + AS::TIER_POINTS, a.tiers[i][2]);
        }
        pack.SetLocalSlot(record + AS::TIERS, tiers);
        pack.SetU32(record + AS::TIER_COUNT, static_cast<uint32_t>(a.tiers.size()));
        const std::pair<uint32_t, uint32_t> slots[] = {{AS::PROGRESS, a.progress}, {AS::REPEAT, a.repeat},
                                                       {AS::PREREQ, a.prereq}};
        for (const auto& [offset, target] : slots) {
            if (target)
                pack.SetLocalSlot(record + offset, target);
        }
        pack.SetU32(record + AS::MAX_COUNT, a.maxCount);
        pack.SetU32(record + AS::MAX_POINTS, a.maxPoints);
        return record;
    }
    // A reward list (content type 3) of reward records (offsets) and the
    // achievement points it asks for.
    uint32_t RewardList(uint32_t id, const std::vector<uint32_t>& rewards, uint32_t points = 0) {
        const uint32_t list = Record(CharAchieveSchema::CONTENT_TYPE_REWARD_LIST, id, CharAchieveSchema::REWARD_LIST_BYTES);
        pack.SetU32(list + CharAchieveSchema::REWARD_LIST_POINTS, points);
        const uint32_t slots = pack.AddBytes(static_cast<uint32_t>(rewards.size()) * 4 + 4);
        for (uint32_t i = 0; i < rewards.size(); ++i)
            pack.SetLocalSlot(slots + 4 * i, rewards[i]);
        pack.SetLocalSlot(list + ContentSchema::LIST_SLOT, slots);
        pack.SetU32(list + ContentSchema::LIST_COUNT, static_cast<uint32_t>(rewards.size()));
        return list;
    }

    // A task sub-region (and task) record.
    uint32_t SubRegion(uint32_t id, uint32_t flags, uint32_t commonValue = 0) {
        const uint32_t record = Record(CharTaskSchema::CONTENT_TYPE_SUB_REGION, id, CharTaskSchema::RECORD_BYTES);
        pack.SetU32(record + CharTaskSchema::FLAGS, flags);
        pack.SetU32(record + CharTaskSchema::COMMON_VALUE, commonValue);
        return record;
    }
    // An ability (content type 64) whose levels cost the given points.
    uint32_t Ability(uint32_t id, const std::vector<uint32_t>& costs) {
        const uint32_t ability = Record(64, id, ContentSchema::RECORD_HEADER_BYTES + 8);
        const uint32_t levels = pack.AddBytes(static_cast<uint32_t>(costs.size()) * ContentSchema::ABILITY_LEVEL_BYTES + 4);
        for (uint32_t i = 0; i < costs.size(); ++i)
            pack.SetU32(levels + i * ContentSchema::ABILITY_LEVEL_BYTES + ContentSchema::ABILITY_LEVEL_COST, costs[i]);
        pack.SetLocalSlot(ability + ContentSchema::ABILITY_LEVELS, levels);
        pack.SetU32(ability + ContentSchema::ABILITY_LEVEL_COUNT, static_cast<uint32_t>(costs.size()));
        return ability;
    }

    // A release window on a progress definition.
    void Window(uint32_t def, const ContentDateTime& start, const ContentDateTime& end) {
        const uint32_t window = pack.AddBytes(CharProgressSchema::WINDOW_BYTES);
        std::memcpy(&pack.Image().content[window + CharProgressSchema::WINDOW_START], &start, sizeof start);
        std::memcpy(&pack.Image().content[window + CharProgressSchema::WINDOW_END], &end, sizeof end);
        pack.SetLocalSlot(def + CharProgressSchema::WINDOW, window);
    }

    // An unlock of the record at content (offsets; 0 for none).
    uint32_t Unlock(uint32_t id, uint32_t content, uint32_t permanent, uint32_t quantity) {
        const uint32_t unlock = Record(CharUnlockSchema::CONTENT_TYPE_UNLOCK, id, CharUnlockSchema::RECORD_BYTES);
        const uint32_t slots[] = {content, permanent, quantity};
        for (uint32_t i = 0; i < 3; ++i) {
            if (slots[i])
                pack.SetLocalSlot(unlock + CharUnlockSchema::CONTENT + 4 * i, slots[i]);
        }
        return unlock;
    }

    struct Prereq {
        uint32_t type;
        uint32_t def = 0;      // offset
        uint32_t further = 0;  // offset
        uint32_t minimum = 0;
    };
    struct Track {
        uint32_t id;
        uint32_t kind = 0;
        uint32_t progress = 0;  // offset of the progress definition
        uint32_t minLevel = 0;
        std::vector<std::pair<uint32_t, uint32_t>> tiers = {};  // threshold, minimum level
        uint32_t repeat = 0;
        uint32_t unlock = 0;  // offset
        std::vector<Prereq> prereqs = {};  // the first is the main one when mainPrereq
        bool mainPrereq = false;
    };
    uint32_t AddPrereq(const Prereq& p) {
        const uint32_t prereq = pack.AddBytes(RT::PREREQ_BYTES);
        pack.SetU32(prereq + RT::PREREQ_TYPE, p.type);
        if (p.def)
            pack.SetLocalSlot(prereq + RT::PREREQ_DEF, p.def);
        if (p.further)
            pack.SetLocalSlot(prereq + RT::PREREQ_FURTHER, p.further);
        pack.SetU32(prereq + RT::PREREQ_MINIMUM, p.minimum);
        return prereq;
    }
    uint32_t RewardTrack(const Track& t) {
        const uint32_t track = Record(Content::CONTENT_TYPE_REWARD_TRACK, t.id, RT::RECORD_BYTES);
        pack.SetU32(track + RT::KIND, t.kind);
        if (t.progress)
            pack.SetLocalSlot(track + RT::PROGRESS, t.progress);
        pack.SetU32(track + RT::MIN_LEVEL, t.minLevel);
        const uint32_t tiers = pack.AddBytes(static_cast<uint32_t>(t.tiers.size()) * RT::TIER_BYTES + 4);
        for (uint32_t i = 0; i < t.tiers.size(); ++i) {
            pack.SetU32(tiers + i * RT::TIER_BYTES + RT::TIER_THRESHOLD, t.tiers[i].first);
            pack.SetU32(tiers + i * RT::TIER_BYTES + RT::TIER_MIN_LEVEL, t.tiers[i].second);
        }
        pack.SetLocalSlot(track + RT::TIERS, tiers);
        pack.SetU32(track + RT::TIER_COUNT, static_cast<uint32_t>(t.tiers.size()));
        pack.SetU32(track + RT::REPEAT, t.repeat);
        if (t.unlock)
            pack.SetLocalSlot(track + RT::UNLOCK, t.unlock);
        uint32_t first = 0;
        if (t.mainPrereq && !t.prereqs.empty()) {
            pack.SetLocalSlot(track + RT::PREREQ, AddPrereq(t.prereqs[0]));
            first = 1;
        }
        const uint32_t count = static_cast<uint32_t>(t.prereqs.size()) - first;
        const uint32_t slots = pack.AddBytes(count * 4 + 4);
        for (uint32_t i = 0; i < count; ++i)
            pack.SetLocalSlot(slots + 4 * i, AddPrereq(t.prereqs[first + i]));
        pack.SetLocalSlot(track + RT::PREREQS, slots);
        pack.SetU32(track + RT::PREREQ_COUNT, count);
        return track;
    }

    CContentPackBuilder pack{0};

private:
    CTestContentArchive m_archive;
};

// The hint context as the character rules reach it: the hints shown, and
// the ones it holds already.
class CTestHints final : public CharClient::ICharRuleContexts {
public:
    void OnHint(uint32_t hintId) const override { shown.push_back(hintId); }
    bool HoldsHint(uint32_t hintId) const override { return held.count(hintId) != 0; }
    mutable std::vector<uint32_t> shown;
    std::set<uint32_t> held;
};

// A hint record (type 22) under the GUID of its text form.
inline uint32_t WriteHintRecord(CContentPackBuilder& pack, uint32_t id, const char* guidText) {
    Guid guid;
    GuidFromStr(guidText, &guid);
    return pack.RecordOffset(pack.AddStandardRecord(CharClient::CHAR_CONTENT_TYPE_HINT, 0, &guid, 0, id, nullptr,
                                                    nullptr, ContentSchema::RECORD_HEADER_BYTES));
}

// The content set over the character client on any base fixture (the
// platform's own, or one with the interface's controls).
template <class Base>
class CharCliContentOn : public CharCliLocalOn<Base> {
protected:
    void SetUp() override {
        ContentTestStartup();  // before the first property context
        CharCliLocalOn<Base>::SetUp();
        m_content.Open(this->m_root);
    }
    void TearDown() override {
        CharCliLocalOn<Base>::TearDown();
        m_content.Close();
    }

    bool LoadContent() { return m_content.Load(); }

    // A message of player 1 followed by packed words.
    static std::string PlayerMessage(uint16_t id, std::initializer_list<uint32_t> words) {
        MsgPeerWriter writer(id);
        writer.Packed(1);
        for (uint32_t word : words)
            writer.Packed(word);
        return writer;
    }

    static std::string Words8(const std::vector<uint32_t>& words) {
        MsgPeerWriter writer(0);
        writer.Byte(static_cast<uint8_t>(words.size()));
        for (uint32_t word : words)
            writer.Packed(word);
        return writer.Bytes().substr(2);
    }
    bool FeedCounts(uint32_t progressId, const std::vector<uint32_t>& counts) {
        return this->Feed(MsgPeerWriter(372).Packed(progressId).Raw(Words8(counts)));
    }
    bool FeedMask(uint32_t progressId, const std::vector<uint32_t>& words) {
        return this->Feed(MsgPeerWriter(371).Packed(progressId).Raw(Words8(words)));
    }
    bool FeedBits(uint32_t progressId, uint16_t bits) { return this->Feed(MsgPeerWriter(370).Packed(progressId).Word(bits)); }

    CharClient::CProgressMgr& ProgressOf(CharClient::CPlayer* player) { return player->GetProgressMgr(); }

    uint32_t Progress(uint32_t id, uint32_t dataType, uint32_t lifetimes, uint32_t bitsOrTarget = 0,
                      uint32_t required = 0, const Guid* guid = nullptr) {
        return m_content.Progress(id, dataType, lifetimes, bitsOrTarget, required, guid);
    }

    CTestContent m_content;
};

using CharCliContentTest = CharCliContentOn<TestPlatformFixture>;
