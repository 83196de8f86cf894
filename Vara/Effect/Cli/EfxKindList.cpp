// Every effect kind of the program: each kind's file gives its register
// function, called here once.

#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxModel.h"

namespace EffectClient {

void EffectKindsRegister() {
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    EfxAudioRegister();
    EfxCompoundRegister();
    EfxModelRegister();
}

}  // namespace EffectClient
