#pragma once
// What the character effects' source files share among themselves.

#include <cmath>
#include <limits>

#include "Vara/AgentView/AvCharEffect.h"

namespace AgentView {

// The point that stands for none.
inline constexpr SectionPoint AV_FX_INVALID_POINT = {std::numeric_limits<float>::infinity(),
                                                     std::numeric_limits<float>::infinity(),
                                                     std::numeric_limits<float>::infinity(), 0};

inline bool AvFxPointIsValid(const SectionPoint& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// An effect definition by the text of its GUID (0 when the layer has none).
AvEffectDef AvFxFindDef(const char* guidText);

// Plays an effect on a model by an attach entry (or the default mode
// without one); the target model follows the entry's target kind.
void AvFxPlayWithEntry(IAvEffectHost* self, IAvCharEffectHost* host, IAvModel* model, AvEffect effect,
                       const AvAttachEntry* entry, uint32_t sourceAgent, uint32_t defaultMode);

}  // namespace AgentView
