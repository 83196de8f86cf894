// The kennel dialog, a slot's companion grid, the pet rename and the notice
// of a companion unlocked, open over a local ranger (agent 40) and its
// pets while random kennel and character messages arrive: kennels made and
// destroyed, slots filled with any companion, name and sector, pets sent
// out and stowed, pets of other masters, companions unlocked. Between them
// the player opens a slot's grid, picks one of its tiles, renames the slot
// that is out, and the server's unlock fills the notice again. Input: steps
// of a byte (a message among the kennel's and the characters' ids, or one
// of the player's actions past them), a length byte and that many body
// bytes. After each step: nothing asserts; a portrait shows its slot's
// companion; the details, when shown, are the pet that is out. The model
// is emptied after each input.

#include <cstdint>
#include <cstdlib>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "fuzz/Vara/Ui/Widgets/KenFuzzSupport.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "tests/Support/TestNullDevice.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;
using namespace KenFuzz;
using namespace Ui;

// The kennel's messages, then the character messages that make pets come
// and go (finalize 136, state 137, name 273, master 434).
constexpr uint16_t IDS[] = {239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 136, 137, 273, 434};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];
enum Action : uint16_t {
    OPEN_GRID = ID_COUNT,  // body[0]: the slot
    PICK_TILE,             // body[0]: the slot, body[1]: the tile
    RENAME,                // the slot that is out
    NOTICE,                // body[0]: the companion
    ACTIONS,
};

template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(IDS, ID_COUNT, record.msgId)), 1);
}
FuzzBytes Do(Action action, std::initializer_list<uint8_t> body) {
    FuzzBytes step = {static_cast<uint8_t>(action), static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body);
    return step;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv239_bits words[1] = {{0x16}};
    // Rex and Fang in the land slots, Rex out; the grid of slot 1, a pick;
    // the rename; the shark unlocked (the notice), a swap by the server.
    seeds.Add(Join({Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Step(CharMsgSrv245{245, HERO, 0, u"Rex", 1, 0}),
                    Step(CharMsgSrv245{245, HERO, 1, u"Fang", 2, 0}), Step(CharMsgSrv244{244, HERO, 0, FIRST_PET}),
                    Do(OPEN_GRID, {1}), Do(PICK_TILE, {1, 1}), Do(RENAME, {}),
                    Step(CharMsgSrv249{249, HERO, 3}), Do(NOTICE, {3}), Step(CharMsgSrv244{244, HERO, 4, 0}),
                    Step(CharMsgSrv244{244, HERO, 1, FIRST_PET + 1}), Do(OPEN_GRID, {2}),
                    Do(PICK_TILE, {2, 0})}));
    // The kennel goes with every dialog open, then a new one comes.
    seeds.Add(Join({Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Step(CharMsgSrv245{245, HERO, 2, u"Moss", 3, 5}),
                    Step(CharMsgSrv244{244, HERO, 2, FIRST_PET + 2}), Do(OPEN_GRID, {3}), Do(RENAME, {}),
                    Do(NOTICE, {6}), Step(CharMsgSrv241{241, HERO}), Do(OPEN_GRID, {0}),
                    Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Do(NOTICE, {1})}));
}

void Populate(CContext* context) {
    AddKennelAndPets(context, CreateHero(context));
    context->FlushQueuedNotifications();
}

void Act(uint16_t action, const uint8_t* body, uint8_t length, uint32_t parent) {
    const uint8_t a = length > 0 ? body[0] : 0, b = length > 1 ? body[1] : 0;
    switch (action) {
    case OPEN_GRID: OpenGrid(parent, a); break;
    case PICK_TILE: PickTile(parent, a, b); break;
    case RENAME: Rename(parent); break;
    case NOTICE: Notice(parent, a); break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({TextStartup});
    CharCliSetKennelContent(&s_companions);
    PropContextForProcess();
    UiFuzzTextAndDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    const uint32_t parent = StartFrames();
    CDelivery delivery;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        const uint16_t pick = word % ACTIONS;
        if (pick < ID_COUNT)
            delivery.Deliver(IDS[pick], body, length);
        else
            Act(pick, body, length, parent);
        context->FlushQueuedNotifications();
        FrameUpdate(0.05f, 0, 0);
        CheckKennel(parent);
    });
    EndFrames(context);
    return 0;
}
