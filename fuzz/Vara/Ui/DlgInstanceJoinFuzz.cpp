// Plays arbitrary instance offers through the instance context into the
// instance join family on a real scene dialog manager: offers of 0 to 20
// entries whose definitions are of kinds 0 to 9 or unknown to the content,
// with repeated story steps, keys and states; withdrawals of offered and
// other groups; the story moving on; a dungeon's level change; clicks on
// any child of the open page or of one of its rows (the parallel copies'
// rows by the pointer, enabled or not as the squad changes); closes by the
// manager.
// After every step the dialog the scene holds reads as open, and every join
// sent names the latest offer's group and one of its entries (for a keyed
// join with its key). An offer without entries or whose first definition
// the content lacks opens nothing and leaves no dialog open. Once the
// scene is gone no dialog reads as open.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgDungeonInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildHallJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgMInstanceJoin.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using namespace InstanceClient;

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
constexpr uint32_t DIALOG_IDS = 96;
// Definitions 300-309 are of kinds 0-9 (7-9 beyond the known ones).
constexpr uint32_t DEF_FIRST = 300, DEF_KINDS = 10;

class CWorld final : public IInstanceWorld {
public:
    CWorld() {
        for (uint32_t i = 0; i < DEF_KINDS; ++i) {
            const uint32_t id = DEF_FIRST + i, flags = i & 1 ? INSTANCE_ENTRY_FLAG_SPECIAL : 0, map = 40 + i;
            std::memcpy(m_records[i] + ContentSchema::RECORD_DATA_ID, &id, 4);
            std::memcpy(m_records[i] + INSTANCE_ENTRY_KIND, &i, 4);
            std::memcpy(m_records[i] + INSTANCE_ENTRY_FLAGS, &flags, 4);
            std::memcpy(m_records[i] + INSTANCE_ENTRY_TARGET_MAP, &map, 4);
        }
    }
    bool HasControlledCharacter() override { return true; }
    bool IsCharacterReady() override { return true; }
    const void* FindInstanceEntryDef(uint32_t key) override {
        return key >= DEF_FIRST && key < DEF_FIRST + DEF_KINDS ? m_records[key - DEF_FIRST] : nullptr;
    }

private:
    uint8_t m_records[DEF_KINDS][INSTANCE_ENTRY_BYTES] = {};
};

struct Offered {
    uint32_t entry;
    uint32_t value;
    uint8_t byte;
    Guid key;
};
// Each group's latest offer.
std::map<int, std::vector<Offered>> s_offers;
uint32_t s_storyValue = 7, s_storyByte = 1;
uint8_t s_bits = 0;
CWorld* s_world = nullptr;
CContext* s_instance = nullptr;
ScnDialogManager* s_scene = nullptr;

bool SameGuid(const Guid& a, const Guid& b) { return !std::memcmp(&a, &b, sizeof a); }

// A join must name an entry of its group's latest offer.
void CheckJoin(int group, uint32_t entry, uint32_t value, uint8_t byte, const Guid* key) {
    const auto found = s_offers.find(group);
    if (found == s_offers.end())
        abort();
    for (const Offered& offered : found->second)
        if (offered.entry == entry && offered.value == value && offered.byte == byte &&
            (!key || SameGuid(offered.key, *key)))
            return;
    abort();
}

void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t OpenPage() {
    const uint32_t dialog = s_scene ? s_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG) : 0;
    return dialog ? CtlDialogGetPageFrame(dialog) : 0;
}

void Offer(CFuzzReader& in) {
    const int group = in.Byte() % 6;
    const unsigned count = in.Byte() % 21;
    const uint8_t keyed = in.Byte();
    Guid owner{};
    if (keyed & 1)
        owner.data4[7] = keyed;
    if (!s_instance->StartJoinable(group, {}, owner, keyed & 2 ? keyed : 0, keyed >> 4, u"Offer", u""))
        return;
    std::vector<Offered> offered;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t def = in.Byte(), story = in.Byte(), guild = in.Byte();
        InstanceJoinableEntry entry;
        entry.name[0] = static_cast<char16_t>(u'A' + i);
        // Definitions of every kind, some the content lacks, and 0.
        entry.entryIndex = static_cast<uint16_t>(def & 0x80 ? def * 257u : DEF_FIRST + def % (DEF_KINDS + 1));
        if ((def & 0xC0) == 0xC0)
            entry.entryIndex = 0;
        // Story steps repeat: the current one, its neighbours, none.
        entry.value = story & 4 ? s_storyValue : story & 3;
        entry.byteA = static_cast<uint8_t>(story >> 4 & 3);
        if (guild & 0x80)
            entry.guid.data4[7] = guild & 7;
        entry.byteB = static_cast<uint8_t>(guild >> 4 & 3);
        if (!s_instance->AddJoinableEntry(group, entry))
            break;
        offered.push_back(Offered{entry.entryIndex, entry.value, entry.byteA, entry.guid});
    }
    if (!s_instance->CompleteJoinable(group))
        return;
    // The context keeps one offer: the new one replaces any other group's.
    s_offers.clear();
    s_offers[group] = offered;
    s_instance->InsCheckJoinPrompt();
    FrameUpdate(0.016f, 0, 0);
    // Nothing to show opens nothing, and leaves no dialog of an offer
    // replaced.
    const bool unknownFirst = offered.empty() || !s_world->FindInstanceEntryDef(offered[0].entry);
    if (unknownFirst && Ui::DialogManagerGet()->IsDialogOpen(DLG_INSTANCE_JOIN_DIALOG))
        abort();
}

