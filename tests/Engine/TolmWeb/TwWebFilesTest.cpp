// coui:// routing and the archive loader, against a test archive and a
// recording stand-in for the kit's file requests.

#include "Engine/TolmWeb/TwWebFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

// What the kit heard for each of its requests.
struct Answers {
    std::vector<std::string> data;  // "fail" for a failure
};
Answers* s_answers;

void Respond(TwKitFileRequest* request, const void* data, size_t size, const char*) {
    s_answers->data.emplace_back(static_cast<const char*>(data), size);
    delete reinterpret_cast<int*>(request);
}
void Fail(TwKitFileRequest* request) {
    s_answers->data.emplace_back("fail");
    delete reinterpret_cast<int*>(request);
}
TwKitOps KitOps() {
    TwKitOps ops{};
    ops.FileRespond = Respond;
    ops.FileFail = Fail;
    return ops;
}
TwKitFileRequest* NewRequest() { return reinterpret_cast<TwKitFileRequest*>(new int(0)); }

class CLoaded final : public IWebLoadHandler {
public:
    void OnData(const void* data, uint32_t size) override { result.assign(static_cast<const char*>(data), size); }
    void OnFailed() override { result = "fail"; }
    std::string result = "none";
};

// Takes the addresses it was made for and answers them in its Update.
class CLaterReader final : public IWebFileReader {
public:
    CLaterReader(std::u16string name, std::string content) : m_name(std::move(name)), m_content(std::move(content)) {}
    void Update() override {
        for (IWebLoadHandler* response : m_waiting) {
            response->OnData(m_content.data(), static_cast<uint32_t>(m_content.size()));
            response->Release();
        }
        m_waiting.clear();
        ++updates;
    }
    bool CanRead(const char16_t* address) override { return m_name == address; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        response->AddRef();
        m_waiting.push_back(response);
    }
    bool Write(const char16_t*, const void* data, uint32_t size) override {
        written.assign(static_cast<const char*>(data), size);
        return true;
    }
    std::string written;
    int updates = 0;

private:
    std::u16string m_name;
    std::string m_content;
    std::vector<IWebLoadHandler*> m_waiting;
};

class TwWebFiles : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        s_answers = &m_answers;
    }
    void TearDown() override {
        s_answers = nullptr;
        AssetTestArchives::TearDown();
    }
    // Updates until the loader answered.
    static void Settle(TwAssetLoader* loader, CLoaded* handler) {
        for (int i = 0; i < 2000 && handler->result == "none"; ++i) {
            Drain();
            loader->Update();
        }
    }
    Answers m_answers;
};

}  // namespace

TEST_F(TwWebFiles, TheFirstReaderThatTakesAnAddressAnswersItInALaterFrame) {
    const TwKitOps kit = KitOps();
    TRef<CLaterReader> first(new CLaterReader(u"ui/page.html", "first"));
    TRef<CLaterReader> second(new CLaterReader(u"ui/page.html", "second"));
    {
        TwCohFileHandler files(&kit);
        files.AddFileReader(first.Get());
        files.AddFileReader(second.Get());
        files.Read("coui://ui/page.html", NewRequest());
        EXPECT_TRUE(m_answers.data.empty());
        EXPECT_EQ(files.PendingCount(), 1u);
        files.Update();
        EXPECT_EQ(m_answers.data, std::vector<std::string>{"first"});
        EXPECT_EQ(files.PendingCount(), 0u);
        EXPECT_EQ(second->updates, 1);

        // No reader, a case change, a longer name, an address shorter than
        // the scheme: failed at once.
        for (const char* address : {"coui://ui/other.html", "coui://UI/page.html", "coui://ui/page.htmlx", "coui:"})
            files.Read(address, NewRequest());
        EXPECT_EQ(m_answers.data.size(), 5u);
        for (size_t i = 1; i < m_answers.data.size(); ++i)
            EXPECT_EQ(m_answers.data[i], "fail");

        EXPECT_TRUE(files.Write(u"coui://ui/page.html", "saved", 5));
        EXPECT_EQ(first->written, "saved");
        EXPECT_FALSE(files.Write(u"coui://nobody", "x", 1));

        // The handler goes with a read still pending: the read fails then,
        // while the kit is there, and the late answer goes nowhere.
        files.Read("coui://ui/page.html", NewRequest());
        files.RemoveFileReader(1);
        EXPECT_EQ(files.ReaderCount(), 1u);
    }
    EXPECT_EQ(m_answers.data.size(), 6u);
    EXPECT_EQ(m_answers.data.back(), "fail");
    first->Update();
    EXPECT_EQ(m_answers.data.size(), 6u);
}

