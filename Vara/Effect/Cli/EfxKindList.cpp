// Every effect kind of the program: each kind's file gives its register
// function, called here once.

#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/Effect/Cli/EfxSpring.h"

namespace EffectClient {

void EffectKindsRegister() {
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    EfxAudioRegister();
    EfxCompoundRegister();
    EfxModelRegister();
    EfxDecalRegister();
    EfxMaterialRegister();
    EfxPostProcRegister();
    EfxShakeRegister();
    EfxSpringRegister();
}

}  // namespace EffectClient
