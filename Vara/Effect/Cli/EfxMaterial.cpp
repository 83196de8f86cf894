#include "Vara/Effect/Cli/EfxMaterial.h"

#include "Core/Basics/Math.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

constexpr float INSTANT_SECONDS = 1e-6f;

const EffectMaterialData s_emptyMaterial;

const EffectMaterialData& MaterialDataOf(const EffectDef* def) {
    const EffectMaterialData* data = def ? def->Data<EffectMaterialData>() : nullptr;
    return data ? *data : s_emptyMaterial;
}

// Which effect owns each model's colour (a weak reference: an owner that
// went no longer counts).
TDictionary<const void*, CEffectRef>& ColourOwners() {
    static TDictionary<const void*, CEffectRef> owners;
    return owners;
}

CEffect* MaterialMake(const EffectCreate& create) {
    return MemNew<CEffectMaterial>(MemCategoryGetEffects(), create);
}

const void* MaterialRead(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectMaterialData* data = table.Make<EffectMaterialData>();
    data->fadeInMs = EffectRecordU32(bytes, 0);
    data->fadeOutMs = EffectRecordU32(bytes, 4);
    data->startDelayMs = EffectRecordU32(bytes, 8);
    data->holdMs = EffectRecordU32(bytes, 12);
    data->flags = EffectRecordU32(bytes, 16);
    data->mode = EffectRecordU32(bytes, 20);
    const uint32_t colour = EffectRecordU32(bytes, 24);
    for (uint32_t i = 0; i < 4; ++i)
        data->colour[i] = static_cast<uint8_t>(colour >> (8 * i));
    data->priority = static_cast<int32_t>(EffectRecordU32(bytes, 28));
    data->blendMin = EffectRecordFloat(bytes, 32);
    data->blendMax = EffectRecordFloat(bytes, 36);
    return data;
}

}  // namespace

bool EffectMaterialBlend(uint32_t mode, const float c[4], float s, float m, float out[4]) {
    switch (mode) {
    case 0:
        for (int i = 0; i < 4; ++i)
            out[i] = c[i] * s * (1 - m);
        return true;
    case 1:
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        out[3] = c[3] * s * (1 - m);
        return true;
    case 3:
        for (int i = 0; i < 4; ++i) {
            const float scaled = (c[i] - 0.5f) * s + 0.5f;
            out[i] = scaled + (0.5f - scaled) * m;
        }
        return true;
    case 5:
        out[0] = 4 * c[0] - 2, out[1] = 4 * c[1] - 2, out[2] = 4 * c[2] - 2;
        out[3] = 4 * c[3] * (1 - m) - 2;
        return true;
    case 6:
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        out[3] = c[3] + (1 - c[3]) * m;
        return true;
    default:
        return false;
    }
}

CEffectMaterial::CEffectMaterial(const EffectCreate& create) : CEffect(create), m_timeScale(create.scale) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    const float fadeIn = static_cast<float>(data.fadeInMs) / 1000.0f;
    m_weight = fadeIn < INSTANT_SECONDS ? 1.0f : 0.0f;
    m_rate = fadeIn < INSTANT_SECONDS ? 0.0f : (1.0f - m_weight) / fadeIn;
}

CEffectMaterial::~CEffectMaterial() {
    if (m_model)
        m_model->Release();
}

int32_t CEffectMaterial::GetPriority() const { return MaterialDataOf(m_def).priority; }

bool CEffectMaterial::OwnsColour() const {
    const CEffectRef* owner = m_model ? ColourOwners().Get(m_model) : nullptr;
    return owner && owner->Get() == this;
}

void CEffectMaterial::Hold(AgentView::IAvModel* model) {
    if (model)
        model->AddRef();
    if (m_model)
        m_model->Release();
    m_model = model;
}

