// vl2-charplay's gadget and loot steps and the printers of the gadget, loot,
// communication and debug-info contexts.

#include "tools/CharPlay/CharPlayGadget.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Vara/World/Combat/CmbtCliBreakBar.h"
#include "Vara/World/Comm/CommCli.h"
#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace GadgetClient;

// Connects printers to the gadget, loot, communication and debug-shape modules and prints their
// reports, with a prefix for each. On gadget-watch they are all installed; from then on the gadget
// printer also joins each added gadget, its health meter and its combatant, so later changes
// arrive as callbacks. The other steps list or advance gadgets, act on a lootable by id, or count
// shapes. The modules hold the addresses of static objects, so CharPlayGadgetStop must withdraw
// them while the contexts still exist.
__attribute__((format(printf, 2, 3))) void Print(const char* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint(prefix, format, args);
    va_end(args);
}

// Keeps 32 to 126 and turns each other UTF-16 unit into '?', line breaks included, so a text stays
// on one printed line; null gives an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text >= 32 && *text < 127 ? static_cast<char>(*text) : '?');
    return out;
}

// The first cast that gives a non-null result names the kind; a gadget that passes none of them is
// plain "gadget".
const char* KindName(CGadget* g) {
    if (g->AsCapturePoint())
        return "capture point";
    if (g->AsContainer())
        return "container";
    if (g->AsMissionGiver())
        return "mission giver";
    if (g->AsPropBoss())
        return "prop boss";
    if (g->AsResourceNode())
        return "resource node";
    if (g->AsTurret())
        return "turret";
    return "gadget";
}

