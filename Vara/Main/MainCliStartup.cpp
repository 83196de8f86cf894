// The start-up lists of the client. Modules appear in link order:
//   1. Vara/Main/MainCli
//   2. Core: Core/Common (Prop, Random), Core/Basics (Language),
//      Core/Platform/Common (Log, Mem, Address), Core/Platform/Linux/Common
//      (LnxTime, LnxIPv6), Core/Platform/Linux/Exe (ExeMemFlexible, ExeThread,
//      ExeFile, ExeAddress, ExePlatform, ExeWorkerProc, ExeChange, ExeSocket,
//      Error/ExeError), Engine/Error
//   3. Graphics engine: Engine/Gr, Engine/Gr/Img, Engine/Input, Engine/Services
//   4. Services, first group (Amd ... TolmSocket), the support library's output sinks
//   5. Runtime group: Services/AssetPatcher, Services/Log, Services/MessageBox,
//      Services/TlsResource, ...; Engine/DiagLib, Engine/Event, Engine/Install,
//      Engine/Text, Engine/Window
//   6. Vara modules, alphabetically
//   7. The game interface modules
//   8. Late group: Vara/Const, Vara/Content, Vara/GraphicSettings (then the game
//      memory-category list), Core/Collections, the rest of the file module, ...
//   9. A second group of game interface modules
//  10. Last group: Engine/Decal, ... and the socket and security services
// A module adds its start-up at its place in this order.

#include "Core/Basics/Language.h"
#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Core/Platform/Linux/Exe/ExeMemFlexible.h"
#include "Core/include/CoreInit.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Event/Evt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrPerfGraph.h"
#include "Engine/Gr/Dx9/Dx9PerfGraph.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Model/Fx/ModelFxPort.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/Text.h"
#include "Services/Clipboard/Clipboard.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Json/JsUtil.h"
#include "Services/Log/LogProduct.h"
#include "Services/Msg/MsgConn.h"
#include "Services/PerfProfile/PpProfile.h"
#include "Services/ScratchCollection/ScContext.h"
#include "Services/Space/Space.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Services/Timer/Timer.h"
#include "Services/TlsRsa/TrX509.h"
#include "Services/TolmSocket/TolmSocket.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Const/ConstTxt.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Login/LoginPortal.h"
#include "Vara/Main/MainCli.h"
#include "Vara/Main/MainCinematic.h"
#include "Vara/Main/MainEffects.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/Portal/PlSquadMsg.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/UiContext.h"
#include "Engine/Agent/AgChannel.h"
#include "Vara/Content/Content.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/WebBrowser/VaraWebUtil.h"
#include "Vara/World/Frame/WldStartup.h"