bool CEffectMaterial::OnAttach(const EffectAttach& attach, uint32_t) {
    // The base gives every attach a host.
    if (!m_host)
        return false;
    Hold(attach.target ? attach.target : m_host->GetHostModel());
    OnUpdate(0, Coord3f{0, 0, 0});
    return true;
}

void CEffectMaterial::OnHostModelEvent(AgentView::IAvModel* model) {
    OnDetach();
    Hold(model);
    OnUpdate(0, Coord3f{0, 0, 0});
}

void CEffectMaterial::StepWeight(float seconds) {
    m_weight += m_rate * seconds;
    if ((m_rate > 0 && m_weight > m_target) || (m_rate < 0 && m_weight < m_target))
        m_weight = m_target;
}

// The colour goes to the model when it is loaded and this effect may take
// it: nobody owns it, this effect does, or the owner's priority is not
// above this one's.
void CEffectMaterial::ApplyColour() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    if (!m_model || !m_model->IsLoaded() || data.mode == EFFECT_MATERIAL_MODE_FILE)
        return;
    const float colour[4] = {data.colour[0] / 255.0f, data.colour[1] / 255.0f, data.colour[2] / 255.0f,
                             data.colour[3] / 255.0f};
    const float amount = data.blendMin + (data.blendMax - data.blendMin) * m_weight;
    float value[4];
    if (!EffectMaterialBlend(data.mode, colour, m_context->GetMaterialBlendScale(), amount, value))
        return;
    CEffectRef* owner = ColourOwners().Get(m_model);
    CEffect* current = owner ? owner->Get() : nullptr;
    if (current && current != this && current->GetEffectDef()->type == EFFECT_DEF_TYPE_MATERIAL &&
        static_cast<CEffectMaterial*>(current)->GetPriority() > data.priority)
        return;
    if (current != this)
        ColourOwners().Add(m_model, CEffectRef(this));
    m_model->SetShaderConstant(EFFECT_MATERIAL_TOKEN_FIRST + data.mode, value);
}

void CEffectMaterial::OnUpdate(float seconds, const Coord3f&) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    m_elapsed += MathRoundToUnsigned(m_timeScale * seconds * 1000.0f);
    if (m_elapsed < data.startDelayMs)
        return;
    StepWeight(seconds);
    ApplyColour();
    if (!(m_flags & EFFECT_FLAG_NO_TIME_LIMIT) && uint64_t{m_elapsed} >= uint64_t{data.fadeInMs} + data.holdMs)
        Stop();
}

void CEffectMaterial::OnStop() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    const float fadeOut = static_cast<float>(data.fadeOutMs) / 1000.0f;
    m_weight = fadeOut < INSTANT_SECONDS ? 0.0f : 1.0f;
    m_target = 0.0f;
    m_rate = fadeOut < INSTANT_SECONDS ? 0.0f : -1.0f / fadeOut;
    m_elapsed = 0;
}

bool CEffectMaterial::OnUpdateStopping(float seconds, const Coord3f&) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    StepWeight(seconds);
    ApplyColour();
    m_elapsed += MathRoundToUnsigned(m_timeScale * seconds * 1000.0f);
    return m_elapsed >= data.fadeOutMs;
}

void CEffectMaterial::OnDetach() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    if (m_model && OwnsColour()) {
        const float zero[4] = {0, 0, 0, 0};
        if (data.mode != EFFECT_MATERIAL_MODE_FILE && data.mode != 4)
            m_model->SetShaderConstant(EFFECT_MATERIAL_TOKEN_FIRST + data.mode, zero);
        ColourOwners().Remove(m_model);
    }
    Hold(nullptr);
}

void CEffectMaterial::OnDestroy() {
    if (m_host)
        Detach();
    else
        OnDetach();
}

void EfxMaterialRegister() {
    EffectKind kind;
    kind.name = "material";
    kind.make = MaterialMake;
    kind.read = MaterialRead;
    kind.dataBytes = EFFECT_MATERIAL_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_MATERIAL, kind);
}

}  // namespace EffectClient
