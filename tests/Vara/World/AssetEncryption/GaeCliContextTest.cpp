// The content keys: message 955 fills the store, Decrypt deciphers with the
// stored key (or asks the server for a missing one, once per call), the
// debug lines name the ids and never a key, and a store that empties
// leaves no key bytes behind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Text/TextPack.h"
#include "Engine/Text/TextWrite.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using CKeyContext = AssetEncryptionClient::CContext;

class CKeyChatLines final : public IWldChat, public CTestLines {
public:
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded, const char16_t* literal) override {
        std::string text;
        for (const char16_t* c = literal; c && *c; ++c)
            text += static_cast<char>(*c);
        lines.push_back(std::to_string(channel) + "/" + std::to_string(kind) + " " + text);
    }
};

class CKeyCompletions final : public AssetEncryptionClient::IDecryptCompletion, public CTestLines {
public:
    void OnDecrypted(uint32_t type, uint32_t id, void*, uint32_t bytes, uint32_t value, bool success) override {
        lines.push_back(std::to_string(type) + " " + std::to_string(id) + " " + std::to_string(bytes) + " " +
                        std::to_string(value) + (success ? " ok" : " failed"));
    }
};

constexpr uint32_t CONTENT_KEY_LOW = 0x8BADF00D;
constexpr uint32_t CONTENT_KEY_HIGH = 0x1BADB002;

std::string ContentKeysMsg(const std::vector<std::pair<uint32_t, uint64_t>>& keys) {
    MsgPeerWriter writer(955);
    writer.Byte(static_cast<uint8_t>(keys.size()));
    for (const auto& [id, key] : keys)
        writer.Packed(id).Dword(static_cast<uint32_t>(key)).Dword(static_cast<uint32_t>(key >> 32));
    return writer;
}

class GaeCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        WldSetChat(&m_chat);
    }
    void TearDown() override {
        WldSetChat(nullptr);
        WorldContextTest::TearDown();
    }
    static CKeyContext* Context() { return AssetEncryptionClientContext(); }
    CKeyChatLines m_chat;
    CKeyCompletions m_done;
};

TEST_F(GaeCliContextTest, TheServersKeysDecipherTheirContentAndAZeroKeyLeavesItInClear) {
    const std::string plain = "a record of the content, stored enciphered";
    std::string sealed = plain;
    AssetDecryptWithKey(static_cast<uint32_t>(sealed.size()), sealed.data(), {CONTENT_KEY_LOW, CONTENT_KEY_HIGH});
    ASSERT_NE(sealed, plain);

    ASSERT_TRUE(Feed(ContentKeysMsg({})));  // nothing
    EXPECT_EQ(Context()->GetKeyCount(), 0u);
    ASSERT_TRUE(Feed(ContentKeysMsg({{7, (uint64_t{CONTENT_KEY_HIGH} << 32) | CONTENT_KEY_LOW}, {9, 0}})));
    EXPECT_TRUE(Context()->HasKey(1, 7));
    EXPECT_TRUE(Context()->HasKey(1, 9));
    EXPECT_FALSE(Context()->HasKey(2, 7));
    EXPECT_TRUE(Context()->HasKey(1, 0));  // the open pair, never enciphered

    std::string data = sealed;
    EXPECT_TRUE(Context()->Decrypt(1, 7, data.data(), static_cast<uint32_t>(data.size()), 44, &m_done));
    EXPECT_EQ(data, plain);
    data = sealed;
    EXPECT_TRUE(Context()->Decrypt(1, 9, data.data(), static_cast<uint32_t>(data.size()), 45, &m_done));
    EXPECT_EQ(data, sealed);
    EXPECT_TRUE(Context()->Decrypt(1, 0, data.data(), static_cast<uint32_t>(data.size()), 46, &m_done));
    EXPECT_EQ(data, sealed);
    // A missing key fails and leaves the data; without a game connection no
    // request can go and none is attempted.
    EXPECT_FALSE(Context()->Decrypt(1, 8, data.data(), static_cast<uint32_t>(data.size()), 47, &m_done));
    EXPECT_EQ(data, sealed);
    EXPECT_EQ(m_done.Take(), (std::vector<std::string>{"1 7 42 44 ok", "1 9 42 45 ok", "1 0 42 46 ok",
                                                       "1 8 42 47 failed"}));
    // The same id again replaces its key.
    ASSERT_TRUE(Feed(ContentKeysMsg({{7, 0}})));
    data = sealed;
    EXPECT_TRUE(Context()->Decrypt(1, 7, data.data(), static_cast<uint32_t>(data.size()), 0, nullptr));
    EXPECT_EQ(data, sealed);
    EXPECT_EQ(Context()->GetKeyCount(), 2u);
}

