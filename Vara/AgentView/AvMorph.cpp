/*
 * Turns a segment in platform or world space into the world-space segment of one morph source. The
 * object creates the source from the region, sets or clears it, and deletes it itself.
 */
#include "Vara/AgentView/AvMorph.h"

#include <cmath>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapMorphRegion.h"

namespace AgentView {

namespace {

constexpr uint32_t PLATFORM_SECTION_BITS = 0xC0000000u;

bool MorphFinite(const SectionPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

SectionPoint AvWorldPoint(const SectionPoint& point) {
    // Both top bits must be set: a section of 0x80000000 passes through unchanged.
    if ((point.section & PLATFORM_SECTION_BITS) != PLATFORM_SECTION_BITS)
        return point;
    const CCollideScene* scene = CollideGetScene();
    return scene ? scene->SectionPointToWorld(point) : point;
}

CAvMorpher::CAvMorpher() : m_source(MorphRegionGet().CreateSource()) {}

CAvMorpher::~CAvMorpher() { MemDelete(m_source); }

void CAvMorpher::Update(const SectionPoint& p0, const SectionPoint& p1, float radius, float strength) {
    const SectionPoint a = AvWorldPoint(p0), b = AvWorldPoint(p1);
    // Tested after the transform, so a platform transform that yields NaN is caught too.
    if (!MorphFinite(a) || !MorphFinite(b) || !std::isfinite(radius) || !std::isfinite(strength)) {
        m_source->Clear();
        return;
    }
    m_source->Set({a.x, a.y, a.z}, {b.x, b.y, b.z}, radius, strength);
}

void CAvMorpher::Stop() { m_source->Clear(); }

}  // namespace AgentView
