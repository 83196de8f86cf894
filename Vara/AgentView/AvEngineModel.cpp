#include "Vara/AgentView/AvEngineModel.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Model.h"

namespace AgentView {

CAvEngineModel::~CAvEngineModel() {
    if (m_model)
        m_model->Release();
}

void CAvEngineModel::Release() {
    if (--m_refs == 0)
        MemDelete(this);
}

bool CAvEngineModel::IsLoaded() { return m_model->IsLoaded(); }

void CAvEngineModel::SetHidden(bool hidden) { m_model->SetVisible(!hidden); }

void CAvEngineModel::SetFade(float opacity) { m_model->SetAlpha(opacity, 0, true); }

void CAvEngineModel::SetTransform(const Matrix43& transform, uint32_t section) {
    m_section = section;
    m_model->SetTransform(&transform.m[0][0]);
}

void CAvEngineModel::SetShaderConstant(uint32_t token, const float value[4]) {
    m_model->SetMaterialConstant(token, value, false);
}

void CAvEngineModel::UpdateForCamera(const float camera[3], float factor) {
    m_model->UpdateLod({camera[0], camera[1], camera[2]}, factor);
}

void CAvEngineModel::AddRenderFlags(uint32_t flags) { m_model->AddHighlight(flags, true); }

void CAvEngineModel::RemoveRenderFlags(uint32_t flags) { m_model->ClearHighlight(flags, true); }

void CAvEngineModel::GetFadeDistances(float out[2]) { m_model->GetLodDistances(&out[0], &out[1]); }

int32_t CAvEngineModel::FindBone(uint64_t token) { return m_model->GetBoneIndexByToken(token); }

bool CAvEngineModel::GetBonePosition(uint32_t bone, Coord3f* out) {
    return m_model->GetWorldBonePosition(static_cast<int32_t>(bone), out);
}

bool CAvEngineModel::GetWorldBoneMatrix(uint32_t bone, Matrix43* out) {
    return m_model->GetWorldBoneMatrix(static_cast<int32_t>(bone), out);
}

IAvModel* CAvEngineModelMaker::CreateFromFile(const char16_t* fileName, uint32_t loadFlags) {
    ModelCreateDesc desc{fileName, loadFlags};
    IModel* model = ModelCreateFromFile(desc);
    if (!model)
        return nullptr;
    return MemNew<CAvEngineModel>(MemCategoryGetAgentView(), model);
}

}  // namespace AgentView