// A click on a button of the page, or on the button of one of its rows.
void Click(uint8_t a, uint8_t b) {
    const uint32_t page = OpenPage();
    if (!page)
        return;
    // The rows and the dungeon's and halls' children, or the single
    // entry's Accept, Decline and Close.
    const uint32_t code = a & 0x80 ? DLG_INSTANCE_JOIN_CHILD_ACCEPT + a % 3 : a % 24u;
    uint32_t frame = FrameGetChild(page, code);
    if (frame && code == DLG_GUILD_HALL_JOIN_LIST && (b & 2)) {
        // One of the first two halls chosen in the list (its entries are
        // coded from 1; a list holds two at least).
        CtlDropListSetSelection(frame, 1 + (b >> 2 & 1));
        return;
    }
    // Only buttons click: a child that is none stands for its row, whose
    // button is pressed.
    if (frame && !FrameHasClass(frame, CtlBtnNormalProc))
        frame = FrameGetChild(frame, DLG_INSTANCE_JOIN_ROW_BUTTON);
    if (frame && FrameHasClass(frame, CtlBtnNormalProc))
        FrameNotify(frame, 3, 0, nullptr);
}

// The pointer moved to one of the parallel copies' rows, pressed and let go
// there.
void ClickCopy(uint8_t a) {
    const uint32_t copies = DlgMInstanceJoinPage(OpenPage());
    const uint32_t row = copies ? FrameGetChild(copies, DLG_MINSTANCE_JOIN_PAGE_FIRST_ROW + a % 21u) : 0;
    if (!row)
        return;
    const Rect2f r = FrameGetScreenRect(row);
    const float x = (r.x0 + r.x1) / 2 / 1024, y = (r.y0 + r.y1) / 2 / 768;
    for (const auto& [event, buttons] : {std::pair{EVENT_MOUSE_MOVE, 0u}, {EVENT_MOUSE_DOWN, 1u}, {EVENT_MOUSE_UP, 0u}}) {
        FrameMouseEvent mouse{event == EVENT_MOUSE_MOVE ? 20u : 0u, 0, x, y, buttons, 0};
        FrameDispatchInput(event, &mouse, sizeof mouse);
        FrameUpdate(0.016f, 0, 0);
    }
}

