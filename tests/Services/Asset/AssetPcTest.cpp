/*
 * Exercises the PC back end on files that the build lists but the archive lacks or holds damaged:
 * such a load falls through to the downloader, which fetches the file from a content server peer
 * and stores it. The fixture starts from two empty routed archives. Publish puts a file on the
 * server and in the asset data table, and Load starts an asynchronous load whose result arrives
 * through CPcNotify. The tests then compare the bytes and count the server's requests to tell a
 * download from an archive read.
 */
#include "Services/Asset/AssetPc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Compress/CmpApi.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/LogCapture.h"

namespace {

const char kPcCookie[] = "authCookie=access=/program/*~md5=ffeeddccbbaa99887766554433221100";

// Random bytes: stored as they are, so a test can find them in the archive file.
std::string PcContent(uint32_t id, size_t size) {
    std::string text(size, 0);
    uint32_t state = id * 2654435761u + 7;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        text[i] = static_cast<char>(state >> 24);
    }
    return text;
}

class CPcNotify final : public ILoadNotify {
public:
    // The flag is set last: the test thread reads bytes only once it sees loaded, so setting it
    // earlier would let it compare a half-copied string. Null data leaves bytes empty whatever the
    // size.
    void OnLoaded(void* data, uint32_t size) override {
        bytes.assign(static_cast<const char*>(data ? data : ""), data ? size : 0);
        loaded = true;
    }
    std::string bytes;
    std::atomic<bool> loaded{false};
};

class AssetPcTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        HttpRequestStartup();
        ASSERT_TRUE(m_peer.Valid());
        // Even empty, the archives must be opened and routed, since downloads are stored in them.
        // The base fixture's own back end is then taken out so that loads reach the PC one.
        Build(0, 0);
        AssetClearBackend();
        AssetPcInstallBackend();
        AssetPcSetDownloadsEnabled(true);
        const std::string host = m_peer.HostPort();
        AssetHttpCreate(std::u16string(host.begin(), host.end()).c_str(), ASSET_TEST_PROGRAM, kPcCookie, 0, 0, 8);
        AssetDownloaderInit(false);
    }
    void TearDown() override {
        // The downloader stops before the HTTP layer it sends through, and both stop before the
        // base fixture drains the loader and releases the archives.
        AssetDownloaderShutdown();
        AssetHttpShutdown(5000);
        HttpCloseAll();
        AssetPcSetDownloadsEnabled(false);
        AssetTestArchives::TearDown();
    }

    // A file the build lists but the archive lacks; the server has it.
    std::string Publish(uint32_t baseId, uint32_t fileId, size_t size) {
        std::string plain = PcContent(fileId, size);
        m_peer.SetFile(fileId, plain, plain);  // random data: its compressed form is the data itself
        // Build follows this call with AssetDataSetCached for the files it stores; without that
        // step a load has to go to the server.
        AssetDataAdd(baseId, fileId, 0, static_cast<uint32_t>(size));
        return plain;
    }
    // Each call needs a fresh notify: bytes is cleared here but loaded is not, so a reused one
    // would end the caller's wait at once.
    void Load(uint32_t baseId, CPcNotify* notify, unsigned priority = LOAD_PRIORITY_NORMAL) {
        uint64_t size = 0;
        bool present = false;
        const std::u16string path = AssetTestPath(baseId);
        ASSERT_TRUE(AssetGetInfo(path.c_str(), &size, &present));
        notify->bytes.clear();
        // The load may write after this function has returned, so the fixture keeps the buffer.
        // Growing m_buffers moves only the pointers, not the memory being filled.
        m_buffers.emplace_back(new std::vector<char>(size));
        AssetLoad(path.c_str(), static_cast<uint32_t>(size), m_buffers.back()->data(), notify, nullptr, priority,
                  nullptr, nullptr);
    }

    CContentServerPeer m_peer{ASSET_TEST_PROGRAM, kPcCookie};
    std::vector<std::unique_ptr<std::vector<char>>> m_buffers;
};

}  // namespace

TEST_F(AssetPcTest, MissingFilesAreDownloadedOnceAndServedToEveryLoad) {
    constexpr uint32_t kFiles = 300;
    std::vector<std::string> contents;
    for (uint32_t i = 0; i < kFiles; ++i)
        contents.push_back(Publish(30000 + i, 0x20000 + i, 100 + (i * 977) % 20000));
    // Sized once and not grown: the loads hold pointers to the elements, and the atomic flag makes
    // them impossible to move.
    std::vector<CPcNotify> notifies(kFiles + 1);
    for (uint32_t i = 0; i < kFiles; ++i)
        Load(30000 + i, &notifies[i], i % 2 ? LOAD_PRIORITY_NORMAL : LOAD_PRIORITY_LOW);
    // A second load of the first file, more urgent, shares its download.
    Load(30000, &notifies[kFiles], LOAD_PRIORITY_HIGH);
    ASSERT_TRUE(TestWaitUntil([&] {
        for (const CPcNotify& notify : notifies) {
            if (!notify.loaded)
                return false;
        }
        return true;
    }, 60000));
    for (uint32_t i = 0; i < kFiles; ++i)
        EXPECT_TRUE(notifies[i].bytes == contents[i]) << i;
    EXPECT_TRUE(notifies[kFiles].bytes == contents[0]);
    // 131072 is 0x20000, the file behind both loads of id 30000.
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/131072/compressed"), 1u);
    // Stored now: loading again reads the archive, not the server.
    const unsigned requests = m_peer.Requests();
    CPcNotify again;
    Load(30007, &again);
    ASSERT_TRUE(TestWaitUntil([&] { return again.loaded.load(); }));
    EXPECT_TRUE(again.bytes == contents[7]);
    EXPECT_EQ(m_peer.Requests(), requests);
}

TEST_F(AssetPcTest, ADamagedStoredCopyIsFetchedOnceMore) {
    const std::string content = Publish(40000, 0x30000, 50000);
    // Stored and marked as cached by hand, so the load tries the archive before the server.
    m_mainFs->Write(0x30000, 0, static_cast<uint32_t>(content.size()), content.data(), 0, nullptr, nullptr);
    m_mainFs->Flush();
    AssetDataSetCached(40000, true);
    // Damage the stored bytes in the archive file.
    const std::string archivePath = m_root + "/Vl2.dat";
    std::string bytes;
    {
        std::ifstream in(archivePath, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = bytes.find(content.substr(20000, 64));
    ASSERT_NE(at, std::string::npos);
    {
        // Opening for both in and out keeps the file's contents, where out alone would empty it.
        // The byte changed is number 20010 of the content, and XOR with a nonzero value always
        // alters it. The end of the block closes the stream, so the change is written before the
        // load starts.
        std::fstream out(archivePath, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(at + 10));
        out.put(static_cast<char>(bytes[at + 10] ^ 0x5a));
    }
    CLogCapture log;
    CPcNotify notify;
    Load(40000, &notify);
    ASSERT_TRUE(TestWaitUntil([&] { return notify.loaded.load(); }));
    EXPECT_TRUE(notify.bytes == content);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/196608/compressed"), 1u);
    bool logged = false;
    // 0x9c40 is base id 40000, and 0x30000 is the file id that the request above names as 196608.
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Failed to load file {0x00009c40:0x00030000} from archive") != std::string::npos;
    EXPECT_TRUE(logged);
}
