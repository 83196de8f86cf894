// Group-finding listings: the encoded description, member counting, the
// room test, relations and the own-group test.

#include "Vara/Lfg/Cli/LfgCliGroupData.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/LogCapture.h"
#include "tests/Vara/Lfg/Cli/LfgTestSupport.h"

using namespace LfgClient;

namespace {

// Checks CLfgGroupData one listing at a time, then the order among several. LfgListing's tests
// drive a single m_data through its setters and read the results back. LfgOrder's tests build
// whole listings with Make and compare them through Compare, After, Different, Same, MakeSortKey
// and LfgSortListings. Relations, the local user, the own group's name and the player's world come
// from the callbacks given to LfgSetServices, which are global state, so both fixtures clear them
// in TearDown.
constexpr char16_t GUID_TEXT[] = u"0123ABCD-4567-89AB-CDEF-0123456789AB";

// The seed lands in data1, which the relation callbacks read, and in the last byte. A seed of 0
// would give the all-zero id.
Guid MakeGuid(uint8_t seed) {
    Guid guid{};
    guid.data1 = seed;
    guid.data4[7] = seed;
    return guid;
}

// Zero Count() is answered before Str() is touched, so an empty text compares as u"" whatever
// pointer it holds.
std::u16string Str(const TString<char16_t>& text) { return text.Count() ? std::u16string(text.Str()) : u""; }

class LfgListing : public testing::Test {
protected:
    void TearDown() override { LfgSetServices({}); }
    // Entry n gets seed n + 1, so entry 0 still has a non-zero id: Fill(2) stores an id whose
    // data1 is 3. The relation test below depends on this shift.
    void Fill(unsigned index) { m_data.SetMember(index, MakeGuid(static_cast<uint8_t>(index + 1)), 1, u"m"); }

