// Timed debug primitives, and the scene's forwarders to them.

#include "Engine/Map/Collide/CoDebug.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoScene.h"

namespace {
Coord3f DebugAdd(const Coord3f& a, const Coord3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
}  // namespace

// The origin offset is added here, so a later SetOriginOffset shifts only primitives added after
// it. The expiry is an absolute debug time: a point added at time 10 for 2 seconds goes once
// m_time reaches 12.
void CCollideDebug::AddPoint(int32_t id, const Coord3f& at, uint32_t colour, float duration) {
    m_primitives.Add({0, id, colour, DebugAdd(at, m_offset), {0, 0, 0}, m_time + duration});
}

void CCollideDebug::AddLine(int32_t id, const Coord3f& a, const Coord3f& b, uint32_t colour, float duration) {
    m_primitives.Add({1, id, colour, DebugAdd(a, m_offset), DebugAdd(b, m_offset), m_time + duration});
}

void CCollideDebug::RemovePrimitives(int32_t id) {
    if (id == 0) {
        m_primitives.Clear();
        return;
    }
    // The last entry fills the freed slot, so the index stays put after a removal and the moved
    // entry is tested next. The order of the primitives is not kept.
    for (unsigned i = 0; i < m_primitives.Count();)
        if (m_primitives[i].id == id) {
            m_primitives[i] = m_primitives.Top();
            m_primitives.Pop();
        } else {
            ++i;
        }
}

void CCollideDebug::Step(float elapsed) {
    m_time += elapsed;
    // Drawing comes before the expiry test, so even a primitive with a duration of 0 is drawn
    // once. Without a drawer the primitives still age and go.
    for (unsigned i = 0; i < m_primitives.Count();) {
        const CollideDebugPrimitive& primitive = m_primitives[i];
        if (m_drawer) {
            if (primitive.kind == 0)
                m_drawer->DrawPoint(primitive.a, primitive.colour);
            else
                m_drawer->DrawLine(primitive.a, primitive.b, primitive.colour);
        }
        // The reference into slot i must not be read after this point, as the slot is overwritten
        // or popped.
        if (m_time >= primitive.expiry) {
            m_primitives[i] = m_primitives.Top();
            m_primitives.Pop();
        } else {
            ++i;
        }
    }
}

// ---- The scene's forwarders: nothing without a debug object ----

void CCollideScene::CreateDebug() {
    if (!m_debug)
        m_debug = MemNew<CCollideDebug>(MemCategoryGetCollide());
}

// Only "clear" and "clr" do anything, in either case; other text and null are ignored. Id 0 wipes
// the primitives of every id.
void CCollideScene::DebugRemovePrimitives(const char16_t* text) {
    if (m_debug && text && (StrCmpI(text, u"clear") == 0 || StrCmpI(text, u"clr") == 0))
        m_debug->RemovePrimitives(0);
}

// Takes game units and converts them. The id is 0, so such a point goes by expiry or when
// everything is cleared, not by an id of its own.
void CCollideScene::DebugAddPoint(const Coord3f& at, uint32_t colour, float duration) {
    if (m_debug)
        m_debug->AddPoint(0, CollideToPhysics(at), colour, duration);
}

void CCollideScene::DebugAddLine(const Coord3f& a, const Coord3f& b, uint32_t colour, float duration) {
    if (m_debug)
        m_debug->AddLine(0, CollideToPhysics(a), CollideToPhysics(b), colour, duration);
}

// Draws 2 * slices meridians of rings + 1 segments and rings parallels of 2 * slices segments.
// With 4 slices and 3 rings that is 32 + 24 = 56 lines, each stored as a separate primitive.
void CCollideScene::DebugAddWireSphere(const Coord3f& c, float r, int slices, int rings, uint32_t colour,
                                       float duration) {
    ASSERT(rings >= 1);
    ASSERT(slices >= 2);
    if (!m_debug)
        return;
    const float pi = 3.14159265f;
    // Theta is measured down from the +z axis and phi turns around it.
    const auto at = [&](float theta, float phi) {
        return Coord3f{c.x + r * std::sin(theta) * std::sin(phi), c.y + r * std::sin(theta) * std::cos(phi),
                       c.z + r * std::cos(theta)};
    };
    // Meridians from the top point down through every ring to the bottom.
    for (int g = 0; g < 2 * slices; ++g) {
        const float phi = static_cast<float>(g) * pi / static_cast<float>(slices);
        Coord3f previous = {c.x, c.y, c.z + r};
        for (int i = 1; i <= rings + 1; ++i) {
            // The step at i = rings + 1 has theta = pi, the bottom point. With 3 rings the stops
            // are 45, 90, 135 and 180 degrees.
            const Coord3f next = at(static_cast<float>(i) * pi / static_cast<float>(rings + 1), phi);
            DebugAddLine(previous, next, colour, duration);
            previous = next;
        }
    }
    // Closed parallels, one per ring.
    for (int j = 1; j <= rings; ++j) {
        const float theta = static_cast<float>(j) * pi / static_cast<float>(rings + 1);
        Coord3f previous = at(theta, 0);
        // The last step has phi = 2 pi, which is the starting point again and closes the ring.
        for (int i = 1; i <= 2 * slices; ++i) {
            const Coord3f next = at(theta, static_cast<float>(i) * pi / static_cast<float>(slices));
            DebugAddLine(previous, next, colour, duration);
            previous = next;
        }
    }
}
