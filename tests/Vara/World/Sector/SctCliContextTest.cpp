// The sector context over content packs and server messages: the current
// sector, the reveal set, its listeners (joining and leaving while they are
// told), the property slot's life cycle and the leak report.

#include <gtest/gtest.h>

#include "Engine/Text/TextApi.h"
#include "Services/WorldState/WorldState.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sector/SctCliMsg.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using SectorClient::ISectorNotify;

// Renders a sector definition as its data id in decimal, or as "none" for a null pointer, so
// expected notifications can be written as plain strings.
std::string SectorText(const void* sectorDef) {
    return sectorDef ? std::to_string(SectorClient::SctCliGetDataId(sectorDef)) : "none";
}

// Turns each listener callback into one text line, so a test can compare both the content and the
// order of what it was told. The name given at construction appears only in the shared log; a
// recorder's own lines go without it.
class CSectorRecorder : public ISectorNotify, public CTestLines {
public:
    explicit CSectorRecorder(std::string name) : m_name(std::move(name)) {}
    void OnCurrentSectorChanged(const void* def) override { Line("current " + SectorText(def)); }
    void OnRevealedChanged() override { Line("revealed-changed"); }
    void OnSectorRevealed(const void* def, bool on) override {
        Line("revealed " + SectorText(def) + (on ? " on" : " off"));
    }
    void OnContextDestroyed() override { Line("destroyed"); }

    // Lines from every recorder that shares the log.
    std::vector<std::string>* shared = nullptr;

private:
    // The line always goes to the recorder's own list and, when a shared log is set, also there
    // with the name in front. The shared log is what shows the order between several recorders,
    // which their separate lists cannot.
    void Line(const std::string& text) {
        lines.push_back(text);
        if (shared)
            shared->push_back(m_name + " " + text);
    }
    std::string m_name;
};

// Loads a small content pack with three sectors (12, 40 and 3999) and two layout entries, and
// offers builders for messages 952, 953 and 954. Tests feed these to the sector context and then
// look at its state, its listeners' lines and the published world state.
class SctCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(46);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        uint32_t quarry = 0;
        // Data id 3999 is word 124, bit 31 of a reveal set (124 * 32 + 31), so it sits at the very
        // end of a set of 125 words. Id 12 lies in word 0 and id 40 in word 1.
        for (const auto& [dataId, name] : {std::pair{12u, u"Harbor"}, {40u, u"Old Quarry"}, {3999u, u"Far Edge"}}) {
            const Guid guid = MakeGuid(dataId);
            const uint32_t record = pack.RecordOffset(
                pack.AddStandardRecord(46, global, &guid, 0, dataId, name, nullptr, SectorClient::SECTOR_DEF_BYTES));
            // The name text id is the data id plus 100, giving 112 for Harbor and 140 for Old
            // Quarry. Keeping the two ids apart makes a mix-up of data id and text id show in the
            // name test.
            pack.SetU32(record + SectorClient::SECTOR_DEF_NAME_TEXT, 100 + dataId);
            // The quarry's record offset is kept because layout entry 1 has to point at it further
            // down.
            if (dataId == 40)
                quarry = record;
        }
        // Two map layout sector entries, each carried in a record of type
        // 45 after its header: the quarry's, and one that names no sector.
        pack.SetStandardTypeInfo(LAYOUT_ENTRY_TYPE);
        for (const uint32_t dataId : {1u, 2u}) {
            const uint32_t entry = pack.RecordOffset(pack.AddStandardRecord(
                LAYOUT_ENTRY_TYPE, global, nullptr, 0, dataId, nullptr, nullptr,
                ContentSchema::RECORD_HEADER_BYTES + SectorClient::LAYOUT_SECTOR_BYTES)) +
                                   ContentSchema::RECORD_HEADER_BYTES;
            // Only entry 1 gets its definition slot filled; entry 2 keeps it unset and so stands
            // for an entry without a sector.
            if (dataId == 1)
                pack.SetLocalSlot(entry + SectorClient::LAYOUT_SECTOR_DEF, quarry);
            // The entries' own name texts are 77 and 78, different from every sector's name text,
            // so a test can tell which of the two names was used.
            pack.SetU32(entry + SectorClient::LAYOUT_SECTOR_NAME_TEXT, 76 + dataId);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        // The world state is reached through a global accessor, not through the fixture, so it is
        // cleared here to keep a map sector published earlier from showing up in MapSector().
        WorldStateClear();
    }
    static SectorClient::CContext* Context() { return SectorClientContext(); }
    static std::string Current(uint32_t id) { return MsgPeerWriter(952).Packed(id); }
    static std::string Reveal(uint8_t on, uint32_t id) { return MsgPeerWriter(954).Byte(on).Packed(id); }
    // Builds message 953: a 16-bit word count followed by that many packed words. Data id n is bit
    // n % 32 of word n / 32.
    static std::string Words(const std::vector<uint32_t>& words) {
        MsgPeerWriter writer(953);
        writer.Word(static_cast<uint16_t>(words.size()));
        for (uint32_t word : words)
            writer.Packed(word);
        return writer;
    }
    static constexpr uint32_t LAYOUT_ENTRY_TYPE = 45;
    // Steps over the record header to the layout entry itself, mirroring the offset SetUp adds
    // when it writes the entry. Gives null when there is no record with that data id.
    static const void* LayoutEntry(uint32_t dataId) {
        const uint8_t* record = static_cast<const uint8_t*>(ContentContext()->FindByDataId(LAYOUT_ENTRY_TYPE, dataId));
        return record ? record + ContentSchema::RECORD_HEADER_BYTES : nullptr;
    }

    // Reads the text only when its bit in setMask is set. The "(absent)" marker keeps a sector
    // that is not published apart from one published with an empty name.
    static std::u16string MapSector() {
        return (WorldStateGet()->setMask & WORLDSTATE_MAP_SECTOR) ? WorldStateGet()->mapSector : u"(absent)";
    }
};

