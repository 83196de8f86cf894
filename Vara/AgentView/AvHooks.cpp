/*
 * Keeps one process-wide hooks pointer that is never null: a neutral object, answering with the
 * interface's defaults, stands in until AvSetHooks installs another.
 */
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

namespace {

class CNeutralHooks final : public IAvHooks {};

CNeutralHooks s_neutralHooks;
IAvHooks* s_hooks = &s_neutralHooks;

}  // namespace

void AvSetHooks(IAvHooks* hooks) { s_hooks = hooks ? hooks : &s_neutralHooks; }

IAvHooks* AvHooks() { return s_hooks; }

void AvGetCameraPoint(float out[3]) {
    if (!s_hooks->GetCameraPosition(out))
        out[0] = out[1] = out[2] = 0.0f;
}

}  // namespace AgentView
