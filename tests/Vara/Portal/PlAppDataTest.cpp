/*
 * Tests how portal application data is turned into records, which keys the modules register, and
 * how a watch counts its holders. The user data cases send XML through the packer and the unpacker
 * and look at the resulting record, so both directions have to agree on the layout. The key set
 * and watch cases call their interfaces directly.
 */
#include "Vara/Portal/PlAppData.h"
#include "Vara/Portal/PlEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPacked.h"

namespace {

// Packs the "AppData" element of the text and unpacks the record again.
class UserAppData {
public:
    explicit UserAppData(const char* xml) : m_text(xml) {
        // The parser gets this object's own copy of the text. The checks are EXPECT because
        // gtest's ASSERT macros return from the function and cannot be used in a constructor.
        const IXmlNode* root = m_parser.Parse(m_text.data());
        EXPECT_TRUE(root) << m_parser.ErrorText();
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        PlPackUserAppData(0, root, &m_packed, &m_heap, &bytes, &count);
        EXPECT_TRUE(bytes);
        record = static_cast<const PlUserAppData*>(PlUnpackRecord(PlUserAppDataDef(), bytes, count, &m_unpacked));
        EXPECT_TRUE(record);
    }
    // Unpacked with m_unpacked as its heap, so use it only while this object lives.
    const PlUserAppData* record = nullptr;

private:
    std::string m_text;
    XParser m_parser;
    CTempHeap m_heap{4096};
    TArray<uint8_t> m_packed;
    MsgBlockHeap m_unpacked;
};

TEST(PortalUserAppData, ConvertsKnownKeysAndListsTheOthers) {
    UserAppData data(
        "<AppData><x_P>12,-7</x_P><HS>1,2x</HS><LFG/><FGU>1</FGU><x_GG>Guild name</x_GG>"
        "<x_ISD>256</x_ISD><x_IE scope='vl2cn.3'>42</x_IE><x_M scope='other'>5</x_M>"
        "<Custom>v</Custom><EmptyCustom/><_IG>00000000-0000-0000-0000-000000000000</_IG></AppData>");
    const PlUserAppData& r = *data.record;
    EXPECT_EQ(TestValue(r.xP[0]), 12);
    EXPECT_EQ(TestValue(r.xP[1]), -7);
    // A trailing character after the second number drops the entry.
    EXPECT_EQ(TestValue(r.hs[0]), 0);
    EXPECT_FALSE(r.changeBits & 0x1000);
    // An empty LFG clears the value and still marks it present.
    EXPECT_EQ(r.flagValues, PL_USER_FLAG_FGU);
    // A flag needs both words to be read: FGU is present and set, LFG is present but clear, and a
    // flag missing here was not sent at all.
    EXPECT_EQ(r.flagsPresent, PL_USER_FLAG_FGU | PL_USER_FLAG_LFG);
    EXPECT_EQ(std::u16string(r.xGG), u"Guild name");
    EXPECT_EQ(r.xISD, 0);  // above 255
    EXPECT_EQ(r.xIE, 42);  // a sub-scope of the game is taken
    EXPECT_EQ(TestValue(r.xM), 0);    // another namespace is skipped
    // The comparison is exact, so a change bit too many fails as surely as one too few.
    EXPECT_EQ(TestValue(r.changeBits), 0x10u | 0x4u | 0x1u | 0x40u);
    // The zero GUID counts as an unknown key with a value.
    ASSERT_EQ(r.otherKeyCount, 2);
    // The list follows the order of the document. EmptyCustom has no value and is left out, and
    // known keys whose values were dropped do not turn up here either.
    EXPECT_STREQ(r.otherKeys[0], "Custom");
    EXPECT_STREQ(r.otherKeys[1], "_IG");
}

TEST(PortalUserAppData, ManyUnknownKeysSaturateTheList) {
    std::string xml = "<AppData>";
    for (int i = 0; i < 300; ++i)
        xml += "<k" + std::to_string(i) + ">1</k" + std::to_string(i) + ">";
    xml += "</AppData>";
    UserAppData data(xml.c_str());
    // The count stops at 255 instead of wrapping, which would give 300 - 256 = 44.
    EXPECT_EQ(data.record->otherKeyCount, 255);
}

TEST(PortalKeySets, GameModuleKeysAreRegistered) {
    PlAppDataStartup();
    // Id 0 belongs to a real key, so a failed lookup must be tested against RAD_KEY_ID_INVALID, as
    // the last check does, and not against 0.
    EXPECT_EQ(PlIntGetChannelKeys(PORTAL_CHANNEL_TYPE_SQUAD2)->FindId("LockedGroups"), 0u);
    EXPECT_EQ(PlIntGetChannelKeys(PORTAL_CHANNEL_TYPE_SQUAD2)->FindId("Ldr"), 104u);
    EXPECT_EQ(PlIntGetChannelMemberKeys(PORTAL_CHANNEL_TYPE_SQUAD2)->FindId("Leech"), 2u);
    EXPECT_STREQ(PlIntGetGroupKeys(PORTAL_GROUP_TYPE_GUILD)->FindName(2002), "TeamFMS");
    EXPECT_EQ(PlIntGetUserKeys()->FindId("x"), RAD_KEY_ID_INVALID);
}

TEST(PortalWatch, CountersKeepEveryHolder) {
    // Each bit has its own count. Two adds and one removal leave bits 0 and 1 at one holder each,
    // so both still show; the next removal takes only bit 0 away.
    PlWatch watch;
    watch.Add(0x3);
    watch.Add(0x3);
    watch.Remove(0x3);
    EXPECT_EQ(watch.GetFlags(), 0x3u);
    watch.Remove(0x1);
    EXPECT_EQ(watch.GetFlags(), 0x2u);
    watch.Remove(0x1);  // not counted: ignored
    watch.Remove(0x2);
    EXPECT_TRUE(watch.IsEmpty());
    // 0x200 is bit 9, the highest one with a counter; the next test shows 0x400 refused.
    watch.Add(0x200);
    watch.Clear();
    EXPECT_TRUE(watch.IsEmpty());
}

class PortalWatchAssertTest : public TestDataHome {};

TEST_F(PortalWatchAssertTest, MasksOutsideTheCountersAreCallerErrors) {
    PlWatch watch;
    // An empty mask is refused by a check of its own, before the highest bit matters.
    EXPECT_ASSERTION(watch.Add(0), "flags.Get() != 0");
    EXPECT_ASSERTION(watch.Add(0x400), "MathHighBitPos(flags.Get()) < MAX_BIT");
}

}  // namespace