TEST_F(SctCliContextTest, TheCurrentSectorIsPublishedAndEveryMessageTellsTheListenersAgain) {
    CSectorRecorder recorder("a");
    Context()->AddListener(&recorder);
    ASSERT_TRUE(Feed(Current(12)));
    EXPECT_EQ(SectorText(Context()->GetCurrentSector()), "12");
    EXPECT_EQ(MapSector(), u"Harbor");
    // The same sector again still notifies; an id without a record is none.
    ASSERT_TRUE(Feed(Current(12) + Current(77) + Current(40) + Current(0)));
    // Five messages give five lines: the 12 of the first feed, then 12, 77, 40 and 0 from the
    // second. Id 77 has no record, so its listeners get a null definition just as they do for id
    // 0.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"current 12", "current 12", "current none", "current 40",
                                                         "current none"}));
    EXPECT_EQ(Context()->GetCurrentSector(), nullptr);
    // Losing the current sector also withdraws the published name; the bit is cleared rather than
    // the old text left standing.
    EXPECT_EQ(MapSector(), u"(absent)");
    Context()->RemoveListener(&recorder);
}

TEST_F(SctCliContextTest, TheRevealSetIsReplacedWholeAndAnswersFalsePastItsWords) {
    CSectorRecorder recorder("a");
    Context()->AddListener(&recorder);
    std::vector<uint32_t> words(125, 0);
    // Bit 12 of word 0 is sector 12, and bit 31 of word 124 is 124 * 32 + 31 = 3999.
    words[0] = 1u << 12;
    words[124] = 1u << 31;  // data id 3999, the last the server can send
    ASSERT_TRUE(Feed(Words(words)));
    EXPECT_TRUE(Context()->IsRevealed(12));
    EXPECT_TRUE(Context()->IsRevealed(3999));
    EXPECT_FALSE(Context()->IsRevealed(40));
    // Id 4000 would be bit 0 of word 125, the first word past the set, and 0xFFFFFFFF falls far
    // beyond it. Both must answer false without reading outside the array.
    EXPECT_FALSE(Context()->IsRevealed(4000));
    EXPECT_FALSE(Context()->IsRevealed(0xFFFFFFFF));
    TArray<uint32_t> copy;
    Context()->GetRevealBits(&copy);
    EXPECT_EQ(copy.Count(), 125u);
    EXPECT_EQ(copy[124], 1u << 31);

    // A shorter set forgets the rest; one sector is set and cleared on its own.
    ASSERT_TRUE(Feed(Words({0}) + Reveal(1, 40) + Reveal(0, 12)));
    EXPECT_FALSE(Context()->IsRevealed(3999));
    EXPECT_TRUE(Context()->IsRevealed(40));
    EXPECT_FALSE(Context()->IsRevealed(12));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"revealed-changed", "revealed-changed", "revealed 40 on",
                                                         "revealed 12 off"}));
    Context()->RemoveListener(&recorder);
}

