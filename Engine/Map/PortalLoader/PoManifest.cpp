/*
 * Loads a portal manifest through the asset layer and gives its readers the chunk in the version 2
 * layout. PoServicesDefault hands out LoadFromAssets, which returns a reference-counted load
 * object. Once that reports ready, its pack file goes to PoManifestLock, which filters the chunk
 * before locking it.
 */
#include "Engine/Map/PortalLoader/PoManifest.h"

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/PortalLoader/PoManager.h"
#include "Services/Asset/Asset.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

constexpr PackVersion MFST_VERSIONS[] = {
    {nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {CONTENT_PORTAL_MANIFEST_V2, nullptr, 0}};
constexpr PackFilter MFST_FILTER = {PO_CHUNK_MFST, 3, MFST_VERSIONS};
constexpr uint8_t PO_MEM_TAG = 9;

// A manifest file through the asset layer.
class CPoAssetManifestLoad final : public IPoManifestLoad {
public:
    explicit CPoAssetManifestLoad(CAssetPackLoad* load) : m_load(load) {}
    void AddRef() override { ++m_refCount; }
    void Release() override {
        if (--m_refCount == 0)
            MemDelete(this);
    }
    bool IsReady() override { return m_load->IsReady(); }
    IPackFile* GetPackFile() override { return m_load->GetPackFile(); }
    void Cancel() override { m_load->Cancel(); }

private:
    friend struct ::MemAccess;
    ~CPoAssetManifestLoad() { m_load->Release(); }

    // Starts at one, so whoever called LoadFromAssets owns that reference and must Release it; the
    // last Release deletes the object and with it lets go of the pack load.
    unsigned m_refCount = 1;
    CAssetPackLoad* m_load;
};

IPoManifestLoad* LoadFromAssets(const char16_t* name) {
    if (FileNameTableIsActive())
        name = FileNameTableRedirectPath(name);
    CAssetPackLoad* load = AssetLoadPackFile(name, 0, PO_MEM_TAG, MemCategoryGetArtAssets());
    return load ? MemNew<CPoAssetManifestLoad>(MemCategoryGetMap(), load) : nullptr;
}

}  // namespace

const ContentPortalManifest* PoManifestLock(IPackFile* pack) {
    // The filter has to run before the lock, which asks for version 2 and the matching struct
    // size.
    pack->Filter(1, &MFST_FILTER, nullptr);
    return static_cast<const ContentPortalManifest*>(
        MapLockChunk(pack, PO_CHUNK_MFST, PO_MFST_VERSION, sizeof(ContentPortalManifest)));
}

PoServices PoServicesDefault() { return {nullptr, LoadFromAssets}; }
