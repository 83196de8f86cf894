#pragma once
// coui:// files: the kit asks the context's file handler for each address,
// and the handler offers it to the readers game code added, in order; the
// first that can read it answers, now or in a later frame, through the
// response it is given. TwAssetLoader is the readers' way to fetch archive
// files without holding up a frame.

#include <cstdint>
#include <memory>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/TolmWeb/TwKit.h"
#include "Engine/TolmWeb/TwWebObjects.h"

// A reference-counted object of the web layer that is not pooled.
class TwWebShared : public TwWebRefCounted {
public:
    void Release() override {
        if (Drop())
            delete this;
    }
};

// The receiver of one load: exactly one of OnData and OnFailed.
class IWebLoadHandler : public TwWebShared {
public:
    virtual void OnData(const void* data, uint32_t size) = 0;
    virtual void OnFailed() = 0;
};

class IWebFileReader : public TwWebShared {
public:
    // Once a frame, from the context's update.
    virtual void Update() {}
    // The address after "coui://".
    virtual bool CanRead(const char16_t* address) = 0;
    // The whole address; answered through the response.
    virtual void Read(const char16_t* address, IWebLoadHandler* response) = 0;
    virtual bool Write(const char16_t*, const void*, uint32_t) { return false; }
};

class TwCohFileHandler {
public:
    explicit TwCohFileHandler(const TwKitOps* kit) : m_kit(kit) {}
    // Closes.
    ~TwCohFileHandler();
    TwCohFileHandler(const TwCohFileHandler&) = delete;
    TwCohFileHandler& operator=(const TwCohFileHandler&) = delete;

    void AddFileReader(IWebFileReader* reader);
    void RemoveFileReader(unsigned index);
    // The reader's place, if it was added (else nothing).
    void RemoveFileReader(IWebFileReader* reader);
    unsigned ReaderCount() const { return m_readers.Count(); }
    void Update();

    // From the kit: one coui:// read (UTF-8 address), answered exactly once.
    void Read(const char* address, TwKitFileRequest* request);
    // Writes to the first reader that can read the address; false without one.
    bool Write(const char16_t* address, const void* data, uint32_t size);
    // Reads handed to a reader and not yet answered.
    unsigned PendingCount() const { return m_pending.Count(); }
    // Fails the pending reads through the kit and drops the readers, while
    // the kit is still there; later answers to those reads go nowhere.
    void Close();

private:
    class CResponse;
    IWebFileReader* Find(const char16_t* address) const;
    void Forget(CResponse* response);

    const TwKitOps* m_kit;
    TArray<IWebFileReader*> m_readers{64};
    TArray<CResponse*> m_pending;
};

// Whole archive files for the web layer, answered on the client thread in
// Update. Files larger than TW_ASSET_LOAD_MAX_BYTES are refused.
constexpr uint64_t TW_ASSET_LOAD_MAX_BYTES = 64ull << 20;

class TwAssetLoader final : public TwWebShared {
public:
    TwAssetLoader() = default;
    // Answers the finished loads (client thread).
    void Update();
    // Answers what finished; later finishes are dropped unanswered.
    void Destroy();
    // The handler hears OnFailed at once when the file is unknown or too
    // large; else OnData or OnFailed from a later Update.
    void Load(const char16_t* name, IWebLoadHandler* handler, unsigned priority);

private:
    ~TwAssetLoader() override;
    void Answer();

    // Shared with the loads under way, which may outlive the loader: the
    // asset threads touch only this, never the loader or a handler.
    std::shared_ptr<struct TwAssetLoadState> m_state;
    bool m_destroyed = false;
};

// "coui://cookies.dat" (that address exactly): the kit's cookies, kept in
// an archive file sealed with the user's data-protection key, so that
// session secrets never lie on disk in the clear. A stored file that does
// not open (damaged, or sealed under another user's key) fails the read.
class TwCohCookieReader final : public IWebFileReader {
public:
    // The archive path of the cookie file.
    explicit TwCohCookieReader(const char16_t* cookieFile);
    void Update() override;
    bool CanRead(const char16_t* address) override;
    void Read(const char16_t* address, IWebLoadHandler* response) override;
    // Seals the bytes and writes them; false when either fails.
    bool Write(const char16_t* address, const void* data, uint32_t size) override;

private:
    ~TwCohCookieReader() override;
    TString<char16_t> m_file;
    TRef<TwAssetLoader> m_loader;
};
