#pragma once
// The selection marks of a world object's view (a gadget, an item): its one
// model outlined in the colour of the agent's relation to the player, and
// the selection circle when it carries the focus.

#include "Vara/AgentView/AvSelection.h"

namespace AgentView {

class IAvAgent;

// One frame of the view's selection effect; nothing while outlines are off
// or without a model.
void AvUpdateObjectSelection(CAvSelectionEffect& selection, const IAvAgent& view, IAvModel* model);
// The view lets go of its model: the outline flags come off it first.
void AvReleaseObjectSelection(CAvSelectionEffect& selection, IAvModel* model);

}  // namespace AgentView
