// vl2-charplay's world steps and the printer of the world contexts.

#include "tools/CharPlay/CharPlayWorld.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "Engine/Text/TextApi.h"
#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Cinematic/MapCinematicMsg.h"
#include "Vara/World/Dialog/DlgCliContext.h"
#include "Vara/World/Dialog/DlgCliMsg.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Event/EvtCliMsg.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Scene/ScnCliContext.h"
#include "Vara/World/Scene/ScnCliMsg.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sector/SctCliMsg.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// One "world:" line of the transcript.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    // The variable arguments are handed on as a va_list, which must be ended in this same function
    // after the call.
    va_list args;
    va_start(args, format);
    CharPlayVPrint("world", format, args);
    va_end(args);
}

// An objective of the tracker as the demo knows it: it prints what the
// event asks of it.
class CPlayObjective final : public EventClient::IObjective {
public:
    // Made on demand by FindObjective. It keeps nothing but its id: values are printed as they
    // arrive, and listeners are ignored because this objective never has anything to tell them.
    explicit CPlayObjective(uint32_t id) : m_id(id) {}
    uint32_t GetId() const override { return m_id; }
    uint32_t GetType() const override { return 1; }
    void Start() override { std::printf("  world: objective %u starts\n", m_id); }
    void SetValue(uint32_t value) override { std::printf("  world: objective %u value %u\n", m_id, value); }
    void AddListener(EventClient::IObjectiveListener*) override {}
    void RemoveListener(EventClient::IObjectiveListener*) override {}

private:
    uint32_t m_id;
};

// A voice of known length that plays for the frames the script runs.
class CPlayVoice final : public DialogClient::IDialogVoice {
public:
    // Created by CreateVoice with a length of 2 seconds, which is 20 steps of dialog-frames at 0.1
    // s each. No sound is played.
    explicit CPlayVoice(float seconds) : m_seconds(seconds) {}
    bool IsReady() override { return true; }
    float GetLengthSeconds() override { return m_seconds; }
    void Play() override { std::printf("  world: voice plays %.2f s\n", static_cast<double>(m_seconds)); }
    // Never reports itself as playing, so the length is the only measure of time this voice
    // offers.
    bool IsPlaying() override { return false; }
    void Stop() override {}
    // The voice frees itself, which pairs with the MemNew in CreateVoice. Whoever holds it must
    // not use it after this call.
    void Release() override { MemDelete(this); }

private:
    float m_seconds;
};

// The demo's dialogs: 1 an ambient exchange of two lines that may wait,
// 2 a story line that speaks over it; every speaker is a present character.
struct CPlayDialogs {
    // One variant serves both lines, as the demo needs no difference between voices.
    DialogClient::DialogVoiceVariant variant[1] = {{0, 0, 0}};
    DialogClient::DialogLineDef lines[2];
    DialogClient::DialogSelectorDef selectors[2];
    DialogClient::DialogDef ambient, story;
    CPlayDialogs() {
        for (unsigned i = 0; i < 2; ++i) {
            // The definitions point at arrays inside this same object. A copy would still point
            // into the original, so the object has to stay where it was built; it does so as a
            // member of the static printer.
            lines[i].variants = variant;
            lines[i].variantCount = 1;
            selectors[i].lines = &lines[i];
            selectors[i].lineCount = 1;
        }
        // Uses both selectors and thus both lines, one after the other.
        ambient = {1, "Chatter", DialogClient::DIALOG_DEF_FLAG_QUEUEABLE, 0, 0, 0, 0, 1, selectors, 2};
        // Shares the first selector with the ambient dialog and stops there, so it has a single
        // line.
        story = {2, "Warning", 0, 0, 3, 0, 0, 1, selectors, 1};
    }
};

// The demo's marker definitions: 1 plain, 2 with a bang image.
const MarkerClient::MarkerDef PLAY_MARKER_DEFS[2] = {{1, nullptr, u"flag.tex", 0, 0, false},
                                                     {2, u"bang.tex", u"bang.tex", 0, 0, false}};
// Ids start at 1 and the array at 0, so id 2 gives entry 1. Any other id, 0 included, gives null.
const MarkerClient::MarkerDef* FindPlayMarkerDef(uint32_t id) {
    return id == 1 || id == 2 ? &PLAY_MARKER_DEFS[id - 1] : nullptr;
}

