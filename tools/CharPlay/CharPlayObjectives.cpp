// vl2-charplay's objective steps: the holder and printer of objectives.

#include "tools/CharPlay/CharPlayObjectives.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <map>

#include "Engine/Agent/AgWorld.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"
#include "Vara/World/Objective/ObjCliMsg.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace ObjectiveClient;

// Runs the script's objective steps against the client's objective context and prints what it
// finds as "objective" lines. CharPlayObjectivesCall picks the step by name and argument count.
// The holder keeps references and listeners on chosen objectives, so they can be shown after the
// context drops them and their changes print as they arrive. Describe turns an objective into one
// line, both for the steps and for update notices. WriteContent builds a small content archive in
// a temporary folder; CharPlayObjectivesStop lets go of the objectives, and
// CharPlayObjectivesRelease closes the archive and deletes its files.
constexpr uint32_t OBJECTIVES_FILE_ID = 7311;

// The attribute has the compiler check the arguments against the format string, which matters as
// they pass on unchecked through a va_list.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("objective", format, args);
    va_end(args);
}

// A null text prints as a bare none, so it stays distinct from an empty text, which prints as a
// pair of quotes.
std::string Quoted(const char16_t* text) { return text ? "\"" + CharPlayNarrow(text) + "\"" : "none"; }

// A content record as the transcript names it.
std::string Record(const void* record) {
    if (!record)
        return "none";
    // The record is raw bytes with its fields at schema offsets; copying them out with memcpy
    // avoids any demand on alignment or type.
    uint32_t uid = 0, dataId = 0;
    std::memcpy(&uid, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_UID, 4);
    std::memcpy(&dataId, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, 4);
    // The uid wins when it isn't zero, else the data id is used. WriteContent fills just one of
    // the two for its teams and items, so team 2 prints as #2 and item 77 as #77.
    return "#" + std::to_string(uid ? uid : dataId);
}