void CheckOpen() {
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (s_scene->GetDialogFrame(id) && !Ui::DialogManagerGet()->IsDialogOpen(id))
            abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // One plain entry, then Accept.
        seeds.Add({0, 3, 1, 0, 2, 0, 0, 4, 0x80 | 102 % 3, 0});
        // Two entries on the current step beside a plain one, a click on the
        // first row's button, the story moving on, a withdrawal.
        seeds.Add({0, 4, 3, 0, 3, 0x14, 0, 2, 0, 0, 3, 0x14, 0, 4, 1, 1, 2, 4, 1, 4});
        // The dungeon's two modes, then its story button.
        seeds.Add({0, 1, 2, 0, 1, 0, 0, 0, 0, 0, 3, 4, 4, 2, 0});
        // Three halls with keys and states, one chosen, then Join.
        seeds.Add({3, 16, 0, 2, 3, 0, 5, 0, 0x81, 5, 0, 0x92, 5, 0, 0xA3, 4, 2, 6, 4, 4, 0});
        // A dungeon's offer replaced by one without entries, then its story
        // button.
        seeds.Add({0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0xfd, 1, 0xfc, 5, 2, 0});
        // An offer without entries and one led by an unknown definition.
        seeds.Add({0, 1, 0, 0, 0, 2, 2, 0, 0x85, 0, 0, 2, 0, 0});
        // Three parallel copies (kind 6), one clicked while closed, the
        // squad of ten, the same copy again, then Close.
        seeds.Add({0, 3, 3, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 5, 1, 1, 3, 32, 5, 1, 1, 4, 2, 0});
    });
    UiFuzzStartup();
    Ui::DialogManagerGet()->StartUp();
    s_world = MemNew<CWorld>(MemCategoryGetUI());
    s_instance = MemNew<CContext>(MemCategoryGetUI());
    PropSet(PROP_SLOT_INSTANCE_CLIENT, s_instance);
    InstanceClientSetWorld(s_world);
    DlgInstanceJoinSources join;
    join.isCurrentStep = [](uint32_t value, uint32_t byte) { return value == s_storyValue && byte == s_storyByte; };
    join.join = [](int group, uint32_t entry, uint32_t value, uint8_t byte) {
        CheckJoin(group, entry, value, byte, nullptr);
        return true;
    };
    DlgInstanceJoinSetSources(join);
    DlgDungeonJoinSources dungeon;
    dungeon.levelRestricted = [] { return (s_bits & 1) != 0; };
    dungeon.accountFlag54 = [] { return (s_bits & 2) != 0; };
    dungeon.accountValue = [] { return uint32_t{s_bits}; };
    dungeon.groupFindingCategory = [](uint32_t entry) { return s_bits & 4 ? entry % 3 : 0u; };
    dungeon.mapName = [](uint32_t map) { return s_bits & 8 ? 0u : 600000 + map; };
    dungeon.join = [](int group, uint32_t entry) {
        const auto found = s_offers.find(group);
        if (found == s_offers.end())
            abort();
        for (const Offered& offered : found->second)
            if (offered.entry == entry)
                return true;
        abort();
    };
    DlgDungeonJoinSetSources(dungeon);
    DlgGuildHallJoinSources halls;
    halls.ownGuild = [](Guid* out) {
        *out = Guid{};
        out->data4[7] = s_bits & 7;
        return (s_bits & 16) != 0;
    };
    halls.guildName = [](const Guid&, TArray<char16_t>* coded) { coded->Clear(); };
    halls.mapName = [](uint32_t map) { return 600000 + map; };
    halls.join = [](int group, uint32_t entry, uint32_t value, uint8_t byte, const Guid& key) {
        CheckJoin(group, entry, value, byte, &key);
        return true;
    };
    DlgGuildHallJoinSetSources(halls);
    DlgMInstanceJoinSources copies;
    // Group kind 10 (a squad of ten) or others, as the bits change.
    copies.groupKind = [] { return s_bits & 32 ? 10u : uint32_t{s_bits}; };
    copies.join = [](int group, uint32_t entry) {
        // Only an enabled copy joins, and it names an entry of the offer.
        if (!(s_bits & 32) || group < 0 || group > 255)
            abort();
        const auto found = s_offers.find(group);
        if (found == s_offers.end())
            abort();
        for (const Offered& offered : found->second)
            if (offered.entry == entry)
                return true;
        abort();
    };
    DlgMInstanceJoinSetSources(copies);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DEFAULT, ScnDialogPanel{DlgInstanceJoinProc});
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DUNGEON, ScnDialogPanel{DlgDungeonInstanceJoinProc});
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_GUILD_HALL, ScnDialogPanel{DlgGuildHallJoinProc});
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_COPIES, ScnDialogPanel{DlgMInstanceJoinProc});
    const uint32_t sceneFrame = FrameCreate(parent, 0, 7, SceneProc, nullptr);
    FrameSetPosSize(sceneFrame, Coord2f{0, 0}, Coord2f{1024, 768});
    s_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    s_scene->Initialize(sceneFrame, CODES_FIRST, CODES_TERM, 200011);
    s_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->EnterVara();
    s_offers.clear();
    s_storyValue = 7, s_storyByte = 1, s_bits = 0;
    CFuzzReader in(data, size);
    for (unsigned step = 0; in.More() && step < 128; ++step) {
        const uint8_t op = in.Byte();
        switch (op % 8) {
        case 0: Offer(in); break;
        case 1: {
            // A withdrawal, of an offered group or another.
            const int group = in.Byte() % 8;
            s_instance->EndJoinable(group);
            s_offers.erase(group);
            break;
        }
        case 2: {
            // The story moves on.
            const uint8_t story = in.Byte();
            s_storyValue = story & 4 ? s_storyValue + 1 : story & 3;
            s_storyByte = story >> 4 & 3;
            if (const uint32_t page = OpenPage())
                DlgInstanceJoinStoryChanged(page);
            break;
        }
        case 3: {
            s_bits = in.Byte();
            if (const uint32_t page = OpenPage()) {
                DlgDungeonInstanceJoinRebuild(page);
                DlgMInstanceJoinSquadChanged(DlgMInstanceJoinPage(page));
            }
            break;
        }
        case 4: {
            const uint8_t a = in.Byte(), b = in.Byte();
            Click(a, b);
            break;
        }
        case 5: {
            const uint8_t a = in.Byte(), b = in.Byte();
            if (b & 1)
                ClickCopy(a);
            else
                Click(a, b);
            break;
        }
        case 6: manager->CloseDialog(DLG_INSTANCE_JOIN_DIALOG); break;
        case 7:
            for (unsigned i = in.Byte() % 8; i; --i)
                FrameUpdate(0.05f, 0, 0);
            break;
        }
        FrameUpdate(0.016f, 0, 0);
        CheckOpen();
    }
    for (const auto& offer : s_offers)
        s_instance->EndJoinable(offer.first);
    s_offers.clear();
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (const uint32_t frame = s_scene->GetDialogFrame(id))
            FrameDestroyIfValid(frame);
    FrameUpdate(0.016f, 0, 0);
    MemDelete(std::exchange(s_scene, nullptr));
    FrameDestroyIfValid(sceneFrame);
    manager->LeaveVara();
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (manager->IsDialogOpen(id))
            abort();
    ScnDialogKindClearPanels();
    UiFuzzEnd();
    return 0;
}
