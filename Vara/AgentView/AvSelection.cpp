/*
 * Marks agents in focus with an outline and a ground circle. Update ranks interaction, hover,
 * target and highlight into one request, switches the models' render flags when the mode changes,
 * hands the colours to the hooks and then resets the request. The circle model is shared by all
 * effects and lives as long as one of them does. AdvanceCircle moves the common clock and decides
 * whether the circle shows, while the Update of the focused view places and tints it.
 */
#include "Vara/AgentView/AvSelection.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

namespace {

constexpr uint32_t CIRCLE_TEXTURE_FILE = AV_SELECTION_CIRCLE_TEXTURE_FILE;
constexpr uint32_t CIRCLE_MATERIAL_FILE = AV_SELECTION_CIRCLE_MATERIAL_FILE;
constexpr uint32_t CIRCLE_COLOR_TOKEN = AV_SELECTION_CIRCLE_COLOR_TOKEN;
constexpr float TWO_PI = 6.28318530718f;
// Also the last index of the two class tables, so a class out of range lands on a valid row.
constexpr uint32_t CLASS_NONE = 11;
constexpr uint32_t HIGHLIGHT_BITS = 0x1F;
constexpr float INTERIOR_BRIGHT = 1.55f;

struct Rgb {
    float r, g, b;
};

// The first set bit in this order picks the colour.
constexpr struct {
    uint32_t bit;
    Rgb color;
} HIGHLIGHT_COLORS[] = {
    {0x4, {0.76f, 0.0f, 0.0f}},         {0x8, {1.0f, 1.0f, 0.0f}},         {0x10, {1.0f, 0.0f, 0.0f}},
    {0x1, {0.024f, 0.851f, 0.682f}},    {0x2, {0.914f, 0.314f, 0.314f}},
};

// Indexed by colour class 0 to 11. CIRCLE_BY_CLASS has the same order, so a new class needs a row
// in both.
constexpr Rgb OUTLINE_BY_CLASS[12] = {
    {0.941f, 0.941f, 0.941f}, {1.0f, 0.0f, 1.0f},       {1.0f, 0.733f, 0.4f},     {0.125f, 0.6f, 0.949f},
    {0.024f, 0.851f, 0.682f}, {0.314f, 0.878f, 0.314f}, {0.314f, 0.878f, 0.314f}, {0.914f, 0.314f, 0.314f},
    {0.941f, 0.941f, 0.314f}, {0.941f, 0.941f, 0.941f}, {0.655f, 0.322f, 0.863f}, {0.941f, 0.941f, 0.941f},
};

constexpr Rgb CIRCLE_BY_CLASS[12] = {
    {0.941f, 0.941f, 0.941f}, {1.0f, 0.0f, 1.0f},       {1.0f, 0.733f, 0.4f},     {0.125f, 0.6f, 0.949f},
    {0.024f, 0.851f, 0.682f}, {0.157f, 0.722f, 0.157f}, {0.157f, 0.722f, 0.157f}, {0.9f, 0.15f, 0.15f},
    {0.945f, 0.945f, 0.1f},   {0.941f, 0.941f, 0.941f}, {0.655f, 0.322f, 0.863f}, {0.941f, 0.941f, 0.941f},
};

constexpr Rgb CIRCLE_REST = {0.9f, 0.15f, 0.15f};
// The ring's ground is looked for this far above and below the agent; the
// ring is drawn this far over it so the ground never covers it.
constexpr float CIRCLE_GROUND_REACH = 200.0f;
constexpr float CIRCLE_GROUND_LIFT = 2.0f;
// Where the ring's art lies, as a part of the square's half side.
constexpr float CIRCLE_RING_AT = 0.875f;
constexpr float CIRCLE_REST_ALPHA = 0.5f;

IAvModel* s_selectionCircleModel = nullptr;
unsigned s_liveComponents = 0;
float s_circleClock = 0.0f;

bool SameColor(const AvColor4& a, const AvColor4& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

constexpr AvColor4 COLOR_ONE = {1, 1, 1, 1};

void CreateCircle() {
    ASSERT(!s_selectionCircleModel);
    IAvModelMaker* maker = AvModelMaker();
    if (!maker)
        return;
    s_selectionCircleModel = maker->CreateQuad(CIRCLE_TEXTURE_FILE, CIRCLE_MATERIAL_FILE);
    if (s_selectionCircleModel) {
        const float white[4] = {1, 1, 1, 1};
        s_selectionCircleModel->SetShaderConstant(CIRCLE_COLOR_TOKEN, white);
    }
}

}  // namespace

CAvSelectionEffect::CAvSelectionEffect() {
    // Runs only when the count goes from 0 to 1: if there is no maker by then, the circle stays
    // missing until the count has fallen to 0 and risen again.
    if (s_liveComponents++ == 0)
        CreateCircle();
}

CAvSelectionEffect::~CAvSelectionEffect() {
    if (--s_liveComponents == 0 && s_selectionCircleModel) {
        s_selectionCircleModel->Release();
        s_selectionCircleModel = nullptr;
    }
}

IAvModel* CAvSelectionEffect::GetCircleModel() { return s_selectionCircleModel; }

float CAvSelectionEffect::GetCircleClock() { return s_circleClock; }

Matrix43 CAvSelectionEffect::CircleTransform(const float position[3], float size, float angle) {
    // The ground under the ring: four points on it, before and behind, left
    // and right of the agent, give the slope it lies on; where a ray finds
    // no ground the agent's own height stands in. Up is -z.
    const float x = position[0], y = position[1], z = position[2];
    // The ring lies inside the square: size 40 samples the ground 35 away from the centre.
    const float reach = size * CIRCLE_RING_AT;
    const float offsets[4][2] = {{reach, 0}, {-reach, 0}, {0, reach}, {0, -reach}};
    float heights[4];
    IAvCollide* collide = AvCollide();
    for (unsigned i = 0; i < 4; ++i) {
        const float px = x + offsets[i][0], py = y + offsets[i][1];
        AvRayHit hit;
        // The ray runs from 200 above to 200 below. A non-finite position skips the cast and falls
        // back to z, as a miss does.
        const bool found = std::isfinite(px) && std::isfinite(py) && std::isfinite(z) &&
                           collide->RayCast({px, py, z - CIRCLE_GROUND_REACH}, {px, py, z + CIRCLE_GROUND_REACH},
                                            AV_COLLIDE_MASK_GROUND, &hit) &&
                           std::isfinite(hit.point.z);
        heights[i] = found ? hit.point.z : z;
    }
    float slopeX = 0.0f, slopeY = 0.0f, ground = z;
    // Guards the division at size 0 and then keeps the agent's own height. With reach 35 and
    // heights 7 and -7 along x, slopeX is 14 / 70 = 0.2.
    if (reach > 0.0f) {
        slopeX = (heights[0] - heights[1]) / (2.0f * reach);
        slopeY = (heights[2] - heights[3]) / (2.0f * reach);
        ground = (heights[0] + heights[1] + heights[2] + heights[3]) / 4.0f;
    }
    // The slope enters only the z row, so the ring stays round when seen from straight above.
    const float c = std::cos(angle) * size, s = std::sin(angle) * size;
    // The turned square's x and y go on along the slope: its z follows them.
    return {{{c, -s, 0, x},
             {s, c, 0, y},
             {slopeX * c + slopeY * s, slopeY * c - slopeX * s, size, ground - CIRCLE_GROUND_LIFT}}};
}

float CAvSelectionEffect::CircleAngle(float clock, float radius) {
    // Larger agents turn slower: radius 36 takes 8 clock units per turn, radius 18 takes 4. At
    // clock 2, radius 36 gives 2 * TWO_PI / 8, a quarter turn. Radius 0 gives a still circle.
    const float turn = (radius / 36.0f) * 8.0f;
    return turn > 0.0f ? clock * TWO_PI / turn : 0.0f;
}

bool CAvSelectionEffect::IsCircleAgent(uint32_t agentId) {
    IAvHooks* hooks = AvHooks();
    // Interaction outranks selection: while one agent has the interaction, another that is
    // selected gets no circle. AdvanceCircle uses the same order and must stay in step, or the
    // model would be shown where no view places it.
    uint32_t circle = hooks->GetInteractionAgentId();
    if (!circle)
        circle = hooks->GetSelectedAgentId();
    return circle != 0 && circle == agentId;
}

void CAvSelectionEffect::AdvanceCircle(float dt) {
    // The clock is common to all effects, so this belongs once in a frame, not once per view, or
    // the ring turns too fast.
    s_circleClock += dt;
    if (!s_selectionCircleModel)
        return;
    IAvHooks* hooks = AvHooks();
    uint32_t circle = hooks->GetInteractionAgentId();
    if (!circle)
        circle = hooks->GetSelectedAgentId();
    const IAgent* agent = circle ? AgentGetOuter(circle) : nullptr;
    // Id 0, an agent that cannot be found and a non-character all hide the circle.
    const bool shown = agent && agent->GetCategory() == AGENT_CATEGORY_CHAR;
    s_selectionCircleModel->SetHidden(!shown);
}

void CAvSelectionEffect::ClearOutline(IAvModel* const* models, unsigned count) {
    // Leaves the applied bit set; ClearApplied drops it afterwards.
    if (!(m_flags & 0x1))
        return;
    for (unsigned i = 0; i < count; ++i)
        models[i]->RemoveRenderFlags(AV_RENDER_FLAG_OUTLINE | AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);
}

void CAvSelectionEffect::Update(const AvSelectionSubject& subject) {
    IAvHooks* hooks = AvHooks();
    if (!hooks->IsOutlineEnabled())
        return;
    const uint32_t agentId = subject.agentId;
    // Id 0 stands for no agent, so it must not match a hook that returns 0.
    const bool interaction = agentId && hooks->GetInteractionAgentId() == agentId;
    const bool hovered = agentId && hooks->GetHoveredAgentId() == agentId;
    const bool targeted = agentId && hooks->GetSelectedAgentId() == agentId;
    const uint32_t bits = subject.highlightBits & HIGHLIGHT_BITS;
    const bool highlighted = bits != 0;
    const uint32_t colorClass = subject.colorClass < 12 ? subject.colorClass : CLASS_NONE;

    bool request = true;
    bool seeThrough = false;
    float strength = 0.0f;
    // Interaction comes first, and a highlight forces the plain outline. The see-through mode is
    // left to hovered or targeted agents without a highlight.
    if (interaction) {
        strength = highlighted ? AV_OUTLINE_HOVER : AV_OUTLINE_INTERACTION;
    } else if ((hovered || targeted) && !highlighted) {
        seeThrough = true;
        // A target gets strength 0 even when hovered, so it needs the interior colour below to
        // count as a request.
        strength = (hovered && !targeted) ? AV_OUTLINE_HOVER : 0.0f;
    } else if (highlighted) {
        strength = AV_OUTLINE_HOVER;
    } else {
        request = false;
    }
    if (request) {
        Rgb color = OUTLINE_BY_CLASS[colorClass];
        // Bits 0x5 give the 0x4 colour, as that entry comes before 0x1 in the table.
        for (const auto& entry : HIGHLIGHT_COLORS)
            if (bits & entry.bit) {
                color = entry.color;
                break;
            }
        m_outlineColor = {color.r, color.g, color.b, strength};
        // Classes 7 to 9 brighten a plain target. A target of class 3 keeps interior 1 and
        // strength 0, so hasRequest is false and its outline comes off; class 7 gets 1.55 and
        // keeps it.
        if (highlighted || interaction || (targeted && colorClass >= 7 && colorClass <= 9))
            m_interiorColor = {INTERIOR_BRIGHT, INTERIOR_BRIGHT, INTERIOR_BRIGHT, 1.0f};
    }

    if (IsCircleAgent(agentId) && s_selectionCircleModel) {
        const float r = subject.radius;
        const float angle = CircleAngle(s_circleClock, r);
        const float p = 1.0f;
        const Rgb& cls = CIRCLE_BY_CLASS[colorClass];
        const float color[4] = {CIRCLE_REST.r + (cls.r - CIRCLE_REST.r) * p, CIRCLE_REST.g + (cls.g - CIRCLE_REST.g) * p,
                                CIRCLE_REST.b + (cls.b - CIRCLE_REST.b) * p,
                                CIRCLE_REST_ALPHA + (1.0f - CIRCLE_REST_ALPHA) * p};
        s_selectionCircleModel->SetShaderConstant(CIRCLE_COLOR_TOKEN, color);
        // With p at 1, radius 30 gives 30 + 10 = 40.
        const float size = r + (p * 0.5f + 0.5f) * 10.0f;
        s_selectionCircleModel->SetTransform(CircleTransform(subject.position, size, angle), 0);
    }

    const bool hasRequest = m_outlineColor.a > 0.0f || !SameColor(m_interiorColor, COLOR_ONE);
    m_lastOutline = {0, 0, 0, 0};
    m_lastInterior = COLOR_ONE;
    if (hasRequest || (m_flags & 0x1)) {
        if (!hasRequest) {
            for (unsigned i = 0; i < subject.modelCount; ++i)
                subject.models[i]->RemoveRenderFlags(AV_RENDER_FLAG_OUTLINE | AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);
            m_flags &= ~0x1u;
        } else {
            const bool wasSeeThrough = m_flags & 0x2;
            // Flags are touched on the first request and when the mode flips. A caller that swaps
            // its models has to call ClearApplied, or the new ones get no flag.
            if (!(m_flags & 0x1) || wasSeeThrough != seeThrough) {
                for (unsigned i = 0; i < subject.modelCount; ++i) {
                    IAvModel* model = subject.models[i];
                    model->RemoveRenderFlags(seeThrough ? AV_RENDER_FLAG_OUTLINE : AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);
                    model->AddRenderFlags(seeThrough ? AV_RENDER_FLAG_OUTLINE_SEE_THROUGH : AV_RENDER_FLAG_OUTLINE);
                }
                m_flags |= 0x1;
            }
            m_lastOutline = m_outlineColor;
            m_lastInterior = m_interiorColor;
            // Passes the address of r as the start of the colour, so the member order of AvColor4
            // matters; the outline's a is the strength.
            hooks->SetOutlineColors(seeThrough, &m_outlineColor.r, &m_interiorColor.r);
        }
        if (seeThrough)
            m_flags |= 0x2;
        else
            m_flags &= ~0x2u;
    }
    // A request lasts for one update: without this reset a view that lost its focus would keep its
    // outline.
    m_outlineColor = {0, 0, 0, 0};
    m_interiorColor = COLOR_ONE;
}

}  // namespace AgentView