// Two fixed decimals keep the transcript even: 0.5 prints as 0.50. A huge float can need more than
// 31 characters, and snprintf then cuts the text instead of overrunning the buffer.
std::string Fraction(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

std::string Number(uint32_t value) { return std::to_string(value); }

// What the objective's kind answers.
std::string Describe(const CObjective* o) {
    // Each kind getter is tried in turn and the first that returns a pointer writes the text. An
    // objective that answers to none of them leaves this empty, so its line ends after the
    // reference count.
    std::string s;
    if (const auto* k = o->GetBreakMorale())
        s = "break morale " + Quoted(k->GetText()) + " / " + Quoted(k->GetSecondText()) + ", value " +
            Number(k->GetValue()) + ", bits " + Number(k->GetFlagBit0()) + Number(k->GetFlagBit1());
    else if (const auto* k = o->GetCaptureLocation()) {
        // The getters fill these through out parameters; starting from null means one left unset
        // prints as none.
        const void *a = nullptr, *b = nullptr, *target = nullptr;
        k->GetTeamA(&a);
        k->GetTeamB(&b);
        k->GetTargetTeam(&target);
        s = "capture " + Quoted(k->GetText()) + ", progress " + Fraction(k->GetProgress()) + ", teams " + Record(a) +
            " " + Record(b) + ", target " + Record(target) + ", bit 1 clear " + Number(k->IsFlagBit1Clear());
    } else if (const auto* k = o->GetCollectItems()) {
        const void* species = nullptr;
        k->GetSpeciesDef(&species);
        s = "collect " + Quoted(k->GetText()) + ", " + Number(k->GetCollected()) + " of " + Number(k->GetNeeded()) +
            ", fraction " + Fraction(k->GetFraction()) + ", item " + Record(k->GetItemDef()) + ", species " +
            Record(species);
    } else if (const auto* k = o->GetCounter())
        s = "counter " + Quoted(k->GetText()) + (k->IsScaling() ? ", scaling" : ", count " + Number(k->GetCount()) +
                                                                          " to " + Number(k->GetTargetCount())) +
            ", percent " + Fraction(k->GetPercent()) + ", extra " + Number(k->GetExtra()) + ", leaderboard " +
            Record(o->GetContent()) + (o->GetContentEntry() ? " with its entry" : "");
    else if (const auto* k = o->GetKillCount())
        s = "kill count " + Quoted(k->GetText()) + " / " + Quoted(k->GetSecondText()) + ", count " +
            Number(k->GetCount()) + ", extra " + Number(k->GetExtra()) + ", agent " + Number(k->GetAgentId()) +
            ", health " + Fraction(k->GetHealthFraction());
    else if (const auto* k = o->GetCull())
        s = "cull " + Quoted(k->GetText()) + ", " + Number(k->GetCount()) + " of " + Number(k->GetTarget()) +
            ", percent " + Fraction(k->GetPercent());
    else if (const auto* k = o->GetDefendGadget())
        s = "defend " + Quoted(k->GetText()) + " / " + Quoted(k->GetSecondText()) + ", values " +
            Number(k->GetValueA()) + " " + Number(k->GetValueB()) + ", gadget " + Number(k->GetGadgetId()) +
            ", health " + Fraction(k->GetHealthFraction()) + ", type 8 or 9 " + Number(k->IsType8Or9());
    else if (const auto* k = o->GetEscort())
        s = "escort " + Quoted(k->GetText()) + ", count " + Number(k->GetCount()) + " of " + Number(k->GetTarget()) +
            ", agent " + Number(k->GetAgentId()) + ", health " + Fraction(k->GetHealthFraction());
    else if (const auto* k = o->GetEventStatus()) {
        s = "event status " + Quoted(k->GetText()) + ", statuses";
        // Each status prints as key:status, so key 3 at status 1 adds " 3:1" to the line.
        for (unsigned i = 0; i < k->GetStatusCount(); ++i)
            s += " " + Number(k->GetStatusKey(i)) + ":" + Number(k->GetStatus(i));
        s += ", " + Number(k->CountStatus1()) + " at 1, " + Number(k->CountStatus2()) + " at 2" +
             (k->IsFinalized() ? ", finalized" : "");
    } else if (const auto* k = o->GetUpgrade())
        s = "upgrade " + Quoted(k->GetText()) + ", " + Number(k->GetTimeRemaining()) + " ms left";
    else if (const auto* k = o->GetInteractWithGadget())
        s = "interact " + Quoted(k->GetText()) + ", " + Number(k->GetCount()) + " of " + Number(k->GetTarget());
    else if (const auto* k = o->GetIntimidate())
        s = "intimidate " + Quoted(k->GetText()) + " / " + Quoted(k->GetSecondText()) + ", count " +
            Number(k->GetCount()) + ", extra " + Number(k->GetExtra()) + ", health " + Fraction(k->GetHealthFraction());
    else if (const auto* k = o->GetIntimidateScaled())
        s = "intimidate scaled " + Quoted(k->GetText()) + " / " + Quoted(k->GetSecondText()) + ", percent " +
            Fraction(k->GetPercent());
    else if (const auto* k = o->GetLink())
        s = "link " + Quoted(k->GetText()) + ", value " + Number(k->GetValue());
    else if (const auto* k = o->GetRepairGadgets()) {
        s = "repair gadgets";
        for (unsigned i = 0; i < k->GetRepairGadgetCount(); ++i) {
            const auto* g = k->GetRepairGadget(i);
            s += " " + Number(g->gadgetId) + " " + Quoted(g->text.Str()) + " " + Fraction(g->value);
        }
        // Without this an empty list would leave the bare words "repair gadgets", which could pass
        // for a line cut short.
        if (!k->GetRepairGadgetCount())
            s += " none";
    } else if (const auto* k = o->GetTimer())
        s = "timer " + Quoted(k->GetText()) + ", " + Number(k->GetTimeRemaining()) + " ms left" +
            (k->IsPaused() ? " (paused)" : "") + ", value " + Number(k->GetValue());
    else if (const auto* k = o->GetTimeRotation())
        s = "time rotation " + Quoted(k->GetText()) + ", " + Number(k->GetTimeRemaining()) + " ms left, value " +
            Number(k->GetValue());
    else if (const auto* k = o->GetTripwire())
        s = "tripwire " + Quoted(k->GetText()) + " / " + Quoted(k->GetSecondText()) + ", value " +
            Number(k->GetValue()) + ", extra " + Number(k->GetExtra());
    else if (const auto* k = o->GetWvwHold())
        s = "WvW hold " + Record(k->GetWvwObjectiveDef()) + ", values " + Number(k->GetValueA()) + " " +
            Number(k->GetValueB());
    else if (const auto* k = o->GetWvwOrbResetTimer())
        s = "WvW orb reset " + Quoted(k->GetText()) + ", value " + Number(k->GetValue());
    else if (const auto* k = o->GetWvwUpgrade())
        s = "WvW upgrade " + Record(k->GetWvwObjectiveDef()) + " line " + Record(k->GetUpgradeLineDef()) + ", tier " +
            Number(k->GetTier()) + ", " + Number(k->GetRemaining()) + " needed, " + Number(k->GetTimeRemaining()) +
            " ms left";
    // The heading goes in front of the kind's text, for example "objective 5 (type 3, hidden, 2
    // references): ". The count includes the holder's own reference, since Hold takes it before it
    // prints.
    return "objective " + Number(o->GetUniqueId()) + " (type " + Number(o->GetObjectiveType()) + (o->GetHidden() ? ", hidden" : "") +
           ", " + Number(o->GetRefCount()) + (o->GetRefCount() == 1 ? " reference): " : " references): ") + s;
}

// Holds objectives: a reference and a listener on each.
class CObjectiveHolder final : public IObjectiveNotify {
public:
    // Ends the listening but leaves m_held alone. A held objective therefore stays readable
    // through Find, and its reference is still owed until Release or ReleaseAll.
    void OnObjectiveDestroyed(CObjective* o) override {
        Print("%u destroyed", o->GetUniqueId());
        o->UnregisterNotify(this);
        m_listening.erase(o->GetUniqueId());
    }
    void OnObjectiveHiddenChanged(CObjective* o, uint32_t hidden) override {
        Print("%u hidden %u", o->GetUniqueId(), hidden);
    }
    void ObjectiveUpdate(CObjective* o) override { Print("%u update: %s", o->GetUniqueId(), Describe(o).c_str()); }

    // Fails for an id the context doesn't list and for one already held, so an id never owns two
    // references here. A destroyed objective still in m_held blocks its id until it is released.
    bool Hold(uint32_t id) {
        CObjective* o = ObjectiveClientContext()->GetObjective(id);
        if (!o || m_held.count(id))
            return false;
        o->AddRef();
        o->RegisterNotify(this);
        m_held[id] = o;
        m_listening[id] = o;
        Print("held %s", Describe(o).c_str());
        return true;
    }
    // Gives back the reference only. The listener and its m_listening entry stay, so later notices
    // for this objective still print.
    bool Release(uint32_t id) {
        auto found = m_held.find(id);
        if (found == m_held.end())
            return false;
        CObjective* o = found->second;
        // The entry goes before the reference does, so m_held never contains a pointer whose
        // reference was already given up.
        m_held.erase(found);
        // Must print before Release, which may drop the last reference. "2 references before"
        // means one is left afterwards.
        Print("%u released, %u references before", id, o->GetRefCount());
        o->Release();
        return true;
    }
    // A held objective, listed or not; else the listed one.
    const CObjective* Find(uint32_t id) const {
        // The held pointer comes first because the context may no longer list that objective. The
        // result can be null, and no reference is taken for the caller.
        auto found = m_held.find(id);
        return found != m_held.end() ? found->second : ObjectiveClientContext()->GetObjective(id);
    }
    // Listeners are removed first, while the held references still keep their objects alive. In
    // the other order a Release could free an objective that the first loop then touches, or call
    // back into this holder midway.
    void ReleaseAll() {
        for (auto& [id, o] : m_listening)
            o->UnregisterNotify(this);
        m_listening.clear();
        for (auto& [id, o] : m_held)
            o->Release();
        m_held.clear();
    }

private:
    // Owns one reference for each entry, keyed by unique id.
    std::map<uint32_t, CObjective*> m_held;
    // Objectives this holder is registered on. The entries own no reference, so
    // OnObjectiveDestroyed has to erase them before the pointer goes stale.
    std::map<uint32_t, CObjective*> m_listening;
};

CObjectiveHolder s_holder;
CTestContentArchive s_archive;
// Empty until the temporary folder exists; CharPlayObjectivesRelease takes that to mean there is
// nothing to remove.
std::string s_folder;

// Teams 1 and 2, item 77, species 50, WvW objective 7, upgrade line 9 and
// leaderboard 4 with the entries of Guids 51000000-... and 52000000-....
bool WriteContent() {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // made.
    char folder[] = "/tmp/vl-charplay-objectives-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Stored before the archive is opened, so the folder is still removed at the end if a later
    // step fails.
    s_folder = folder;
    if (!s_archive.Open(s_folder + "/Objectives.dat"))
        return false;
    CContentPackBuilder pack(0);
    for (uint32_t type : {Content::CONTENT_TYPE_TEAM_COLOR, Content::CONTENT_TYPE_ITEM, Content::CONTENT_TYPE_SPECIES,
                          OBJ_CONTENT_TYPE_WVW_OBJECTIVE, OBJ_CONTENT_TYPE_UPGRADE_LINE,
                          ContentSchema::CONTENT_TYPE_LEADERBOARD})
        pack.SetStandardTypeInfo(type);
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // Only the first field is set, so the callers must pass a different number for each record.
    auto guid = [](uint32_t n) {
        Guid g = {};
        g.data1 = n;
        return g;
    };
    for (uint32_t team : {1u, 2u}) {
        const Guid g = guid(0x32000 + team);
        pack.AddStandardRecord(Content::CONTENT_TYPE_TEAM_COLOR, ns, &g, team, 0, nullptr, nullptr);
    }
    const struct {
        uint32_t type, id;
    } records[] = {{Content::CONTENT_TYPE_ITEM, 77},
                   {Content::CONTENT_TYPE_SPECIES, 50},
                   {OBJ_CONTENT_TYPE_WVW_OBJECTIVE, 7},
                   {OBJ_CONTENT_TYPE_UPGRADE_LINE, 9}};
    for (const auto& r : records) {
        // The type fills the upper bits and the id the lower 16, which keeps equal ids of
        // different types apart. With type 5 and id 77 this gives 0x5004D. Ids must stay below
        // 65536.
        const Guid g = guid(r.type << 16 | r.id);
        pack.AddStandardRecord(r.type, ns, &g, 0, r.id, nullptr, nullptr);
    }
    const Guid board = guid(0x1970004);
    const uint32_t lb = pack.AddStandardRecord(ContentSchema::CONTENT_TYPE_LEADERBOARD, ns, &board, 0, 4, nullptr,
                                               nullptr, ContentSchema::LEADERBOARD_DEF_BYTES);
    // One block holds both entries back to back, so the second Guid lies exactly one entry size
    // after the first.
    const uint32_t entries = pack.AddBytes(2 * ContentSchema::LEADERBOARD_ENTRY_BYTES);
    pack.SetGuid(entries, guid(0x51));
    pack.SetGuid(entries + ContentSchema::LEADERBOARD_ENTRY_BYTES, guid(0x52));
    // Points the leaderboard's entries field at that block. The count set next must match the
    // number of entries reserved above, or a reader would miss one or run past the end.
    pack.SetLocalSlot(pack.RecordOffset(lb) + ContentSchema::LEADERBOARD_DEF_ENTRIES, entries);
    pack.SetU32(pack.RecordOffset(lb) + ContentSchema::LEADERBOARD_DEF_ENTRY_COUNT, 2);
    return s_archive.Write(OBJECTIVES_FILE_ID, pack) && s_archive.Load(OBJECTIVES_FILE_ID);
}

}  // namespace