// The bad reveal for 41 comes first in the same feed as a good one for 12. One drop and one
// notification show that the refused message sets no bit and does not hold up the one behind it.
TEST_F(SctCliContextTest, ARevealOfASectorWithoutARecordIsDroppedWithADataCheckLine) {
    CSectorRecorder recorder("a");
    Context()->AddListener(&recorder);
    m_log.Take();
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Reveal(1, 41) + Reveal(1, 12))); }), 1u);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"revealed 12 on"}));
    EXPECT_FALSE(Context()->IsRevealed(41));
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("world message 954 dropped: sectorDef") != std::string::npos;
    EXPECT_TRUE(logged);
    Context()->RemoveListener(&recorder);
}

TEST_F(SctCliContextTest, SectorNamesAreTheirTextsWithTheWvwObjectiveWhereTheSectorHasOne) {
    // Gives the expected coded string for a plain text id, to compare with what the context
    // returns.
    auto text = [](uint32_t textId) { return std::u16string(ContentTextEncode(&textId).words); };
    const void* harbor = ContentContext()->FindByDataId(46, 12);
    const void* quarry = ContentContext()->FindByDataId(46, 40);
    ASSERT_NE(harbor, nullptr);
    ASSERT_NE(quarry, nullptr);
    const void* layoutSector = LayoutEntry(1);
    ASSERT_NE(layoutSector, nullptr);
    EXPECT_EQ(std::u16string(Context()->GetSectorName(harbor).words), text(112));
    EXPECT_EQ(std::u16string(Context()->GetLayoutSectorName(layoutSector).words), text(77));

    // The WvW context names an objective in the quarry only.
    SectorClient::SectorClientSetWvwObjectiveNameProc(
        [](uint32_t dataId) { return dataId == 40 ? TextEncodeStr(9) : TextCoded(); });
    EXPECT_EQ(std::u16string(Context()->GetSectorName(harbor).words), text(112));
    const std::u16string objective(TextEncodeStr(9).words);
    const std::u16string quarryName(Context()->GetSectorName(quarry).words);
    EXPECT_EQ(quarryName, std::u16string(TextEncodeStrWithParams(140, {TextParam::Coded(13, TextCoded(objective.c_str()))}).words));
    // The layout entry reaches the objective through the sector it points at, data id 40, but the
    // outer text stays the entry's own 77 and not the quarry's 140.
    EXPECT_EQ(std::u16string(Context()->GetLayoutSectorName(layoutSector).words),
              std::u16string(TextEncodeStrWithParams(77, {TextParam::Coded(13, TextCoded(objective.c_str()))}).words));
    SectorClient::SectorClientSetWvwObjectiveNameProc(nullptr);

    // An entry that names no sector is named by its own text, with a line.
    m_log.Take();
    ASSERT_NE(LayoutEntry(2), nullptr);
    EXPECT_EQ(std::u16string(Context()->GetLayoutSectorName(LayoutEntry(2)).words), text(78));
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("sectorDef") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Takes the feed's lines away before the reset, so an empty recorder afterwards means that the
// reset itself was silent. The message that follows proves the listener is still registered.
TEST_F(SctCliContextTest, ResetForgetsEverythingButTheListenersAndTellsNoOne) {
    CSectorRecorder recorder("a");
    Context()->AddListener(&recorder);
    ASSERT_TRUE(Feed(Current(12) + Reveal(1, 40)));
    recorder.Take();
    Context()->Reset();
    EXPECT_EQ(Context()->GetCurrentSector(), nullptr);
    EXPECT_FALSE(Context()->IsRevealed(40));
    EXPECT_TRUE(recorder.Take().empty());
    ASSERT_TRUE(Feed(Current(40)));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"current 40"}));
    Context()->RemoveListener(&recorder);
}