// Plays two parts for the world contexts: as host it answers their questions with the demo's fixed
// content, and as listener it prints what they report. CharPlayWorldWatch puts it in both parts
// and CharPlayWorldStop takes it out.
class CWorldPrinter final : public EventClient::IEventBroadcastNotify,
                            public MarkerClient::IMarkerNotify,
                            public EventClient::IEventHost,
                            public DialogClient::IDialogHost,
                            public HintClient::IHintContextNotify,
                            public HintClient::IHintHost,
                            public MapCinematic::ICinematicNotify {
public:
    // Events
    void OnEventAdded(uint32_t key) override { Print("event %u added", key); }
    void OnEventActivated(uint32_t key) override { Print("event %u active", key); }
    void OnEventObjectiveAdded(uint32_t key, uint32_t id) override { Print("event %u objective %u added", key, id); }
    void OnEventFlag8Set(uint32_t key) override { Print("event %u flag 8 set", key); }
    void OnEventEnded(uint32_t key, uint8_t result) override { Print("event %u ended, result %u", key, result); }
    void OnEventFlagByteChanged(EventClient::CEvent* event, uint32_t from, uint32_t to) override {
        Print("event %u flag byte %u -> %u", event->GetEventKey(), from, to);
    }
    // Leaves the event context on its own here, which is why CharPlayWorldStop asks IsRegistered
    // before unregistering.
    void OnEventsReset() override {
        Print("events reset");
        EventClientContext()->UnregisterNotify(this);
    }
    // Creates an objective the first time its id is asked for and returns the same one afterwards.
    // The pointer handed out stays valid as more are added, since a std::map does not move its
    // entries, and none are erased while the printer lives.
    EventClient::IObjective* FindObjective(uint32_t id) override {
        auto it = m_objectives.find(id);
        if (it == m_objectives.end())
            it = m_objectives.emplace(id, CPlayObjective(id)).first;
        return &it->second;
    }

    // Dialogs
    const DialogClient::DialogDef* FindDialogDef(uint32_t id) override {
        return id == 1 ? &m_dialogs.ambient : id == 2 ? &m_dialogs.story : nullptr;
    }
    // Any agent id other than 0 counts as present, so a script need not create the agents that
    // speak.
    DialogClient::EDialogCharacter GetCharacter(uint32_t agent) override {
        return agent ? DialogClient::EDialogCharacter::PRESENT : DialogClient::EDialogCharacter::NONE;
    }
    // The caller receives a new voice for each call and gives it back through Release. The text
    // and variant arguments play no part: all voices have the same length.
    DialogClient::IDialogVoice* CreateVoice(uint32_t agent, uint64_t, uint64_t, const uint32_t*) override {
        Print("voice for agent %u", agent);
        return MemNew<CPlayVoice>(WldMemCategory(), 2.0f);
    }
    void SendDialogEnded(uint32_t id) override { Print("dialog %u complete", id); }

    // Hints
    void OnHintShown(const HintClient::HintDef* hint) override { Print("hint %u shown", hint->id); }
    void OnHintDismissed(const HintClient::HintDef* hint, uint32_t flag) override {
        Print("hint %u dismissed (flag %u)", hint->id, flag);
    }
    // Like the event reset, this removes the printer early, and CharPlayWorldStop checks for it.
    void OnContextDestroyed() override { HintClientContext()->RemoveNotify(this); }
    // Fixed answers, so that hints can be tried without a character or a record in the model.
    bool HasControlledCharacter() override { return true; }
    bool HasHintRecord() override { return true; }
    // The host's side of the record: it is only printed, and nothing is remembered between hints.
    void RecordShown(const HintClient::HintDef* hint, bool seen) override {
        Print("hint %u recorded%s", hint->id, seen ? " as seen" : "");
    }

    // Markers
    void OnMarkerAdded(MarkerClient::CMarker* m) override { Print("marker of content %u added", m->GetContentId()); }
    void OnMarkerRemoved(MarkerClient::CMarker* m) override {
        Print("marker of content %u removed", m->GetContentId());
    }
    void OnBangAdded(MarkerClient::CMarker* m) override { Print("bang of agent %u added", m->GetAgentId()); }
    void OnBangRemoved(MarkerClient::CMarker* m) override { Print("bang of agent %u removed", m->GetAgentId()); }
    void OnMarkerColorChanged(MarkerClient::CMarker* m, uint32_t color) override {
        Print("marker of content %u colour %08x", m->GetContentId(), color);
    }
    void OnMarkerFloorChanged(MarkerClient::CMarker* m, uint32_t old) override {
        Print("marker of content %u floor %u -> %u", m->GetContentId(), old, m->GetFloor());
    }

    // Cinematics
    void OnCinematicStarted(const MapCinematic::CCinematic* c, uint32_t value) override {
        Print("cinematic %u starts (value %u, %u groups, sectors %s)", c->GetId(), value, c->GetGroupCount(),
              c->AreSectorsKnown() ? "known" : "not all known");
    }

    // Stands for the whole set of registrations made in CharPlayWorldWatch, that of the waypoint
    // printer included.
    bool m_watching = false;
    CPlayDialogs m_dialogs;
    // Kept in the printer rather than in the step, because hint-dismiss and hint-ready work on the
    // chain after hint-chain has returned.
    HintClient::HintDef m_hints[3];

private:
    std::map<uint32_t, CPlayObjective> m_objectives;
};