void CharPlayObjectivesStartup() { ObjCliContextStartup(); }

// The return value says whether the name and argument count matched a step, and *ok whether that
// step held. A known name with the wrong number of arguments returns false, just as an unknown one
// does.
bool CharPlayObjectivesCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    CContext* objectives = ObjectiveClientContext();
    if (name == "objective-content" && n.empty()) {
        *ok = WriteContent();
    } else if (name == "objective-hold" && n.size() == 1) {
        *ok = objectives && s_holder.Hold(n[0]);
    } else if (name == "objective-release" && n.size() == 1) {
        *ok = s_holder.Release(n[0]);
    } else if (name == "objective" && n.size() == 1) {
        // An objective that isn't found is a valid answer: it prints as none and *ok stays true,
        // so a script can check that one is gone.
        const CObjective* o = objectives ? s_holder.Find(n[0]) : nullptr;
        if (o)
            Print("%s", Describe(o).c_str());
        else
            Print("objective %u: none", n[0]);
    } else if (name == "objectives" && n.empty()) {
        *ok = objectives != nullptr;
        // Returns true because the step was recognised; the failure is already in *ok.
        if (!objectives)
            return true;
        Print("%u listed, %u world messages dropped, agent world at %u ms", objectives->GetObjectiveCount(),
              WldMsgGetDropped(), AgentWorldGetTime());
        for (unsigned i = 0; i < objectives->GetObjectiveCount(); ++i)
            Print("%s", Describe(objectives->GetObjectiveAt(i)).c_str());
    } else if (name == "objectives-reset" && n.empty()) {
        *ok = objectives != nullptr;
        // The holder's references survive this, so a held objective can still be shown by its id
        // afterwards.
        if (objectives)
            objectives->Reset();
    } else {
        return false;
    }
    return true;
}

// The holder lets go before the reset, so its listeners are gone by then and the reset adds no
// notices to the transcript.
void CharPlayObjectivesStop() {
    s_holder.ReleaseAll();
    if (CContext* objectives = ObjectiveClientContext())
        objectives->Reset();
}

void CharPlayObjectivesRelease() {
    if (s_folder.empty())
        return;
    s_archive.Close();
    // The file has to go first, as rmdir removes only an empty folder. Clearing the path
    // afterwards makes a second call do nothing.
    unlink((s_folder + "/Objectives.dat").c_str());
    rmdir(s_folder.c_str());
    s_folder.clear();
}
