// The world contexts' start-up lists.

#include "Vara/World/Frame/WldStartup.h"

#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/Cli/GldCliMsg.h"
#include "Vara/World/Account/AcctCliMsg.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Cinematic/MapCinematicMsg.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtCliMsg.h"
#include "Vara/World/Comm/CommCli.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Debug/EvalTrace.h"
#include "Vara/World/DynamicProp/DpContext.h"
#include "Vara/World/Dialog/DlgCliContext.h"
#include "Vara/World/Dialog/DlgCliMsg.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Event/EvtCliMsg.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Frame/WldCharHooks.h"
#include "Vara/World/Frame/WldCharWorld.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliMsg.h"
#include "Vara/World/Guide/GuideWorld.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsCliMsg.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/MapEffect/MapEffectCli.h"
#include "Vara/World/MapLabel/MapLabelTable.h"
#include "Vara/World/MapLayer/MlyContext.h"
#include "Vara/World/MoveEvent/MoveEventSlot.h"
#include "Vara/World/Leaderboard/LbCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliProgress.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Move/MvCliContext.h"
#include "Vara/World/Mission/MsCliMsg.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliMsg.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiCliMsg.h"
#include "Vara/World/Pvp/PvpCliMsg.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/PvpExternal/PexCliMsg.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/Qa/QaCliContext.h"
#include "Vara/World/Qa/QaCliMsg.h"
#include "Vara/World/Quest/QstCliContext.h"
#include "Vara/World/Ride/RdCliContext.h"
#include "Vara/World/Reward/RewCliContext.h"
#include "Vara/World/Ride/RdCliMsg.h"
#include "Vara/World/Scene/ScnCliContext.h"
#include "Vara/World/Missile/MslCliContext.h"
#include "Vara/World/Missile/MslCliMsg.h"
#include "Vara/World/Season/SeasonContext.h"
#include "Vara/World/ServerStats/SsCliContext.h"
#include "Vara/World/Scene/ScnCliMsg.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sector/SctCliMsg.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "Vara/World/SpecialEvent/SeCliMsg.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/Squad/SquadSend.h"
#include "Vara/World/Tag/TagCliContext.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "Vara/World/Tournament/TournCliMsg.h"
#include "Vara/World/TimeOfDay/TimeOfDayCliMsg.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "Vara/World/Vendor/VendCliMsg.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Vara/World/Vote/VoteCliMsg.h"

// Runs the world modules' start-ups and shut-downs in three fixed lists. The first runs once: a
// context start-up such as GdCliContextStartup only registers the creator and destroyer of a slot,
// and the context object is made later. The second puts the message modules on the game channel
// and may run again for a rebuilt channel. The third undoes four steps of the first list; objects
// kept in slots are left to their registered destroyers.
void WldContextsStartup() {
    AcctCliContextStartup();
    GaeCliContextStartup();
    BigbCliContextStartup();
    ClmCliContextStartup();
    // The context and message lists do not match one to one. This table has no entry in
    // WldMsgsStartup, while MapCinematicMsgStartup and CommCliMsgStartup there have none here, so
    // a new module must be added to each list it has a start-up for.
    CfgTableStartup();
    CmbtCliContextStartup();
    CommerceContextStartup();
    DiCliContextStartup();
    DynamicPropCliContextStartup();
    DlgCliContextStartup();
    EvalTraceContextStartup();
    EvtCliContextStartup();
    // Registers slot 37 and nothing else. The combat and attitude lookups and the agent factories
    // are installed by the gadget context's constructor, when the slot's creator runs, so they are
    // not yet in place after this call.
    GdCliContextStartup();
    GldCliContextStartup();
    // Can come before the mission and PvP contexts further down, because the query looks up its
    // context at each question and keeps no pointer from this moment.
    WldCharWorldStartup();
    // This step, the ones just before and after it and MkrCliProgressStartup are the four with a
    // counterpart in WldContextsShutdown. Another step that installs something outside its slot
    // needs one there too.
    WldCharHooksStartup();
    GuideWorldStartup();
    HintContextStartup();
    InsCliContextStartup();
    ItemCliContextStartup();
    LbCliContextStartup();
    LootCliContextStartup();
    MkrCliContextStartup();
    // Kept apart from the marker context's own start-up: this step is undone by
    // MkrCliProgressShutdown, while the context has no call in the shutdown list.
    MkrCliProgressStartup();
    MlCliContextStartup();
    MapEffectsCliContextStartup();
    MapLabelCliContextStartup();
    MapLayerCliContextStartup();
    MoveEventSlotStartup();
    MsCliContextStartup();
    MvCliContextStartup();
    ObjCliContextStartup();
    PoiCliContextStartup();
    PvpCliContextStartup();
    PexCliContextStartup();
    QaCliContextStartup();
    QstCliContextStartup();
    RdCliContextStartup();
    RewCliContextStartup();
    ScnCliContextStartup();
    MslCliContextStartup();
    SeasonCliContextStartup();
    SctCliContextStartup();
    // The one step in this list whose name does not end in Startup, which matters when searching
    // for them; its messages come from SeCliMsgStartup.
    SeCliRegisterContext();
    SquadCliContextStartup();
    SsCliContextStartup();
    TagCliContextStartup();
    TimeOfDayCliStartup();
    TournCliContextStartup();
    VendCliContextStartup();
    WvwCliContextStartup();
    VoteCliContextStartup();
    ConvCliContextStartup();
}

// Modules that register through WldMsgRegister share one handler table. Two of them claiming the
// same id with different handlers trip an assertion whichever comes first here, whereas running
// the whole list again with the same handlers passes it.
void WldMsgsStartup() {
    AcctCliMsgStartup();
    GaeCliMsgStartup();
    BigbCliMsgStartup();
    ClmCliMsgStartup();
    MapCinematicMsgStartup();
    CmbtCliMsgStartup();
    CommCliMsgStartup();
    DiCliMsgStartup();
    DynamicPropCliMsgStartup();
    DlgCliMsgStartup();
    EvalTraceMsgStartup();
    EvtCliMsgStartup();
    GdCliMsgStartup();
    GldCliMsgStartup();
    InsCliMsgStartup();
    ItemCliMsgStartup();
    LbCliMsgStartup();
    LootCliMsgStartup();
    MkrCliMsgStartup();
    MapEffectsCliMsgStartup();
    MapLabelCliMsgStartup();
    MapLayerCliMsgStartup();
    MsCliMsgStartup();
    // Stands next to the mission messages here, although the missile context is registered after
    // the scene context above; the order of one list cannot be read off the other.
    MslCliMsgStartup();
    ObjCliMsgStartup();
    PoiCliMsgStartup();
    PvpCliMsgStartup();
    PexCliMsgStartup();
    QaCliMsgStartup();
    RdCliMsgStartup();
    RewCliMsgStartup();
    ScnCliMsgStartup();
    SeasonCliMsgStartup();
    SctCliMsgStartup();
    SeCliMsgStartup();
    SquadMsgStartup();
    SsCliMsgStartup();
    TimeOfDayCliMsgStartup();
    TournCliMsgStartup();
    VendCliMsgStartup();
    WvwCliMsgStartup();
    VoteCliMsgStartup();
    ConvCliMsgStartup();
}

// The character hooks go before the character world query, the reverse of their start-up, so the
// query is still installed while the hooks are taken back. The guide's view and the marker
// progress were installed after both and are taken back ahead of them.
void WldContextsShutdown() {
    GuideWorldShutdown();
    MkrCliProgressShutdown();
    WldCharHooksShutdown();
    WldCharWorldShutdown();
}
