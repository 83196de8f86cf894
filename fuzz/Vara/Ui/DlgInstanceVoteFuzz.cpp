// Plays arbitrary votes and voter changes through the vote context and the
// instance context into the instance's entry vote and removal dialogs on a
// real scene dialog manager: votes of any type (the entry vote's 5 among
// them) of known and unknown owners among known, unknown and repeated
// voters; the instance's request for a vote, known or not, for entries the
// content has or lacks; voters' answers as the vote message passes them on
// (none yet, or one the type allows), voters leaving, votes
// ending with any result and going; players made and removed; the removal
// notice set and cleared; the watched dialogs 19 and 88 held and let go;
// clicks on any child of the open dialogs. After every step the dialogs
// the scene holds read as open, and every voter's stored answer is 0, 1 or
// 2. Once the scene is gone no dialog reads as open.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceKick.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstancePending.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Vara/World/Vote/VoteConst.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
constexpr uint32_t DIALOG_IDS = 96;
// The one entry the content has, and its map.
constexpr uint32_t ENTRY = 320, MAP = 41;
// Players 1 to 6 may exist; 0 and 7 never do.
constexpr uint32_t PLAYERS = 8;

class CWorld final : public InstanceClient::IInstanceWorld {
public:
    CWorld() {
        std::memcpy(m_record + ContentSchema::RECORD_DATA_ID, &ENTRY, 4);
        std::memcpy(m_record + InstanceClient::INSTANCE_ENTRY_TARGET_MAP, &MAP, 4);
    }
    const void* FindInstanceEntryDef(uint32_t key) override { return key == ENTRY ? m_record : nullptr; }

private:
    uint8_t m_record[InstanceClient::INSTANCE_ENTRY_BYTES] = {};
};

CWorld* s_world = nullptr;
InstanceClient::CContext* s_instance = nullptr;
VoteClient::CContext* s_votes = nullptr;
CharClient::CContext* s_characters = nullptr;
ScnDialogManager* s_scene = nullptr;
bool s_exitPending = false;
uint32_t s_nowMs = 1000;

void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

void StartVote(CFuzzReader& in) {
    const uint32_t voteId = in.Byte() % 6, type = in.Byte() % 8, owner = in.Byte() % PLAYERS;
    const unsigned count = in.Byte() % 6;
    uint32_t voters[6];
    for (unsigned i = 0; i < count; ++i)
        voters[i] = in.Byte() % PLAYERS;
    (void)s_votes->OnVoteStarted(voteId, type, owner, voters, count);
}

// A press of a button of the open entry vote or removal dialog.
void Click(uint8_t which) {
    const uint32_t dialogId = which & 0x80 ? DLG_INSTANCE_KICK_DIALOG : DLG_INSTANCE_PENDING_DIALOG;
    const uint32_t dialog = s_scene->GetDialogFrame(dialogId);
    const uint32_t page = dialog ? CtlDialogGetPageFrame(dialog) : 0;
    const uint32_t button = page ? FrameGetChild(page, which % 10u) : 0;
    if (button && FrameHasClass(button, CtlBtnNormalProc))
        FrameNotify(button, 3, 0, nullptr);
}

