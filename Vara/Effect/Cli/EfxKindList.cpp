// Every effect kind of the program: each kind's file gives its register
// function, called here once.

#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/Effect/Cli/EfxSpring.h"

namespace EffectClient {

void EffectKindsRegister() {
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    EffectDecalRegister();
    EffectPostProcRegister();
    EffectShakeRegister();
    EffectSpringRegister();
}

}  // namespace EffectClient