// One printer for every gadget: it joins each gadget as it comes, its meter
// and its combatant with it, and leaves with them.
class CGadgetPrinter final : public GadgetClient::IContextNotify,
                             public IGadgetNotify,
                             public IHealthNotify,
                             public CombatClient::ICombatantNotify {
public:
    // Context
    void OnGadgetAdded(CGadget* g) override {
        Print("gadget", "gadget %u added: type %u, %s%s", g->GetAgentId(), g->GetType(), KindName(g),
              g->IsCombatant() ? ", fights" : "");
        // Registered after the "added" line, so that line comes before those of the gadget's own
        // callbacks.
        g->RegisterNotify(this);
        if (CHealth* meter = g->GetHealth()) {
            Print("gadget", "gadget %u health %g of %g, barrier %g of %g", g->GetAgentId(),
                  static_cast<double>(meter->GetCurrent()), static_cast<double>(meter->GetMax()),
                  static_cast<double>(meter->GetBarrier()), static_cast<double>(meter->GetBarrierMax()));
            meter->RegisterNotify(this);
            // The combatant is used unchecked, so a gadget with a health meter must have a
            // combatant too. A gadget without a meter gets no combatant listener.
            g->GetCombatant()->AddCombatantNotify(this);
        }
    }
    // Only prints; the printer leaves the gadget, its meter and its combatant in their own
    // destroyed callbacks.
    void OnGadgetRemoved(CGadget* g) override { Print("gadget", "gadget %u removed", g->GetAgentId()); }
    void OnAttackTargetAdded(CAttackTarget* t) override {
        // An attack target without an owner prints gadget 0.
        Print("gadget", "attack target %u of gadget %u added (%s)", t->GetAgentId(),
              t->GetOwner() ? t->GetOwner()->GetAgentId() : 0u, t->IsTargetable() ? "targetable" : "not targetable");
    }
    void OnAttackTargetChanged(CAttackTarget* t) override {
        Print("gadget", "attack target %u %s", t->GetAgentId(), t->IsTargetable() ? "targetable" : "not targetable");
    }
    void OnAttackTargetRemoved(CAttackTarget* t) override {
        Print("gadget", "attack target %u removed", t->GetAgentId());
    }
    // Gadget
    void OnGadgetChanged(CGadget* g) override {
        Print("gadget", "gadget %u changed: animation %#llx, %s", g->GetAgentId(),
              static_cast<unsigned long long>(g->GetAnimationToken()), g->CanInteract() ? "interactive" : "inert");
    }
    void OnAttitudeChanged(CGadget* g) override {
        Print("gadget", "gadget %u attitude %u", g->GetAgentId(), g->GetAttitude());
    }
    void OnFlagsChanged(CGadget* g) override { Print("gadget", "gadget %u flags %#x", g->GetAgentId(), g->GetFlags()); }
    void OnCaptureEvent(CGadget* g, unsigned event, const uint8_t*) override {
        CCapturePoint* point = g->AsCapturePoint();
        // Event 8 prints the area's shape instead of the event number, but only if the gadget
        // really is a capture point; otherwise it prints like the rest.
        if (event == 8 && point) {
            float heights[2];
            point->GetHeights(heights);
            // Anything but AREA_CIRCLE prints as a polygon, and radius and corner count are both
            // shown whichever shape it is.
            Print("gadget", "capture point %u area: %s of radius %g, %u corners, heights %g to %g", g->GetAgentId(),
                  point->GetAreaState() == CCapturePoint::AREA_CIRCLE ? "circle" : "polygon",
                  static_cast<double>(point->GetRadius()), point->GetCorners().Count(),
                  static_cast<double>(heights[0]), static_cast<double>(heights[1]));
        } else {
            Print("gadget", "capture point %u event %u", g->GetAgentId(), event);
        }
    }
    // The callback carries no gadget, so the line cannot say which turret the text belongs to.
    void OnTurretTextChanged(const char16_t* text) override { Print("gadget", "turret text \"%s\"", Narrow(text).c_str()); }
    void OnGadgetDestroyed(CGadget* g) override {
        Print("gadget", "gadget %u destroyed", g->GetAgentId());
        // Leaves from inside the gadget's own callback, so the gadget's listener list has to allow
        // removal while it is calling out.
        g->UnregisterNotify(this);
    }
    // Health
    void OnHealthEvent(CGadget* g, float a, float b, const void*, CAgent* agentA, CAgent* agentB, uint16_t c,
                       uint16_t d) override {
        // Either agent may be null and then prints as 0.
        Print("gadget", "gadget %u health event %g %g from agent %u at agent %u (%u, %u)", g->GetAgentId(),
              static_cast<double>(a), static_cast<double>(b), agentA ? agentA->GetAgentId() : 0u,
              agentB ? agentB->GetAgentId() : 0u, c, d);
    }
    void OnHealthCurrent(CGadget* g, const float* v) override { Value(g, "health", *v); }
    void OnHealthMax(CGadget* g, const float* v) override { Value(g, "health maximum", *v); }
    void OnHealthRate(CGadget* g, const float* v) override { Value(g, "health rate", *v); }
    void OnBarrierCurrent(CGadget* g, const float* v) override {
        // Has its own line, unlike the other meter values, to add how many gadgets the context is
        // advancing at that moment.
        Print("gadget", "gadget %u barrier %g (%u gadgets advance)", g->GetAgentId(), static_cast<double>(*v),
              GadgetClientContext()->GetAdvanceCount());
    }
    void OnBarrierMax(CGadget* g, const float* v) override { Value(g, "barrier maximum", *v); }
    // Reaches the meter through the gadget, so the gadget must still return it when this is
    // called.
    void OnHealthDestroyed(CGadget* g) override { g->GetHealth()->UnregisterNotify(this); }
    // Combatant
    void OnCombatantAttitudeChanged(uint32_t attitude) override { Print("gadget", "combatant attitude %u", attitude); }
    void OnBreakBarChanged(CombatClient::ICombatant* c) override {
        const CombatClient::BreakBar* bar = c->GetBreakBar();
        // A combatant without a bar prints value 0 and state 0, the same as a bar holding those
        // values.
        Print("gadget", "agent %u break bar %g, state %u", c->GetAgent()->GetAgentId(),
              static_cast<double>(bar ? bar->value : 0.0f), bar ? bar->state : 0u);
    }
    void OnBreakBarRemoved(CombatClient::ICombatant* c) override {
        Print("gadget", "agent %u break bar removed", c->GetAgent()->GetAgentId());
    }
    void OnCombatantDestroyed(CombatClient::ICombatant* c) override { c->RemoveCombatantNotify(this); }

    // Guards against registering twice; CharPlayGadgetStop also reads it to decide whether the
    // gadgets are to be destroyed.
    bool m_watching = false;

private:
    // The shared line for plain meter values; the callers dereference the pointer they are given,
    // so it must not be null.
    static void Value(CGadget* g, const char* what, float value) {
        Print("gadget", "gadget %u %s %g", g->GetAgentId(), what, static_cast<double>(value));
    }
};