// Static, so the contexts can hold its address for as long as the tool runs.
CWorldPrinter s_printer;

// What the point-of-interest context reports of the waypoints.
class CWaypointPrinter final : public PointOfInterestClient::IPointOfInterestNotify {
public:
    void OnPointOfInterestAdded(const PointOfInterestClient::CPointOfInterest* poi) override {
        Print("waypoint %u registered (%s)", poi->GetDataId(), poi->GetResShrine()->IsUsable() ? "usable" : "not usable");
    }
    void OnUnlocksChanged() override { Print("waypoint unlocks replaced"); }
    void OnPointOfInterestUnlocked(const void* def, uint8_t flag) override {
        Print("waypoint %u unlocked (flag %u)", PointOfInterestClient::PoiDefGetDataId(def), flag);
    }
    void OnResShrineActiveChanged(const PointOfInterestClient::CPointOfInterest* poi) override {
        Print("waypoint %u %s", poi->GetDataId(), poi->GetResShrine()->IsActive() ? "active" : "inactive");
    }


};

CWaypointPrinter s_waypoints;

// Asks the context anew by id each time, since a dialog may have ended since the last step; one
// that is not found prints as "gone".
void PrintDialog(uint32_t id) {
    // Indexed directly by the dialog's status, so the order must follow the status values from 0
    // to 5. A new status needs its name added here.
    static const char* const STATUS[] = {"refused", "ready", "queued", "between lines", "playing", "complete"};
    const DialogClient::CDialog* dialog = DialogClientContext()->FindDialog(id);
    if (!dialog) {
        std::printf("  world: dialog %u gone\n", id);
        return;
    }
    std::printf("  world: dialog %u %s, line %u\n", id, STATUS[dialog->GetStatus()], dialog->GetSelectIndex());
}

}  // namespace

// The contexts the world steps use; the game-session context stays out, as
// the character model keeps its own link to the session.
void CharPlayWorldStartup() {
    EvtCliContextStartup();
    DlgCliContextStartup();
    MkrCliContextStartup();
    HintContextStartup();
    ScnCliContextStartup();
    PoiCliContextStartup();
}

// A message belongs to the world steps exactly when a handler is registered for its id, so there
// is no second list to keep in step.
bool CharPlayWorldIsMessage(uint32_t id) { return WldMsgGetHandler(id) != nullptr; }

uint32_t CharPlayWorldHandled() { return WldMsgGetHandled(); }

// Must run after the contexts exist, as they are used without a check. A second call does nothing
// until CharPlayWorldStop has cleared the flag.
void CharPlayWorldWatch() {
    if (s_printer.m_watching)
        return;
    s_printer.m_watching = true;
    // The host is set before the listener is added, so a context that reports something can
    // already ask for what it needs.
    EventClientContext()->SetHost(&s_printer);
    EventClientContext()->RegisterNotify(&s_printer);
    DialogClientContext()->SetHost(&s_printer);
    HintClientContext()->SetHost(&s_printer);
    HintClientContext()->AddNotify(&s_printer);
    MapCinematicContext()->AddListener(&s_printer);
    // Set before the marker listener for the same reason: markers take their definitions from this
    // finder.
    MkrCliSetDefFinder(&FindPlayMarkerDef);
    MarkerClientContext()->AddNotify(&s_printer);
    PoiClientContext()->AddListener(&s_waypoints);
}

