/*
 * Keeps one static pointer to the effect layer, not owned here and never null, so callers needn't
 * check.
 */
#include "Vara/AgentView/AvEffectHost.h"

namespace AgentView {

namespace {

class CInertEffects final : public IAvEffects {};

CInertEffects s_inertEffects;
IAvEffects* s_effects = &s_inertEffects;

}  // namespace

void AvSetEffects(IAvEffects* effects) { s_effects = effects ? effects : &s_inertEffects; }

IAvEffects* AvEffects() { return s_effects; }

}  // namespace AgentView