class CLootPrinter final : public LootClient::IContextNotify {
public:
    void OnLootableAdded(LootClient::CLootable* l) override {
        Print("loot", "lootable %u of agent %u (type %u)", l->GetId(), l->GetAgentId(), l->GetLootType());
    }
    void OnLootableRemoved(LootClient::CLootable* l) override { Print("loot", "lootable %u removed", l->GetId()); }
    void OnLootItemAdded(LootClient::CLootable* l, uint32_t item, uint32_t player) override {
        Print("loot", "lootable %u offers item %u to player %u", l->GetId(), item, player);
    }
    void OnLootCurrencyAdded(LootClient::CLootable* l, uint32_t currency, uint32_t amount) override {
        // Amount is printed before currency, the reverse of the parameter order.
        Print("loot", "lootable %u offers %u of currency %u", l->GetId(), amount, currency);
    }
    void OnLootOpened(LootClient::CLootable* l) override {
        Print("loot", "lootable %u open with %u coins", l->GetId(), l->GetCoins());
    }
    void OnLootClosed(LootClient::CLootable* l) override { Print("loot", "lootable %u closed by the server", l->GetId()); }
    // Kept apart from OnLootClosed so the output shows which side ended the looting.
    void OnLootClosedByClient(LootClient::CLootable* l) override { Print("loot", "lootable %u closed", l->GetId()); }
    void OnLootStatusChanged(LootClient::CLootable* l, uint32_t value, uint32_t status) override {
        Print("loot", "lootable %u status %u (value %u)", l->GetId(), status, value);
    }
    void OnLootItemRemoved(LootClient::CLootable* l, LootClient::LootItem item) override {
        // The item is passed by value, so its id can be read whatever has happened to the
        // lootable's own entry.
        Print("loot", "lootable %u item %u taken", l->GetId(), item.itemId);
    }
    bool m_watching = false;
};

class CCommPrinter final : public ICommSinks {
public:
    void DispatchJson(const CommStringPair& message) override {
        // Both parts go through Narrow, so line breaks and non-ASCII characters inside the json
        // show as '?'.
        Print("comm", "json \"%s\": %s", Narrow(message.m_header.Str()).c_str(), Narrow(message.m_json.Str()).c_str());
    }
};

// The world view's scene as the debug shapes see it: shapes come and go.
class CShapeScene final : public DebugInfoClient::IShapeScene {
public:
    // The model is neither read nor kept, so the scene has no say in its lifetime.
    void Attach(GrModel*) override { Print("debug", "shape model attached"); }
    void Detach(GrModel*) override { Print("debug", "shape model detached"); }
};

// These live as long as the program, because the modules keep pointers to them from Watch until
// CharPlayGadgetStop.
CGadgetPrinter s_gadgets;
CLootPrinter s_loot;
CCommPrinter s_comm;
CShapeScene s_scene;
// The gadgets' bodies: still, of their radius.
chartest::CStillBodyMaker s_bodies;