    CLfgGroupData m_data;
};

// The accepted form is a 36-character guid, a ';' at index 36, then at most 94 characters of
// description.
TEST_F(LfgListing, AnEncodedDescriptionSetsTheGuidAndTheTextOnlyInItsExactForm) {
    m_data.SetEncodedDescription(std::u16string(GUID_TEXT).append(u";Dungeon run").c_str());
    EXPECT_EQ(Str(m_data.GetDescription()), u"Dungeon run");
    EXPECT_EQ(m_data.GetListingGuid().data1, 0x0123ABCDu);

    // Each refused text must leave both the guid and the description of the first call in place.
    // The second one has 36 + 1 + 95 = 132 characters, one more than the longest text accepted
    // below.
    const struct {
        std::u16string text;
    } unchanged[] = {
        {std::u16string(GUID_TEXT).append(u"-other")},                   // no ';' at 36
        {std::u16string(GUID_TEXT).append(u";").append(95, u'x')},       // description of 95
        {std::u16string(GUID_TEXT, 30)},                                 // too short
    };
    for (const auto& c : unchanged) {
        m_data.SetEncodedDescription(c.text.c_str());
        EXPECT_EQ(Str(m_data.GetDescription()), u"Dungeon run");
        EXPECT_EQ(m_data.GetListingGuid().data1, 0x0123ABCDu);
    }
    m_data.SetEncodedDescription(std::u16string(GUID_TEXT).append(u";").append(94, u'y').c_str());
    EXPECT_EQ(m_data.GetDescription().Length(), 94u);

    // With the ';' in its place the description is taken even though the first 36 characters are
    // no guid. The listing guid then becomes zero; the earlier one is not kept.
    m_data.SetEncodedDescription(std::u16string(36, u'z').append(u";not a guid").c_str());
    EXPECT_EQ(Str(m_data.GetDescription()), u"not a guid");
    EXPECT_EQ(m_data.GetListingGuid().data1, 0u);
}

// The count starts at 1 for entry 0, filled or not, and runs from entry 1 to the first gap.
// Entries 1 and 3 give 2, because empty entry 2 stops the run; filling 2 gives 1 + 3 = 4.
TEST_F(LfgListing, PartiesCountConsecutiveFilledEntriesAndHaveRoomBelowFive) {
    m_data.SetReason(LfgTest::ReasonOfType(0));
    m_data.SetOpen(1);
    Fill(1);
    Fill(3);
    EXPECT_EQ(m_data.GetMemberCount(), 2u);
    Fill(2);
    Fill(4);  // entry 4 is never counted
    EXPECT_EQ(m_data.GetMemberCount(), 4u);
    EXPECT_TRUE(m_data.HasRoom());
    // A closed listing has no room, even with four of five places taken.
    m_data.SetOpen(0);
    EXPECT_FALSE(m_data.HasRoom());
}

// Entries play no part for this group type: the number set by SetStoredMemberCount is the count.
// Without a capacity set, 49 still leaves room.
TEST_F(LfgListing, SquadsCountTheStoredCountAgainstTheOverrideOrTheDefault) {
    m_data.SetReason(LfgTest::ReasonOfType(1));
    m_data.SetOpen(1);
    m_data.SetStoredMemberCount(49);
    EXPECT_EQ(m_data.GetMemberCount(), 49u);
    EXPECT_TRUE(m_data.HasRoom());
    // Negative values are ignored by both setters, so the count stays 49 and the capacity 20. 49
    // against 20 is full, and 19 leaves one place.
    m_data.SetStoredMemberCount(-1);
    m_data.SetCapacity(20);
    m_data.SetCapacity(-1);
    EXPECT_EQ(m_data.GetStoredMemberCount(), 49);
    EXPECT_EQ(m_data.GetCapacity(), 20);
    EXPECT_FALSE(m_data.HasRoom());
    m_data.SetStoredMemberCount(19);
    EXPECT_TRUE(m_data.HasRoom());
}

TEST_F(LfgListing, NoOrAnUnknownReasonHasNoRoom) {
    m_data.SetOpen(1);
    EXPECT_FALSE(m_data.HasRoom());
    // A reason whose group type is unknown is logged and gives no room; the count falls back to 1.
    m_data.SetReason(LfgTest::ReasonOfType(7));
    CLogCapture log;
    EXPECT_FALSE(m_data.HasRoom());
    EXPECT_EQ(m_data.GetMemberCount(), 1u);
    EXPECT_FALSE(CLogCapture::Take().empty());
}

TEST_F(LfgListing, AMemberIndexPastTheListingIsRefused) {
    CLogCapture log;
    EXPECT_FALSE(m_data.SetMember(LFG_GROUP_MAX_SIZE, MakeGuid(9), 1, u"x"));
    // The largest unsigned value, which a -1 would turn into, must be refused like the first index
    // past the end. Each refusal logs one entry, hence two.
    EXPECT_FALSE(m_data.SetMember(0xFFFFFFFFu, MakeGuid(9), 1, u"x"));
    EXPECT_EQ(CLogCapture::Take().size(), 2u);
    EXPECT_TRUE(m_data.SetMember(4, MakeGuid(9), 1, u"x"));
    EXPECT_EQ(Str(m_data.GetMemberName(4)), u"x");
    EXPECT_EQ(m_data.GetMemberWord(LFG_GROUP_MAX_SIZE), 0u);
}

TEST_F(LfgListing, RelationsCoverTheFirstFourEntriesAndEmptyEntriesCountAsOne) {
    // Static because the callbacks capture nothing and localUser hands out a pointer to it.
    static const Guid self = MakeGuid(1);
    LfgServices services{};
    services.localUser = [] { return &self; };
    // By Fill's shift, entry 1 (data1 2) has relation 0, entry 2 (data1 3) relation 2, and entry 3
    // (data1 4) relation 4. Entry 0 would get 4 as well, but the match with the local user decides
    // first.
    services.relationOf = [](const Guid& id) { return id.data1 == 2 ? 0 : id.data1 == 3 ? 2 : 4; };
    LfgSetServices(services);
    Fill(0);  // self
    EXPECT_EQ(m_data.GetMemberRelation(0), LFG_RELATION_SELF);
    EXPECT_EQ(m_data.GetMemberRelation(1), LFG_RELATION_EMPTY);
    EXPECT_FALSE(m_data.HasZeroRelationMember());
    // Entry 4 can be stored, yet its relation and id read as empty, since these getters stop after
    // entry 3.
    Fill(4);
    EXPECT_EQ(m_data.GetMemberRelation(4), LFG_RELATION_EMPTY);
    EXPECT_EQ(m_data.GetMemberId(4).data1, 0u);
    Fill(2);  // relation 2
    Fill(3);  // relation 4
    EXPECT_EQ(m_data.CountMembersRelation2(), 1u);
    // One, not two: the local user in entry 0 is not counted, although the callback would answer 4
    // for that id.
    EXPECT_EQ(m_data.CountMembersRelationAtLeast4(), 1u);
    Fill(1);  // relation 0
    EXPECT_TRUE(m_data.HasZeroRelationMember());
}

TEST_F(LfgListing, TheOwnGroupIsTheLocalGroupOfTheReasonsKindWithTheSameName) {
    static const char16_t* s_name = u"Raiders";
    static uint32_t s_kind = 0;
    LfgServices services{};
    // Records the kind it was asked for, so the test can see that the reason's group type was
    // turned into the right kind.
    services.ownGroupName = [](uint32_t kind, const char16_t** name) {
        s_kind = kind;
        *name = s_name;
        return s_name != nullptr;
    };
    LfgSetServices(services);
    EXPECT_FALSE(m_data.IsOwnGroup());  // no reason
    m_data.SetReason(LfgTest::ReasonOfType(2));
    m_data.SetGroupName(u"Raiders");
    EXPECT_TRUE(m_data.IsOwnGroup());
    EXPECT_EQ(s_kind, LFG_GROUP_KIND_SQUAD);
    m_data.SetGroupName(u"Other");
    EXPECT_FALSE(m_data.IsOwnGroup());
    // With no local group the callback returns false, and a listing is not the own group whatever
    // its name.
    s_name = nullptr;
    EXPECT_FALSE(m_data.IsOwnGroup());
}

}  // namespace

