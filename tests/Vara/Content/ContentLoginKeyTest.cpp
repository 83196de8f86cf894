// The common content set loads with the content key that the login server
// hands the network client at account login, as the view passes it on.

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/ContentSchema.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

using namespace Content;

class ContentLoginKey : public NetClientTest {
protected:
    void SetUp() override {
        // The content context's creator is registered before the client
        // context (and its property context) exists.
        ContentTestStartup();
        NetClientTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        unsigned error = 0;
        const std::u16string path = TestWide(m_root + "/Content.dat");
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    }
    void TearDown() override {
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
        NetClientTest::TearDown();
    }

    // The built-in 32 packs: the first enciphered under the key, holding
    // item 41 with a text; the others empty.
    void WriteCommonPacks(const std::string& key) {
        CContentPackBuilder first(0);
        first.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        first.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t entry = first.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 41, u"Items.Key", nullptr,
                                                       ContentSchema::RECORD_HEADER_BYTES + 4);
        first.SetTextSlot(first.RecordOffset(entry) + ContentSchema::RECORD_HEADER_BYTES, u"Sealed text");
        Write(0, first, key);
        const CContentPackBuilder empty(0);
        for (unsigned i = 1; i < CONTENT_COMMON_FILES; ++i)
            Write(i, empty, "");
    }
    void Write(unsigned file, const CContentPackBuilder& pack, const std::string& key) {
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, static_cast<unsigned>(key.size()), key.empty() ? nullptr : key.data()));
        m_archive->Write(ContentCommonFileId(file), 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
    }
    static bool LoadWithLoginKey() {
        return ContentContext()->LoadCommon(NetVaraClientGetContentKeyBytes(), NetVaraClientGetContentKey());
    }

    IFileSystem* m_archive = nullptr;
};

TEST_F(ContentLoginKey, TheLoginServersKeyDeciphersTheCommonSet) {
    std::string key(NET_CONTENT_KEY_BYTES, '\0');
    for (unsigned i = 0; i < key.size(); ++i)
        key[i] = static_cast<char>(0x9D ^ (i * 37));
    m_login.Account().contentKey = key;
    WriteCommonPacks(key);

    // Before the login there is no key, and the enciphered pack cannot load.
    EXPECT_EQ(NetVaraClientGetContentKeyBytes(), 0u);
    EXPECT_EQ(NetVaraClientGetContentKey(), nullptr);
    EXPECT_FALSE(LoadWithLoginKey());

    LogIn();
    ASSERT_EQ(NetVaraClientGetContentKeyBytes(), NET_CONTENT_KEY_BYTES);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(NetVaraClientGetContentKey()), NET_CONTENT_KEY_BYTES), key);
    ASSERT_TRUE(LoadWithLoginKey()) << [] { std::string all; for (const std::string& line : CLogCapture::Take()) all += line + "\n"; return all; }();
    const void* item = ContentContext()->GetItemDef(41);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::u16string(ContentArenaText(BytesLoadLe32(static_cast<const uint8_t*>(item) +
                                                            ContentSchema::RECORD_HEADER_BYTES))),
              u"Sealed text");

    // Logging out forgets the key.
    NetVaraClientLogout();
    EXPECT_EQ(NetVaraClientGetContentKeyBytes(), 0u);
    EXPECT_EQ(NetVaraClientGetContentKey(), nullptr);
}

}  // namespace