void PrintGadgets() {
    uint32_t cursor = 0;
    // The cursor starts at 0 and is moved on by the call; null ends the walk. The gadget context
    // is used unchecked, so it must exist.
    while (CGadget* g = GadgetClientContext()->GetNextGadget(&cursor)) {
        // A looted container that can be used and has a combatant without a bar gives "12:
        // container, interactive, looted, no break bar" for agent 12.
        std::string line = std::to_string(g->GetAgentId()) + ": " + KindName(g) + ", " +
                           (g->CanInteract() ? "interactive" : "inert");
        if (CContainer* container = g->AsContainer())
            line += std::string(", ") + (container->IsLootClosed() ? "looted" : "not looted");
        if (CResourceNode* node = g->AsResourceNode())
            line += ", node bits " + std::to_string(node->GetNodeBits());
        // Gadgets without a combatant get no break bar wording at all, which sets them apart from
        // those that have one but no bar.
        if (CombatClient::ICombatant* combatant = g->GetCombatant())
            line += std::string(", ") + (combatant->GetBreakBar() ? "break bar" : "no break bar");
        Print("gadget", "%s", line.c_str());
    }
}

void Watch() {
    // Each registration has its own flag, so a repeated gadget-watch adds no second listener.
    if (!s_gadgets.m_watching) {
        GadgetClientContext()->RegisterNotify(&s_gadgets);
        s_gadgets.m_watching = true;
    }
    if (!s_loot.m_watching) {
        LootClient::LootClientContext()->RegisterNotify(&s_loot);
        s_loot.m_watching = true;
    }
    // Needs no flag: setting the same pointer again replaces it with itself.
    CommSetSinks(&s_comm);
    DebugInfoClient::DiSetShapeScene(&s_scene);
    // A collider maker that is already set is left alone.
    if (!AgentGetColliderMaker())
        AgentSetColliderMaker(&s_bodies);
}

}  // namespace

void CharPlayGadgetStartup() {
    // Only the contexts start here; no printer listens until gadget-watch.
    GdCliContextStartup();
    LootCliContextStartup();
    DiCliContextStartup();
}

bool CharPlayGadgetCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    LootClient::CContext* loot = LootClient::LootClientContext();
    // Looked up before the name is compared, so both loot steps share it. It stays null without a
    // value, without a loot context or for an unknown id, and it also runs for step names this
    // function then turns down.
    LootClient::CLootable* lootable = loot && !n.empty() ? loot->GetLootable(n[0]) : nullptr;
    if (name == "gadget-watch" && n.empty()) {
        Watch();
    } else if (name == "gadgets" && n.empty()) {
        PrintGadgets();
    } else if (name == "gadget-advance" && n.empty()) {
        // Advances once per step; the count printed next is the one left after that advance.
        GadgetClientContext()->Advance();
        Print("gadget", "%u gadgets advance", GadgetClientContext()->GetAdvanceCount());
    } else if (name == "loot-open" && n.size() == 1) {
        *ok = lootable != nullptr;
        // *ok tells only that the lootable exists; what comes of the request shows in the loot
        // printer's lines.
        if (lootable)
            lootable->RequestOpenDefault();
    } else if (name == "loot-take-all" && n.size() == 1) {
        *ok = lootable != nullptr;
        if (lootable)
            lootable->TakeAll();
    } else if (name == "shapes" && n.empty()) {
        // The context is used unchecked, so this step needs the debug-info context to exist.
        const DebugInfoClient::CContext* debug = DebugInfoClientContext();
        Print("debug", "%u shapes, %u timed", debug->GetShapeCount(), debug->GetTimedShapeCount());
    } else {
        return false;
    }
    return true;
}

void CharPlayGadgetStop() {
    if (s_gadgets.m_watching) {
        // The gadgets go while the printer is still registered with the context, so removals
        // reported along the way are printed.
        GadgetClientContext()->DestroyAll();
        GadgetClientContext()->UnregisterNotify(&s_gadgets);
        s_gadgets.m_watching = false;
    }
    if (s_loot.m_watching) {
        LootClient::LootClientContext()->UnregisterNotify(&s_loot);
        s_loot.m_watching = false;
    }
    CommSetSinks(nullptr);
    // Takes back only the maker that Watch installed, and only after the gadgets have been
    // destroyed.
    if (AgentGetColliderMaker() == &s_bodies)
        AgentSetColliderMaker(nullptr);
    if (DebugInfoClient::CContext* debug = DebugInfoClientContext())
        debug->DestroyShapes();
    DebugInfoClient::DiSetShapeScene(nullptr);
}
