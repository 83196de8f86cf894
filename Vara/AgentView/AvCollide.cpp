/*
 * Routes ray queries through one static pointer, not owned here, that is never null, so callers
 * needn't check.
 */
#include "Vara/AgentView/AvCollide.h"

namespace AgentView {

namespace {

class CNoCollide final : public IAvCollide {};

CNoCollide s_noCollide;
IAvCollide* s_collide = &s_noCollide;

}  // namespace

void AvSetCollide(IAvCollide* collide) { s_collide = collide ? collide : &s_noCollide; }

IAvCollide* AvCollide() { return s_collide; }

}  // namespace AgentView
