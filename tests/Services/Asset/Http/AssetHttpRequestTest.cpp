/*
 * Drives the asset HTTP client against a content server peer and checks both ends of the exchange.
 * Two plain tests cover the host list and the range reader without a connection. The fixture
 * points the client at the peer; its tests give the peer files or faults, start a request, wait
 * for the returned handle to end, read its data, range or error, and release it. Requests run
 * beside the test thread, so their state is polled or waited for. A notify object has to outlive
 * the request that was given it.
 */
#include "Services/Asset/Http/AssetHttpRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "Services/InetMsg/InetMsg.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr uint32_t kHttpProgram = 7;
constexpr uint32_t kHttpPathNumber = 3;
// The wire test looks for this whole string in the Cookie header, and the log test looks for its
// "md5=" part in the captured lines. Changing the text must keep that part, or the log check would
// pass without proving anything.
const char kHttpCookie[] = "authCookie=access=/latest/*!/manifest/program/*!/program/*~md5=0123456789abcdef0123456789abcdef";

// Counts the calls a request makes. The fields are atomic because the test thread reads them while
// a request may still be calling in.
class CHttpTestNotify final : public IAssetHttpNotify {
public:
    void OnSuccess() override { ++successes; }
    void OnError(const StsError& error) override {
        // Stored before the count goes up, so a test that has seen the new count also sees the
        // code that belongs to it.
        lastError = error.code;
        ++errors;
    }
    std::atomic<unsigned> successes{0};
    std::atomic<unsigned> errors{0};
    std::atomic<uint32_t> lastError{0};
};

// Makes bytes that can be computed again from size and seed. The i >> 9 term moves the sequence on
// by one every 512 bytes, so neighbouring blocks differ: with seed 1, byte 0 is 7, byte 1 is 138,
// and byte 512 is 8 instead of 7 again.
std::string HttpTestPattern(size_t size, unsigned seed) {
    std::string text(size, 0);
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xff);
    return text;
}

// Widens byte by byte without decoding, which is right for ASCII text such as a host and port.
std::u16string HttpTestWide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class AssetHttpRequestTest : public TestPlatformFixture {
protected:
    // The peer is a member, so it exists before this runs and its address can be handed to the
    // client. A failed assertion here keeps the test body from running.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        HttpRequestStartup();
        ASSERT_TRUE(m_peer.Valid());
        AssetHttpCreate(HttpTestWide(m_peer.HostPort()).c_str(), kHttpProgram, kHttpCookie, kHttpPathNumber, 0, 4);
    }
    // Undoes SetUp in reverse: the asset client goes first, then the HTTP connections below it,
    // then the platform. The peer is still alive throughout, since members are destroyed after
    // TearDown.
    void TearDown() override {
        AssetHttpShutdown(5000);
        HttpCloseAll();
        TestPlatformFixture::TearDown();
    }

    // Waits for the handle to end; true when it completed.
    static bool Finish(IAssetDownload* handle) {
        // Waiting for either end keeps a failed request from using up the whole wait. A false
        // result can also mean that the wait ran out, but then this expectation has already marked
        // the test as failed.
        EXPECT_TRUE(TestWaitUntil([&] { return handle->IsComplete() || handle->IsFailed(); }));
        return handle->IsComplete();
    }
    // Takes the body out of the handle and frees it, so call it once per handle. It does not suit
    // a request that fills the caller's buffer: there TakeData returns the caller's own memory,
    // which must not go to MEM_FREE.
    static std::string Take(IAssetDownload* handle) {
        uint32_t length = 0;
        void* data = handle->TakeData(&length);
        std::string bytes(static_cast<const char*>(data), length);
        MEM_FREE(data);
        return bytes;
    }
    static uint32_t ErrorOf(IAssetDownload* handle) {
        StsError error;
        handle->GetError(&error);
        return error.code;
    }

    // Built with the same program and cookie that SetUp gives the client; a request carrying
    // another cookie is counted by Refused().
    CContentServerPeer m_peer{kHttpProgram, kHttpCookie};
};

}  // namespace

