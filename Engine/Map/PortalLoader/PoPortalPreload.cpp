// The per-frame preload step of a redirector: it takes its manifest once the
// load is ready, then warms the models of its arrival point, one request a
// frame, while the reference point is near, and lets them go one a frame
// once the point has been away for 20 seconds.

#include <cstring>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Map/PortalLoader/PoInt.h"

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

// Once the manifest's load is ready: the arrival point of the target map
// with the redirector's token. Every record of the target map is visited, so
// a later record for it fills the list again.
void CPoRedirector::TakeManifest() {
    if (!m_load || !m_load->IsReady())
        return;
    const TRef<IPackFile> pack(m_load->GetPackFile());
    m_load->Release();
    m_load = nullptr;
    if (!pack)
        return;
    if (const ContentPortalManifest* manifest = PoManifestLock(pack.Get())) {
        for (uint32_t m = 0; m < manifest->mapCount; ++m) {
            const ContentMap& map = manifest->mapArray[m];
            if (std::memcmp(map.mapGUID, m_target, sizeof(m_target)) != 0)
                continue;
            for (uint32_t s = 0; s < map.mapStartCount; ++s) {
                if (map.mapStartArray[s].token == m_token) {
                    m_arrival.Clear();
                    m_arrival.Fill(map.mapStartArray[s]);
                    break;
                }
            }
        }
        pack->UnlockChunk(PO_CHUNK_MFST);
    }
}

void CPoRedirector::Update(const Coord3f& position, float elapsed) {
    TakeManifest();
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
