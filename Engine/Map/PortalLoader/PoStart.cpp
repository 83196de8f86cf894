// Start points and redirectors of the portal manifest.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/PortalLoader/PoInt.h"
#include "Services/StringTable/StringTable.h"

namespace {

// Pack strings may sit at odd addresses: copied to aligned storage first.
void CopyAligned(const char16_t* from, TArray<char16_t>* to) {
    to->Clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(from);
    for (size_t i = 0;; ++i) {
        char16_t unit;
        std::memcpy(&unit, bytes + 2 * i, sizeof(unit));
        to->Add(unit);
        if (!unit)
            return;
    }
}

}  // namespace

CPoStart::CPoStart(CStringTable* strings) : m_strings(strings) { m_strings->AddRef(); }

CPoStart::~CPoStart() {
    Clear();
    m_strings->Release();
}

void CPoStart::Fill(const ContentMapStart& start) {
    m_position = {start.position[0], start.position[1], start.position[2]};
    m_radius = start.radius < PO_START_RADIUS_MAX ? start.radius : PO_START_RADIUS_MAX;
    m_token = start.token;
    TArray<char16_t> name;
    for (uint32_t i = 0; i < start.modelCount; ++i) {
        ContentMapModel model;
        std::memcpy(&model, &start.modelArray[i], sizeof(model));
        if (!model.filename || !DATA_CHECK_OK(model.type == 0, "portal manifest: model of kind %u left out", model.type))
            continue;
        CopyAligned(model.filename, &name);
        m_models.Add({m_strings->Add(name.Data(), __FILE__, __LINE__), model.permutation, (model.flags & 1) != 0,
                      false, model.type});
    }
}

void CPoStart::Clear() {
    for (const Model& model : m_models)
        m_strings->ReleaseString(model.name);
    m_models.Free();
}

bool CPoStart::Contains(float x, float y, float margin) const {
    const float reach = m_radius + margin;
    const float dx = x - m_position.x, dy = y - m_position.y;
    return reach * reach > dx * dx + dy * dy;
}

CPoRedirector::CPoRedirector(IPoModelCache* owner, CStringTable* strings, const ContentMapRedirector& record,
                             IPoDownloaderSet* set, IPoManifestLoad* load)
    : m_owner(owner), m_set(set), m_load(load), m_arrival(strings),
      m_position{record.position[0], record.position[1], record.position[2]}, m_radius(record.radius),
      m_token(record.token) {
    std::memcpy(m_target, record.mapGUID, sizeof(m_target));
    if (m_set)
        m_set->AddRef();
    if (m_load)
        m_load->AddRef();
}

CPoRedirector::~CPoRedirector() {
    for (CPoStart::Model& model : m_arrival.m_models)
        if (model.requested)
            m_owner->ModelCacheRelease(model.name);
    if (m_load) {
        m_load->Cancel();
        m_load->Release();
    }
    if (m_set)
        m_set->Release();
}

void CPoRedirector::ReadArrival() {
    IPackFile* pack = m_load->GetPackFile();
    const ContentPortalManifest* manifest = pack ? PoManifestLock(pack) : nullptr;
    if (!manifest)
        return;
    for (uint32_t m = 0; m < manifest->mapCount; ++m) {
        const ContentMap& map = manifest->mapArray[m];
        if (std::memcmp(map.mapGUID, m_target, sizeof(m_target)) != 0)
            continue;
        for (uint32_t s = 0; s < map.mapStartCount; ++s) {
            if (map.mapStartArray[s].token == m_token) {
                m_arrival.Fill(map.mapStartArray[s]);
                break;
            }
        }
        break;
    }
    pack->UnlockChunk(PO_CHUNK_MFST);
}

void CPoRedirector::Update(const Coord3f& position, float elapsed) {
    if (m_load && m_load->IsReady()) {
        ReadArrival();
        m_load->Release();
        m_load = nullptr;
    }
    if (!m_set)
        return;
    const float before = m_timer;
    m_timer = before - elapsed;
    const float dx = position.x - m_position.x, dy = position.y - m_position.y, dz = position.z - m_position.z;
    const float reach = m_radius + NEAR_MARGIN;
    if (reach * reach > dx * dx + dy * dy + dz * dz)
        m_timer = NEAR_SECONDS;
    const bool near = m_timer > 0;
    if (near != (before > 0))
        m_cursor = 0;
    Step(near);
}

// At most one request (while near) or one release (after) per update.
void CPoRedirector::Step(bool near) {
    TArray<CPoStart::Model>& models = m_arrival.m_models;
    for (unsigned i = m_cursor; i < models.Count(); ++i) {
        CPoStart::Model& model = models[i];
        if (near) {
            if (!model.preload || model.requested)
                continue;
            // A full cache refuses; the same model is asked again next time.
            if (!m_owner->ModelCacheRequest(model.name)) {
                m_cursor = i;
                return;
            }
            model.requested = true;
        } else {
            if (!model.requested)
                continue;
            m_owner->ModelCacheRelease(model.name);
            model.requested = false;
        }
        m_cursor = i + 1;
        return;
    }
    m_cursor = models.Count();
}
