// vl2-charplay's missile steps and the printer of the missile client.

#include "tools/CharPlay/CharPlayMissile.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Core/Common/Random.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Missile/MslCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace MissileClient;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("missile", format, args);
    va_end(args);
}

void PrintReceived(const char* line) { Print("%s", line); }

const char* KindName(uint32_t kind) {
    static const char* const NAMES[] = {"arc", "line", "direct", "low line", "orbit", "not launched"};
    return kind <= MISSILE_MOTION_NONE ? NAMES[kind] : "?";
}

// Hears the context and each missile it announces; leaves each missile as
// it goes.
class CMissilePrinter final : public IContextNotify, public AgentView::IAvMissileNotify {
public:
    void OnMissileLaunched(CMissile* m) override {
        Print("missile %u launched (%s)", m->GetId(), m->IsLaunched() ? "flying" : "first launch");
        m->RegisterNotify(this);
        m_watched.push_back(m);
    }
    void OnMissileRemoved(CMissile* m) override { Print("missile %u removed", m->GetId()); }
    void OnPlayEffect(AgentView::AvEffectDef, uint32_t param, uint32_t otherMissile, uint32_t otherAgent,
                      uint64_t token) override {
        Print("effect %u on a missile: at missile %u, agent %u, point 0x%llx", param, otherMissile, otherAgent,
              static_cast<unsigned long long>(token));
    }
    void OnEndEffect(uint32_t param) override { Print("effect %u ends", param); }
    void OnImpact() override { Print("impact"); }
    void OnMissileDestroyed() override {
        // The context names no missile here: the one going is the one the
        // destroy message named, which the printer finds by elimination.
        CContext* missiles = MissileClientContext();
        for (auto it = m_watched.begin(); it != m_watched.end();) {
            bool alive = false;
            for (unsigned i = 0; missiles && i < missiles->GetMissileCount(); ++i)
                alive |= missiles->GetMissileAt(i) == *it;
            if (alive) {
                ++it;
                continue;
            }
            Print("missile %u destroyed", (*it)->GetId());
            (*it)->UnregisterNotify(this);
            it = m_watched.erase(it);
        }
    }
    void LeaveAll() {
        for (CMissile* m : m_watched)
            m->UnregisterNotify(this);
        m_watched.clear();
    }

    bool m_watching = false;

private:
    std::vector<CMissile*> m_watched;
};
CMissilePrinter s_printer;

// Every missile where its flight puts it at the agent world's time now.
void PrintMissiles() {
    CContext* missiles = MissileClientContext();
    const uint32_t now = AgentWorldGetTime();
    Print("t=%u ms: %u missiles, %u world messages dropped", now, missiles->GetMissileCount(), WldMsgGetDropped());
    for (unsigned i = 0; i < missiles->GetMissileCount(); ++i) {
        const CMissile* m = missiles->GetMissileAt(i);
        const CMissileMotion& motion = m->GetMotion();
        const float t = m->IsLaunched() ? static_cast<float>(now - motion.GetLastStepTime()) / 1000.0f : 0.0f;
        const SectionPoint p = motion.PositionAt(t);
        const Coord3f v = m->IsLaunched() ? motion.VelocityAt(t) : Coord3f{0, 0, 0};
        Print("%u %s%s at (%.1f, %.1f, %.1f), velocity (%.1f, %.1f, %.1f)", m->GetId(), KindName(motion.GetMotion()),
              motion.GetFlags() & MISSILE_FLAG_TRACK ? " tracking" : "", static_cast<double>(p.x),
              static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(v.x), static_cast<double>(v.y),
              static_cast<double>(v.z));
    }
}

}  // namespace

// A launch on top of its target draws a random offset: the property
// contexts get the random state (seeded alike in every run).
void CharPlayMissileStartup() {
    RandomStartup();
    MslCliContextStartup();
}

bool CharPlayMissileCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    CContext* missiles = MissileClientContext();
    if (name == "missile-watch" && n.empty()) {
        *ok = missiles != nullptr;
        if (missiles && !s_printer.m_watching) {
            missiles->OnConnect();
            missiles->AddNotify(&s_printer);
            MissileSetReceivedSink(&PrintReceived);
            s_printer.m_watching = true;
        }
    } else if (name == "missiles" && n.empty()) {
        *ok = missiles != nullptr;
        if (missiles)
            PrintMissiles();
    } else if (name == "missile-launch-point" && n.size() == 4) {
        // id, x, y, z (whole units): the launch point a missile view would
        // place before the first launch.
        CMissile* m = missiles ? missiles->MissileFind(n[0]) : nullptr;
        *ok = m != nullptr;
        if (m)
            m->SetLaunchPoint({static_cast<float>(static_cast<int32_t>(n[1])), static_cast<float>(static_cast<int32_t>(n[2])),
                               static_cast<float>(static_cast<int32_t>(n[3])), 0});
    } else {
        return false;
    }
    return true;
}

void CharPlayMissileStop() {
    CContext* missiles = MissileClientContext();
    if (!s_printer.m_watching || !missiles)
        return;
    missiles->OnDisconnect();
    s_printer.LeaveAll();
    missiles->RemoveNotify(&s_printer);
    MissileSetReceivedSink(nullptr);
    s_printer.m_watching = false;
}
