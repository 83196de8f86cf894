// Arbitrary runs of objective messages (828-879) through the world
// dispatcher against content with two teams, a WvW objective and upgrade
// line and a leaderboard, with the agent world stepped between the halves
// of the input (the kinds' timers fire): the objectives stay in ascending
// id and are found by it, every fraction they report lies in 0..1, and a
// listener on every objective hears each one go exactly once.

#include <cmath>
#include <cstdlib>
#include <map>

#include "Engine/Agent/AgWorld.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"
#include "Vara/World/Objective/ObjCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace ObjectiveClient;

constexpr uint32_t PACK_FILE_ID = 7311;

WldFuzz::CFamily s_family;

// Listens to every objective it is given; each must go once.
class CWatch final : public IObjectiveNotify {
public:
    void Follow(CObjective* o) {
        if (o->IsRegistered(this))
            return;
        o->RegisterNotify(this);
        ++m_followed[o];
    }
    void OnObjectiveDestroyed(CObjective* o) override {
        auto found = m_followed.find(o);
        if (found == m_followed.end() || found->second != 1)
            std::abort();
        m_followed.erase(found);
        o->UnregisterNotify(this);
    }
    void ObjectiveUpdate(CObjective* o) override {
        if (!m_followed.count(o))
            std::abort();
    }
    bool IsEmpty() const { return m_followed.empty(); }

private:
    std::map<CObjective*, unsigned> m_followed;
};
CWatch s_watch;

void WriteContent() {
    CContentPackBuilder pack(0);
    for (uint32_t type : {Content::CONTENT_TYPE_TEAM_COLOR, Content::CONTENT_TYPE_ITEM, OBJ_CONTENT_TYPE_WVW_OBJECTIVE,
                          OBJ_CONTENT_TYPE_UPGRADE_LINE, ContentSchema::CONTENT_TYPE_LEADERBOARD})
        pack.SetStandardTypeInfo(type);
    const uint32_t ns = pack.AddNamespace(u"Objectives", 0, CONTENT_NO_OFFSET);
    for (uint32_t team = 1; team <= 2; ++team)
        pack.AddStandardRecord(Content::CONTENT_TYPE_TEAM_COLOR, ns, nullptr, team, 0, nullptr, nullptr);
    pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, 1, nullptr, nullptr);
    pack.AddStandardRecord(OBJ_CONTENT_TYPE_WVW_OBJECTIVE, ns, nullptr, 0, 1, nullptr, nullptr);
    pack.AddStandardRecord(OBJ_CONTENT_TYPE_UPGRADE_LINE, ns, nullptr, 0, 1, nullptr, nullptr);
    const uint32_t lb = pack.AddStandardRecord(ContentSchema::CONTENT_TYPE_LEADERBOARD, ns, nullptr, 0, 1, nullptr,
                                               nullptr, ContentSchema::LEADERBOARD_DEF_BYTES);
    const uint32_t entries = pack.AddBytes(ContentSchema::LEADERBOARD_ENTRY_BYTES);
    pack.SetLocalSlot(pack.RecordOffset(lb) + ContentSchema::LEADERBOARD_DEF_ENTRIES, entries);
    pack.SetU32(pack.RecordOffset(lb) + ContentSchema::LEADERBOARD_DEF_ENTRY_COUNT, 1);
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

void Fraction(float value) {
    if (!(value >= 0.0f && value <= 1.0f))
        std::abort();
}

// Order, lookup and the fractions of every kind that reports one.
void Check(CContext* objectives) {
    for (unsigned i = 0; i < objectives->GetObjectiveCount(); ++i) {
        CObjective* o = objectives->GetObjectiveAt(i);
        if (!o->GetUniqueId() || objectives->GetObjective(o->GetUniqueId()) != o ||
            (i && objectives->GetObjectiveAt(i - 1)->GetUniqueId() >= o->GetUniqueId()))
            std::abort();
        if (const auto* k = o->GetCounter())
            Fraction(k->GetPercent());
        if (const auto* k = o->GetCull())
            Fraction(k->GetPercent());
        if (const auto* k = o->GetDefendGadget())
            (void)k->GetHealthFraction();
        if (const auto* k = o->GetEventStatus())
            for (unsigned s = 1; s < k->GetStatusCount(); ++s)
                if (k->GetStatusKey(s - 1) >= k->GetStatusKey(s))
                    std::abort();
        if (const auto* k = o->GetRepairGadgets())
            for (unsigned g = 0; g < k->GetRepairGadgetCount(); ++g)
                (void)k->GetRepairGadget(g)->text.Str();
        (void)o->GetEventView()->GetEventKeyCount();
        s_watch.Follow(o);
    }
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // Texts on the wire: the 16-bit characters and their terminator.
    const FuzzBytes text = {'a', 0, 0, 0};
    FuzzBytes counter = {5, 0, 0};  // 835: id 5, empty text, then flags, target, start, extra, board, Guid
    counter.insert(counter.end(), {0, 15, 5, 1, 1});
    counter.insert(counter.end(), 16, 0);
    FuzzBytes timer = {6, 0, 0};  // 868: id 6, flags, value, text
    timer.insert(timer.end(), text.begin(), text.end());
    FuzzBytes repair = {7, 30};  // 862: id 7, gadget 30, text, value
    repair.insert(repair.end(), text.begin(), text.end());
    repair.insert(repair.end(), {0, 0, 0, 0x3F});
    seeds.Add(WldFuzz::Concat({Step(f.Selector(835), counter), Step(f.Selector(834), {5, 9}),
                               Step(f.Selector(834), {5, 40}), Step(f.Selector(868), timer),
                               Step(f.Selector(867), {6, 0x90, 0x4E, 0}), Step(f.Selector(865), {7, 1}),
                               Step(f.Selector(862), repair), Step(f.Selector(863), {7, 30}),
                               Step(f.Selector(879), {8, 1, 1, 4, 0xE8, 0x07, 1, 0}),
                               Step(f.Selector(878), {8, 2, 0xD0, 0x0F, 2}), Step(f.Selector(850), {9, 0, 0, 0}),
                               Step(f.Selector(849), {9, 7, 2}), Step(f.Selector(861), {9, 1}),
                               Step(f.Selector(873), {9})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chartest::AgentsStartup();  // before the family makes the process's property context
    WldFuzz::StartFamily(&s_family, OBJ_MSG_FIRST, OBJ_MSG_LAST);
    chartest::AgentsStart();
    WriteContent();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* objectives = ObjectiveClientContext();
    // The input in two halves with the world's clock run between them, so
    // that the kinds' timers fire on what the first half started.
    const size_t half = size / 2;
    WldFuzz::RunFamily(s_family, data, half);
    Check(objectives);
    AgentWorldStepBy(3000, 40);
    Check(objectives);
    WldFuzz::RunFamily(s_family, data + half, size - half);
    AgentWorldStepBy(3000, 40);
    Check(objectives);
    objectives->Reset();
    if (objectives->GetObjectiveCount() || !s_watch.IsEmpty())
        std::abort();
    return 0;
}