TEST_F(TwWebFiles, TheLoaderAnswersWholeFilesAndFailsMissingOnesAtOnce) {
    Build(2, 0);
    TRef<TwAssetLoader> loader(new TwAssetLoader);
    TRef<CLoaded> whole(new CLoaded);
    loader->Load(AssetTestPath(MAIN_FIRST + 1).c_str(), whole.Get(), LOAD_PRIORITY_NORMAL);
    EXPECT_EQ(whole->result, "none") << "answered only from an update";
    Settle(loader.Get(), whole.Get());
    const std::vector<uint8_t>& content = m_content[MAIN_FIRST + 1];
    EXPECT_EQ(whole->result, std::string(content.begin(), content.end()));

    TRef<CLoaded> missing(new CLoaded);
    loader->Load(AssetTestPath(MAIN_FIRST + 50).c_str(), missing.Get(), LOAD_PRIORITY_NORMAL);
    EXPECT_EQ(missing->result, "fail") << "before Load returns";

    // Destroyed while a load is under way: nothing is answered afterwards.
    TRef<CLoaded> late(new CLoaded);
    loader->Load(AssetTestPath(MAIN_FIRST).c_str(), late.Get(), LOAD_PRIORITY_NORMAL);
    loader->Destroy();
    Drain();
    EXPECT_NE(late->result, "fail");
}

namespace {

// A back end that claims sizes it does not deliver.
uint64_t s_claimed;
uint32_t s_delivered;
bool ClaimInfo(const char16_t*, uint64_t* size, bool* present) {
    *size = s_claimed;
    *present = true;
    return true;
}
void ShortLoad(const char16_t*, uint32_t, uint32_t, void*, ILoadNotify* notify, CLoadHandle**, unsigned,
               FileDataCallback decode, void* user) {
    std::vector<uint8_t> bytes(s_delivered, 'x');
    decode(bytes.data(), s_delivered, 0, s_delivered, FILE_DATA_FIRST | FILE_DATA_LAST, user);
    notify->OnLoaded(nullptr, s_delivered);
}

}  // namespace

TEST_F(TwWebFiles, AShortReadFailsAndAnOversizedFileIsNeverAllocated) {
    AssetClearBackend();
    AssetSetBackend(ClaimInfo, ShortLoad, nullptr, nullptr, nullptr);
    TRef<TwAssetLoader> loader(new TwAssetLoader);
    s_claimed = 100;
    s_delivered = 60;
    TRef<CLoaded> shortRead(new CLoaded);
    loader->Load(u"short", shortRead.Get(), LOAD_PRIORITY_NORMAL);
    loader->Update();
    EXPECT_EQ(shortRead->result, "fail");

    s_claimed = TW_ASSET_LOAD_MAX_BYTES + 1;
    TRef<CLoaded> huge(new CLoaded);
    loader->Load(u"huge", huge.Get(), LOAD_PRIORITY_NORMAL);
    EXPECT_EQ(huge->result, "fail") << "refused before any allocation";

    // More bytes than the size stated are refused too.
    s_claimed = 10;
    s_delivered = 20;
    TRef<CLoaded> over(new CLoaded);
    loader->Load(u"over", over.Get(), LOAD_PRIORITY_NORMAL);
    loader->Update();
    EXPECT_EQ(over->result, "fail");
    loader->Destroy();
}

namespace {

// A back end whose loads end when the test says, on a thread of its own.
ILoadNotify* s_held;
void HeldLoad(const char16_t*, uint32_t, uint32_t, void*, ILoadNotify* notify, CLoadHandle**, unsigned,
              FileDataCallback decode, void* user) {
    decode("0123456789", 10, 0, 10, FILE_DATA_FIRST | FILE_DATA_LAST, user);
    s_held = notify;
}

}  // namespace

