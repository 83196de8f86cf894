// The game's shared web context and its cache record: first start, the same
// build again, a new build, a record that names a folder of someone else's,
// and the record read back byte for byte.

#include "Vara/WebBrowser/VaraWeb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <chrono>
#include <cstring>

#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataGen/DataGenWeb.h"

namespace {

class VaraWebTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
        std::filesystem::create_directories(m_root + "/cache");
        Build(0, 0);
        VaraWebSetBuild(7);
    }
    std::string Root() const { return m_root + "/cache/Vorlane 2"; }

    // File 12 as stored in the local archive.
    bool Stored(VaraWebCacheRecord* record, std::vector<uint8_t>* bytes = nullptr) {
        const std::u16string path = AssetTestPath(VARA_WEB_CACHE_RECORD_FILE);
        uint64_t size = 0;
        if (!AssetGetInfo(path.c_str(), &size, nullptr))
            return false;
        std::vector<uint8_t> data(size);
        struct CDone final : ILoadNotify {
            void OnLoaded(void*, uint32_t) override {}
        } done;
        CLoadHandle* handle = nullptr;
        AssetLoad(path.c_str(), static_cast<uint32_t>(size), data.data(), &done, &handle, LOAD_PRIORITY_IMMEDIATE,
                  nullptr, nullptr);
        AssetLoadFinish(path.c_str(), &done, &handle);
        if (handle)
            handle->Release();
        if (bytes)
            *bytes = data;
        return VaraWebReadCacheRecord(data.data(), static_cast<uint32_t>(data.size()), record);
    }
    // A write is compressed on a worker before the archive stores it, so the
    // record read back waits until the write that was asked for has landed.
    bool StoredOf(uint16_t build, VaraWebCacheRecord* record, std::vector<uint8_t>* bytes = nullptr) {
        return TestWaitUntil([&] { return Stored(record, bytes) && record->build == build; });
    }
    std::string Name(const VaraWebCacheRecord& record) const {
        std::string out;
        for (const char16_t* at = record.name; *at; ++at)
            out += static_cast<char>(*at);
        return out;
    }
    // One start of the game's web users: the launcher's and the UI's.
    void Start() {
        IWebContext* launcher = VaraWebContextCreate(VARA_WEB_CONTEXT_LAUNCHER);
        IWebContext* ui = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher, ui);
        EXPECT_EQ(launcher->GetBackend(), WEB_BACKEND_COHERENT);
        EXPECT_TRUE(launcher->IsReady());
        EXPECT_EQ(VaraWebContextGet(VARA_WEB_CONTEXT_UI), launcher);
        VaraWebUpdate();
        VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
        VaraWebContextRelease(VARA_WEB_CONTEXT_LAUNCHER);
    }
};

}  // namespace

TEST_F(VaraWebTest, TheCacheRecordKeepsItsFolderForABuildAndRenewsItForTheNext) {
    // First start: a new record and its private folder. The archive holds
    // no page prologue: the context runs without one and says so.
    {
        CLogCapture log;
        Start();
        bool said = false;
        for (const std::string& line : CLogCapture::Take())
            said = said || line.find("the page prologue (file 605677) is missing") != std::string::npos;
        EXPECT_TRUE(said);
    }
    VaraWebCacheRecord first{};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(StoredOf(7, &first, &bytes));
    ASSERT_EQ(bytes.size(), 532u);
    EXPECT_EQ(first.build, 7);
    EXPECT_TRUE(VaraWebIsCacheFolderName(first.name)) << Name(first);
    const std::string folder = Root() + "/" + Name(first);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(stat((Root()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The stored bytes are the record's layout exactly.
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes[3], 0x50);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[6], 'v');
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(bytes[528], 0x44);
    EXPECT_EQ(bytes[531], 0x4E);

    // The same build: the same record and folder.
    std::ofstream(folder + "/kept.txt") << "x";
    Start();
    VaraWebCacheRecord second{};
    ASSERT_TRUE(Stored(&second));
    EXPECT_EQ(Name(second), Name(first));
    EXPECT_TRUE(std::filesystem::exists(folder + "/kept.txt"));

    // A new build: the old folder goes, a new one is named.
    VaraWebSetBuild(8);
    Start();
    VaraWebCacheRecord third{};
    ASSERT_TRUE(StoredOf(8, &third));
    EXPECT_EQ(third.build, 8);
    EXPECT_NE(Name(third), Name(first));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "/" + Name(third)));
}

