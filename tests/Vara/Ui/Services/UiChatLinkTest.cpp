// Links into chat: the codes handed over, read back with the chat's own
// decoder and record writer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/DataLink/DlTestContent.h"

namespace {

struct CChatSide final : Ui::IUiChatLinkTarget {
    void InsertLinkCode(const char16_t* code, unsigned chars) override {
        EXPECT_EQ(std::char_traits<char16_t>::length(code) + 1, chars);
        inserted.emplace_back(code);
    }
    bool HasSendTarget() override { return sendTarget; }
    void SendLinkText(const char16_t* text) override { sent.emplace_back(text); }
    bool sendTarget = true;
    std::vector<std::u16string> inserted, sent;
};

// The Base64 text of a record, as the chat module writes it.
std::u16string Record(uint8_t type, const std::vector<uint32_t>& words, int countByte = -1) {
    std::vector<uint8_t> payload;
    if (countByte >= 0)
        payload.push_back(static_cast<uint8_t>(countByte));
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            payload.push_back(static_cast<uint8_t>(w >> (8 * i)));
    DataLinkText out;
    DataLinkEncodeRecord(&out, type, payload.data(), static_cast<unsigned>(payload.size()));
    return std::u16string(out.Data());
}

// A content record of the common layout with its data id.
struct FakeRecord {
    explicit FakeRecord(uint32_t id) { std::memcpy(bytes + 24, &id, 4); }
    uint8_t bytes[64] = {};
};

// The chat's test content: the records the decoder looks the ids up in.
class UiChatLink : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        CContentPackBuilder pack(0);
        DlTest::DlTestWriteContent(&pack);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Ui::UiChatLinkSetTarget(&chat);
    }
    void TearDown() override {
        Ui::UiChatLinkSetTarget(nullptr);
        ContentArchiveTest::TearDown();
    }
    CChatSide chat;
};

}  // namespace

TEST_F(UiChatLink, ItemLinksCarryTheirCountSkinAndUpgradesInTheChatsFormat) {
    Ui::UiChatLinkInsertItemIds(999, DlTest::SWORD, DlTest::SWORD_SKIN, 0, DlTest::RUNE);
    ASSERT_EQ(chat.inserted.size(), 1u);
    CDataLink* link = DataLinkDecode(chat.inserted[0].c_str());
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->Item(), nullptr);
    EXPECT_EQ(link->Item()->count, 250u);
    EXPECT_EQ(link->Item()->itemId, DlTest::SWORD);
    EXPECT_EQ(link->Item()->skinId, DlTest::SWORD_SKIN);
    EXPECT_EQ(link->Item()->upgradeIds[1], DlTest::RUNE);
    link->Release();

    // A skin and only the upgrade of position 0 (the second): bits 31 and 29.
    const FakeRecord def(4711), skin(300), upgrade(77);
    Ui::UiChatLinkInsertItem(3, &def, &skin, nullptr, &upgrade);
    ASSERT_EQ(chat.inserted.size(), 2u);
    EXPECT_EQ(chat.inserted[1], Record(DATA_LINK_ITEM, {4711u | 0x80000000u | 0x20000000u, 300, 77}, 3));

    // Nothing for no definition or a count of 0.
    Ui::UiChatLinkInsertItem(3, nullptr, &skin, nullptr, nullptr);
    Ui::UiChatLinkInsertItemIds(0, 4711, 0, 0, 0);
    Ui::UiChatLinkInsertItemObject(nullptr);
    EXPECT_EQ(chat.inserted.size(), 2u);
}

TEST_F(UiChatLink, SentLinksAreBracketedAndNeedASendTarget) {
    const FakeRecord skill(42), objective(9), map(1100);
    Ui::UiChatLinkSendSkill(&skill);
    Ui::UiChatLinkSendObjective(&objective, &map);
    ASSERT_EQ(chat.sent.size(), 2u);
    EXPECT_EQ(chat.sent[0], u"[&" + Record(DATA_LINK_SKILL, {42}) + u"]");
    EXPECT_EQ(chat.sent[1], u"[&" + Record(DATA_LINK_MARKER, {9, 1100}) + u"]");
    Ui::UiChatLinkSendSkillId(DlTest::SKILL);
    ASSERT_EQ(chat.sent.size(), 3u);
    const std::u16string& sent = chat.sent[2];
    CDataLink* link = DataLinkDecode(sent.substr(2, sent.size() - 3).c_str());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Kind(), DATA_LINK_SKILL);
    EXPECT_EQ(link->Id(), DlTest::SKILL);
    link->Release();

    // No target: nothing is sent; a missing record or map: nothing either.
    chat.sendTarget = false;
    Ui::UiChatLinkSendSkillId(42);
    chat.sendTarget = true;
    Ui::UiChatLinkSendSkill(nullptr);
    Ui::UiChatLinkSendObjective(&objective, nullptr);
    EXPECT_EQ(chat.sent.size(), 3u);
    // The kinds by id, inserted without brackets.
    Ui::UiChatLinkInsertTraitId(5);
    Ui::UiChatLinkInsertSkinId(6);
    Ui::UiChatLinkInsertPoiId(7);
    EXPECT_EQ(chat.inserted, (std::vector<std::u16string>{Record(DATA_LINK_TRAIT, {5}), Record(DATA_LINK_SKIN, {6}),
                                                          Record(DATA_LINK_POI, {7})}));
}

TEST_F(UiChatLink, OnlyWebAddressesGoToTheBrowser) {
    EXPECT_FALSE(Ui::UiOpenUrlA("file:///etc/passwd"));
    EXPECT_FALSE(Ui::UiOpenUrl(u"javascript:alert(1)"));
}