TEST_F(GaeCliContextTest, DebugLinesNameTheIdsOnlyAndTheToggleSaysWhichWay) {
    ASSERT_TRUE(Feed(ContentKeysMsg({{7, (uint64_t{CONTENT_KEY_HIGH} << 32) | CONTENT_KEY_LOW}})));
    uint8_t byte = 0;
    Context()->Decrypt(1, 12, &byte, 1, 0, nullptr);  // quiet while logging is off
    EXPECT_TRUE(m_chat.Take().empty());
    Context()->ToggleDebugLogging();
    Context()->Decrypt(1, 12, &byte, 1, 0, nullptr);
    Context()->Decrypt(1, 7, &byte, 1, 0, nullptr);
    Context()->ToggleDebugLogging();
    Context()->Decrypt(1, 13, &byte, 1, 0, nullptr);
    const std::vector<std::string> lines = m_chat.Take();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"14/6 Asset encryption debug logging enabled.",
                                        "14/6 Asset encryption warning: Missing decryption key for content id 12 "
                                        "of asset type 1",
                                        "14/6 Asset encryption debug logging disabled."}));
    // No chat or log line shows the key, in any notation.
    for (const std::string& key : {std::string("8badf00d"), std::string("8BADF00D"), std::to_string(CONTENT_KEY_LOW),
                                   std::to_string(CONTENT_KEY_HIGH)}) {
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(key), std::string::npos) << line;
        for (const std::string& line : m_log.Take())
            EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
}

constexpr uint64_t CONTENT_KEY = (uint64_t{CONTENT_KEY_HIGH} << 32) | CONTENT_KEY_LOW;

// The texts of the coded string once the text engine has them all.
std::u16string DecodeNow(const char16_t* notation) {
    TextResults results;
    TextDecodeAsync(TextCoded(Coded(notation).c_str()), &TextResults::Store, &results);
    EXPECT_TRUE(TestWaitUntil([&] {
        TextAdvance(0);
        return !results.texts.empty();
    }));
    return results.texts.empty() ? u"<none>" : results.texts[0];
}

