// Group-finding listings: the encoded description, member counting, the
// room test, relations and the own-group test.

#include "Vara/Lfg/Cli/LfgCliGroupData.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/LogCapture.h"

using namespace LfgClient;

namespace {

constexpr char16_t GUID_TEXT[] = u"0123ABCD-4567-89AB-CDEF-0123456789AB";

Guid MakeGuid(uint8_t seed) {
    Guid guid{};
    guid.data1 = seed;
    guid.data4[7] = seed;
    return guid;
}

std::u16string Str(const TString<char16_t>& text) { return text.Count() ? std::u16string(text.Str()) : u""; }

class LfgListing : public testing::Test {
protected:
    void TearDown() override { LfgSetServices({}); }
    void Fill(unsigned index) { m_data.SetMember(index, MakeGuid(static_cast<uint8_t>(index + 1)), 1, u"m"); }

    CLfgGroupData m_data;
};

TEST_F(LfgListing, AnEncodedDescriptionSetsTheGuidAndTheTextOnlyInItsExactForm) {
    m_data.SetEncodedDescription(std::u16string(GUID_TEXT).append(u";Dungeon run").c_str());
    EXPECT_EQ(Str(m_data.GetDescription()), u"Dungeon run");
    EXPECT_EQ(m_data.GetListingGuid().data1, 0x0123ABCDu);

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

    m_data.SetEncodedDescription(std::u16string(36, u'z').append(u";not a guid").c_str());
    EXPECT_EQ(Str(m_data.GetDescription()), u"not a guid");
    EXPECT_EQ(m_data.GetListingGuid().data1, 0u);
}

TEST_F(LfgListing, PartiesCountConsecutiveFilledEntriesAndHaveRoomBelowFive) {
    const LfgReason party{0};
    m_data.SetReason(&party);
    m_data.SetOpen(1);
    Fill(1);
    Fill(3);
    EXPECT_EQ(m_data.GetMemberCount(), 2u);
    Fill(2);
    Fill(4);  // entry 4 is never counted
    EXPECT_EQ(m_data.GetMemberCount(), 4u);
    EXPECT_TRUE(m_data.HasRoom());
    m_data.SetOpen(0);
    EXPECT_FALSE(m_data.HasRoom());
}

TEST_F(LfgListing, SquadsCountTheStoredCountAgainstTheOverrideOrTheDefault) {
    const LfgReason squad{1};
    m_data.SetReason(&squad);
    m_data.SetOpen(1);
    m_data.SetStoredMemberCount(49);
    EXPECT_EQ(m_data.GetMemberCount(), 49u);
    EXPECT_TRUE(m_data.HasRoom());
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
    const LfgReason bad{7};
    m_data.SetReason(&bad);
    CLogCapture log;
    EXPECT_FALSE(m_data.HasRoom());
    EXPECT_EQ(m_data.GetMemberCount(), 1u);
    EXPECT_FALSE(CLogCapture::Take().empty());
}

TEST_F(LfgListing, AMemberIndexPastTheListingIsRefused) {
    CLogCapture log;
    EXPECT_FALSE(m_data.SetMember(LFG_GROUP_MAX_SIZE, MakeGuid(9), 1, u"x"));
    EXPECT_FALSE(m_data.SetMember(0xFFFFFFFFu, MakeGuid(9), 1, u"x"));
    EXPECT_EQ(CLogCapture::Take().size(), 2u);
    EXPECT_TRUE(m_data.SetMember(4, MakeGuid(9), 1, u"x"));
    EXPECT_EQ(Str(m_data.GetMemberName(4)), u"x");
    EXPECT_EQ(m_data.GetMemberWord(LFG_GROUP_MAX_SIZE), 0u);
}

TEST_F(LfgListing, RelationsCoverTheFirstFourEntriesAndEmptyEntriesCountAsOne) {
    static const Guid self = MakeGuid(1);
    LfgServices services{};
    services.localUser = [] { return &self; };
    services.relationOf = [](const Guid& id) { return id.data1 == 2 ? 0 : id.data1 == 3 ? 2 : 4; };
    LfgSetServices(services);
    Fill(0);  // self
    EXPECT_EQ(m_data.GetMemberRelation(0), LFG_RELATION_SELF);
    EXPECT_EQ(m_data.GetMemberRelation(1), LFG_RELATION_EMPTY);
    EXPECT_FALSE(m_data.HasZeroRelationMember());
    Fill(4);
    EXPECT_EQ(m_data.GetMemberRelation(4), LFG_RELATION_EMPTY);
    EXPECT_EQ(m_data.GetMemberId(4).data1, 0u);
    Fill(2);  // relation 2
    Fill(3);  // relation 4
    EXPECT_EQ(m_data.CountMembersRelation2(), 1u);
    EXPECT_EQ(m_data.CountMembersRelationAtLeast4(), 1u);
    Fill(1);  // relation 0
    EXPECT_TRUE(m_data.HasZeroRelationMember());
}

TEST_F(LfgListing, TheOwnGroupIsTheLocalGroupOfTheReasonsKindWithTheSameName) {
    static const char16_t* s_name = u"Raiders";
    static uint32_t s_kind = 0;
    LfgServices services{};
    services.ownGroupName = [](uint32_t kind, const char16_t** name) {
        s_kind = kind;
        *name = s_name;
        return s_name != nullptr;
    };
    LfgSetServices(services);
    EXPECT_FALSE(m_data.IsOwnGroup());  // no reason
    const LfgReason squad{2};
    m_data.SetReason(&squad);
    m_data.SetGroupName(u"Raiders");
    EXPECT_TRUE(m_data.IsOwnGroup());
    EXPECT_EQ(s_kind, LFG_GROUP_KIND_SQUAD);
    m_data.SetGroupName(u"Other");
    EXPECT_FALSE(m_data.IsOwnGroup());
    s_name = nullptr;
    EXPECT_FALSE(m_data.IsOwnGroup());
}

}  // namespace
