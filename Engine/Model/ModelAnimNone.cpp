// Model interface operations of animation playback, layers and the animate
// pass, answered as a model that plays nothing: no control is ever made,
// and nothing needs animating.

#include "Engine/Model/ModelInt.h"

void CModel::Animate(float, uint32_t) {}
bool CModel::AnimateIsNeeded(uint64_t, bool) const { return false; }
void CModel::SetAnimationRate(float) {}
float CModel::GetAnimationRate() const { return 1.0f; }
void CModel::SetRandomRate(float) {}
float CModel::GetRandomRate() const { return 0.0f; }
void CModel::SetSnapFade(bool) {}
bool CModel::GetSnapFade() const { return false; }
bool CModel::AddAnimationBank(const char16_t*, uint64_t) { return false; }
bool CModel::AddAnimationBank(CModelFile*, uint64_t) { return false; }
void CModel::AddDefaultAnimationBanks() {}
uint32_t CModel::PlayAnimation(const ModelAnimPlayDesc&) { return 0; }
uint32_t CModel::PlayAnimation(uint64_t, uint32_t, uint32_t) { return 0; }
uint32_t CModel::PlayAnimation(uint64_t, uint32_t, float) { return 0; }
uint32_t CModel::PlayAnimations(uint32_t, const ModelAnimPlayDesc*) { return 0; }
uint32_t CModel::PlayAnimations(uint32_t, const uint64_t*, uint32_t, uint32_t) { return 0; }
uint32_t CModel::PlayAnimations(uint32_t, const uint64_t*, uint32_t, float) { return 0; }
void CModel::FadeOutLayer(uint32_t, float) {}
void CModel::FinishLayer(uint32_t, float) {}
void CModel::FadeOutAllLayers(float) {}
void CModel::FinishAllLayers(float) {}
void CModel::SetLayerBoneMask(uint32_t, uint64_t) {}
void CModel::ClearLayerTrackMask(uint32_t) {}
float CModel::GetLayerWeight(uint32_t) const { return 0.0f; }
void CModel::SetLayerWeight(uint32_t, float) {}
bool CModel::HasControls() const { return false; }
bool CModel::IsControlAlive(uint32_t) const { return false; }
bool CModel::IsControlAlive(uint32_t, IModelAnimControl** control) const {
    *control = nullptr;
    return false;
}
void CModel::GetControls(TArray<uint32_t>* controlIds) const { controlIds->Clear(); }
void CModel::GetControls(uint64_t, TArray<uint32_t>* controlIds) const { controlIds->Clear(); }
void CModel::GetLayerControls(uint32_t, TArray<uint32_t>* controlIds) const { controlIds->Clear(); }
void CModel::GetLayerIds(TArray<uint32_t>* layers) const { layers->Clear(); }
bool CModel::HasMirrorSpec() const { return m_mirrorSpec != nullptr; }
void CModel::SetMirrored(bool) {}
void CModel::SetClothFlag(uint32_t) {}
void CModel::ClearClothFlag(uint32_t) {}
bool CModel::RemoveAnimationBank(uint64_t) { return false; }
void CModel::SetWorldBoneMatrix(int32_t, const Matrix43&) {}
