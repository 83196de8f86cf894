/*
 * Keeps one audio group's volume handle while the element runs: Start gets it from the installed
 * source, Update sends the clamped property and Stop releases it.
 */
#include "Engine/Cinema/CinVolume.h"

#include <algorithm>

namespace {

CinVolumeHandleSource s_source;

}  // namespace

void CinVolumeSetHandleSource(CinVolumeHandleSource source) {
    s_source = source;
}

CinVolume::~CinVolume() {
    Stop();
}

bool CinVolume::Start() {
    // A second Start without a Stop would lose the first handle's reference.
    Stop();
    const uint64_t group = GetPropertyToken(CIN_PROPERTY_VOLUME_GROUP);
    // Without a group or a source, Start still succeeds and Update does nothing.
    if (group != TOKEN64_INVALID.Bits() && s_source)
        m_handle = s_source(group);
    return true;
}

void CinVolume::Stop() {
    if (!m_handle)
        return;
    m_handle->Release();
    m_handle = nullptr;
}

void CinVolume::Update(float, float) {
    if (m_handle)
        m_handle->SetVolume(std::clamp(GetPropertyFloat(CIN_PROPERTY_VOLUME), 0.0f, 1.0f), 0.0f);
}