// A listener that leaves during the call is not called again, one that
// joins during it hears the same call (it sits at the tail), and order is
// registration order.
TEST_F(SctCliContextTest, ListenersMayJoinAndLeaveWhileTheyAreTold) {
    std::vector<std::string> shared;
    CSectorRecorder a("a"), b("b"), c("c"), late("late");
    for (CSectorRecorder* r : {&a, &b, &c, &late})
        r->shared = &shared;
    // Acts on the first notification only: it has left the list by the second message, so it does
    // not try to remove or add the same listeners again, which would assert.
    struct CLeaver : ISectorNotify {
        CSectorRecorder* next = nullptr;
        CSectorRecorder* joiner = nullptr;
        void OnCurrentSectorChanged(const void*) override {
            SectorClientContext()->RemoveListener(this);
            SectorClientContext()->RemoveListener(next);  // the one after it, not yet told
            SectorClientContext()->AddListener(joiner);
        }
    } leaver;
    leaver.next = &b;
    leaver.joiner = &late;
    Context()->AddListener(&a);
    Context()->AddListener(&leaver);
    Context()->AddListener(&b);
    Context()->AddListener(&c);
    ASSERT_TRUE(Feed(Current(12) + Current(40)));
    // The list starts as a, leaver, b, c. During the first message leaver and b go and late joins
    // behind c, leaving a, c, late; the second message then meets that list unchanged.
    EXPECT_EQ(shared, (std::vector<std::string>{"a current 12", "c current 12", "late current 12", "a current 40",
                                                "c current 40", "late current 40"}));
    EXPECT_FALSE(Context()->IsRegistered(&leaver));
    // Only the three still registered are removed; leaver and b are gone already, and removing a
    // listener that is not in the list asserts.
    for (CSectorRecorder* r : {&a, &c, &late})
        Context()->RemoveListener(r);
}

TEST_F(SctCliContextTest, EachPropertyContextHasItsOwnSectorContextThatTellsItsListenersWhenItGoes) {
    CSectorRecorder stays("stays");
    SectorClient::CContext* mine = Context();
    ASSERT_NE(mine, nullptr);
    PropContext* other = PropContextCreate(0);
    // Context() answers for the property context that is set at the moment, so switching it here
    // is what makes the next call return another sector context.
    PropContextSet(other);
    SectorClient::CContext* theirs = Context();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs->GetCurrentSector(), nullptr);
    theirs->AddListener(&stays);
    m_log.Take();
    // The fixture's own property context is set again before the other is destroyed, so the
    // destroyed one is not the current one at that time.
    PropContextSet(m_context);
    PropContextDestroy(other);
    EXPECT_EQ(stays.Take(), (std::vector<std::string>{"destroyed"}));
    // The listener did not leave when told: the list reports it.
    bool leak = false;
    for (const std::string& line : m_log.Take())
        leak |= line == "Error:TagList Leak: TTagList<struct SectorClient::ISectorNotify>::~TTagList";
    EXPECT_TRUE(leak);
}

// The listener removes itself from inside OnContextDestroyed, so the context must still accept
// RemoveListener during that call. It keeps its own context pointer because by then the current
// property context is the fixture's again, whose sector context does not know this listener.
TEST_F(SctCliContextTest, AListenerThatLeavesWhenTheContextGoesIsNoLeak) {
    struct CTidy : ISectorNotify {
        SectorClient::CContext* context = nullptr;
        void OnContextDestroyed() override { context->RemoveListener(this); }
    } tidy;
    PropContext* other = PropContextCreate(0);
    PropContextSet(other);
    tidy.context = Context();
    tidy.context->AddListener(&tidy);
    PropContextSet(m_context);
    m_log.Take();
    PropContextDestroy(other);
    for (const std::string& line : m_log.Take())
        EXPECT_EQ(line.find("TagList Leak"), std::string::npos) << line;
}

using SctCliContextDeathTest = SctCliContextTest;

// GoogleTest runs suites whose names end in DeathTest ahead of the others, hence the alias for the
// fixture. The second check expects the recorder to be a stranger, which relies on the first
// check's successful add not carrying over into this process.
TEST_F(SctCliContextDeathTest, AddingAListenerTwiceOrRemovingAStrangerIsTheCallersMistake) {
    CSectorRecorder recorder("a");
    EXPECT_ASSERTION(
        {
            Context()->AddListener(&recorder);
            Context()->AddListener(&recorder);
        },
        "!m_notifier.IsRegistered(notify)");
    EXPECT_ASSERTION(Context()->RemoveListener(&recorder), "m_notifier.IsRegistered(notify)");
    EXPECT_ASSERTION(Context()->AddListener(nullptr), "notify");
}

}  // namespace