// The loader's last owner lets it go while a load is under way: the asset
// thread that ends the load later touches neither the loader nor the
// handler, which went back to the client thread at once.
TEST_F(TwWebFiles, ALoadEndingAfterItsLoaderWentTouchesNothingOfTheClient) {
    AssetClearBackend();
    AssetSetBackend(ClaimInfo, HeldLoad, nullptr, nullptr, nullptr);
    s_claimed = 10;
    TRef<CLoaded> handler(new CLoaded);
    {
        TRef<TwAssetLoader> loader(new TwAssetLoader);
        loader->Load(u"held", handler.Get(), LOAD_PRIORITY_NORMAL);
        ASSERT_TRUE(s_held);
        EXPECT_EQ(handler->GetRefCount(), 2u);
        loader->Destroy();
    }
    EXPECT_EQ(handler->GetRefCount(), 1u) << "the handler is let go on the client thread";
    std::thread([] { s_held->OnLoaded(nullptr, 10); }).join();
    s_held = nullptr;
    EXPECT_EQ(handler->result, "none");
    EXPECT_EQ(handler->GetRefCount(), 1u);
}

// The kit's cookies are sealed on disk and open again for the same user; a
// file that is not sealed under the user's key is never handed to the kit.
TEST_F(TwWebFiles, CookiesAreSealedOnDiskAndOnlyTheirOwnAddressReadsThem) {
    Build(0, 0);
    const std::u16string file = AssetTestPath(18);
    TRef<TwCohCookieReader> cookies(new TwCohCookieReader(file.c_str()));
    for (const char16_t* other : {u"Cookies.dat", u"cookies.dat2", u"x/cookies.dat", u""})
        EXPECT_FALSE(cookies->CanRead(other));
    ASSERT_TRUE(cookies->CanRead(u"cookies.dat"));

    // What lands in the archive, once its writer has written it.
    auto stored = [&](size_t* size) {
        uint64_t bytes = 0;
        for (int i = 0; i < 2000 && !AssetGetInfo(file.c_str(), &bytes, nullptr); ++i)
            Drain();
        *size = static_cast<size_t>(bytes);
        std::string out(*size, '\0');
        TRef<TwAssetLoader> loader(new TwAssetLoader);
        TRef<CLoaded> raw(new CLoaded);
        loader->Load(file.c_str(), raw.Get(), LOAD_PRIORITY_NORMAL);
        Settle(loader.Get(), raw.Get());
        return raw->result;
    };
    auto read = [&] {
        TRef<CLoaded> loaded(new CLoaded);
        cookies->Read(u"cookies.dat", loaded.Get());
        for (int i = 0; i < 2000 && loaded->result == "none"; ++i) {
            Drain();
            cookies->Update();
        }
        return loaded->result;
    };

    const std::string secret = "sid=0123456789abcdef; path=/";
    ASSERT_TRUE(cookies->Write(u"cookies.dat", secret.data(), static_cast<uint32_t>(secret.size())));
    size_t size = 0;
    const std::string onDisk = stored(&size);
    EXPECT_EQ(size, secret.size() + 41) << "version, nonce and tag around the sealed bytes";
    EXPECT_EQ(onDisk.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(read(), secret);

    // A file in the clear (or damaged) fails, and so does a missing one.
    ASSERT_TRUE(AssetWrite(file.c_str(), static_cast<uint32_t>(secret.size()), secret.data()));
    for (int i = 0; i < 2000 && stored(&size) != secret; ++i) {
    }
    EXPECT_EQ(read(), "fail");
    ASSERT_TRUE(AssetDelete(file.c_str()));
    Drain();
    TRef<TwCohCookieReader> none(new TwCohCookieReader(AssetTestPath(19).c_str()));
    TRef<CLoaded> missing(new CLoaded);
    none->Read(u"cookies.dat", missing.Get());
    EXPECT_EQ(missing->result, "fail");
}
