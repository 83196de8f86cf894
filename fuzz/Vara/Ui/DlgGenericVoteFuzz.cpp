// Plays arbitrary votes through the vote context into the vote dialog on a
// real scene dialog manager: votes of every type (the instance entry vote's
// 5 and types beyond the rules among them) started with 0 to 7 voters,
// repeated ones, 0 and owners absent from the list; the voters' answers,
// voters leaving, votes ending and being freed; players of the voters
// arriving and going; clicks on the answer and cancel buttons; closes by
// the manager. After every step the dialog the scene holds reads as open,
// and a dialog on show lists each voter once and its vote runs; once a
// vote is freed no dialog shows it. Once the scene is gone no dialog reads
// as open.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgGenericVote.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Vote/VoteCli.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
constexpr uint32_t DIALOG_IDS = 96;
// The local player, and the players the votes name (0 to 5).
constexpr uint32_t ME = 1, PLAYERS = 6;

ScnDialogManager* s_scene = nullptr;
VoteClient::CContext* s_votes = nullptr;
MissionClient::CContext* s_mission = nullptr;

void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t OpenPage() {
    const uint32_t dialog = s_scene ? s_scene->GetDialogFrame(DLG_GENERIC_VOTE_DIALOG) : 0;
    return dialog && !FrameIsDestroying(dialog) ? CtlDialogGetPageFrame(dialog) : 0;
}

void Start(CFuzzReader& in) {
    const uint32_t voteId = in.Byte() % 4 + 1, type = in.Byte() % 7, owner = in.Byte() % PLAYERS;
    std::vector<uint32_t> voters;
    for (unsigned i = in.Byte() % 8; i; --i)
        voters.push_back(in.Byte() % PLAYERS);
    (void)s_votes->OnVoteStarted(voteId, type, owner, voters.data(), static_cast<unsigned>(voters.size()));
}

void Players(uint8_t a) {
    CharClient::CContext* characters = CharClientContext();
    const uint32_t id = a % (PLAYERS - 1) + 1;
    CharClient::CPlayer* player = characters->PlayerFind(id);
    if (!player)
        characters->PlayerCreate(id, u"P", Guid{}, 0);
    else if (id != ME)
        characters->PlayerRemove(player);
}

void Click(uint8_t a) {
    const uint32_t page = OpenPage();
    const uint32_t buttons = page ? FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_BUTTONS) : 0;
    if (const uint32_t button = buttons ? FrameGetChild(buttons, a % 4) : 0)
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

// The dialog that shows lists each row once, and its vote runs.
void Check() {
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (s_scene->GetDialogFrame(id) && !Ui::DialogManagerGet()->IsDialogOpen(id))
            abort();
    const uint32_t page = OpenPage();
    const uint32_t list = page ? FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_VOTERS) : 0;
    if (!list)
        return;
    std::set<uint32_t> rows;
    for (uint32_t row = FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); row;
         row = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, row))
        if (!FrameIsDestroying(row) && (!FrameGetChildCode(row) || !rows.insert(FrameGetChildCode(row)).second))
            abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A vote of type 3 by player 2 with the local player voting, its yes.
        seeds.Add({0, 0, 3, 2, 2, 2, 1, 6, 0, 7, 3});
        // Type 1 with a voter whose player comes late, then leaves; the end.
        seeds.Add({0, 1, 1, 2, 3, 1, 4, 2, 5, 3, 2, 1, 4, 3, 1, 0, 4});
        // The owner's cancel of type 0, the owner absent until it comes.
        seeds.Add({0, 2, 0, 4, 2, 4, 1, 5, 3, 6, 3, 3, 2, 1, 4});
        // Two votes, the instance entry vote among them, and answers.
        seeds.Add({0, 0, 5, 2, 1, 1, 0, 1, 2, 2, 1, 2, 1, 1, 1, 0, 6, 1, 3, 0, 1, 4});
    });
    ContentStartup();
    CharCliContextStartup();
    UiFuzzStartup();
    Ui::DialogManagerGet()->StartUp();
    s_votes = MemNew<VoteClient::CContext>(MemCategoryGetUI());
    PropSet(PROP_SLOT_VOTE_CLIENT, s_votes);
    s_mission = MemNew<MissionClient::CContext>(MemCategoryGetUI());
    PropSet(PROP_SLOT_MISSION_CLIENT, s_mission);
    s_mission->EnterMap(ME, 0, 0, 0, false, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    ScnDialogKindSetPanel(DLG_GENERIC_VOTE_SLOT, ScnDialogPanel{DlgGenericVoteProc, DlgGenericVotePageOp});
    const uint32_t sceneFrame = FrameCreate(parent, 0, 7, SceneProc, nullptr);
    s_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    s_scene->Initialize(sceneFrame, CODES_FIRST, CODES_TERM, 200011);
    s_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    CharClient::CContext* characters = CharClientContext();
    characters->PlayerCreate(ME, u"Me", Guid{}, 0);
    manager->EnterVara();
    manager->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
    CFuzzReader in(data, size);
    for (unsigned step = 0; in.More() && step < 128; ++step) {
        const uint8_t op = in.Byte();
        switch (op % 8) {
        case 0: Start(in); break;
        case 1: {
            const uint32_t vote = in.Byte() % 4 + 1, player = in.Byte() % PLAYERS, answer = in.Byte() % 3;
            (void)s_votes->OnVoterSelection(vote, player, answer);
            break;
        }
        case 2: {
            const uint32_t vote = in.Byte() % 4 + 1, player = in.Byte() % PLAYERS;
            (void)s_votes->OnVoterLeft(vote, player);
            break;
        }
        case 3: {
            const uint32_t vote = in.Byte() % 4 + 1, result = in.Byte() % 3;
            (void)s_votes->OnVoteEnded(vote, result);
            break;
        }
        case 4: s_votes->Advance(); break;
        case 5: Players(in.Byte()); break;
        case 6: Click(in.Byte()); break;
        case 7:
            if (in.Byte() & 1)
                manager->CloseDialog(DLG_GENERIC_VOTE_DIALOG);
            for (unsigned i = in.Byte() % 8; i; --i)
                FrameUpdate(0.05f, 0, 0);
            break;
        }
        FrameUpdate(0.016f, 0, 0);
        Check();
    }
    // Every vote goes: no dialog is left showing one.
    s_votes->Reset();
    s_votes->Advance();
    FrameUpdate(0.016f, 0, 0);
    if (OpenPage())
        abort();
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
    for (uint32_t id = 0; id < PLAYERS; ++id)
        if (CharClient::CPlayer* player = characters->PlayerFind(id))
            characters->PlayerRemove(player);
    ScnDialogKindClearPanels();
    UiFuzzEnd();
    return 0;
}
