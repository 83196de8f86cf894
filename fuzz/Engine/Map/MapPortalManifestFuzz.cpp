// Arbitrary bytes as the current map's portal manifest and as the manifest
// of the map its redirectors lead to: the portal loader builds its start
// points and redirectors, warms the arrival models and preloads at a few
// positions. Damaged manifests give fewer points or none, never a crash or
// an assertion.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Map/MapHooks.h"
#include "Engine/Map/PortalLoader/PoManager.h"
#include "Engine/Map/PortalLoader/PoManifest.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// The current input. The manifest service is a lambda without captures that receives only a name,
// so the bytes reach CBytesLoad through these. They are valid only while LLVMFuzzerTestOneInput
// runs.
const uint8_t* s_data;
size_t s_size;

// A manifest load that is finished as soon as it is made. It starts with one reference, owned by
// whoever asked for it, and the last Release gives up the pack and deletes the object. For bytes
// that are not a pack it is still ready, but its pack is null.
class CBytesLoad final : public IPoManifestLoad {
public:
    CBytesLoad() {
        if (PackFileGetType(static_cast<uint32_t>(s_size), s_data))
            m_pack = PackFileCreate(0, static_cast<uint32_t>(s_size), s_data);
    }
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs == 0) {
            if (m_pack)
                m_pack->Release();
            delete this;
        }
    }
    bool IsReady() override { return true; }
    IPackFile* GetPackFile() override { return m_pack; }
    void Cancel() override {}

private:
    unsigned m_refs = 1;
    IPackFile* m_pack = nullptr;
};

class CDescription final : public IPoMapDescription {
public:
    const char16_t* GetManifestName(const PoGuid&) override { return u"any.mfst"; }
    // The id is the first byte of the GUID, so the seed's maps get 1 and 2. Any other value of
    // which gives 0.
    uint32_t GetContentManifestId(const PoGuid& map, unsigned which) override { return which ? 0 : map[0]; }
    // The reverse of GetContentManifestId: key 2 gives a GUID of 2 followed by zeros. Only the low
    // byte survives, so key 258 gives the same GUID.
    void GetMapGuid(uint32_t mapKey, PoGuid* out) override {
        std::memset(*out, 0, sizeof(*out));
        (*out)[0] = static_cast<uint8_t>(mapKey);
    }
};

// A preparer with no work: it can start at once, is finished from the beginning and has no files
// left. It keeps no count of references, so Release may be called only once.
class CPreparer final : public IPoPreparer {
public:
    bool CanStart() override { return true; }
    void Start() override {}
    void Tick() override {}
    bool IsFinished() override { return true; }
    void Cancel() override {}
    uint64_t GetBytesDone() override { return 0; }
    uint32_t GetFilesLeft() override { return 0; }
    void Release() override { delete this; }
};

// Map 1 has a redirector naming GUID 2 and the number 7, which are the second map's GUID and the
// first number of the start record both maps share. One file thus holds both ends of the link.
FuzzBytes Seed() {
    ContentMapModel models[2] = {{u"a.mdl", 1, 0, 5}, {u"b.mdl", 1, 1, 6}};
    ContentMapStart starts[1] = {{7, 2, models, {0, 0, 0}, 700}};
    ContentMapRedirector redirectors[1] = {{{2}, 7, {100, 0, 0}, 50}};
    ContentMap maps[2] = {{{1}, 1, redirectors, 1, starts}, {{2}, 0, nullptr, 1, starts}};
    const ContentPortalManifest manifest = {2, maps};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("PMFT"));
    pack->WriteChunk(PO_CHUNK_MFST, PO_MFST_VERSION, CONTENT_PORTAL_MANIFEST_V2, &manifest);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(Seed()); });
    MapHooks hooks = {};
    // Of the seed's two models a.mdl counts as loaded and b.mdl does not, so both answers occur.
    // An empty name reads just its terminator and gives false.
    hooks.modelPreloadIsLoaded = [](const char16_t* name, uint64_t) { return name[0] == u'a'; };
    MapHooksSet(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000000)
        return 0;
    // Set before the manager exists, since every CBytesLoad opens its pack from these in its
    // constructor.
    s_data = data;
    s_size = size;
    CDescription description;
    Matrix43 placement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    // Whatever manifest name is asked for, the answer is a new pack over the same input. The
    // current map and the map a redirector leads to are therefore read from the same bytes.
    const PoServices services = {[](uint32_t) -> IPoPreparer* { return new CPreparer; },
                                 [](const char16_t*) -> IPoManifestLoad* { return new CBytesLoad; }};
    IPoManager* manager = PoManagerCreate(&description, placement, services);
    manager->LoadManifest(1);
    for (int i = 0; i < 4; ++i)
        manager->Update({100, 0, 0}, 0.5f);
    // A damaged manifest may leave the manager not ready; then the preload calls are skipped,
    // while the last update and the destruction still run.
    if (manager->IsReady()) {
        manager->PreloadStart({0, 0, 0}, true);
        manager->PreloadProgress();
        manager->PreloadFlush();
        manager->PreloadStop();
    }
    // A jump to 4900 units from the seed's redirector, with a far larger second argument than
    // before, so the manager also sees the view leave.
    manager->Update({5000, 0, 0}, 30.0f);
    // The manager was given a pointer to the local description, so it has to be destroyed before
    // this function returns.
    PoManagerDestroy(manager);
    return 0;
}
