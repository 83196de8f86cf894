// Material files loaded by name: one loader per file name, a step that
// starts the asset load and takes its data when it is there, and the list
// of pending loaders that the device advances once a frame.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrMatInt.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"

class CGrMaterialFileLoader {
public:
    CGrMaterialFileLoader(const char16_t* name, CGrMaterialFile* file, uint32_t priority)
        : m_file(file), m_priority(priority) {
        m_name.Assign(name, static_cast<unsigned>(StrLen(name)) + 1);
    }
    ~CGrMaterialFileLoader();

    // One step; false when the file is missing.
    bool Advance(bool wait);
    void AddRef() { ++m_refCount; }
    void Release();
    bool IsPending() const { return m_pending; }
    const char16_t* Name() const { return m_name.Data(); }

    TArray<char16_t> m_name;
    CGrMaterialFile* m_file;  // the target; not counted (the file holds the loader)
    uint32_t m_priority;
    uint32_t m_refCount = 0;
    bool m_pending = true;
    CLoadHandle* m_asset = nullptr;
    TArray<uint8_t> m_buffer;

private:
    void LeavePending();
};

namespace {

struct Loaders {
    TDictionary<const char16_t*, CGrMaterialFileLoader*> byName;
    TArray<CGrMaterialFileLoader*> pending;
};
Loaders* s_loaders = nullptr;

Loaders& Registry() {
    if (!s_loaders)
        s_loaders = MemNew<Loaders>(MemCategoryGetGrMaterial());
    return *s_loaders;
}

// Takes a loader out of the pending list, where it stands at most once.
void RemoveFromPending(CGrMaterialFileLoader* loader) {
    TArray<CGrMaterialFileLoader*>& pending = Registry().pending;
    for (unsigned i = 0; i < pending.Count(); ++i) {
        if (pending[i] == loader) {
            pending.RemoveAt(i);
            break;
        }
    }
}

}  // namespace

void CGrMaterialFileLoader::LeavePending() {
    if (!m_pending)
        return;
    m_pending = false;
    RemoveFromPending(this);
}

CGrMaterialFileLoader::~CGrMaterialFileLoader() {
    LeavePending();
    if (m_asset) {
        // A read already under way writes into the buffer until it ends:
        // the buffer goes only after it.
        if (!m_asset->IsIdle() && !m_asset->Cancel())
            m_asset->CancelOrWait(false);
        m_asset->Release();
    }
    Registry().byName.Remove(m_name.Data());
}

void CGrMaterialFileLoader::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0) {
        CGrMaterialFileLoader* self = this;
        MemDelete(self);
    }
}

bool CGrMaterialFileLoader::Advance(bool wait) {
    if (!m_pending)
        return true;
    if (!m_asset) {
        uint64_t size = 0;
        if (!AssetGetInfo(Name(), &size, nullptr) || size < 2 || size > 0xFFFFFFFFu) {
            LeavePending();
            unsigned stream = 0;
            if (FileConvertPathToId(Name(), &stream))
                return true;
            LogPrintfA(LOG_ERROR, "Material '%S' file not found", Name());
            return false;
        }
        m_buffer.SetCount(static_cast<uint32_t>(size));
        AssetLoad(Name(), m_buffer.Count(), m_buffer.Data(), nullptr, &m_asset, m_priority, nullptr, nullptr);
        ASSERTMSG(m_asset, "m_asset");
        // To the tail of the pending list.
        RemoveFromPending(this);
        Registry().pending.Add(this);
    }
    if (!m_asset->IsReady()) {
        if (!wait && !m_asset->IsCancelled())
            return true;
        AssetLoadFinish(Name(), nullptr, &m_asset);
    }
    if (!m_asset->IsReady() || m_buffer.Count() < 2) {
        LogPrintfA(LOG_ERROR, "Failed to load material from '%S': %s", Name(), "No or insufficient data");
    } else if (PackFileGetType(m_buffer.Count(), m_buffer.Data()) == TMAT_FILE_TYPE) {
        GrMaterialParseFile(m_file, m_buffer.Count(), m_buffer.Data());
    }
    m_asset->Release();
    m_asset = nullptr;
    m_buffer.Clear();
    m_buffer.SetAlloc(0);
    LeavePending();
    return true;
}

CGrMaterialFileLoader* GrMaterialLoaderFind(const char16_t* name) {
    CGrMaterialFileLoader** found = Registry().byName.Get(name);
    return found ? *found : nullptr;
}

CGrMaterialFileLoader* GrMaterialLoaderCreate(const char16_t* name, CGrMaterialFile* file, uint32_t priority) {
    CGrMaterialFileLoader* loader = MemNew<CGrMaterialFileLoader>(MemCategoryGetGrMaterial(), name, file, priority);
    Registry().byName.Add(loader->Name(), loader);
    Registry().pending.Add(loader);
    return loader;
}

bool GrMaterialLoaderAdvance(CGrMaterialFileLoader* loader, bool wait) { return loader->Advance(wait); }
CGrMaterialFile* GrMaterialLoaderFile(const CGrMaterialFileLoader* loader) { return loader->m_file; }
bool GrMaterialLoaderIsPending(const CGrMaterialFileLoader* loader) { return loader->IsPending(); }
const char16_t* GrMaterialLoaderName(const CGrMaterialFileLoader* loader) { return loader->Name(); }
void GrMaterialLoaderAddRef(CGrMaterialFileLoader* loader) { loader->AddRef(); }
void GrMaterialLoaderRelease(CGrMaterialFileLoader* loader) { loader->Release(); }
void GrMaterialLoaderDestroy(CGrMaterialFileLoader* loader) { MemDelete(loader); }

void GrMaterialAdvanceLoads() {
    if (!s_loaders)
        return;
    // A step may finish a loader and take it off the list.
    TArray<CGrMaterialFileLoader*> pending = s_loaders->pending;
    for (CGrMaterialFileLoader* loader : pending)
        loader->Advance(false);
}

void GrMaterialLoadersShutdown() {
    if (!s_loaders)
        return;
    for (auto& slot : s_loaders->byName)
        LogPrintfA(LOG_ERROR, "Material file %S leaked.", slot.value->Name());
    s_loaders->byName.Clear();
    MemDelete(s_loaders);
    s_loaders = nullptr;
}