TEST(AssetHttpHostList, AlternatesFollowTheFirstLabel) {
    char hosts[4][64];
    // The count includes the given name: two alternates plus "a.b" make 3. An alternate adds a
    // dash and a letter, starting at b, to the label before the first dot. The output is a flat
    // array of 4 entries, 64 bytes apart.
    ASSERT_EQ(AssetHttpBuildHostList("a.b", 2, 4, 64, &hosts[0][0]), 3u);
    EXPECT_STREQ(hosts[0], "a.b");
    EXPECT_STREQ(hosts[1], "a-b.b");
    EXPECT_STREQ(hosts[2], "a-c.b");
    // Without a dot there is no first label to vary, so the name stands alone.
    EXPECT_EQ(AssetHttpBuildHostList("content", 2, 4, 64, &hosts[0][0]), 1u);
    // An address has no alternate names.
    EXPECT_EQ(AssetHttpBuildHostList("127.0.0.1:8080", 2, 4, 64, &hosts[0][0]), 1u);
    // Nine alternates are asked for but there is room for two entries, so the list is cut to the
    // given name and one alternate.
    EXPECT_EQ(AssetHttpBuildHostList("x.y.z", 9, 2, 64, &hosts[0][0]), 2u);
}

TEST(AssetHttpRange, TheRangeMustDescribeTheBodyWithinTheTotal) {
    struct Case {
        const char* head;
        uint32_t bodyLength;
        bool read;
        uint32_t start, end, total;
    };
    // Both ends of a range are inclusive: 5-9 fits a body of 5 bytes because 9 - 5 + 1 = 5. A 200
    // without the header counts as the full body, 0-299/300, yet a malformed header is refused
    // even on a 200. The rows with numbers past 32 bits matter because
    // 4294967296-4294967296/4294967297 would wrap to 0-0/1 and then seem to fit its 1-byte body.
    const Case cases[] = {
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\n\r\n", 5, true, 5, 9, 10},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4294967294/4294967295\r\n\r\n", 4294967295u, true,
         0, 4294967294u, 4294967295u},
        {"HTTP/1.1 200 OK\r\n\r\n", 300, true, 0, 299, 300},
        {"HTTP/1.1 206 Partial Content\r\n\r\n", 300, false, 0, 0, 0},
        // Length, order and total faults, a total past 32 bits, other units and stray text.
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\n\r\n", 6, false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 9-5/10\r\n\r\n", 5, false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-10/10\r\n\r\n", 6, false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/4294967296\r\n\r\n", 1, false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4294967296-4294967296/4294967297\r\n\r\n", 1,
         false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: items 5-9/10\r\n\r\n", 5, false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10x\r\n\r\n", 5, false, 0, 0, 0},
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/*\r\n\r\n", 5, false, 0, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Range: bytes -9/10\r\n\r\n", 10, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CInetMsgHolder msg;
        bool complete = false;
        uint32_t used = 0;
        ASSERT_TRUE(msg->ParseHead(&complete, &used, reinterpret_cast<const uint8_t*>(c.head),
                                   static_cast<uint32_t>(std::string(c.head).size())));
        // The range reader needs a fully parsed head; stopping here keeps a typing error in the
        // table from looking like a refused range.
        ASSERT_TRUE(complete) << c.head;
        uint32_t start = 0, end = 0, total = 0;
        EXPECT_EQ(AssetHttpReadRange(msg.Get(), c.bodyLength, &start, &end, &total), c.read) << c.head;
        // The outputs are compared just for accepted ranges; the test sets no rule for their
        // values after a refusal.
        if (c.read) {
            EXPECT_EQ(start, c.start) << c.head;
            EXPECT_EQ(end, c.end) << c.head;
            EXPECT_EQ(total, c.total) << c.head;
        }
    }
}

TEST_F(AssetHttpRequestTest, PathsCookieHostAndRangesOnTheWire) {
    m_peer.SetLatest("62094 123 456 789 10");
    const std::string file = HttpTestPattern(3000000, 1);
    // Ids are given in hex here but appear in decimal in the paths: 0x1234 is 4660 and 0x1000 is
    // 4096. The third argument is the body served for the compressed copy.
    m_peer.SetFile(0x1234, file, "packed");
    m_peer.SetPatch(0x1000, 0x1234, "patchbytes");
    m_peer.SetManifest(62094, "manifest-bytes");
    const uint32_t size = static_cast<uint32_t>(file.size());

    CHttpTestNotify notify;
    IAssetDownload* latest = nullptr;
    IAssetDownload* manifest = nullptr;
    IAssetDownload* whole = nullptr;
    IAssetDownload* tail = nullptr;
    IAssetDownload* compressed = nullptr;
    IAssetDownload* patch = nullptr;
    AssetHttpRequestLatest(&notify, &latest, 64);
    AssetHttpRequestManifest(62094, &notify, &manifest);
    AssetHttpRequestPlainFile(0x1234, 0, ASSET_HTTP_RANGE_END_ALL, size, &notify, &whole);
    AssetHttpRequestPlainFile(0x1234, 1048576, ASSET_HTTP_RANGE_END_ALL, size, &notify, &tail);
    AssetHttpRequestCompressedFile(0x1234, 0, ASSET_HTTP_RANGE_END_ALL, size, &notify, &compressed);
    AssetHttpRequestPatch(0x1000, 0x1234, 0, ASSET_HTTP_RANGE_END_ALL, size, &notify, &patch);
    // Waits for the six requests before looking at the shared notify. They may end in any order,
    // so the count is exact only after the last one.
    for (IAssetDownload* handle : {latest, manifest, whole, tail, compressed, patch})
        ASSERT_TRUE(Finish(handle));
    EXPECT_EQ(notify.successes.load(), 6u);
    EXPECT_EQ(Take(latest), "62094 123 456 789 10");
    EXPECT_EQ(Take(manifest), "manifest-bytes");
    // The body is handed over as it was served, with no unpacking by the request.
    EXPECT_EQ(Take(compressed), "packed");
    EXPECT_EQ(Take(patch), "patchbytes");

    uint32_t start, end, total;
    whole->GetRange(&start, &end, &total);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, file.size() - 1);
    EXPECT_EQ(total, file.size());
    uint32_t raw, ext;
    ASSERT_TRUE(whole->GetChecksums(&raw, &ext));
    // The raw checksum is a CRC-32C over the received body, started from 0, so the peer's own
    // function can reproduce it from the source bytes.
    EXPECT_EQ(raw, CContentServerPeer::Crc32c(0, file.data(), file.size()));
    EXPECT_TRUE(Take(whole) == file);
    tail->GetRange(&start, &end, &total);
    EXPECT_EQ(start, 1048576u);
    EXPECT_EQ(end, file.size() - 1);
    EXPECT_EQ(total, file.size());
    // GetSize is the length of the part received, 3000000 - 1048576 = 1951424, while the total
    // from GetRange stays that of the whole file.
    EXPECT_EQ(tail->GetSize(), file.size() - 1048576);
    EXPECT_TRUE(Take(tail) == file.substr(1048576));
    IAssetDownload* head = nullptr;
    // The end is inclusive, so 1048575 asks for exactly 1048576 bytes. A request may also go
    // without a notify, as here.
    AssetHttpRequestPlainFile(0x1234, 0, 1048575, size, nullptr, &head);
    ASSERT_TRUE(Finish(head));
    head->GetRange(&start, &end, &total);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1048575u);
    EXPECT_EQ(total, file.size());
    EXPECT_TRUE(Take(head) == file.substr(0, 1048576));
    head->Release();

    EXPECT_EQ(m_peer.Refused(), 0u);
    EXPECT_EQ(m_peer.RequestsFor("/latest64/7"), 1u);
    EXPECT_EQ(m_peer.RequestsFor("/manifest/program/7/62094"), 1u);
    // Whole file, tail and head share one path, because a range travels in a header. The 0 in the
    // path marks a file with no patch base; the patch below has 4096 there.
    EXPECT_EQ(m_peer.RequestsFor("/program/7/3/0/4660"), 3u);
    EXPECT_EQ(m_peer.RequestsFor("/program/7/3/0/4660/compressed"), 1u);
    EXPECT_EQ(m_peer.RequestsFor("/program/7/3/4096/4660"), 1u);
    // Without this flag the range check below would pass even if no request had sent a Range
    // header.
    bool sawRange = false;
    for (const std::string& head : m_peer.Heads()) {
        // The Host header carries the content server name made from program 7, although the
        // connection goes to the peer's own address.
        EXPECT_NE(head.find("\r\nHost: content-7.vorlane.net\r\n"), std::string::npos) << head;
        EXPECT_NE(head.find(std::string("\r\nCookie: ") + kHttpCookie + "\r\n"), std::string::npos) << head;
        // A search limited to position 0 is a prefix test. The latest build number changes over
        // time, so this request must tell caches not to answer it.
        if (head.rfind("GET /latest64/", 0) == 0) {
            EXPECT_NE(head.find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
            EXPECT_NE(head.find("\r\nPragma: no-cache\r\n"), std::string::npos);
        }
        if (head.find("Range:") != std::string::npos) {
            // An open end goes out as 4294967295. Just these two forms are allowed, which also
            // proves that the requests from 0 to the open end send no Range header:
            // "bytes=0-4294967295" would fail here.
            EXPECT_TRUE(head.find("\r\nRange: bytes=1048576-4294967295\r\n") != std::string::npos ||
                        head.find("\r\nRange: bytes=0-1048575\r\n") != std::string::npos)
                << head;
            sawRange = true;
        }
    }
    EXPECT_TRUE(sawRange);
    // Once the client has let go, the caller's reference is the last one.
    for (IAssetDownload* handle : {latest, manifest, whole, tail, compressed, patch}) {
        // The handle ends before the client drops its own reference, so the count has to be waited
        // for.
        EXPECT_TRUE(TestWaitUntil([&] { return handle->GetRefCount() == 1; }));
        handle->Release();
    }
}

// A caller that sees a request end may let its notify go at once: the
// notify has heard of the end by then. Each notify here holds its call until
// the test has looked at the request's state.
TEST_F(AssetHttpRequestTest, ARequestEndsOnlyAfterItsNotifyReturns) {
    const std::string file = HttpTestPattern(3000, 4);
    m_peer.SetFile(5, file);
    m_peer.SetFile(6, file);
    // Keeps the calling thread inside the notify until the test lets it go, which makes the moment
    // between the call and the end of the request long enough to examine.
    class CHeldNotify final : public IAssetHttpNotify {
    public:
        void OnSuccess() override { Hold(); }
        void OnError(const StsError&) override { Hold(); }
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};

    private:
        void Hold() {
            entered.store(true);
            entered.notify_all();
            // Blocks while the value is false and returns at once if release was set earlier, so
            // the order of the two threads does not matter.
            release.wait(false);
        }
    };
    std::vector<uint8_t> buffer(file.size());
    struct Case {
        const char* what;
        bool into;
        unsigned status;
        bool completes;
    };
    // A status of 0 leaves the peer's normal answer in place. Success and failure are tried on
    // both request kinds, as both must hold back their end state.
    const Case cases[] = {
        {"plain file", false, 0, true},
        {"plain file, 404", false, 404, false},
        {"file into a buffer", true, 0, true},
        {"file into a buffer, 404", true, 404, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t id = c.into ? 6 : 5;
        ContentPeerFault fault;
        fault.status = c.status;
        m_peer.SetFault("/program/7/3/0/" + std::to_string(id), fault);
        // A fresh notify for each case starts with both flags false. It is destroyed at the end of
        // the pass, right after Finish, which is the very use this test must show to be possible.
        CHeldNotify notify;
        IAssetDownload* handle = nullptr;
        if (c.into)
            AssetHttpRequestFileInto(id, buffer.data(), static_cast<uint32_t>(buffer.size()), &notify, &handle);
        else
            AssetHttpRequestPlainFile(id, 0, ASSET_HTTP_RANGE_END_ALL, static_cast<uint32_t>(file.size()), &notify,
                                      &handle);
        ASSERT_NE(handle, nullptr);
        // Returns once the request is inside the notify. As the call cannot return yet, neither
        // end state may show in the two checks that follow.
        notify.entered.wait(false);
        EXPECT_FALSE(handle->IsComplete());
        EXPECT_FALSE(handle->IsFailed());
        notify.release.store(true);
        // The value must be stored before waking the waiter, or it would read false again and go
        // back to sleep.
        notify.release.notify_all();
        EXPECT_EQ(Finish(handle), c.completes);
        handle->Release();
    }
}

TEST_F(AssetHttpRequestTest, BadAnswersFailWithTheirCodesAndTheCookieStaysOutOfTheLog) {
    const std::string file = HttpTestPattern(5000, 2);
    m_peer.SetFile(1, file);
    struct Case {
        const char* what;
        ContentPeerFault fault;
        uint32_t rangeStart;
        uint32_t error;
    };
    // A 404 has a code of its own, while the other faults share the status code. The fourth case
    // starts at 100 so that a Range header is sent and the faulty range comes back in answer to
    // it.
    std::vector<Case> cases(5);
    cases[0] = {"404", {}, 0, ASSET_HTTP_ERROR_NOT_FOUND};
    cases[0].fault.status = 404;
    cases[1] = {"500", {}, 0, ASSET_HTTP_ERROR_STATUS};
    cases[1].fault.status = 500;
    cases[2] = {"206 without a range", {}, 0, ASSET_HTTP_ERROR_STATUS};
    cases[2].fault.rangeWithout206 = true;
    cases[3] = {"range that does not match the body", {}, 100, ASSET_HTTP_ERROR_STATUS};
    cases[3].fault.badRange = true;
    cases[4] = {"length header off by one", {}, 0, ASSET_HTTP_ERROR_STATUS};
    cases[4].fault.wrongLength = true;

    // Starts before the first request so that the lines of the whole loop are collected and can be
    // searched together afterwards.
    CLogCapture log;
    for (const Case& test : cases) {
        m_peer.SetFault("/program/7/3/0/1", test.fault);
        CHttpTestNotify notify;
        IAssetDownload* handle = nullptr;
        AssetHttpRequestPlainFile(1, test.rangeStart, ASSET_HTTP_RANGE_END_ALL, 5000, &notify, &handle);
        EXPECT_FALSE(Finish(handle)) << test.what;
        EXPECT_EQ(ErrorOf(handle), test.error) << test.what;
        // Can be read without another wait: the request shows its end after the notify has
        // returned.
        EXPECT_EQ(notify.lastError.load(), test.error) << test.what;
        EXPECT_EQ(notify.successes.load(), 0u) << test.what;
        handle->Release();
    }
    bool sawRangeLine = false;
    bool sawLengthLine = false;
    for (const std::string& line : CLogCapture::Take()) {
        EXPECT_EQ(line.find("md5="), std::string::npos) << line;
        // The flags gather over the lines, as one matching line anywhere is enough. File ids are
        // logged as eight hex digits, so file 1 reads 0x00000001.
        sawRangeLine |= line.find("Unrecognized Content-Range HTTP response for 0x00000001") != std::string::npos;
        sawLengthLine |= line.find("Bad HTTP response for 0x00000001 -- length: 5000; expected: 5001") != std::string::npos;
    }
    EXPECT_TRUE(sawRangeLine);
    EXPECT_TRUE(sawLengthLine);

    // After the faults, the same file arrives whole; a wrong cookie is refused.
    m_peer.ClearFaults();
    IAssetDownload* handle = nullptr;
    AssetHttpRequestPlainFile(1, 0, ASSET_HTTP_RANGE_END_ALL, 5000, nullptr, &handle);
    ASSERT_TRUE(Finish(handle));
    EXPECT_TRUE(Take(handle) == file);
    handle->Release();
    // Creating the client again replaces the cookie for later requests, while the peer still
    // expects the one it was built with.
    AssetHttpCreate(HttpTestWide(m_peer.HostPort()).c_str(), kHttpProgram, "authCookie=wrong", kHttpPathNumber, 0, 4);
    AssetHttpRequestPlainFile(1, 0, ASSET_HTTP_RANGE_END_ALL, 5000, nullptr, &handle);
    EXPECT_FALSE(Finish(handle));
    EXPECT_EQ(ErrorOf(handle), ASSET_HTTP_ERROR_STATUS);
    // Exactly one also shows that the earlier requests were accepted and that a refused one is not
    // sent again.
    EXPECT_EQ(m_peer.Refused(), 1u);
    handle->Release();
}

TEST_F(AssetHttpRequestTest, CountedFailuresMakeAStreakThatASuccessEnds) {
    m_peer.SetFile(1, "x");
    m_peer.SetFile(2, "y");
    m_peer.SetPatch(1, 2, "p");
    ContentPeerFault broken;
    broken.status = 500;
    m_peer.SetFault("/program/7/3/0/2", broken);
    // The patch from 1 to 2 has its own path, so it needs its own fault beside the one for the
    // whole file 2.
    m_peer.SetFault("/program/7/3/1/2", broken);
    // Ignores the result, since this test mixes successes and failures and looks at the streak
    // alone. Waiting before the next request keeps the streak's order fixed.
    auto run = [](IAssetDownload* handle) {
        Finish(handle);
        handle->Release();
    };
    IAssetDownload* handle = nullptr;
    AssetHttpRequestPlainFile(1, 0, ASSET_HTTP_RANGE_END_ALL, 1, nullptr, &handle);
    run(handle);
    EXPECT_EQ(AssetHttpGetFailureStreak(), 0u);
    for (int i = 0; i < 5; ++i) {
        AssetHttpRequestPlainFile(2, 0, ASSET_HTTP_RANGE_END_ALL, 1, nullptr, &handle);
        run(handle);
    }
    EXPECT_EQ(AssetHttpGetFailureStreak(), 5u);
    // A failed patch falls back to whole files: it does not count.
    AssetHttpRequestPatch(1, 2, 0, ASSET_HTTP_RANGE_END_ALL, 1, nullptr, &handle);
    run(handle);
    EXPECT_EQ(AssetHttpGetFailureStreak(), 5u);
    AssetHttpRequestPlainFile(1, 0, ASSET_HTTP_RANGE_END_ALL, 1, nullptr, &handle);
    run(handle);
    EXPECT_EQ(AssetHttpGetFailureStreak(), 0u);
}

TEST_F(AssetHttpRequestTest, FileIntoBufferFillsTheCallersMemoryOrFails) {
    const std::string file = HttpTestPattern(200000, 3);
    m_peer.SetFile(9, file);
    std::vector<char> buffer(file.size());
    CHttpTestNotify notify;
    IAssetDownload* handle = nullptr;
    AssetHttpRequestFileInto(9, buffer.data(), static_cast<uint32_t>(buffer.size()), &notify, &handle);
    ASSERT_TRUE(Finish(handle));
    uint32_t length = 0;
    // The handle returns the caller's own pointer, which shows that the body was written in place;
    // the vector still owns it, so nothing is freed here.
    EXPECT_EQ(handle->TakeData(&length), buffer.data());
    EXPECT_EQ(length, file.size());
    EXPECT_TRUE(std::string(buffer.data(), buffer.size()) == file);
    handle->Release();

    CLogCapture log;
    // A short answer, a longer one than expected and a missing file.
    ContentPeerFault shortBody;
    // The peer now sends 199999 bytes where the buffer expects 200000. One missing byte must fail
    // the request, as the caller would otherwise use a partly filled buffer.
    shortBody.wrongSize = true;
    m_peer.SetFault("/program/7/3/0/9", shortBody);
    AssetHttpRequestFileInto(9, buffer.data(), static_cast<uint32_t>(buffer.size()), &notify, &handle);
    EXPECT_FALSE(Finish(handle));
    EXPECT_EQ(ErrorOf(handle), ASSET_HTTP_ERROR_STATUS);
    handle->Release();
    m_peer.ClearFaults();
    // The fill value reveals any write: the 200000-byte answer must be refused before one byte of
    // it reaches this 1000-byte buffer.
    std::vector<char> small(1000, 'k');
    AssetHttpRequestFileInto(9, small.data(), static_cast<uint32_t>(small.size()), &notify, &handle);
    EXPECT_FALSE(Finish(handle));
    handle->Release();
    EXPECT_EQ(small, std::vector<char>(1000, 'k'));
    // File 10 was never given to the peer, so this is the missing file, logged as 0x0000000a.
    AssetHttpRequestFileInto(10, small.data(), static_cast<uint32_t>(small.size()), &notify, &handle);
    EXPECT_FALSE(Finish(handle));
    handle->Release();
    // A request shows its failure before it tells the notify.
    EXPECT_TRUE(TestWaitUntil([&] { return notify.errors.load() == 3u; })) << notify.errors.load();
    const std::vector<std::string> lines = CLogCapture::Take();
    auto logged = [&](const std::string& text) {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(logged("HTTP request for 0x00000009 served 199999 bytes but expected 200000 bytes"));
    EXPECT_TRUE(logged("HTTP request for 0x00000009 served 200000 bytes but expected 1000 bytes"));
    EXPECT_TRUE(logged("CFileRequest::OnHttpData failed for 0x0000000a: no such file"));
}

TEST_F(AssetHttpRequestTest, WithoutARequesterTheNotifyHearsCode42) {
    AssetHttpShutdown(5000);
    CHttpTestNotify notify;
    // Starts as a non-null value so that the check below proves the call itself cleared it.
    IAssetDownload* handle = reinterpret_cast<IAssetDownload*>(1);
    AssetHttpRequestManifest(1, &notify, &handle);
    EXPECT_EQ(handle, nullptr);
    // Read without waiting: there is no handle to wait on, so the notify must have been told
    // before the call returned.
    EXPECT_EQ(notify.lastError.load(), ASSET_HTTP_ERROR_NO_REQUESTER);
    EXPECT_FALSE(AssetHttpIsFailed());
}

TEST_F(AssetHttpRequestTest, ACancelledRequestNeverCompletes) {
    m_peer.SetFile(1, HttpTestPattern(100000, 4));
    CHttpTestNotify notify;
    IAssetDownload* handle = nullptr;
    AssetHttpRequestPlainFile(1, 0, ASSET_HTTP_RANGE_END_ALL, 100000, &notify, &handle);
    // The response races with this call, and the result tells who won. The checks below hold just
    // for a cancel that came first.
    const bool cancelled = handle->Cancel();
    // Either the cancel came first, or the response did.
    if (cancelled) {
        EXPECT_FALSE(handle->Cancel());
        // Once the client has dropped its reference it can no longer report on this request, so a
        // success count of 0 is final from here on.
        ASSERT_TRUE(TestWaitUntil([&] { return handle->GetRefCount() == 1; }));
        EXPECT_FALSE(handle->IsComplete());
        EXPECT_EQ(notify.successes.load(), 0u);
    }
    handle->Release();
}

TEST_F(AssetHttpRequestTest, ABodyLargerThanAskedIsRefusedBeforeItIsHeld) {
    const std::string file = HttpTestPattern(300000, 5);
    m_peer.SetFile(1, file, std::string(200000, 'z'));
    // With an open end the limit is the given size plus the margin. The third case sits right on
    // it: 200000 - margin + margin equals the 200000-byte compressed copy, which must still pass.
    const struct {
        const char* what;
        bool compressed;
        uint32_t size;
        bool refused;
    } cases[] = {
        {"a file larger than its record", false, 100000, true},
        {"a compressed copy larger than the file and the margin", true, 100000, true},
        {"a compressed copy within the margin", true, 200000 - ASSET_HTTP_SIZE_MARGIN, false},
        {"the file at its record's size", false, 300000, false},
    };
    for (const auto& c : cases) {
        IAssetDownload* handle = nullptr;
        if (c.compressed)
            AssetHttpRequestCompressedFile(1, 0, ASSET_HTTP_RANGE_END_ALL, c.size, nullptr, &handle);
        else
            AssetHttpRequestPlainFile(1, 0, ASSET_HTTP_RANGE_END_ALL, c.size, nullptr, &handle);
        EXPECT_EQ(Finish(handle), !c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(ErrorOf(handle), HTTP_ERROR_TOO_LARGE) << c.what;
            // The request must stop at its limit; failing only after taking in the whole body
            // would break this.
            EXPECT_LE(handle->GetBytesReceived(), c.size + ASSET_HTTP_SIZE_MARGIN) << c.what;
        }
        handle->Release();
    }
    // What a request may hold: the range asked for, and the file's size with
    // the margin.
    const struct {
        uint32_t start, end, size, limit;
    } limits[] = {
        {0, 1048575, 5000000, 1048576},
        {1048576, ASSET_HTTP_RANGE_END_ALL, 5000000, 5000000 + ASSET_HTTP_SIZE_MARGIN},
        {0, 99, 10, 100},
        {0, ASSET_HTTP_RANGE_END_ALL, UINT32_MAX, UINT32_MAX},
        {0, UINT32_MAX - 1, UINT32_MAX, UINT32_MAX},
    };
    for (const auto& l : limits)
        EXPECT_EQ(AssetHttpBodyLimit(l.start, l.end, l.size), l.limit) << l.start << "-" << l.end << "/" << l.size;
}
