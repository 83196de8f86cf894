// The preload context's entries and their delayed release.

#include "Vara/World/Preload/PrldContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Model.h"
#include "Services/Token/Token.h"
#include "Vara/World/Frame/WldContext.h"

namespace Preload {

namespace {

// Keeps counted composites in a list and puts off their unloading. AddComposite finds or makes an
// entry and counts it up; the first count loads it through s_composites, and the last Release
// starts a timer whose Fire unloads it. An unloaded entry stays in the list until the context is
// cleared, so a key asked for again reuses its entry and the arguments it was first given. Set the
// service before adding composites, because a load without one makes nothing.
IComposites* s_composites = nullptr;

}  // namespace

void PreloadSetComposites(IComposites* composites) { s_composites = composites; }

// ---- Entries ----

CPreload::~CPreload() { ASSERTMSG(!m_count, "!m_preloadCount"); }

void CPreload::AddRef() {
    // The old count is tested: going from 0 to 1 continues below, going from 1 to 2 returns at
    // once.
    if (m_count++)
        return;
    // Still loaded while its release waits: keep it.
    if (IsQueued())
        Stop();
    else
        Load();
}

void CPreload::Release() {
    ASSERTMSG(m_count, "m_preloadCount");
    if (--m_count)
        return;
    ASSERTMSG(!IsQueued(), "!TimerIsLinked()");
    Start(PRELOAD_RELEASE_DELAY_MS);
}

void CPreload::Clear() {
    // A count or a waiting timer means the entry was loaded and not yet unloaded; with neither,
    // its timer has already unloaded it.
    if (m_count || IsQueued()) {
        Unload();
        Stop();
    }
    m_count = 0;
}

void CPreload::Fire() {
    ASSERTMSG(!m_count, "!m_preloadCount");
    Unload();
}

CPreloadComposite::CPreloadComposite(uint64_t id1, uint64_t id2, uint64_t id3, const uint32_t args[3])
    : m_id1(id1), m_id2(id2), m_id3(id3), m_args{args[0], args[1], args[2]} {}

CPreloadComposite::~CPreloadComposite() {
    if (m_composite)
        Unload();
}

void CPreloadComposite::Load() {
    ASSERTMSG(!m_composite, "!m_composite");
    if (!s_composites)
        return;
    ModelLoadTraceBegin(__FILE__, __LINE__);
    const uint32_t flags = s_composites->FullDetail() ? 0 : COMPOSITE_FLAG_REDUCED;
    if (!s_composites->Create(m_id2, m_id3, m_id1, m_args, flags, &m_composite, &m_model))
        m_composite = m_model = nullptr;
    ModelLoadTraceEnd();
}

void CPreloadComposite::Unload() {
    // A composite the service could not make has nothing to release.
    if (!m_composite)
        return;
    s_composites->Release(m_composite, m_model);
    m_composite = m_model = nullptr;
}

// ---- The context ----

void CContext::Clear() {
    for (CPreloadComposite* entry : m_entries) {
        // Must come before the delete: users may still hold counts, and the destructor asserts
        // that the count is 0.
        entry->Clear();
        MemDelete(entry);
    }
    m_entries.Clear();
}

const CPreloadComposite* CContext::Find(uint64_t id1, uint64_t id2, uint64_t id3) const {
    for (CPreloadComposite* entry : m_entries)
        if (entry->Matches(id1, id2, id3))
            return entry;
    return nullptr;
}

uint32_t CContext::AddComposite(uint64_t id1, uint64_t id2, uint64_t id3, const uint32_t args[3]) {
    auto* entry = const_cast<CPreloadComposite*>(Find(id1, id2, id3));
    if (!entry) {
        entry = MemNew<CPreloadComposite>(WldMemCategory(), id1, id2, id3, args);
        m_entries.Add(entry);
    }
    const uint32_t before = entry->GetCount();
    entry->AddRef();
    // The first add answers 0, the second 2, the third 3. An add during the release delay also
    // answers 0, although the composite is still loaded.
    return before ? entry->GetCount() : 0;
}

void CContext::RemoveComposite(uint64_t id1, uint64_t id2, uint64_t id3) {
    auto* entry = const_cast<CPreloadComposite*>(Find(id1, id2, id3));
    if (entry && entry->GetCount()) {
        entry->Release();
        return;
    }
    char names[3][16];
    const uint64_t ids[3] = {id1, id2, id3};
    for (unsigned i = 0; i < 3; ++i)
        Token64::ToString(names[i], sizeof names[i], Token64(ids[i]));
    if (!id3)
        names[2][0] = 0;
    LogPrintfA(LOG_DEBUG, "PreloadCompositeRemove called for (%s, %s, %s), but the file is not preloaded", names[0],
               names[1], names[2]);
}

}  // namespace Preload

Preload::CContext* PreloadContextGet() {
    static Preload::CContext s_context;
    return &s_context;
}
