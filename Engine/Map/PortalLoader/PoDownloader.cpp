/*
 * Runs content downloads through their preparers and groups one or two of them into a set that
 * answers as a single download. A downloader starts its preparer once and ticks it on each Update;
 * a set passes its calls on and combines the answers. Both kinds are born with a count of zero, so
 * whoever creates one must call AddRef before any Release.
 */
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/PortalLoader/PoInt.h"

CPoDownloader::CPoDownloader(uint32_t manifestId, IPoPreparer* preparer)
    : m_manifestId(manifestId), m_preparer(preparer) {
    ASSERTMSG(m_preparer, "m_preparer != NULL");
}

CPoDownloader::~CPoDownloader() {
    // A download in flight is cancelled and run to its end before it goes.
    if (!m_preparer->IsFinished()) {
        m_preparer->Cancel();
        // Nothing else ticks the preparer any more, so this loop blocks the caller until the
        // cancelled download reports its end.
        while (!m_preparer->IsFinished())
            m_preparer->Tick();
    }
    m_preparer->Release();
}

void CPoDownloader::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

void CPoDownloader::Update() {
    if (!m_started && m_preparer->CanStart()) {
        m_preparer->Start();
        m_started = true;
    }
    // The tick is unconditional: it also runs while CanStart still refuses and after the download
    // has finished.
    m_preparer->Tick();
}

namespace {

class CPoDownloaderSet final : public IPoDownloaderSet {
public:
    CPoDownloaderSet(CPoDownloader* first, CPoDownloader* second) {
        for (CPoDownloader* downloader : {first, second}) {
            if (!downloader)
                continue;
            downloader->AddRef();
            m_downloaders.Add(downloader);
        }
    }
    void AddRef() override { ++m_refCount; }
    void Release() override {
        ASSERTMSG(m_refCount, "m_refCount.count");
        if (--m_refCount == 0)
            MemDelete(this);
    }
    void Update() override {
        for (CPoDownloader* downloader : m_downloaders)
            downloader->Update();
    }
    uint64_t GetBytesDone() override {
        uint64_t sum = 0;
        for (CPoDownloader* downloader : m_downloaders)
            sum += downloader->GetPreparer()->GetBytesDone();
        return sum;
    }
    uint32_t GetFilesLeft() override {
        uint32_t sum = 0;
        for (CPoDownloader* downloader : m_downloaders)
            sum += downloader->GetPreparer()->GetFilesLeft();
        return sum;
    }
    bool IsFinished() override {
        for (CPoDownloader* downloader : m_downloaders)
            if (!downloader->GetPreparer()->IsFinished())
                return false;
        return true;
    }
    // Downloaders can be shared between sets, so a cancel here also reaches any other set over the
    // same ones.
    void Cancel() override {
        for (CPoDownloader* downloader : m_downloaders)
            downloader->GetPreparer()->Cancel();
    }

private:
    // The leading :: is needed: inside the unnamed namespace a plain MemAccess would declare a new
    // struct there.
    friend struct ::MemAccess;
    ~CPoDownloaderSet() {
        for (CPoDownloader* downloader : m_downloaders)
            downloader->Release();
    }

    unsigned m_refCount = 0;
    TArray<CPoDownloader*> m_downloaders;
};

}  // namespace

IPoDownloaderSet* PoDownloaderSetCreate(CPoDownloader* first, CPoDownloader* second) {
    return MemNew<CPoDownloaderSet>(MemCategoryGetMap(), first, second);
}
