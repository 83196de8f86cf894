/*
 * Builds messages as raw bytes, feeds them to the objective context and records as text what comes
 * back. The fixture loads a small content pack on top of the gadget fixture's world. A test then
 * chains Wire calls into messages, passes them to Send, and calls Follow on an objective so that
 * its later notifications land in the shared recorder. Follow needs an objective that already
 * exists, so the message that creates it has to be sent first.
 */
#pragma once
// Objectives under test: the world contexts over a running agent world
// (the kinds' timers) with gadgets, a clock set by hand, and content with
// teams 1 and 2, item 77, WvW objective 7, upgrade line 9 and leaderboard 4
// (entries under Guids 0x51 and 0x52). Messages are written as the server
// writes them.

#include <bit>
#include <string>
#include <vector>

#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"
#include "Vara/World/Objective/ObjCliMsg.h"
#include "tests/Vara/World/Gadget/GdTestSupport.h"

namespace objtest {

using ObjectiveClient::CObjective;
using ObjectiveClient::CObjectiveBreakMorale;
using ObjectiveClient::CObjectiveCaptureLocation;
using ObjectiveClient::CObjectiveCollectItems;
using ObjectiveClient::CObjectiveCounter;
using ObjectiveClient::CObjectiveEscort;
using ObjectiveClient::CObjectiveEventStatus;
using ObjectiveClient::CObjectiveRepairGadgets;
using ObjectiveClient::CObjectiveTimer;
using ObjectiveClient::CObjectiveWvwUpgrade;
using ObjectiveClient::IObjectiveNotify;
using ObjectiveClient::OBJECTIVE_TYPE_TRIPWIRE;

constexpr uint32_t TEAM_A = 1, TEAM_B = 2, ITEM = 77, WVW_OBJECTIVE = 7, UPGRADE_LINE = 9, LEADERBOARD = 4;

// The explicit length of 16 keeps zero bytes inside the Guid, which a plain C string would stop
// at.
inline std::string GuidBytes(const Guid& guid) { return std::string(reinterpret_cast<const char*>(&guid), 16); }

// A writer of one message: Wire(834).V(5).V(10), with F for floats, B for
// bytes, T for texts and G for Guids.
struct Wire {
    explicit Wire(uint16_t id) : w(id) {}
    Wire& V(uint32_t v) { return w.Packed(v), *this; }
    // Sends the float's bit pattern, not its value as an integer: 1.0f goes out as 0x3F800000.
    Wire& F(float v) { return w.Dword(std::bit_cast<uint32_t>(v)), *this; }
    Wire& B(uint8_t v) { return w.Byte(v), *this; }
    Wire& T(const std::u16string& text) { return w.String(text), *this; }
    Wire& G(const Guid& guid) { return w.Raw(GuidBytes(guid)), *this; }
    // The implicit conversion lets a finished chain stand directly in Send's list of strings.
    operator std::string() const { return w.Bytes(); }
    MsgPeerWriter w;
};

// Every notification of the objectives it follows, as lines.
class CObjectiveRecorder : public IObjectiveNotify, public CTestLines {
public:
    void OnObjectiveDestroyed(CObjective* o) override {
        lines.push_back("destroyed " + std::to_string(o->GetUniqueId()));
        // The recorder takes itself off the objective here, after reading the id for its line.
        o->UnregisterNotify(this);
    }
    void OnObjectiveHiddenChanged(CObjective* o, uint32_t hidden) override {
        lines.push_back("hidden " + std::to_string(o->GetUniqueId()) + " " + std::to_string(hidden));
    }
    void ObjectiveUpdate(CObjective* o) override { lines.push_back("update " + std::to_string(o->GetUniqueId())); }
};

class ObjectiveTest : public GadgetTest {
protected:
    void SetUp() override {
        GadgetTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {Content::CONTENT_TYPE_TEAM_COLOR, Content::CONTENT_TYPE_ITEM, OBJ_CONTENT_TYPE_WVW_OBJECTIVE,
                              OBJ_CONTENT_TYPE_UPGRADE_LINE, ContentSchema::CONTENT_TYPE_LEADERBOARD})
            pack.SetStandardTypeInfo(type);
        const uint32_t ns = pack.AddNamespace(u"Objectives", 0, CONTENT_NO_OFFSET);
        // A team's number goes in the fourth argument, while the records below pass 0 there and
        // put their id in the fifth. Adding the team to the Guid's seed gives each its own,
        // 0x32001 and 0x32002.
        for (uint32_t team : {TEAM_A, TEAM_B}) {
            const Guid guid = MakeGuid(0x32000 + team);
            pack.AddStandardRecord(Content::CONTENT_TYPE_TEAM_COLOR, ns, &guid, team, 0, nullptr, nullptr);
        }
        const Guid item = MakeGuid(0x2500), wvw = MakeGuid(0x6500), line = MakeGuid(0x6700), board = MakeGuid(0x19700);
        pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, &item, 0, ITEM, nullptr, nullptr);
        pack.AddStandardRecord(OBJ_CONTENT_TYPE_WVW_OBJECTIVE, ns, &wvw, 0, WVW_OBJECTIVE, nullptr, nullptr);
        pack.AddStandardRecord(OBJ_CONTENT_TYPE_UPGRADE_LINE, ns, &line, 0, UPGRADE_LINE, nullptr, nullptr);
        const uint32_t lb = pack.AddStandardRecord(ContentSchema::CONTENT_TYPE_LEADERBOARD, ns, &board, 0, LEADERBOARD,
                                                   nullptr, nullptr, ContentSchema::LEADERBOARD_DEF_BYTES);
        // Both entries lie back to back in one block, so the second Guid starts
        // LEADERBOARD_ENTRY_BYTES after the first. The block's size, the Guids written and the
        // count stored in the definition must change together.
        const uint32_t entries = pack.AddBytes(2 * ContentSchema::LEADERBOARD_ENTRY_BYTES);
        pack.SetGuid(entries, MakeGuid(0x51));
        pack.SetGuid(entries + ContentSchema::LEADERBOARD_ENTRY_BYTES, MakeGuid(0x52));
        pack.SetLocalSlot(pack.RecordOffset(lb) + ContentSchema::LEADERBOARD_DEF_ENTRIES, entries);
        pack.SetU32(pack.RecordOffset(lb) + ContentSchema::LEADERBOARD_DEF_ENTRY_COUNT, 2);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    void TearDown() override {
        // The objectives go first, while the base fixture's world they run over still stands.
        Objectives()->Reset();
        GadgetTest::TearDown();
    }

    static ObjectiveClient::CContext* Objectives() { return ObjectiveClientContext(); }
    static CObjective* Get(uint32_t id) { return Objectives()->GetObjective(id); }
    static void Step(uint32_t ms) { AgentWorldStepBy(ms, 1); }
    // Follows the objective; false when there is none.
    bool Follow(uint32_t id) {
        CObjective* o = Get(id);
        if (o)
            o->RegisterNotify(&rec);
        return o != nullptr;
    }
    // Feeds the messages; how many the handlers dropped.
    uint32_t Send(std::initializer_list<std::string> messages) {
        // Joins the messages in order into one buffer for a single Feed, so the count returned
        // covers the whole batch and not one message.
        std::string all;
        for (const std::string& m : messages)
            all += m;
        return DropsDuring([&] { EXPECT_TRUE(Feed(all)); });
    }

    // As a fixture member it outlives TearDown, so notifications raised during Reset still find
    // it.
    CObjectiveRecorder rec;
};

inline std::string Str(const char16_t* text) {
    if (!text)
        return "(null)";
    std::string out;
    // Keeps only the low byte of each unit, so it suits ASCII text: U+0141 would come out as "A".
    // Null gives "(null)", which keeps it apart from an empty text.
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

}  // namespace objtest
