// Arbitrary runs of missile messages (777-782) through the world dispatcher
// against a content pack of three skills and an effect and two agents to
// fly at, with the agent world stepped between the messages' batches:
// every missile the context keeps is found by its id, is where a finite
// flight puts it, and each listener hears a missile's removal only after
// its launch and once.

#include <cmath>
#include <cstdlib>
#include <set>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgWorld.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Missile/MslCliContext.h"
#include "Vara/World/Missile/MslCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

constexpr uint32_t PACK_FILE_ID = 7310;
constexpr uint32_t AGENTS[] = {1, 2};

WldFuzz::CFamily s_family;

class CBalance final : public MissileClient::IContextNotify {
public:
    void OnMissileLaunched(MissileClient::CMissile* m) override {
        if (!m_launched.insert(m).second || m->IsLaunched())
            std::abort();
    }
    void OnMissileRemoved(MissileClient::CMissile* m) override {
        if (!m_launched.erase(m))
            std::abort();
    }
    bool IsEmpty() const { return m_launched.empty(); }

private:
    std::set<const MissileClient::CMissile*> m_launched;
};
CBalance s_balance;

void WriteContent() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    const uint32_t ns = pack.AddNamespace(u"Missiles", 0, CONTENT_NO_OFFSET);
    for (uint32_t skill = 1; skill <= 3; ++skill)
        pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, ns, nullptr, 0, skill, nullptr, nullptr,
                               ContentSchema::SKILL_RECORD_BYTES);
    pack.AddStandardRecord(Content::CONTENT_TYPE_EFFECT, ns, nullptr, 1, 0, nullptr, nullptr);
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    FileGetDefaultArchive()->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    FileGetDefaultArchive()->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

bool Finite(const SectionPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void Check(MissileClient::CContext* missiles) {
    for (unsigned i = 0; i < missiles->GetMissileCount(); ++i) {
        MissileClient::CMissile* m = missiles->GetMissileAt(i);
        if (missiles->MissileFind(m->GetId()) != m || (i && missiles->GetMissileAt(i - 1)->GetId() >= m->GetId()))
            std::abort();
        if (!Finite(m->GetMissilePosition()) || !Finite(m->GetMissilePositionAt(0.25f)))
            std::abort();
        const Coord3f v = m->GetMissileVelocity();
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            std::abort();
    }
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // 779: missile, owner, skill, item, x y z (floats), section, motion byte, flags
    const FuzzBytes create1 = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0xC2, 0, 0, 0};
    const FuzzBytes create2 = {2, 0, 2, 0, 0, 0, 0x7A, 0xC4, 0, 0, 0, 0, 0, 0, 0xC8, 0xC2, 0, 0, 1};
    // 782: missile, kind, offset, agent, x y z, section, speed (float), flags, name (8), type, radius?
    const FuzzBytes arc = {1, 0, 0, 0, 0, 0, 0x7A, 0x44, 0, 0, 0, 0, 0, 0, 0xC8, 0xC2, 0,
                           0, 0, 0xFA, 0x43, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const FuzzBytes orbit = {2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0x7A, 0x44, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xC8, 0x42};
    const FuzzBytes track = {1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0x48, 0x44, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    seeds.Add(WldFuzz::Concat({Step(f.Selector(779), create1), Step(f.Selector(779), create2),
                               Step(f.Selector(782), arc), Step(f.Selector(782), orbit),
                               Step(f.Selector(777), {1, 1, 3, 0x82, 0x80, 0x80, 0x80, 0x08, 0}),
                               Step(f.Selector(778), {1, 3}), Step(f.Selector(782), track),
                               Step(f.Selector(781), {1}), Step(f.Selector(780), {2})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chartest::AgentsStartup();  // before the family makes the process's property context
    WldFuzz::StartFamily(&s_family, MISSILE_MSG_FIRST, MISSILE_MSG_LAST);
    chartest::AgentsStart();
    WriteContent();
    for (uint32_t agent : AGENTS)
        chartest::CreateKeyframed(agent, 10);
    chartest::Collect();
    MissileClient::MissileClientContext()->AddNotify(&s_balance);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MissileClient::CContext* missiles = MissileClient::MissileClientContext();
    // The input in two halves with the world's clock run between them, so
    // that steps and arrivals fire on what the first half launched.
    const size_t half = size / 2;
    WldFuzz::RunFamily(s_family, data, half);
    Check(missiles);
    AgentWorldStepBy(700, 20);
    missiles->Advance(0.7f);
    Check(missiles);
    WldFuzz::RunFamily(s_family, data + half, size - half);
    AgentWorldStepBy(300, 20);
    Check(missiles);
    missiles->OnDisconnect();
    if (missiles->GetMissileCount() || !s_balance.IsEmpty())
        std::abort();
    return 0;
}
