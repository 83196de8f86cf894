/*
 * Keeps the installed model maker in one shared pointer, initially null.
 */
#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

namespace {

IAvModelMaker* s_maker = nullptr;

}  // namespace

// The maker it replaces is not deleted.
void AvSetModelMaker(IAvModelMaker* maker) { s_maker = maker; }

IAvModelMaker* AvModelMaker() { return s_maker; }

}  // namespace AgentView
