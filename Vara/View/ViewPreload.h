#pragma once
// The preload set: keeps the asset downloader's manifest streams of the
// interface's region open while the interface's download mode asks for it
// (modes 1 and 2), so that what the next maps need arrives while the player
// plays. The view kicks the streams that have not begun once per advance;
// a stream that completes is held (its priority raised) once. Every
// operation takes the set's lock: streams report completion on threads of
// their own.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"

namespace View {

class IViewPreloadStream;

class IViewPreloadListener {
public:
    virtual void OnStreamComplete(IViewPreloadStream* stream) = 0;

protected:
    ~IViewPreloadListener() = default;
};

// A manifest stream of the downloader (a counted handle).
class IViewPreloadStream {
public:
    virtual bool IsActive() const = 0;
    virtual bool HasBegun() const = 0;
    virtual bool IsComplete() const = 0;
    virtual void Begin() = 0;
    // Raises and lowers the stream's hold by a level (the set uses level 5).
    virtual void Hold(uint32_t level) = 0;
    virtual void Unhold(uint32_t level) = 0;
    // Null removes the listener.
    virtual void SetListener(IViewPreloadListener* listener) = 0;
    virtual void Release() = 0;

protected:
    ~IViewPreloadStream() = default;
};

// The interface's download mode and region, the multi-manifest's lists for
// them and the downloader's rate profile.
class IViewPreloadSource {
public:
    virtual uint32_t GetDownloadMode() = 0;
    // The manifest ids of the region's two lists, at most max of them.
    virtual unsigned GetManifestIds(uint32_t* ids, unsigned max) = 0;
    // A new stream for the manifest, or null.
    virtual IViewPreloadStream* CreateStream(uint32_t manifestId) = 0;
    virtual void SetRateProfile(bool full) = 0;

protected:
    ~IViewPreloadSource() = default;
};

class CViewPreloadSet final : public IViewPreloadListener {
public:
    static constexpr uint32_t FLAG_ENABLED = 0x1;
    static constexpr uint32_t FLAG_ALL_BEGUN = 0x2;
    static constexpr uint32_t HOLD_LEVEL = 5;
    static constexpr unsigned MAX_MANIFESTS = 64;

    CViewPreloadSet() = default;
    ~CViewPreloadSet();
    CViewPreloadSet(const CViewPreloadSet&) = delete;
    CViewPreloadSet& operator=(const CViewPreloadSet&) = delete;

    void SetSource(IViewPreloadSource* source) { m_source = source; }
    void SetEnabled(bool enabled);
    // The interface's download mode or region changed.
    void Refresh();
    // Once per advance: streams that have not begun begin.
    void Kick();
    bool IsActive();
    unsigned GetStreamCount();

    void OnStreamComplete(IViewPreloadStream* stream) override;

private:
    struct Entry {
        uint32_t manifestId;
        IViewPreloadStream* stream;
        bool notified;
    };
    void ReleaseEntry(Entry& entry);

    CCriticalSection m_lock;
    IViewPreloadSource* m_source = nullptr;
    TArray<Entry> m_entries;  // ascending manifest ids
    uint32_t m_flags = 0;
};

}  // namespace View
