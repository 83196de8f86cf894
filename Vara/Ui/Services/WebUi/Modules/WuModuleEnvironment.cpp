/*
 * Publishes a description of the client to a page as properties: the branch's name and flags, the
 * region and the game code are constants, while the program, build and computer ids are read when
 * Bind runs and not refreshed afterwards.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleEnvironment.h"

#include <cstring>

#include "Core/Basics/StrGuid.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Vara/Net/NetCli.h"

namespace Ui {

void WuModuleEnvironment::Bind(TwWebBinder* binder) {
    TRef<TwWebObject> branch = TwWebNewObject();
    branch->SetDouble(u"id", CrashGetProgramId());
    branch->SetString(u"name", u"Vl2China");
    branch->SetString(u"type", u"live");
    branch->SetBool(u"isFeature", false);
    branch->SetBool(u"isDev", false);
    branch->SetBool(u"isStage", false);
    branch->SetBool(u"isLive", true);
    binder->SetProperty(u"branch", TwWebNewObjectValue(branch.Get()).Get());
    binder->SetProperty(u"buildId", TwWebNewNumber(CrashGetBuildId()).Get());
    Guid computer{};
    // Without a machine id the Guid stays zero and is still published; otherwise sizeof computer
    // bytes must be readable at id.
    if (const uint8_t* id = NetVaraClientGetMachineId())
        std::memcpy(&computer, id, sizeof computer);
    char16_t text[40];
    GuidToStr(computer, text, 40);
    binder->SetProperty(u"computerId", TwWebNewString(text).Get());
    binder->SetProperty(u"varaCode", TwWebNewString(u"vl2cn").Get());
    binder->SetProperty(u"region", TwWebNewString(u"china").Get());
}

}  // namespace Ui