namespace {

// Member ids name their relation in data1: 40 a friend (4), 20 a guild mate
// (2), 30 the local user (3); 0 is an empty entry.
const Guid LOCAL_USER = [] {
    Guid id{};
    id.data1 = 30;
    return id;
}();

class LfgOrder : public testing::Test {
protected:
    void SetUp() override {
        LfgServices services{};
        // Undoes Make's multiplication: relation 4 is stored as data1 40, and 40 / 10 gives 4
        // again.
        services.relationOf = [](const Guid& id) { return static_cast<int>(id.data1 / 10); };
        services.localUser = [] { return &LOCAL_USER; };
        // Only a party can be the player's own here; for other kinds the name is null and the
        // answer false.
        services.ownGroupName = [](uint32_t kind, const char16_t** name) {
            *name = kind == LFG_GROUP_KIND_PARTY ? s_ownParty : nullptr;
            return *name != nullptr;
        };
        services.currentWorld = [] { return 1001u; };
        LfgSetServices(services);
    }
    void TearDown() override { LfgSetServices({}); }

    // A party listing: its name, the relations of entries 0 to 3 (0: empty),
    // a description or none, its world.
    static void Make(CLfgGroupData* data, const char16_t* name, std::initializer_list<uint32_t> relations,
                     bool described, uint32_t world) {
        data->SetReason(LfgTest::ReasonOfType(0));
        data->SetGroupName(name);
        unsigned i = 0;
        for (uint32_t relation : relations) {
            Guid id{};
            id.data1 = relation * 10;
            // Keeps the ids of members with the same relation apart: {1, 1} gives two ids with
            // data1 10 that differ in the last byte.
            id.data4[7] = static_cast<uint8_t>(i + 1);
            data->SetMember(i++, id, relation ? 1 : 0, u"m");
        }
        if (described)
            data->SetEncodedDescription(std::u16string(GUID_TEXT).append(u";Come along").c_str());
        data->SetWorldId(world);
    }

