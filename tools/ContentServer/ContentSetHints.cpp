// The game's hints: the hero button's specialization hint and the movement
// hint, with the input action definitions their texts name.

#include <iterator>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Hint/HintContent.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

// An input action definition (type 23) of the action id; its record's
// offset.
uint32_t AddInputAction(CContentPackBuilder* pack, uint32_t global, uint32_t action) {
    namespace IA = ContentSchema::InputActionRecord;
    pack->SetStandardTypeInfo(IA::CONTENT_TYPE_INPUT_ACTION);
    const uint32_t record = pack->RecordOffset(
        pack->AddStandardRecord(IA::CONTENT_TYPE_INPUT_ACTION, global, nullptr, 0, action + 1, nullptr, nullptr,
                                IA::DEF_BYTES));
    pack->SetU32(record + IA::DEF_ACTION_ID, action);
    return record;
}

}  // namespace

// The hero button's specialization hint, under the Guid the button looks
// up: its text names the hero panel's key, which its picture of a key
// carries too. And the movement hint
// (configuration 277), floating, whose text names the four movement keys
// that its popup's overlay shows.
void ContentSetFillHints(CContentPackBuilder* pack, uint32_t global) {
    namespace HR = ContentSchema::HintRecord;
    constexpr uint32_t CATEGORY_BASICS = 0, CATEGORY_SKILLS = 6, ANCHOR_HERO = 54;
    pack->SetStandardTypeInfo(HR::CONTENT_TYPE_HINT);
    Guid guid = {};
    GuidFromStr(HintClient::HINT_GUID_SPECIALIZATION, &guid);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(HR::CONTENT_TYPE_HINT, global, &guid, 0,
                                                                      CONTENT_SET_HINT_SPECIALIZATION,
                                                                      u"Hints.Specialization", nullptr, HR::DEF_BYTES));
    pack->SetU32(record + HR::DEF_TEXT, CONTENT_SET_TEXT_HINT_SPECIALIZATION);
    pack->SetU32(record + HR::DEF_TITLE, CONTENT_SET_TEXT_HINT_SPECIALIZATION_TITLE);
    pack->SetU32(record + HR::DEF_FLAGS, HintClient::HINT_FLAG_TITLE | HintClient::HINT_FLAG_ACTION_KEY);
    pack->SetU32(record + HR::DEF_IMAGE, CONTENT_SET_PICTURE_HINT_KEY);
    pack->SetU32(record + HR::DEF_KIND, 1);
    pack->SetU32(record + HR::DEF_CATEGORY, CATEGORY_SKILLS);
    pack->SetU32(record + HR::DEF_ANCHOR, ANCHOR_HERO);
    pack->SetLocalSlot(record + HR::DEF_ACTION, AddInputAction(pack, global, CONTENT_SET_ACTION_HERO));

    pack->SetStandardTypeInfo(HR::CONTENT_TYPE_HINT);
    const Guid movementGuid = CfgTableRowGuid(HintClient::HINT_CONFIG_MOVEMENT);
    const uint32_t movement = pack->RecordOffset(
        pack->AddStandardRecord(HR::CONTENT_TYPE_HINT, global, &movementGuid, 0, CONTENT_SET_HINT_MOVEMENT,
                                u"Hints.Movement", nullptr, HR::DEF_BYTES));
    pack->SetU32(movement + HR::DEF_TEXT, CONTENT_SET_TEXT_HINT_MOVEMENT);
    pack->SetU32(movement + HR::DEF_TITLE, CONTENT_SET_TEXT_HINT_MOVEMENT_TITLE);
    pack->SetU32(movement + HR::DEF_IMAGE, CONTENT_SET_PICTURE_HINT_MOVEMENT);
    pack->SetU32(movement + HR::DEF_CATEGORY, CATEGORY_BASICS);
    pack->SetU32(movement + HR::DEF_ANCHOR, HintClient::HINT_ANCHOR_NONE);
    pack->SetLocalSlot(movement + HR::DEF_ACTION, AddInputAction(pack, global, CONTENT_SET_MOVEMENT_ACTIONS[0]));
    constexpr uint32_t further = std::size(CONTENT_SET_MOVEMENT_ACTIONS) - 1;
    const uint32_t list = pack->AddBytes(4 * further);
    for (uint32_t i = 0; i < further; ++i)
        pack->SetLocalSlot(list + 4 * i, AddInputAction(pack, global, CONTENT_SET_MOVEMENT_ACTIONS[i + 1]));
    pack->SetLocalSlot(movement + HR::DEF_ACTIONS, list);
    pack->SetU32(movement + HR::DEF_ACTION_COUNT, further);
}