// A step needs its name and, where one is checked, its number of arguments; a mismatch ends in the
// final branch and returns false. *ok is true throughout, as these steps print their outcome
// instead of judging it.
bool CharPlayWorldCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    if (name == "dialog-frames" && n.size() == 1) {
        // n[0] frames of 100 ms.
        for (uint32_t i = 0; i < n[0]; ++i)
            DialogClientContext()->Advance(0.1f);
    } else if (name == "dialog-status" && !n.empty()) {
        // Takes any number of ids and prints one line for each, in the order given.
        for (uint32_t id : n)
            PrintDialog(id);
    } else if (name == "hint-chain") {
        // Three hints: 1 leads to 2 at once, 2 to 3 once the view is ready.
        HintClient::HintDef* h = s_printer.m_hints;
        // All three are reset first, so links and modes from an earlier run of the step do not
        // carry over. The ids become 1, 2 and 3.
        for (unsigned i = 0; i < 3; ++i) {
            h[i] = HintClient::HintDef();
            h[i].id = i + 1;
            h[i].kind = 1;
        }
        // The chain is linked by address within the array, and only its head is given to the
        // context. The last hint keeps the link it got from the reset.
        h[0].next = &h[1];
        h[1].next = &h[2];
        h[1].chainMode = 0;
        HintClientContext()->TryHint(&h[0]);
    } else if (name == "hint-dismiss") {
        HintClientContext()->DismissCurrent(0);
    } else if (name == "hint-ready" && n.size() == 1) {
        HintClientContext()->StateReady(n[0]);
    } else if (name == "marker-frames" && n.size() == 1) {
        // The same 100 ms step as for dialogs: 10 frames move the markers on by about one second.
        for (uint32_t i = 0; i < n[0]; ++i)
            MarkerClientContext()->Advance(0.1f);
    } else if (name == "markers") {
        // The cursor starts at 0 and is moved on by NextMarker, which ends the loop by returning
        // null.
        uint32_t cursor = 0;
        while (const MarkerClient::CMarker* m = MarkerClientContext()->NextMarker(&cursor))
            std::printf("  world: marker of content %u at %.1f %.1f floor %u\n", m->GetContentId(),
                        static_cast<double>(m->GetPosition().x), static_cast<double>(m->GetPosition().y),
                        m->GetFloor());
    } else if (name == "floor-path" && n.size() == 2) {
        // From the origin of floor n[0] to the origin of floor n[1].
        TArray<const FloorChanger::CFloorChanger*> path;
        // Both ends are at the origin, so the result depends on the floors and the changers
        // between them, not on a position from the script.
        const bool found = FloorChangerSet()->FindPath({0, 0, 0}, n[0], {0, 0, 0}, n[1], &path);
        std::string line;
        // Builds the list with a space before each index: changers 4 and 7 give " 4 7", printed as
        // "through 4 7".
        for (unsigned i = 0; i < path.Count(); ++i)
            line += " " + std::to_string(path[i]->GetIndex());
        std::printf("  world: floor path %u -> %u: %s%s\n", n[0], n[1], found ? "through" : "none", line.c_str());
    } else if (name == "waypoint-nearest" && n.size() == 3) {
        // The nearest usable, unlocked waypoint on map n[0] from (n[1], n[2]).
        const Coord3f from = {static_cast<float>(n[1]), static_cast<float>(n[2]), 0.0f};
        const PointOfInterestClient::CPointOfInterest* poi = PoiClientContext()->FindNearestResShrine(from, n[0]);
        if (poi)
            std::printf("  world: nearest waypoint on map %u from %u %u: %u\n", n[0], n[1], n[2], poi->GetDataId());
        else
            std::printf("  world: nearest waypoint on map %u from %u %u: none\n", n[0], n[1], n[2]);
    } else if (name == "cinematic-end" && n.size() == 1) {
        // Stands in for the player of the cinematic, which the tool does not have: the script
        // decides when it is over.
        MapCinematicContext()->OnCinematicFinished(n[0]);
    } else if (name == "events") {
        uint32_t cursor = 0;
        while (const EventClient::CEvent* event = EventClientContext()->GetNextEvent(&cursor))
            std::printf("  world: event %u %s, %u objectives\n", event->GetEventKey(),
                        event->IsActive() ? "active" : "idle", event->GetObjectiveCount());
    } else {
        return false;
    }
    return true;
}

void CharPlayWorldStop() {
    // Without a watch there is nothing to undo, and the contexts are not touched at all.
    if (!s_printer.m_watching)
        return;
    s_printer.m_watching = false;
    // Listeners leave before the contexts are reset, so the clearing itself adds no lines to the
    // transcript.
    MapCinematicContext()->RemoveListener(&s_printer);
    MarkerClientContext()->RemoveNotify(&s_printer);
    PoiClientContext()->RemoveListener(&s_waypoints);
    PoiClientContext()->Reset();
    FloorChangerSet()->Clear();
    // The definition finder is taken away only after the markers that came from it are gone.
    MarkerClientContext()->Reset();
    MkrCliSetDefFinder(nullptr);
    // The printer may have left already in OnContextDestroyed, so this is asked first.
    if (HintClientContext()->IsRegistered(&s_printer))
        HintClientContext()->RemoveNotify(&s_printer);
    HintClientContext()->SetHost(nullptr);
    // Reset while the host is still set, then the host is removed. The dialogs in progress use
    // definitions and voices that came from it.
    DialogClientContext()->Reset();
    DialogClientContext()->SetHost(nullptr);
    // OnEventsReset may have removed the printer earlier. As with dialogs, the events are cleared
    // before their host goes, since their objectives belong to it.
    if (EventClientContext()->IsRegistered(&s_printer))
        EventClientContext()->UnregisterNotify(&s_printer);
    EventClientContext()->Reset();
    EventClientContext()->SetHost(nullptr);
}
