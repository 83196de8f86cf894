// The neutral camera host.

#include "Vara/WorldView/Camera/WvCameraHooks.h"

namespace {

class CNeutralCameraHost final : public ICameraHost {};

CNeutralCameraHost s_neutralHost;
ICameraHost* s_host = &s_neutralHost;

}  // namespace

float ICameraHost::GetOption(CameraOption option) {
    switch (option) {
    case CAMERA_OPTION_FOV_DEGREES:
        return 50.0f;
    case CAMERA_OPTION_MOUSE_SENSITIVITY:
        return 100.0f;
    case CAMERA_OPTION_ZOOM_SPEED:
        return 3.0f;
    default:
        return 0.0f;
    }
}

float ICameraHost::Random() {
    // xorshift32: the shakes want noise, not a sequence anyone relies on.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // Only the top 24 bits are kept, which a float holds exactly, so the largest result is
    // 16777215/16777216 and rounding cannot reach 1.
    return static_cast<float>(m_random >> 8) * (1.0f / 16777216.0f);
}

ICameraHost* CameraHost() { return s_host; }

// Null puts the neutral host back, so callers can use CameraHost() unchecked. The host is only
// pointed to and must outlive its use.
void CameraSetHost(ICameraHost* host) { s_host = host ? host : &s_neutralHost; }
