#pragma once
// The audio context's view of a script instance: the live list, the handle
// table and the game's references hold links, and each link holds one
// reference to its CScript. The script list (AuScriptsUpdate) updates and
// reaps the instance; the link's step does nothing, and the link counts as
// finished once the instance would be finished but for the link itself.

#include "Engine/Audio/AuHooks.h"

namespace Audio {

class CScript;

// A new link with the creator's reference and no instance yet: one of the
// loads makes it.
IAuScript* AuScriptLinkCreate();
// A voice-over line of that id (no preferred id, no emitter); null when the
// instance cannot be made.
IAuScript* AuScriptLinkCreateVoice(uint32_t voiceId);
// The instance behind a link the modules made (null for any other).
CScript* AuScriptLinkGetScript(IAuScript* link);
unsigned AuScriptLinkLiveCount();

}  // namespace Audio
