// coui:// addresses as the kit hands them to the file handler: any bytes,
// one address a line, with a write after each line whose first byte is odd.
// Readers of their own prefixes answer at once, in a later update, or never
// (those reads fail when the handler closes); the cookie reader takes
// "cookies.dat" alone. Every read is answered exactly once, by the reader
// whose prefix it names first or by a failure; nothing stays pending after
// the close.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebFiles.h"
#include "fuzz/FuzzSeeds.h"

// The kit's side of one read: how it was answered.
struct TwKitFileRequest {
    int data = 0, failures = 0;
    std::string body;
};

namespace {

void Respond(TwKitFileRequest* request, const void* data, size_t size, const char*) {
    ++request->data;
    request->body.assign(static_cast<const char*>(data), size);
}
void Fail(TwKitFileRequest* request) { ++request->failures; }

TwKitOps MakeOps() {
    TwKitOps ops{};
    ops.version = TW_KIT_VERSION;
    ops.size = sizeof ops;
    ops.FileRespond = Respond;
    ops.FileFail = Fail;
    return ops;
}
const TwKitOps OPS = MakeOps();

enum When { NOW, LATER, NEVER };

class CPrefixReader final : public IWebFileReader {
public:
    CPrefixReader(const char16_t* prefix, When when) : m_prefix(prefix), m_when(when) {}
    ~CPrefixReader() override {
        for (IWebLoadHandler* response : m_kept)
            response->Release();
    }
    void Update() override {
        std::vector<IWebLoadHandler*> kept;
        kept.swap(m_kept);
        for (IWebLoadHandler* response : kept) {
            if (m_when == LATER)
                response->OnData(m_prefix, StrLen(m_prefix) * 2);
            if (m_when == LATER)
                response->Release();
            else
                m_kept.push_back(response);
        }
    }
    bool CanRead(const char16_t* address) override { return StrCmp(address, m_prefix, StrLen(m_prefix)) == 0; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        if (m_when == NOW) {
            response->OnData(m_prefix, StrLen(m_prefix) * 2);
            return;
        }
        response->AddRef();
        m_kept.push_back(response);
    }
    bool Write(const char16_t*, const void*, uint32_t size) override { return size % 2 == 0; }

private:
    const char16_t* m_prefix;
    When m_when;
    std::vector<IWebLoadHandler*> m_kept;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("coui://game/a.png\ncoui://later/b.js\ncoui://never/c\ncoui://cookies.dat\n"));
        seeds.Add(FuzzText("coui://COOKIES.DAT\ncoui://cookies.dat2\ncoui://\ncoui:/\n\xff\xfe\xc0\x80"));
        seeds.Add(FuzzText("\x01coui://gamelater/\ncoui://game\xe2\x80\xa8/x\ncoui://never/../../etc"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TwKitFileRequest> requests;
    std::vector<std::string> addresses;
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        size_t start = 0;
        while (start <= text.size() && addresses.size() < 64) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            addresses.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    requests.resize(addresses.size());
    {
        TwCohFileHandler files(&OPS);
        static const struct {
            const char16_t* prefix;
            When when;
        } READERS[] = {{u"game/", NOW}, {u"later/", LATER}, {u"never/", NEVER}, {u"game", LATER}};
        for (const auto& reader : READERS)
            files.AddFileReader(TRef<IWebFileReader>(new CPrefixReader(reader.prefix, reader.when)).Get());
        files.AddFileReader(TRef<IWebFileReader>(new TwCohCookieReader(u"cookies-file")).Get());
        for (size_t i = 0; i < addresses.size(); ++i) {
            files.Read(addresses[i].c_str(), &requests[i]);
            if (!addresses[i].empty() && (addresses[i][0] & 1)) {
                TString<char16_t> wide;
                wide.AssignUtf8(addresses[i].c_str());
                files.Write(wide.Count() ? wide.Str() : u"", addresses[i].data(),
                            static_cast<uint32_t>(addresses[i].size()));
            }
        }
        files.Update();
        files.Update();
        // Only the reads that "never/" keeps may wait past the updates.
        unsigned waiting = 0;
        for (const TwKitFileRequest& request : requests)
            waiting += request.data + request.failures == 0;
        if (files.PendingCount() != waiting)
            std::abort();
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        const TwKitFileRequest& request = requests[i];
        if (request.data + request.failures != 1)
            std::abort();
        // An answer with data comes from the first reader that takes the
        // address after its scheme: its body is that reader's prefix.
        if (request.data) {
            TString<char16_t> wide;
            wide.AssignUtf8(addresses[i].c_str());
            const char16_t* rest = wide.Count() > 7 ? wide.Str() + 7 : u"";
            const char16_t* expected = StrCmp(rest, u"game/", 5) == 0    ? u"game/"
                                       : StrCmp(rest, u"later/", 6) == 0 ? u"later/"
                                       : StrCmp(rest, u"game", 4) == 0   ? u"game"
                                                                          : nullptr;
            if (!expected || request.body.size() != StrLen(expected) * 2 ||
                std::memcmp(request.body.data(), expected, request.body.size()) != 0)
                std::abort();
        }
    }
    return 0;
}