namespace {

// The language module and the embedded texts take the system's interface
// language and code page by the product's locale rules.
void MainLanguageStartup() { LanguageSetSystemSource(UiLanguageFromSystem, SystemCodePageKind); }

// The network client's settings come from the deployment and the product.
void MainNetStartup() {
    NetVaraClientReadSettings();
    NetVaraClientSettings settings = {};
    settings.programId = ProgramId();
    settings.buildId = BuildId();
    // Logging the account out logs the portal session out; the account
    // login's retries ask the portal for a new game token.
    settings.hooks.portalLogout = LoginPortalLogout;
    settings.hooks.portalRelogin = LoginPortalRelogin;
    // Store pages' service addresses name the datacenter the login chose.
    settings.hooks.uiSetDatacenter = VaraWeb::WebUtilSetDatacenter;
    NetVaraClientConfigure(settings);
    NetVaraClientStartup();
    // The portal model's party and squad messages join the game channel,
    // and so do the agent messages that make, move and hand over the
    // world's agents.
    PlSquadMsgStartup();
    AgentMsgChannelStartup();
}

// Every client context gets its portal model, which binds the portal's
// users to the players of the thread's character model.
void MainPortalStartup() {
    PortalClientContextStartup();
    PortalClient::ContextHooks hooks = PortalClientGetClientHooks();
    // The game server's account flag 32: squads run through it.
    hooks.accountFlag32 = [] { return AccountCliTestConfigFlag(32); };
    PortalClientSetContextHooks(hooks);
}

constexpr StartupModule s_platformSegment[] = {
    {"Core/Platform/Linux/Exe/Error/ExeError", ErrorInstallExceptionFilter},
    {"Core/Platform/Linux/Common/LnxErrorHandler", ErrorInstallRuntimeHandlers},
    {"Core/Platform/Linux/Exe/ExeMemFlexible", MemSelectHeapScheme},
    {"Core/src", PlatformCoreStart},
};

constexpr StartupModule s_startupList[] = {
    {"Vara/Main/MainProduct", MainProductStartup},
    {"Vara/Main/MainProduct", MainLanguageStartup},
    {"Core/Common/Prop", PropStartup},
    {"Core/Common/Random", RandomStartup},
    {"Core/Basics/Language", LanguageStartup},
    {"Core/Platform/Common/Log", LogStartup},
    {"Core/Platform/Common/Mem", MemStartup},
    {"Core/Platform/Linux/Common/LnxTime", TimeStartup},
    {"Core/Platform/Linux/Exe/ExeMemFlexible", ExeMemFlexibleStartup},
    {"Core/Platform/Linux/Exe/ExeThread", ExeThreadStartup},
    {"Core/Platform/Linux/Exe/ExeFile", ExeFileStartup},
    {"Core/Platform/Linux/Exe/ExeAddress", ExeAddressStartup},
    {"Core/Platform/Linux/Exe/ExePlatform", ExePlatformStartup},
    {"Core/Platform/Linux/Exe/ExeWorkerProc", ExeWorkerProcStartup},
    {"Core/Platform/Linux/Exe/ExeChange", ExeChangeStartup},
    {"Core/Platform/Linux/Exe/ExeSocket", ExeSocketStartup},
    {"Engine/Error", ErrLinuxStartup},
    {"Engine/Gr/GrId", GrIdStartup},
    {"Engine/Gr/GrPerf", GrPerfStartup},
    {"Engine/Gr/GrPerfGraph", GrPerfGraphStartup},
    {"Engine/Gr/Dx9/Dx9Bind", DxBindStartup},
    {"Engine/Gr/Dx9/Dx9Shader", Dx9ShaderStartup},
    {"Engine/Gr/Dx9/Dx9Buffer", Dx9BufferStartup},
    {"Engine/Gr/Dx9/Dx9Draw", Dx9DrawStartup},
    {"Engine/Gr/Dx9/Dx9Geometry", Dx9GeometryStartup},
    {"Engine/Gr/Dx9/Dx9PerfGraph", Dx9PerfGraphsStartup},
    {"Engine/Gr/Dev/GrDevRenderList", GrDevRenderListStartup},
    {"Engine/Gr/GrTex2d", GrTextureModulesStartup},
    {"Engine/Gr/GrMat", GrMaterialStartup},
    {"Engine/Gr/Model/GrModel", GrSceneStartup},
    // The model runtime's render models are the render scene's.
    {"Engine/Model/Scene", ModelSceneStartup},
    // Its effect pieces (particles on bones, trails, lights) are the render
    // extras'.
    {"Engine/Model/Fx", ModelFxStartup},
    {"Engine/Gr/Img/Img", ImgStartup},
    {"Engine/Input", InputStartup},
    {"Services/Clipboard/Linux/Clipboard", ClipboardStartup},
    {"Services/Crc/Crc", CrcStartup},
    {"Services/File3/File", FileStartup},
    {"Services/JobManager/JobManager", JobManagerStartup},
    {"Services/Msg/Msg", MsgStartup},
    {"Services/PerfProfile/PpProfile", PerfProfileStartup},
    {"Services/StsInetError/StsInetError", StsInetErrorStartup},
    {"Services/Timer/Timer", TimerStartup},
    {"Services/TolmSocket/TolmSocket", TolmSocketStartup},
    {"Services/Log/LogProduct", LogProductStartup},
    {"Services/ScratchCollection/ScContext", ScContextStartup},
    {"Services/TimeEvent/TimeEvent", TimeEventStartup},
    {"Engine/Event/EvtApi", EvtStartup},
    // The game contexts read maps and records through the thread's content
    // context, loaded or not.
    {"Vara/Content", ContentStartup},
    {"Vara/Char/Cli", CharCliContextStartup},
    {"Vara/Char/Cli", CharCliMsgStartup},
    // Each property context gets its animation manager; the view's game
    // load loads the pack into it.
    {"Vara/Animation", AnimManagerStartup},
    {"Vara/World", WldContextsStartup},
    {"Vara/World", WldMsgsStartup},
    // The cinematic context and its server messages.
    {"Vara/Cinematic/Cli", MainCinematicStartup},
    // The effect context of each client thread, and the server's effect messages.
    {"Vara/Effect/Cli", MainEffectsStartup},
    {"Vara/Chat/Cli", ChatCliStartup},
    {"Vara/Mail/Cli", MailCliStartup},
    {"Vara/Lfg/Cli", LfgCliStartup},
    {"Vara/Net", MainNetStartup},
    {"Vara/Portal", PortalModelStartup},
    {"Vara/Portal/Cli", MainPortalStartup},
    {"Vara/Pref", PrefStartup},
    // The interface's context (its options and flags) lives from the start;
    // its frames come with the play's graphics device.
    {"Vara/Ui", UiStartup},
    {"Services/Json/JsUtil", JsonStartup},
    {"Services/Space/Space", SpaceStartup},
    {"Engine/Text", TextStartup},
    {"Vara/Const", ConstTxtStartup},
    {"Vara/GraphicSettings", GsStartup},
    {"Core/Platform/Linux/Exe/ExeDebugHelp", ExeDebugHelpStartup},
    {"Services/TlsRsa/TrClient", TrClientStartup},
};

}  // namespace

const StartupModule* MainCliGetPlatformSegment(unsigned* count) {
    *count = sizeof(s_platformSegment) / sizeof(s_platformSegment[0]);
    return s_platformSegment;
}

const StartupModule* MainCliGetStartupList(unsigned* count) {
    *count = sizeof(s_startupList) / sizeof(s_startupList[0]);
    return s_startupList;
}

void MainCliStartup() {
    // Crash reports and the crash handler's wipe of the arguments need to
    // know the secret switches from the start.
    ParamRegisterSwitches();
    unsigned count = 0;
    const StartupModule* platform = MainCliGetPlatformSegment(&count);
    StartupRunList(platform, count);
    const StartupModule* modules = MainCliGetStartupList(&count);
    StartupRunList(modules, count);
    StartupSeal();
}