void Check() {
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (s_scene->GetDialogFrame(id) && !Ui::DialogManagerGet()->IsDialogOpen(id))
            abort();
    for (uint32_t voteId = 0; voteId < 6; ++voteId)
        if (const VoteClient::CVote* vote = s_votes->FindVote(voteId))
            for (uint32_t i = 0; i < vote->GetVoterCount(); ++i)
                if (vote->GetVoterSelection(vote->GetVoterPlayerId(i)) > 2)
                    abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Player 2's entry vote among 2 and 3, the instance's request, an
        // answer of 3's, Accept, then the vote's end.
        seeds.Add({1, 2, 2, 3, 2, 0, 2, 3, 0, 3, 2, 1, 2, 2, 3, 1, 2, 3, 2, 2, 4, 2, 1});
        // A vote of an owner the client does not know, and one for an entry
        // the content lacks.
        seeds.Add({0, 7, 1, 5, 0, 1, 2, 1, 2, 7, 5, 7, 2, 0, 2, 3, 1, 0, 9, 1});
        // The removal notice, a removal vote that fails, the generic vote's
        // dialog held and let go, Close.
        seeds.Add({5, 1, 0, 3, 1, 2, 1, 1, 3, 6, 1, 6, 0, 4, 3, 0, 8, 0x80});
        // An entry vote whose owner leaves as a player, and one that runs out.
        seeds.Add({0, 4, 0, 3, 1, 4, 2, 4, 1, 2, 4, 2, 7, 4, 2, 3, 0, 1, 2, 3, 1, 2, 0, 3, 9, 200});
    });
    UiFuzzStartup();
    Ui::DialogManagerGet()->StartUp();
    TimeSetOverride([] { return s_nowMs; }, nullptr);
    s_world = MemNew<CWorld>(MemCategoryGetUI());
    s_instance = MemNew<InstanceClient::CContext>(MemCategoryGetUI());
    s_votes = MemNew<VoteClient::CContext>(MemCategoryGetUI());
    s_characters = MemNew<CharClient::CContext>(MemCategoryGetUI());
    PropSet(PROP_SLOT_INSTANCE_CLIENT, s_instance);
    PropSet(PROP_SLOT_VOTE_CLIENT, s_votes);
    PropSet(PROP_SLOT_CHAR_CLIENT, s_characters);
    InstanceClient::InstanceClientSetWorld(s_world);
    DlgInstanceReturnSources maps;
    maps.mapNameText = [](uint32_t map) { return map == MAP ? 600041u : map == 0 ? 600000u : 0u; };
    DlgInstanceSetReturnSources(maps);
    DlgInstanceKickSources kick;
    kick.exitPending = [] { return s_exitPending; };
    kick.mapFlag11 = [] { return s_exitPending; };
    kick.worldMapTravel = [] { return false; };
    DlgInstanceKickSetSources(kick);
    DlgInstancePendingSetCharacterLevel([] { return 5u; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    ScnDialogKindSetPanel(DLG_INSTANCE_PENDING_SLOT, ScnDialogPanel{DlgInstancePendingProc});
    ScnDialogKindSetPanel(DLG_INSTANCE_KICK_SLOT, ScnDialogPanel{DlgInstanceKickProc});
    const uint32_t sceneFrame = FrameCreate(parent, 0, 7, SceneProc, nullptr);
    FrameSetPosSize(sceneFrame, Coord2f{0, 0}, Coord2f{1024, 768});
    s_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    s_scene->Initialize(sceneFrame, CODES_FIRST, CODES_TERM, 200011);
    s_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->EnterVara();
    manager->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
    s_exitPending = false;
    bool held[2] = {};
    CFuzzReader in(data, size);
    for (unsigned step = 0; in.More() && step < 128; ++step) {
        const uint8_t op = in.Byte();
        switch (op % 10) {
        case 0: {
            // A player made or removed.
            const uint32_t id = 1 + in.Byte() % (PLAYERS - 2);
            if (CharClient::CPlayer* player = s_characters->PlayerFind(id))
                s_characters->PlayerRemove(player);
            else
                (void)s_characters->PlayerCreate(id, u"Voter", Guid{}, id);
            break;
        }
        case 1: StartVote(in); break;
        case 2: {
            // The instance's request of a vote, known or not, for its entry
            // or another, at any level.
            const uint32_t voteId = in.Byte() % 7, entry = in.Byte() & 1 ? ENTRY : 321;
            s_instance->OnVoteRequested(voteId, entry, in.Byte());
            break;
        }
        case 3: {
            // A voter's answer as the vote message hands it over: none yet
            // or one the vote's type allows (the message drops others).
            const uint32_t voteId = in.Byte() % 6, player = in.Byte() % PLAYERS, selection = in.Byte() % 4;
            const VoteClient::CVote* vote = s_votes->FindVote(voteId);
            if (vote && (selection == VoteConst::VOTE_SELECTION_NONE ||
                         VoteConst::ConstVoteValidateSelection(vote->GetVoteType(), selection)))
                (void)s_votes->OnVoterSelection(voteId, player, selection);
            break;
        }
        case 4: {
            const uint32_t voteId = in.Byte() % 6;
            if (in.Byte() & 1)
                (void)s_votes->OnVoterLeft(voteId, in.Byte() % PLAYERS);
            else
                (void)s_votes->OnVoteEnded(voteId, in.Byte() % 3);
            break;
        }
        case 5: {
            const uint8_t bits = in.Byte();
            s_exitPending = bits & 2;
            s_instance->SetFlag4(bits & 1);
            break;
        }
        case 6: {
            // The generic vote's dialog (19) or the blocking one (88) held or
            // let go: the removal dialog fades.
            const unsigned which = in.Byte() & 1;
            const uint32_t id = which ? 88 : 19;
            if (held[which])
                manager->ReleaseDialog(id);
            else
                manager->HoldDialog(id);
            held[which] = !held[which];
            break;
        }
        case 7: Click(in.Byte()); break;
        case 8: s_votes->Advance(); break;
        case 9:
            // Time passes: a vote may run out.
            s_nowMs += in.Byte() * 100u;
            FrameUpdate(0.05f, 0, 0);
            break;
        }
        FrameUpdate(0.016f, 0, 0);
        Check();
    }
    for (unsigned which = 0; which < 2; ++which)
        if (held[which])
            manager->ReleaseDialog(which ? 88 : 19);
    s_votes->Reset();
    s_instance->SetFlag4(false);
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (const uint32_t frame = s_scene->GetDialogFrame(id))
            FrameDestroyIfValid(frame);
    FrameUpdate(0.016f, 0, 0);
    MemDelete(std::exchange(s_scene, nullptr));
    FrameDestroyIfValid(sceneFrame);
    manager->ViewChanged(View::VIEW_GAMEPLAY, View::VIEWS);
    manager->LeaveVara();
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (manager->IsDialogOpen(id))
            abort();
    s_characters->RemoveAll();
    ScnDialogKindClearPanels();
    UiFuzzEnd();
    return 0;
}