    // Static so that the callback, which captures nothing, can read it. TearDown does not reset
    // it, so a test that sets it puts it back to null.
    static inline const char16_t* s_ownParty = nullptr;
};

TEST_F(LfgOrder, OwnGroupThenFriendsGuildMatesMembersADescriptionAndThePlayersWorld) {
    // In each row the first listing wins by the named rule while the second is ahead on later
    // ones, which proves the precedence. In the first row one friend beats three members, a
    // description and the player's world.
    struct Case {
        const char* rule;
        std::initializer_list<uint32_t> firstMembers;
        bool firstDescribed;
        uint32_t firstWorld;
        std::initializer_list<uint32_t> secondMembers;
        bool secondDescribed;
        uint32_t secondWorld;
    } cases[] = {
        {"a friend over two guild mates", {3, 4}, false, 2, {3, 2, 2}, true, 1001},
        {"a guild mate over more members", {3, 2}, false, 2, {3, 1, 1, 1}, true, 1001},
        {"the local user counts as neither", {3, 1, 1}, false, 2, {1, 1}, true, 1001},
        {"more members", {1, 1, 1}, false, 2, {1, 1}, true, 1001},
        {"a description", {1, 1}, true, 2, {1, 1}, false, 1001},
        {"the player's world", {1, 1}, true, 1001, {1, 1}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CLfgGroupData first, second;
        Make(&first, u"first", c.firstMembers, c.firstDescribed, c.firstWorld);
        Make(&second, u"second", c.secondMembers, c.secondDescribed, c.secondWorld);
        // Both directions are checked, since a comparison that answered -1 either way would break
        // sorting.
        EXPECT_EQ(first.Compare(second), -1);
        EXPECT_EQ(second.Compare(first), 1);
        EXPECT_TRUE(second.After(first));
        EXPECT_TRUE(first.Different(second));
    }
    // The player's own party comes before anything.
    CLfgGroupData own, best;
    // Worst by every other rule: one member, no description, another world. Only the own-party
    // rule can put it first.
    Make(&own, u"own", {3}, false, 2);
    Make(&best, u"best", {3, 4, 4, 4}, true, 1001);
    s_ownParty = u"own";
    EXPECT_EQ(own.Compare(best), -1);
    EXPECT_EQ(best.Compare(own), 1);
    // The same two listings now compare the other way round, so Compare asks for the own group's
    // name on each call.
    s_ownParty = nullptr;
    EXPECT_EQ(own.Compare(best), 1);
}

TEST_F(LfgOrder, EqualListingsGoByTheirNamesKeyAndAreSameOnlyForTheSameName) {
    // Among many equal listings the order is total and stable: sorting twice
    // from different starting orders gives one order, and only a listing of
    // the same name compares the same.
    std::vector<std::unique_ptr<CLfgGroupData>> listings;
    for (int i = 0; i < 40; ++i) {
        listings.push_back(std::make_unique<CLfgGroupData>());
        // Forty names, each ending in a different character from 'A' on; all else is equal, so the
        // name alone must separate them.
        const std::u16string name = u"party" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        Make(listings.back().get(), name.c_str(), {1, 1}, true, 1001);
    }
    std::vector<CLfgGroupData*> a, b;
    for (auto& l : listings)
        a.push_back(l.get());
    b.assign(a.rbegin(), a.rend());
    const auto less = [](const CLfgGroupData* x, const CLfgGroupData* y) { return x->Compare(*y) < 0; };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    // Compares pointers. Were two listings to compare equal, std::sort could leave them in either
    // order and the two results might differ.
    EXPECT_EQ(a, b);
    CLfgGroupData twin;
    Make(&twin, a[0]->GetGroupName().Str(), {1, 1}, true, 1001);
    EXPECT_TRUE(twin.Same(*a[0]));
    EXPECT_FALSE(a[0]->Same(*a[1]));
}

TEST_F(LfgOrder, SortingByKeysGivesCompareOrder) {
    // Every rule of the order in one set, with the own party among them.
    struct Listing {
        const char16_t* name;
        std::initializer_list<uint32_t> members;
        bool described;
        uint32_t world;
    } table[] = {{u"a", {3, 4}, false, 2},      {u"b", {3, 2, 2}, true, 1001}, {u"c", {3, 1, 1, 1}, true, 1001},
                 {u"d", {3, 1, 1}, false, 2},   {u"e", {1, 1}, true, 1001},    {u"f", {1, 1}, true, 2},
                 {u"g", {1, 1}, false, 1001},   {u"h", {1, 1}, false, 2},      {u"own", {3}, false, 2},
                 {u"i", {1, 1}, true, 1001},    {u"j", {3, 4, 4, 4}, true, 1001}};
    s_ownParty = u"own";
    std::vector<std::unique_ptr<CLfgGroupData>> listings;
    std::vector<const CLfgGroupData*> sorted;
    for (const Listing& l : table) {
        listings.push_back(std::make_unique<CLfgGroupData>());
        Make(listings.back().get(), l.name, l.members, l.described, l.world);
        sorted.push_back(listings.back().get());
    }
    // Covers each pair in both directions and each listing against itself, where neither side may
    // be less. Listings e and i differ only by name, so the keys must carry the tie-break too.
    for (size_t x = 0; x < listings.size(); ++x)
        for (size_t y = 0; y < listings.size(); ++y)
            EXPECT_EQ(listings[x]->MakeSortKey() < listings[y]->MakeSortKey(), listings[x]->Compare(*listings[y]) < 0)
                << x << " " << y;
    // Reorders only the pointers; the listings stay owned by the vector above.
    LfgSortListings(sorted.data(), static_cast<unsigned>(sorted.size()));
    EXPECT_TRUE(sorted[0]->GetGroupName() == u"own");
    // Strictly less, so neighbours that tie would fail as well.
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i - 1]->Compare(*sorted[i]), 0) << i;
    s_ownParty = nullptr;
}

}  // namespace
