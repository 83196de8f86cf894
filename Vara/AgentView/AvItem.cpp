/*
 * Builds, places and tears down the view of an item lying in the world. AvItemCreate checks the
 * agent id, then the constructor files the view with the manager, loads and lays down the model,
 * starts the idle animation and the world effect, and registers for notifications last. The model
 * and the effect get their transform once, at construction; the getters read position and angles
 * from the item source each time they are asked. The source must outlive the view, because the
 * destructor still unregisters from it.
 */
#include "Vara/AgentView/AvItem.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgTypes.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvObjectSelection.h"
#include "Vara/AgentView/AvUtil.h"

namespace AgentView {

namespace {

// The forward vector of the item's yaw.
Coord3f ItemForward(IAvItemSource* item) {
    float angles[3];
    item->GetEulerAngles(angles);
    // A yaw that is not finite counts as 0, or its sine and cosine would spread NaN through the
    // ground matrix. Yaw 0 faces (0, 1, 0); a quarter turn faces (-1, 0, 0).
    const float yaw = std::isfinite(angles[2]) ? angles[2] : 0.0f;
    return {-std::sin(yaw), std::cos(yaw), 0.0f};
}

}  // namespace

CAvItem* AvItemCreate(IAvItemSource* item) {
    const uint32_t id = item->GetAgentId();
    DATA_CHECK(id < AGENT_ID_COUNT, nullptr, "item agent %u past %u: no view", id, AGENT_ID_COUNT);
    // Tested before the view is built, because the constructor files itself under this id straight
    // away.
    DATA_CHECK(!AgentViewContextGet()->GetManager().GetById(id), nullptr, "item agent %u has a view already: no view",
               id);
    return MemNew<CAvItem>(MemCategoryGetAgentView(), item);
}

CAvItem::CAvItem(IAvItemSource* item) : m_item(item), m_agentId(item->GetAgentId()) {
    AgentViewContextGet()->GetManager().Add(this);
    const char16_t* file = m_item->GetModelFile();
    if (!file || !file[0]) {
        const char16_t* name = m_item->GetName();
        LogPrintf(LOG_ERROR, u"No model file for item agent %s.", name ? name : u"");
    } else if (IAvModelMaker* maker = AvModelMaker()) {
        m_model.Adopt(maker->CreateFromFile(file, AVITEM_MODEL_LOAD_FLAGS));
        if (m_model) {
            m_model->AddFlags(0x1);
            // LayOnGround uses m_model without a test, so it may run only once a model has been
            // made.
            LayOnGround();
            AvAnimPlay idle;
            idle.token = AVITEM_ANIM_IDLE;
            idle.offset = m_item->GetIdleStart();
            m_model->PlayAnimation(0, idle);
        }
    }
    if (m_item->WantsWorldEffect())
        StartWorldEffect();
    m_item->RegisterNotify(this);
}

CAvItem::~CAvItem() {
    // The handle can outlast its effect, so it is asked for life before it is stopped.
    if (m_effect && AvEffects()->IsAlive(m_effect))
        AvEffects()->Stop(m_effect, 0);
    m_effect = 0;
    CAvManager& manager = AgentViewContextGet()->GetManager();
    // Another view may be filed under this id by now; only the view's own entry is taken out.
    if (manager.GetById(m_agentId) == this)
        manager.Remove(this);
    m_item->UnregisterNotify(this);
    // The selection marks are released while the model they were put on is still held; the model
    // goes after them.
    AvReleaseObjectSelection(m_selection, m_model.Get());
    m_model.Reset();
}

void CAvItem::Advance(float, const float[3]) { AvUpdateObjectSelection(m_selection, *this, m_model.Get()); }

const char16_t* CAvItem::GetName() const {
    const char16_t* name = m_item->GetName();
    return name ? name : u"";
}

void CAvItem::GetFacing(float out[3]) const {
    const Coord3f f = ItemForward(m_item);
    out[0] = f.x, out[1] = f.y, out[2] = f.z;
}

float CAvItem::GetYaw() const {
    float angles[3];
    m_item->GetEulerAngles(angles);
    return angles[2];
}

void CAvItem::GetAttachPosition(SectionPoint* out) const {
    m_item->GetPosition(out);
    // z grows downward: the top of the item is its height above.
    out->z -= m_item->GetHeight();
}

// Adds a reference for the caller, who has to give it back, for example by adopting the pointer in
// a CAvModelRef. Null without a model.
IAvModel* CAvItem::GetModel() const {
    if (m_model)
        m_model->AddRef();
    return m_model.Get();
}

void CAvItem::GetTransform(Matrix43* out, float scale) const {
    SectionPoint p;
    m_item->GetPosition(&p);
    float angles[3];
    m_item->GetEulerAngles(angles);
    // Said once, not every time the transform is asked for while it stays bad.
    const bool valid = AvUtilMatrixFromAngles(out, {p.x, p.y, p.z}, {angles[0], angles[1], angles[2]});
    if (!valid && !m_matrixReported)
        LogPrintfA(LOG_ERROR, "Item has invalid matrix: p(%f, %f, %f) e(%f, %f, %f)", p.x, p.y, p.z, angles[0],
                   angles[1], angles[2]);
    m_matrixReported = !valid;
    for (auto& row : out->m)
        for (int c = 0; c < 3; ++c)
            row[c] *= scale;
}

void CAvItem::LayOnGround() {
    SectionPoint p;
    m_item->GetPosition(&p);
    const Coord3f position{p.x, p.y, p.z};
    const Coord3f forward = ItemForward(m_item);
    Matrix43 m;
    AvRayHit hit;
    bool tilted = false;
    // z grows downward, so the ray starts above the item and ends below it: an item at z 100 is
    // tested from 64 to 136.
    if (AvCollide()->RayCast({p.x, p.y, p.z - AVITEM_GROUND_REACH}, {p.x, p.y, p.z + AVITEM_GROUND_REACH},
                             AV_COLLIDE_MASK_EFFECTS, &hit)) {
        const Coord3f& n = hit.normal;
        // The cross product of facing and ground normal. On flat ground, with facing (0, 1, 0) and
        // normal (0, 0, -1), the side is (-1, 0, 0).
        Coord3f side{forward.y * n.z - forward.z * n.y, forward.z * n.x - forward.x * n.z,
                     forward.x * n.y - forward.y * n.x};
        const float nLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const float sLength = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
        // A normal along the facing gives no side: the item stands upright.
        if (std::isfinite(nLength) && std::isfinite(sLength) && nLength > 1e-6f && sLength > 1e-6f) {
            const Coord3f up{n.x / nLength, n.y / nLength, n.z / nLength};
            side = {side.x / sLength, side.y / sLength, side.z / sLength};
            // Uses the hit point, not the item's position, so the model also moves up or down onto
            // the ground.
            AvUtilMatrixFromUpSide(&m, hit.point, up, side);
            tilted = true;
        }
    }
    if (!tilted)
        AvUtilMatrixFromForward(&m, position, forward);
    m_model->SetTransform(m, AvUtilSectionNumber(p.section));
}

// Without a definition, or when the effect cannot be created, m_effect stays 0 and the destructor
// has nothing to stop.
void CAvItem::StartWorldEffect() {
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->FindDef(AVITEM_WORLD_EFFECT);
    if (!def)
        return;
    m_effect = effects->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, AV_EFFECT_CREATE_KEPT, m_agentId, 0, 1.0f, 0);
    if (!m_effect)
        return;
    Matrix43 m;
    // The effect takes the item's own position and angles, not the tilted ground matrix that
    // LayOnGround gave the model.
    GetTransform(&m, 1.0f);
    SectionPoint p;
    m_item->GetPosition(&p);
    effects->SetTransform(m_effect, m, AvUtilSectionNumber(p.section), 1.0f);
}

void CAvItem::OnItemEmblem(const Guid& guild) {
    // Items without a model have nothing to show the emblem on.
    if (m_model)
        m_item->ApplyEmblemWhenLoaded(guild, m_model.Get());
}

}  // namespace AgentView
