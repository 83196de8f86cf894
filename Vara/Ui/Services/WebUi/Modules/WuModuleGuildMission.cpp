/*
 * Publishes the guild's current mission category to a web page and takes three calls back from it.
 * Bind registers the calls and publishes once; after that each guild or mission notification runs
 * PublishSlots, which rebuilds the whole slot array instead of patching single entries. The
 * rotation time is kept apart in m_rotation and goes out through PublishRotation. Page calls
 * arrive in static functions that get the module back from their user pointer, check the arguments
 * and then settle the promise, except for initData, which just republishes.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildMission.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// These bits are tested on the union of a slot's own flag and the server's access byte, so several
// can hold at once: a flag of 0x1 with an access byte of 0x2 gives 0x3, a slot both disabled and
// active.
constexpr uint8_t MISSION_SLOT_DISABLED = 0x1, MISSION_SLOT_ACTIVE = 0x2, MISSION_SLOT_BLOCKED = 0x4;

// The pointer is the `this` that Bind hands to BindPromise, so the cast must name that same class.
WuModuleGuildMission* MissionSelf(void* user) { return static_cast<WuModuleGuildMission*>(user); }

// 978307200 is the number of seconds from 1970-01-01 to 2001-01-01 UTC. An input of 60 gives
// 978307260000 ms. The sum is done in double, so the step to milliseconds cannot overflow an
// integer.
double MissionUnixMs(int64_t seconds2001) { return (static_cast<double>(seconds2001) + 978307200.0) * 1000.0; }

// The mission type whose running mission is in the slot, or -1.
int MissionTypeOfSlot(const GuildClient::CMissionMgr& missions, uint32_t slot) {
    // The manager maps type to slot, so the reverse lookup has to try each type; the first match
    // wins.
    for (uint32_t type = 0; type < GuildClient::GUILD_MISSION_TYPES; ++type)
        if (missions.GetMissionSlot(type) == static_cast<int32_t>(slot))
            return static_cast<int>(type);
    return -1;
}

// The current category's slots; null when the guild names a category the
// context has no list for.
const TArray<GuildClient::MissionSlot>* MissionCategorySlots(const GuildClient::CMissionMgr& missions) {
    // The category comes from the guild and the lists from the context, so the two can disagree.
    // Checking the index against Count() before taking the address keeps a category of 3 from
    // reading past a context with three lists.
    const GuildClient::CContext* guilds = GuildClientContext();
    const uint32_t category = missions.GetCurrentCategory();
    return guilds && category < guilds->GetMissionSlots().Count() ? &guilds->GetMissionSlots()[category] : nullptr;
}

}  // namespace

void WuModuleGuildMission::Bind(TwWebBinder* binder) {
    BaseBind(binder);
    binder->BindPromise(u"initData", DoInitData, this);
    binder->BindPromise(u"launchMission", DoLaunchMission, this);
    binder->BindPromise(u"showMapCinematic", DoShowMapCinematic, this);
    Attach();
    // Picks up a reset time the context already had before this bind; later ones come through
    // OnResetTimeSet. A reset time of 0 leaves m_rotation as it was.
    if (const GuildClient::CContext* guilds = GuildClientContext(); guilds && guilds->GetResetTime())
        m_rotation = TimeGetSecondsSince2001Utc() + guilds->GetResetTime();
    PublishRotation();
    PublishSlots();
}

void WuModuleGuildMission::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    BaseUnbind();
    Detach();
}

// The notification carries a duration, while m_rotation holds a point in time, so the current time
// is added here once and the page gets a fixed end to count down to.
void WuModuleGuildMission::OnResetTimeSet(uint32_t seconds) {
    m_rotation = TimeGetSecondsSince2001Utc() + seconds;
    PublishRotation();
    PublishSlots();
}

void WuModuleGuildMission::PublishRotation() {
    // Zero means that no rotation time has been told, and goes out as null; converting it would
    // show the page a rotation in January 2001.
    Publish(u"nextMissionRotationTimeUnixMs", m_rotation ? TwWebNewNumber(MissionUnixMs(m_rotation)) : TwWebNewNull());
}

void WuModuleGuildMission::PublishSlots() {
    // Notifications can call this while no page is bound, and then there is nothing to publish to.
    if (!m_binder)
        return;
    TRef<TwWebArray> slots = TwWebNewArray();
    uint32_t current = 0, pending = 0;
    // Without a guild the code below still publishes an empty array and zero categories, which
    // clears what the page showed of the previous guild.
    if (m_guild) {
        const GuildClient::CMissionMgr& missions = m_guild->GetMissions();
        current = missions.GetCurrentCategory();
        pending = missions.GetSecondTargetsValue();
        const TArray<GuildClient::MissionSlot>* list = MissionCategorySlots(missions);
        const TArray<uint8_t>& access = missions.GetTargetsArray();
        // The server's bits for another number of slots than the category has
        // describe no slot here: the slots keep their own flags.
        const bool bitsFit = list && access.Count() == list->Count();
        // A null list ends the loop at once, so an unknown category publishes no slots but still
        // its number.
        for (unsigned i = 0; list && i < list->Count(); ++i) {
            const GuildClient::MissionSlot& slot = (*list)[i];
            const uint8_t flags = static_cast<uint8_t>(slot.flag | (bitsFit ? access[i] : 0));
            // The running mission's end time and progress are stored by mission type, not by slot,
            // so the type is looked up first. It is -1 for a slot in which no mission runs.
            const int type = MissionTypeOfSlot(missions, i);
            TRef<TwWebObject> object = TwWebNewObject();
            object->SetBool(u"eligibleForGuildRewards", missions.GetCooldown(i) == 0);
            TRef<TwWebObject> op = TwWebNewObject();
            op->Set(u"guid", WebValueFromGuid(slot.missionOp));
            object->SetObject(u"missionOpDef", op.Get());
            object->SetDouble(u"slotId", i);
            object->SetBool(u"disabled", flags & MISSION_SLOT_DISABLED);
            object->SetBool(u"active", flags & MISSION_SLOT_ACTIVE);
            object->SetBool(u"blocked", flags & MISSION_SLOT_BLOCKED);
            if (flags & MISSION_SLOT_ACTIVE) {
                // An active slot without a running mission, or with a negative end time, gets no
                // endTimeUnixMs property at all.
                const int64_t end = type >= 0 ? missions.GetMissionEndTime(static_cast<uint32_t>(type)) : -1;
                if (end >= 0)
                    object->SetDouble(u"endTimeUnixMs", MissionUnixMs(end));
            }
            object->SetArray(u"portalDestinations", TwWebNewArray().Get());
            TRef<TwWebArray> targets = TwWebNewArray();
            for (unsigned n = 0; n < slot.targets.Count(); ++n) {
                TRef<TwWebObject> target = TwWebNewObject();
                TRef<TwWebObject> def = TwWebNewObject();
                def->Set(u"guid", WebValueFromGuid(slot.targets[n]));
                def->SetBool(u"hasMapCinematic", false);
                target->SetObject(u"missionTargetDef", def.Get());
                // The id list may be shorter than the target list; targets past its end get id 0.
                target->SetDouble(u"targetId", n < slot.targetIds.Count() ? slot.targetIds[n] : 0);
                // Progress belongs to the running mission, so with type -1 each target shows as
                // incomplete.
                target->SetBool(u"isComplete", type >= 0 && missions.HasProgressFlag(static_cast<uint32_t>(type), n));
                targets->InsertObject(target.Get(), TW_WEB_END);
            }
            object->SetArray(u"targets", targets.Get());
            slots->InsertObject(object.Get(), TW_WEB_END);
        }
    }
    Publish(u"missionSlots", TwWebNewArrayValue(slots.Get()));
    Publish(u"currentPreferenceCategory", TwWebNewNumber(current));
    Publish(u"pendingPreferenceCategory", TwWebNewNumber(pending));
    // Raised after all three properties are replaced, so a handler that reads them finds values of
    // the same pass.
    Raise(u"changed");
}

void WuModuleGuildMission::DoInitData(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    // Fire and forget: the promise is not settled.
    MissionSelf(user)->PublishSlots();
}

void WuModuleGuildMission::DoLaunchMission(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildMission* self = MissionSelf(user);
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    int32_t slot = 0;
    TwWebText error;
    if (!WebValueToInt(&slot, &error, args->Get(0)))
        return WebUiRejectParam(promise, 0, error.Str());
    // A negative slot is filtered out before the cast, which would turn -1 into 4294967295. A
    // mission that does not start is only logged: the promise resolves either way, and the page
    // learns the outcome from the next missionSlots.
    if (self->m_guild && slot >= 0 && !self->m_guild->GetMissions().StartMission(static_cast<uint32_t>(slot)))
        LogPrintfA(LOG_DEBUG, "WebUi guild: mission slot %d not started", slot);
    promise->Resolve(nullptr);
}

void WuModuleGuildMission::DoShowMapCinematic(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildMission* self = MissionSelf(user);
    if (!WebUiCheckArgCount(args, 2, promise))
        return;
    int32_t slot = 0, target = 0;
    TwWebText error;
    if (!WebValueToInt(&slot, &error, args->Get(0)))
        return WebUiRejectParam(promise, 0, error.Str());
    if (!WebValueToInt(&target, &error, args->Get(1)))
        return WebUiRejectParam(promise, 1, error.Str());
    // The indexes are checked from the outside in, category, then slot, then target, because each
    // check indexes the list that the one before it proved to exist. No path here resolves the
    // promise.
    const TArray<GuildClient::MissionSlot>* list =
        self->m_guild ? MissionCategorySlots(self->m_guild->GetMissions()) : nullptr;
    if (!list)
        return promise->RejectText(u"Invalid categoryId");
    if (slot < 0 || static_cast<unsigned>(slot) >= list->Count())
        return promise->RejectText(u"Invalid slotID");
    if (target < 0 || static_cast<unsigned>(target) >= (*list)[static_cast<unsigned>(slot)].targets.Count())
        return promise->RejectText(u"Invalid targetID");
    // The client's content carries no map cinematics for mission targets.
    promise->RejectText(u"Cannot play the cinematic");
}

}  // namespace Ui
