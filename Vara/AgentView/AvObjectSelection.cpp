/*
 * Packs a world object's view and its single model into a subject for the selection effect, and
 * takes the outline off when the model goes.
 */
#include "Vara/AgentView/AvObjectSelection.h"

#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

void AvUpdateObjectSelection(CAvSelectionEffect& selection, const IAvAgent& view, IAvModel* model) {
    IAvHooks* hooks = AvHooks();
    if (!model || !hooks->IsOutlineEnabled())
        return;
    AvSelectionSubject subject;
    subject.agentId = view.GetAgentId();
    subject.highlightBits = view.GetViewFlags() & 0x1Fu;
    subject.colorClass = hooks->GetAgentColorClass(subject.agentId);
    const IAgent* agent = view.GetAgent();
    // Radius 0 still gives a circle of size 10, one that does not turn.
    subject.radius = agent ? agent->GetRadius() : 0.0f;
    SectionPoint position;
    view.GetPosition(&position);
    subject.position[0] = position.x;
    subject.position[1] = position.y;
    subject.position[2] = position.z;
    IAvModel* models[1] = {model};
    subject.models = models;
    subject.modelCount = 1;
    selection.Update(subject);
}

void AvReleaseObjectSelection(CAvSelectionEffect& selection, IAvModel* model) {
    if (model) {
        IAvModel* models[1] = {model};
        // Must come before ClearApplied, since ClearOutline does nothing once the applied bit is
        // off.
        selection.ClearOutline(models, 1);
    }
    selection.ClearApplied();
}

}  // namespace AgentView