// String files in the archive with a text stored enciphered under a content
// key: the text engine opens it through this thread's key context once the
// server has sent the key, and cannot before.
TEST_F(GaeCliContextTest, AnEncipheredTextOfTheArchiveIsReadOnceItsContentKeyArrives) {
    EXPECT_EQ(TextGetAssetDecipherer(), Context());
    CTextDataWriter writer(16, 9000, 8);
    ASSERT_TRUE(writer.SetText(0, 1, u"Open"));
    ASSERT_TRUE(writer.SetText(0, 21, u"The sealed offer", CONTENT_KEY));
    ASSERT_TRUE(writer.WriteStringFiles(m_archive));
    writer.WritePackFiles(m_archive);
    m_archive->Flush();
    TextReleasePackFiles();
    uint32_t mask = 0;
    uint32_t failed = 0;
    ASSERT_TRUE(TextLoadPackFiles(TEXT_PACK_MANIFEST_FILE_ID, TEXT_PACK_VOICES_FILE_ID, TEXT_PACK_VARIANTS_FILE_ID,
                                  &mask, &failed))
        << failed;
    TextSetLanguage(0);

    // Before the key: the entry reads as nothing, and the miss is the
    // content id's (the plain text is never handed to the keys).
    Context()->ToggleDebugLogging();
    m_chat.Take();
    EXPECT_EQ(DecodeNow(u"{1}\"|\"{21}"), u"Open|");
    EXPECT_EQ(m_chat.Take(), (std::vector<std::string>{
                                 "14/6 Asset encryption warning: Missing decryption key for content id 21 of asset type 1"}));
    // Another id's key does not open it.
    ASSERT_TRUE(Feed(ContentKeysMsg({{22, CONTENT_KEY}})));
    EXPECT_EQ(DecodeNow(u"{21}"), u"");
    ASSERT_TRUE(Feed(ContentKeysMsg({{21, CONTENT_KEY}})));
    EXPECT_EQ(DecodeNow(u"{21}\"|\"{1}"), u"The sealed offer|Open");
    EXPECT_EQ(m_chat.Take().size(), 1u);  // the miss while only id 22 had a key
    Context()->ToggleDebugLogging();
    TextReleasePackFiles();
}

// A store of keys that grew (its keys moved, each old copy wiped) and emptied.
TEST(GaeKeyStore, AStoreThatGrewAndWasClearedHoldsNoKeyAndDeciphersNothing) {
    CAssetKeyStore store;
    // Enough keys to grow the table several times.
    for (uint32_t id = 1; id <= 40; ++id)
        store.SetKey({1, id}, {CONTENT_KEY_LOW ^ id, CONTENT_KEY_HIGH});
    EXPECT_EQ(store.Count(), 40u);
    EXPECT_GT(store.Capacity(), 8u);
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.HasKey({1, 5}));
    uint8_t byte = 0x5A;
    EXPECT_EQ(store.Decrypt({1, 5}, &byte, 1), ASSET_KEY_MISSING);
    EXPECT_EQ(byte, 0x5A);
}

const MsgPeerSchema& ContentKeyPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField dword(PEER_DWORD);
        s[320] = {dword, dword};
        return s;
    }();
    return schema;
}

class GaeCliKeyRequestTest : public WorldRequestTest {
protected:
    GaeCliKeyRequestTest() : WorldRequestTest(ContentKeyPeerSchema()) {}
};

TEST_F(GaeCliKeyRequestTest, EachMissingKeyAsksTheServerOncePerDecrypt) {
    EXPECT_EQ(Sent([] {
                  CKeyContext* context = AssetEncryptionClientContext();
                  uint8_t byte = 0;
                  context->AddKey(1, 7, 0, 0);
                  context->Decrypt(1, 7, &byte, 1, 0, nullptr);  // held: no request
                  context->Decrypt(1, 0, &byte, 1, 0, nullptr);  // the open pair: none either
                  context->Decrypt(1, 8, &byte, 1, 0, nullptr);
                  context->Decrypt(1, 8, &byte, 1, 0, nullptr);
                  context->Decrypt(3, 0x12345, &byte, 1, 0, nullptr);
              }),
              (std::vector<std::string>{"320 1 8", "320 1 8", "320 3 74565"}));
}

TEST_F(GaeCliKeyRequestTest, AnEncipheredTextWithoutItsKeyAsksTheServerForTheTextsContentKey) {
    CTestStrings strings;
    strings.Set(0, 1, u"Open");
    strings.Set(0, 21, u"The sealed offer", CONTENT_KEY);
    ITextSource* before = TextGetSource();
    TextSetSource(&strings.Source());
    TextSetLanguage(0);
    EXPECT_EQ(TextGetAssetDecipherer(), AssetEncryptionClientContext());
    std::u16string read;
    EXPECT_EQ(Sent([&] { read = DecodeNow(u"{1}\"|\"{21}"); }), (std::vector<std::string>{"320 1 21"}));
    EXPECT_EQ(read, u"Open|");
    TextSetSource(before);
}

}  // namespace