TEST_F(VaraWebTest, ARecordThatNamesAnotherFolderNeverDeletesIt) {
    const std::string victim = m_root + "/precious";
    std::filesystem::create_directories(victim);
    std::ofstream(victim + "/file") << "keep";
    VaraWebCacheRecord record{};
    record.magicHead = VaraWebCacheRecord::MAGIC_HEAD;
    record.magicTail = VaraWebCacheRecord::MAGIC_TAIL;
    record.build = 3;
    const std::string name = "../../precious";
    for (size_t i = 0; i < name.size(); ++i)
        record.name[i] = static_cast<char16_t>(name[i]);
    const std::u16string path = AssetTestPath(VARA_WEB_CACHE_RECORD_FILE);
    ASSERT_TRUE(AssetWrite(path.c_str(), sizeof record, &record));
    VaraWebCacheRecord renewed{};
    ASSERT_TRUE(StoredOf(3, &renewed));
    Start();
    EXPECT_TRUE(std::filesystem::exists(victim + "/file"));
    ASSERT_TRUE(StoredOf(7, &renewed));
    EXPECT_TRUE(VaraWebIsCacheFolderName(renewed.name));

    for (const char16_t* bad : {u"vl2cache-{0123ABCD-0000-0000-0000-00000000FFE}", u"vl2cache-{../../../../../etc}",
                                u"vl2cache-0123ABCD-0000-0000-0000-00000000FFEE", u"",
                                u"vl2cache-{0123ABCD-0000-0000-0000-00000000FFEE}/x"})
        EXPECT_FALSE(VaraWebIsCacheFolderName(bad));
    EXPECT_TRUE(VaraWebIsCacheFolderName(u"vl2cache-{0123ABCD-0000-0000-0000-00000000FFEE}"));
    // Short or unmarked records are no records.
    EXPECT_FALSE(VaraWebReadCacheRecord(&record, 531, &renewed));
    record.magicTail = 0;
    EXPECT_FALSE(VaraWebReadCacheRecord(&record, sizeof record, &renewed));
}

namespace {

class CSupportPage final : public IWebFileReader, public IWebBrowserNotify {
public:
    bool CanRead(const char16_t* address) override { return std::u16string(address) == u"vara/page.html"; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        static const char HTML[] = R"(<!doctype html><body><script>
engine.whenReady.then(function () { return engine.import('web/perf', 'web/none'); }).then(function (found) {
  engine._post({type: 'support', perf: found[0] !== null, none: found[1] === null});
});
</script></body>)";
        response->OnData(HTML, sizeof HTML - 1);
    }
    void OnWebMessage(IWebBrowser*, TwWebValue* message) override {
        TRef<TwWebObject> object = message->GetObject();
        bool perf = false, none = false;
        if (object->GetBool(u"perf", &perf) && object->GetBool(u"none", &none))
            answer = perf && none ? "both" : "wrong";
    }
    std::string answer;
};

}  // namespace

// The generated page support (the prologue in file 605677) runs in every
// page of the game's context.
TEST_F(VaraWebTest, TheGeneratedPrologueGivesPagesTheirSupport) {
    for (const DataGenWebFile& file : DataGenWebFiles()) {
        const std::u16string path = AssetTestPath(file.id);
        ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(file.bytes.size()), file.bytes.data()));
    }
    // Archive writes land later, from the archive's own writer.
    const std::u16string written = AssetTestPath(VARA_WEB_PROLOGUE_FILE);
    uint64_t size = 0;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!AssetGetInfo(written.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(size, std::strlen(DATAGEN_WEB_PROLOGUE));
    IWebContext* context = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    TRef<CSupportPage> page(new CSupportPage);
    context->AddFileReader(page.Get());
    WebBrowserSettings view;
    view.width = 8;
    view.height = 8;
    view.url = "coui://vara/page.html";
    view.notify = page.Get();
    IWebBrowser* browser = context->CreateBrowser(view);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (page->answer.empty() && std::chrono::steady_clock::now() < end) {
        VaraWebUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(page->answer, "both");
    context->DestroyBrowser(browser);
    context->RemoveFileReader(page.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
}
