/*
 * Gives characters their shadows in two ways: blobs from a fixed pool of quads, and real-time
 * shadows for the nearest few in up to four slots. Advance drives both in a fixed order: refresh
 * some distances, sort the casters, fade the blobs, then fade, assign and draw the slots. Blobs
 * and slots take the sorted list as their ranking, so sorting has to come first. Casters register
 * on construction and unregister on destruction. The manager owns a record for each caster, and
 * slots point to those records without owning them.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharLod.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

namespace {

constexpr uint32_t BLOB_TEXTURE_FILE = 198744;
constexpr uint32_t BLOB_MATERIAL_FILE = 198743;
constexpr uint32_t BLOB_COLOR_TOKEN = 0x594485DCu;
constexpr uint32_t SHADOW_FADE_TOKEN = 0x8D43A284u;
constexpr uint32_t SHADOW_MAP_TOKEN = 0x60DCCD5Eu;

// Borrowed, not owned; while it is null the slots still fade but nothing is drawn.
IAvShadowPass* s_pass = nullptr;

// The light's angles to the camera: above the view and to its side.
constexpr float LIGHT_ELEVATION = 30.0f * 3.14159265358979f / 180.0f;
constexpr float LIGHT_SIDE = 40.0f * 3.14159265358979f / 180.0f;
// Casters within 3072 units of the camera get a blob.
constexpr float BLOB_NEAR_SQ = 9437184.0f;
// A camera move of more than sqrt(3072) units sorts the casters anew.
constexpr float CAMERA_MOVE_SQ = 3072.0f;
// The values as read below: 1 gives blobs alone, 2 one real-time slot, 3 or 4 four slots. From 2
// up, blobs are left to casters far enough out.
constexpr uint32_t MAP_PREF_SHADOWS = 4;

bool FadeDone(float value, float target) { return std::fabs(value - target) < 0.01f; }

// Runs one step through a temporary AvFade; the velocity is handed back so that the next call
// continues the motion.
void StepValue(float* value, float* velocity, float target, float smoothTime, float dt) {
    AvFade fade{smoothTime, *value, target, *velocity};
    AvFadeStep(&fade, dt);
    *value = fade.value;
    *velocity = fade.velocity;
}

}  // namespace

void AvSetShadowPass(IAvShadowPass* pass) { s_pass = pass; }

// Fails and leaves out untouched when eye and target coincide or up is parallel to the view, since
// both cases would divide by 0.
bool AvShadowLightDirection(const float eye[3], const float target[3], const float up[3], float out[3]) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    float side[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const float sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    if (!(fl > 0.0f) || !(sl > 0.0f) || !std::isfinite(fl) || !std::isfinite(sl))
        return false;
    // The weights are about 0.663 for side, 0.557 for forward and 0.5 for up. Their squares add up
    // to 1, so out has unit length when up is a unit vector at right angles to the view.
    const float cs = std::cos(LIGHT_SIDE) * std::cos(LIGHT_ELEVATION);
    const float ss = std::sin(LIGHT_SIDE) * std::cos(LIGHT_ELEVATION);
    const float se = std::sin(LIGHT_ELEVATION);
    for (int i = 0; i < 3; ++i)
        out[i] = -(side[i] / sl * -cs + up[i] * se + f[i] / fl * ss);
    return true;
}

CAvShadowCaster::CAvShadowCaster(CAvCharacter* owner) : m_owner(owner) {
    AgentViewContextGet()->GetShadowManager().AddCaster(this);
}

CAvShadowCaster::~CAvShadowCaster() { AgentViewContextGet()->GetShadowManager().RemoveCaster(this); }

void CAvShadowCaster::GetPosition(float out[3]) const { m_owner->GetAgentPosition(out); }

void CAvShadowCaster::Update(float dt) {
    (void)dt;
    // The blob belongs to the manager's pool: this moves and scales it, while the manager fades
    // it.
    if (!m_blob)
        return;
    float at[3];
    GetPosition(at);
    const IAgent* agent = m_owner->GetAgent();
    const float radius = agent ? agent->GetRadius() : 1.0f;
    Matrix43 transform{};
    for (int i = 0; i < 3; ++i) {
        transform.m[i][i] = radius;
        transform.m[i][3] = at[i];
    }
    m_blob->SetTransform(transform, 0);
}

CAvShadowManager::~CAvShadowManager() {
    for (AvShadowCasterRecord* record : m_casters)
        MemDelete(record);
    m_casters.Clear();
    for (PoolEntry& entry : m_pool)
        if (entry.model) {
            entry.model->Release();
            entry.model = nullptr;
        }
}

void CAvShadowManager::Clear() {
    // The order matters: slots and casters let go before the quads are released, and ReleaseBlob
    // still needs the quad to hide it. Casters stay registered in state 0 and can get new blobs
    // later.
    for (AvShadowSlot& slot : m_slots)
        ClearSlot(&slot);
    for (AvShadowCasterRecord* record : m_casters) {
        if (record->poolEntry != AV_SHADOW_NO_ENTRY) {
            ReleaseBlob(record->poolEntry);
            record->poolEntry = AV_SHADOW_NO_ENTRY;
        }
        record->caster->SetBlob(nullptr);
        record->state = 0;
    }
    for (PoolEntry& entry : m_pool)
        if (entry.model) {
            entry.model->Release();
            entry.model = nullptr;
        }
}

void CAvShadowManager::AddCaster(CAvShadowCaster* caster) {
    if (!m_casters.Chunk())
        m_casters.SetChunk(64);
    // FLT_MAX sorts a new caster last until its first refresh. The -1 lies outside the 0 to 1
    // range of the fade, so the first Advance that finds a shown model writes the constant.
    auto* record = MemNew<AvShadowCasterRecord>(MemCategoryGetAgentView());
    *record = {caster, FLT_MAX, 0, AV_SHADOW_NO_ENTRY, {0, 0, 0}, -1.0f};
    m_casters.Add(record);
}

unsigned CAvShadowManager::FindCaster(const CAvShadowCaster* caster) const {
    for (unsigned i = 0; i < m_casters.Count(); ++i)
        if (m_casters[i]->caster == caster)
            return i;
    return 0xFFFFFFFFu;
}

void CAvShadowManager::RemoveCaster(CAvShadowCaster* caster) {
    const unsigned index = FindCaster(caster);
    ASSERT(index != 0xFFFFFFFFu);
    AvShadowCasterRecord* record = m_casters[index];
    // Slots hold raw record pointers, so they are cleared before the record is deleted. ClearSlot
    // asks the owner for its shown model, so the owner's model component must still be alive here.
    for (AvShadowSlot& slot : m_slots)
        if (slot.record == record)
            ClearSlot(&slot);
    if (record->poolEntry != AV_SHADOW_NO_ENTRY)
        ReleaseBlob(record->poolEntry);
    m_casters.RemoveAt(index);
    MemDelete(record);
}

uint32_t CAvShadowManager::AcquireBlob() {
    ASSERT(m_modelsFree > 0);
    for (uint32_t i = 0; i < AV_SHADOW_BLOBS; ++i) {
        PoolEntry& entry = m_pool[i];
        if (entry.used)
            continue;
        // Quads are made on first use and kept for reuse. If none can be made, the entry is still
        // handed out with a null model, and its next acquire tries again.
        if (!entry.model) {
            if (IAvModelMaker* maker = AvModelMaker())
                entry.model = maker->CreateQuad(BLOB_TEXTURE_FILE, BLOB_MATERIAL_FILE);
            if (entry.model) {
                const float white[4] = {1, 1, 1, 1};
                entry.model->SetShaderConstant(BLOB_COLOR_TOKEN, white);
            }
        }
        if (entry.model)
            entry.model->SetHidden(false);
        entry.used = true;
        --m_modelsFree;
        return i;
    }
    ASSERT(false);
    return AV_SHADOW_NO_ENTRY;
}

void CAvShadowManager::ReleaseBlob(uint32_t index) {
    PoolEntry& entry = m_pool[index];
    ASSERT(entry.used);
    if (entry.model)
        entry.model->SetHidden(true);
    entry.used = false;
    entry.value = entry.target = entry.velocity = 0.0f;
    ++m_modelsFree;
}

void CAvShadowManager::RefreshDistances() {
    const unsigned n = m_casters.Count();
    if (!n)
        return;
    // A tenth of the casters per call, rounded up: 25 casters give 3, so a full round takes 9
    // calls. The cursor carries on where it stopped, and the modulo keeps it valid when casters
    // come and go.
    const unsigned count = (n + 9) / 10;
    for (unsigned k = 0; k < count; ++k) {
        AvShadowCasterRecord* record = m_casters[m_cursor % n];
        ++m_cursor;
        record->caster->GetPosition(record->position);
        const float dx = record->position[0] - m_camera[0], dy = record->position[1] - m_camera[1],
                    dz = record->position[2] - m_camera[2];
        record->distanceSq = dx * dx + dy * dy + dz * dz;
    }
}

void CAvShadowManager::SortCasters(bool full) {
    auto nearer = [](const AvShadowCasterRecord* a, const AvShadowCasterRecord* b) {
        return a->distanceSq < b->distanceSq;
    };
    if (full) {
        std::sort(m_casters.begin(), m_casters.end(), nearer);
        return;
    }
    // One pass of neighbour swaps: distances 5, 3, 4, 1 become 3, 4, 1, 5. A near caster moves up
    // a single place per call, so the order can lag until later calls or a full sort.
    for (unsigned i = 1; i < m_casters.Count(); ++i)
        if (nearer(m_casters[i], m_casters[i - 1]))
            std::swap(m_casters[i], m_casters[i - 1]);
}

void CAvShadowManager::FadeBlob(AvShadowCasterRecord* record, float dt) {
    PoolEntry& entry = m_pool[record->poolEntry];
    StepValue(&entry.value, &entry.velocity, entry.target, entry.smoothTime, dt);
    if (entry.model) {
        // Quantised to steps of 1/128: 0.5 gives b = 127, then floor(63.75) = 63 and a fade of
        // 63/128. A value that swings below 0 counts as 0.
        const int b = static_cast<int>(std::max(entry.value, 0.0f) * 255.0f);
        const float level = std::floor(128.0f * static_cast<float>(b) / 255.0f);
        entry.model->SetFade(level / 128.0f);
    }
}

// States: 0 no blob, 1 fading in, 2 full, 3 fading out. A pool entry is held in states 1 to 3.
void CAvShadowManager::AdvanceBlobs(float dt) {
    IAvHooks* hooks = AvHooks();
    const uint32_t pref = hooks->GetMapPref(MAP_PREF_SHADOWS);
    const float range = hooks->GetMapShadowRange();
    uint32_t starved = 0, handled = 0;
    for (unsigned i = 0; i < m_casters.Count() && handled < AV_SHADOW_BLOBS; ++i) {
        AvShadowCasterRecord* record = m_casters[i];
        // From pref 2 up, a blob needs a distance beyond about 0.894 of the range: with range
        // 1000, distanceSq must exceed 800000.
        const bool visible = pref == 1 || (pref >= 2 && record->distanceSq > 0.8f * range * range);
        const bool near = record->distanceSq <= BLOB_NEAR_SQ;
        // starved counts the casters earlier in this walk that found the pool empty. Once there is
        // one, casters ranked past the pool size may not take a blob and begin to give theirs up.
        const bool allowed = i < AV_SHADOW_BLOBS || starved == 0;
        const bool giveUp = (visible && !near) || (i >= AV_SHADOW_BLOBS && starved > 0);
        const uint32_t before = record->state;
        switch (record->state) {
        case 0:
            if (visible && near && allowed) {
                if (m_modelsFree > 0) {
                    record->state = 1;
                    record->poolEntry = AcquireBlob();
                    PoolEntry& entry = m_pool[record->poolEntry];
                    entry.value = entry.velocity = 0.0f;
                    entry.target = 1.0f;
                    record->caster->SetBlob(entry.model);
                } else {
                    ++starved;
                }
            }
            break;
        case 1: {
            PoolEntry& entry = m_pool[record->poolEntry];
            if (giveUp) {
                record->state = 3;
                entry.target = 0.0f;
            } else if (FadeDone(entry.value, entry.target)) {
                record->state = 2;
                entry.value = entry.target = 1.0f;
                entry.velocity = 0.0f;
            } else {
                FadeBlob(record, dt);
            }
            break;
        }
        case 2:
            // giveUp covers casters that are too far or outranked; !visible adds those inside the
            // real-time range and a pref of 0.
            if (giveUp || !visible) {
                record->state = 3;
                m_pool[record->poolEntry].target = 0.0f;
            }
            break;
        case 3: {
            PoolEntry& entry = m_pool[record->poolEntry];
            // Turns back from the current value with the same pool entry, so the blob does not
            // jump.
            if (visible && near && allowed) {
                record->state = 1;
                entry.target = 1.0f;
            } else if (FadeDone(entry.value, entry.target)) {
                record->state = 0;
                // The caster must forget the quad, or its Update would go on moving one that
                // another caster may have taken.
                record->caster->SetBlob(nullptr);
                ReleaseBlob(record->poolEntry);
                record->poolEntry = AV_SHADOW_NO_ENTRY;
            } else {
                FadeBlob(record, dt);
            }
            break;
        }
        default:
            ASSERT(false);
        }
        // Counts casters that hold a blob or let one go in this call. The others cost nothing, so
        // the walk goes on past them.
        if (record->state != 0 || record->state != before)
            ++handled;
    }
}

// Zeroes the constant on the shown model before the slot forgets it, since afterwards nothing
// links the two.
void CAvShadowManager::ClearSlot(AvShadowSlot* slot) {
    if (slot->record) {
        if (IAvModel* model = slot->record->caster->GetOwner()->GetModelComponent().GetShownModel()) {
            const float zero[4] = {0, 0, 0, 0};
            model->SetShaderConstant(SHADOW_MAP_TOKEN, zero);
        }
    }
    *slot = AvShadowSlot{};
}

void CAvShadowManager::GetSlotRect(uint32_t slotsInUse, unsigned slot, float out[4]) {
    if (slotsInUse <= 1) {
        out[0] = out[1] = 0.0f;
        out[2] = out[3] = 1.0f;
        return;
    }
    // Bit 0 picks the half in x and bit 1 the half in y: slot 2 gets {0, 0.5, 0.5, 1}.
    out[0] = (slot & 1) ? 0.5f : 0.0f;
    out[1] = (slot & 2) ? 0.5f : 0.0f;
    out[2] = out[0] + 0.5f;
    out[3] = out[1] + 0.5f;
}

void CAvShadowManager::AdvanceRealTime(float dt) {
    const uint32_t pref = AvHooks()->GetMapPref(MAP_PREF_SHADOWS);
    m_slotsInUse = pref == 2 ? 1 : ((pref == 3 || pref == 4) ? 4 : 0);
    // When the pref drops from 3 to 2, slots 1 to 3 are emptied at once, without a fade.
    for (unsigned s = m_slotsInUse; s < AV_SHADOW_SLOTS; ++s)
        ClearSlot(&m_slots[s]);
    if (!m_slotsInUse)
        return;
    for (unsigned s = 0; s < m_slotsInUse; ++s) {
        AvShadowSlot& slot = m_slots[s];
        if (slot.state != 1 && slot.state != 3)
            continue;
        StepValue(&slot.value, &slot.velocity, slot.target, slot.smoothTime, dt);
        if (FadeDone(slot.value, slot.target)) {
            if (slot.state == 1) {
                slot.state = 2;
                slot.value = 1.0f;
                slot.velocity = 0.0f;
            } else {
                // Emptied before the assignment loop below, so a nearer caster can take the slot
                // in this same call.
                slot = AvShadowSlot{};
            }
        }
    }
    // The casters are in distance order already: the first ones are the
    // nearest.
    for (unsigned c = 0; c < m_slotsInUse && c < m_casters.Count(); ++c) {
        AvShadowCasterRecord* record = m_casters[c];
        AvShadowSlot* holder = nullptr;
        AvShadowSlot* free = nullptr;
        AvShadowSlot* farthest = nullptr;
        for (unsigned s = 0; s < m_slotsInUse; ++s) {
            AvShadowSlot& slot = m_slots[s];
            if (slot.record == record)
                holder = &slot;
            else if (!slot.record && !free)
                free = &slot;
            else if (slot.record && (!farthest || slot.record->distanceSq > farthest->record->distanceSq))
                farthest = &slot;
        }
        if (holder) {
            if (holder->state == 3) {
                holder->state = 1;
                holder->target = 1.0f;
            }
        } else if (free) {
            free->record = record;
            free->state = 1;
            free->value = free->velocity = 0.0f;
            free->target = 1.0f;
        } else if (farthest && farthest->record->distanceSq > record->distanceSq && farthest->state != 3) {
            // The slot is not taken over yet: it fades out first and becomes free in a later call.
            // One call starts at most one such fade, and none while the farthest holder is already
            // leaving.
            farthest->state = 3;
            farthest->target = 0.0f;
        }
    }
    DrawRealTime();
}

void CAvShadowManager::DrawRealTime() {
    float eye[3], target[3], up[3], light[3];
    // GetCameraFrame has to come before the light, which is worked out from the eye, target and up
    // it fills.
    const bool draw = s_pass && AvHooks()->GetCameraFrame(eye, target, up) &&
                      AvShadowLightDirection(eye, target, up, light);
    IAvModel* models[AV_SHADOW_SLOTS] = {};
    for (unsigned s = 0; s < m_slotsInUse; ++s) {
        if (m_slots[s].record)
            models[s] = m_slots[s].record->caster->GetOwner()->GetModelComponent().GetShownModel();
        // The models the pass draws carry its render flag while it runs.
        if (draw && models[s])
            models[s]->AddRenderFlags(AV_RENDER_FLAG_SHADOW_CASTER);
    }
    if (draw)
        s_pass->Begin(light);
    for (unsigned s = 0; s < m_slotsInUse; ++s) {
        if (!models[s])
            continue;
        const AvShadowSlot& slot = m_slots[s];
        // Set even when nothing is drawn, so the model's constant keeps following the fade.
        const float value[4] = {slot.value, slot.value, slot.value, slot.value};
        models[s]->SetShaderConstant(SHADOW_MAP_TOKEN, value);
        if (draw) {
            float rect[4];
            GetSlotRect(m_slotsInUse, s, rect);
            s_pass->Draw(s, rect, models[s]);
        }
    }
    if (!draw)
        return;
    s_pass->End();
    for (IAvModel* model : models)
        if (model)
            model->RemoveRenderFlags(AV_RENDER_FLAG_SHADOW_CASTER);
}

void CAvShadowManager::Advance(float dt) {
    float camera[3];
    AvGetCameraPoint(camera);
    RefreshDistances();
    // Measures the move since the last call, so m_camera may be overwritten only after this.
    const float dx = camera[0] - m_camera[0], dy = camera[1] - m_camera[1], dz = camera[2] - m_camera[2];
    SortCasters(dx * dx + dy * dy + dz * dz > CAMERA_MOVE_SQ);
    m_camera[0] = camera[0];
    m_camera[1] = camera[1];
    m_camera[2] = camera[2];
    AdvanceBlobs(dt);
    float base = 0.0f;
    if (AvHooks()->GetShadowLevel() >= 3) {
        base = 1.5f;
        AdvanceRealTime(dt);
    } else {
        m_slotsInUse = 0;
    }
    for (AvShadowCasterRecord* record : m_casters) {
        IAvModel* model = record->caster->GetOwner()->GetModelComponent().GetShownModel();
        if (!model)
            continue;
        float distances[2];
        model->GetFadeDistances(distances);
        const float r = distances[0];
        // Falls off with the squared distance: r 1000 and distance 500 give 1 - 0.25 = 0.75, which
        // a base of 1.5 turns into 1.125. From r outwards it is 0.
        float f = r > 0.0f ? 1.0f - record->distanceSq / (r * r) : 0.0f;
        if (f < 0.0f)
            f = 0.0f;
        if (f != record->lastFade) {
            const float value[4] = {base * f, base * f, base * f, base * f};
            model->SetShaderConstant(SHADOW_FADE_TOKEN, value);
            record->lastFade = f;
        }
    }
}

}  // namespace AgentView
