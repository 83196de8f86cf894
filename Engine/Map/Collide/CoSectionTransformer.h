#pragma once
// The collision layer's global section transformer: each operation takes
// the current map's collision scene (CollideGetScene) and moves its input
// through the platform of the section, in game units and axes; with no map
// loaded, or no platform of that section, the input comes back unchanged.
// Installed with the collision system (CollideSystemInit).

class ISectionTransformer;

ISectionTransformer* CollideSectionTransformer();
// Hands the transformer to the core's setter.
void CollideInstallSectionTransformer();
