// Arbitrary bytes as a content pack, loaded as the content server's packs
// are, and every hint record in it read into its hint definition as the
// hint tray and the hints dialog read one: its fields, its texts and the
// input actions its text names (the first, then a list of definition slots
// whose count and range the bytes decide). A definition floats or names an
// anchor within the anchors, its texts are valid coded text, and it names
// known actions only: none further without a first, at most
// HINT_ACTIONS_MAX - 1 further ones. A record read again gives the same
// definition. Nothing reads or writes outside the bytes and the arena.
//
// Seeds: the hints the content server writes (the specialization hint with
// its one action, the movement hint with three further ones), and those
// with a list longer than the text's parameters and with slots that name
// a record of another type or an action past the actions.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Core/Basics/Bytes.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Hint/HintContent.h"
#include "Vara/World/Input/IbConst.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Content/ContentFuzzSupport.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

namespace HR = ContentSchema::HintRecord;
namespace IA = ContentSchema::InputActionRecord;
using HintClient::HintDef;

// The content server's hints; with `damaged`, one more hint whose list
// holds seven slots: actions, a record of another type and an action id
// past the actions.
FuzzBytes HintPack(bool damaged) {
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    ContentSetFillHints(&pack, global);
    if (damaged) {
        const auto action = [&](uint32_t id) {
            pack.SetStandardTypeInfo(IA::CONTENT_TYPE_INPUT_ACTION);
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(IA::CONTENT_TYPE_INPUT_ACTION, global, nullptr,
                                                                         0, 900 + id, nullptr, nullptr, IA::DEF_BYTES));
            pack.SetU32(at + IA::DEF_ACTION_ID, id);
            return at;
        };
        const uint32_t first = action(52);
        pack.SetStandardTypeInfo(HR::CONTENT_TYPE_HINT);
        const uint32_t hint = pack.RecordOffset(pack.AddStandardRecord(HR::CONTENT_TYPE_HINT, global, nullptr, 0, 950,
                                                                       u"Hints.Damaged", nullptr, HR::DEF_BYTES));
        // The hint's own record stands for a slot of another type.
        const uint32_t slots[] = {action(4), hint, action(InputBinding::INPUT_ACTIONS), action(0), action(5),
                                  action(144), action(1)};
        constexpr uint32_t COUNT = sizeof slots / sizeof slots[0];
        const uint32_t list = pack.AddBytes(sizeof slots);
        for (uint32_t i = 0; i < COUNT; ++i)
            pack.SetLocalSlot(list + 4 * i, slots[i]);
        pack.SetU32(hint + HR::DEF_TEXT, 5003);
        pack.SetU32(hint + HR::DEF_ANCHOR, 900);
        pack.SetLocalSlot(hint + HR::DEF_ACTION, first);
        pack.SetLocalSlot(hint + HR::DEF_ACTIONS, list);
        pack.SetU32(hint + HR::DEF_ACTION_COUNT, COUNT);
    }
    return ContentFuzzPackBytes(pack);
}

bool KnownAction(uint32_t action) { return action < InputBinding::INPUT_ACTIONS; }

// Says which rule the definition broke, and ends the run.
[[noreturn]] void Broken(const HintDef* hint, const char* rule) {
    std::fprintf(stderr, "hint %u: %s\n", hint ? hint->id : 0, rule);
    __builtin_trap();
}

void Read(const void* record) {
    const HintDef* hint = HintClient::HintContentGet(record);
    // Only a record cut short by the content's end, or one whose own type
    // (not the index's) is another, gives none.
    if (!hint) {
        const uint8_t* whole = ContentArenaRange(ContentArenaOffsetOf(record), HR::DEF_BYTES);
        if (whole && BytesLoadLe32(whole + ContentSchema::RECORD_TYPE) == HR::CONTENT_TYPE_HINT)
            Broken(nullptr, "a whole hint record gives no definition");
        return;
    }
    if (hint->anchor > HintClient::HINT_ANCHOR_NONE)
        Broken(hint, "an anchor past the anchors");
    for (const char16_t* text : {hint->text, hint->title})
        if (text && !TextValidateCoded(text))
            Broken(hint, "a text that is not valid coded text");
    if (hint->firstAction == HintClient::HINT_ACTION_NONE && hint->furtherActionCount)
        Broken(hint, "further input actions without a first");
    if (hint->firstAction != HintClient::HINT_ACTION_NONE && !KnownAction(hint->firstAction))
        Broken(hint, "a first input action past the actions");
    if (hint->furtherActionCount > HintClient::HINT_ACTIONS_MAX - 1)
        Broken(hint, "more further input actions than the text's parameters");
    for (uint32_t i = 0; i < hint->furtherActionCount; ++i)
        if (!KnownAction(hint->furtherActions[i]))
            Broken(hint, "a further input action past the actions");
    if (HintClient::HintContentGet(record) != hint)
        Broken(hint, "the record read again gives another definition");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    // As the client: text ids past the game's are not text.
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    ContentFuzzStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(HintPack(false));
        seeds.Add(HintPack(true));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ContentFuzzEachRecord(data, size, HR::CONTENT_TYPE_HINT, Read);
    return 0;
}
