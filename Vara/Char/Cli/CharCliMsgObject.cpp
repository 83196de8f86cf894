// Handlers of the character object messages: identity values, flags, names
// and texts, attitude, body values, master, range record and the rest of a
// character's own state. Each names the character by agent id.

#include <cmath>
#include <cstring>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"

using namespace CharClient;

namespace {

// The limit on transformation types is the slot count itself, so a type that passes the check in
// Recv504 is also a slot index.
constexpr uint32_t TRANSFORMATION_TYPES = TRANSFORMATION_SLOTS;
constexpr uint32_t TRANSFORMATION_TYPE_DEBUG_SPECIES = TRANSFORMATION_SLOT_DEBUG_SPECIES;
// Message 169 with this value is ignored without a drop report.
constexpr uint8_t EVENT22_IGNORED_VALUE = 9;

// The handler of a message whose only work is on the character it names.
#define CHAR_TARGET(Type, id)                               \
    const auto& m = CharMsgRecord<Type>(record);            \
    CCharacter* character = CharMsgCharacter(id, m.agentId); \
    if (!character)                                         \
        return true

bool Recv125(void*, const void* record) {
    // The macro declares m and character in the function's own scope and contains a return, so the
    // lines after it run only when the character exists. The missing one has been reported by the
    // lookup. The record type must have a field called agentId.
    CHAR_TARGET(CharMsgSrv125, 125);
    character->SetValueA(m.value);
    return true;
}

bool Recv126(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv126, 126);
    character->SetValueB(m.value);
    return true;
}

bool Recv127(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv127, 127);
    // The character does the range check and answers false for an attitude outside the table,
    // which is reported with the text of that check.
    if (!character->SetAttitude(m.attitude))
        return CharMsgDrop(127, "attitude < Content::AFFINITY_ATTITUDES");
    return true;
}

bool Recv128(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv128>(record);
    // Messages 128 to 130 need a finalized character, and the lookup reports one that is not. The
    // event numbers do not follow the message numbers: 128 raises event 90, 129 raises 92 and 130
    // raises 91.
    if (CCharacter* character = CharMsgFinalizedCharacter(128, m.agentId))
        character->NotifyBare(&ICharacterNotify::OnCharacterEvent90, m.a, m.b, m.c);
    return true;
}

bool Recv129(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv129>(record);
    if (CCharacter* character = CharMsgFinalizedCharacter(129, m.agentId))
        character->NotifyBare(&ICharacterNotify::OnCharacterEvent92, m.a, m.b, m.c);
    return true;
}

bool Recv130(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv130>(record);
    if (CCharacter* character = CharMsgFinalizedCharacter(130, m.agentId))
        character->NotifyBare(&ICharacterNotify::OnCharacterEvent91, m.a, m.b, m.c);
    return true;
}

bool Recv131(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv131, 131);
    // In contrast to the three events above, this one is sent for a character that is not
    // finalized yet.
    character->Notify(&ICharacterNotify::OnCharacterEvent93, m.a);
    return true;
}

bool Recv133(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv133, 133);
    // A value that is not finite is refused by the character, and the message is dropped.
    if (!character->UpdateBreakBar(m.value, m.kind, m.state))
        return CharMsgDrop(133, "finite break bar value");
    return true;
}

bool Recv134(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv134, 134);
    character->SetState1(m.flag != 0);
    return true;
}

bool Recv135(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv135, 135);
    character->SetState2(m.flag != 0);
    return true;
}

bool Recv136(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv136, 136);
    // Going by the check text, this succeeds once per character, and a player's character needs
    // its player object first. Handlers that ask for a finalized character, such as 128, 129 and
    // 130, drop their messages until this one has gone through.
    if (!character->FinalizeCreate())
        return CharMsgDrop(136, "!(m_flags & FLAG_CREATE_FINALIZED) && (!IsPlayer() || GetPlayer())");
    return true;
}

bool Recv137(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv137, 137);
    character->SetState10000000(m.flag != 0);
    return true;
}

bool Recv143(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv143, 143);
    character->SetState20(m.flag != 0);
    return true;
}

bool Recv144(void*, const void* record) {
    // The first argument depends only on whether the flag is set, while the second keeps its exact
    // value: a flag of 0 gives 1 and 0, a flag of 3 gives 9 and 3.
    CHAR_TARGET(CharMsgSrv144, 144);
    // The listeners get the message's byte.
    character->SetState40(m.flag ? 9 : 1, m.flag);
    return true;
}

bool Recv169(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv169, 169);
    if (m.value != EVENT22_IGNORED_VALUE)
        character->Notify(&ICharacterNotify::OnCharacterEvent22, uint32_t{m.value});
    return true;
}

bool Recv178(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv178, 178);
    character->SetState80(m.flag != 0);
    return true;
}

bool Recv183(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv183, 183);
    character->SetScaleFactor(m.scale);
    return true;
}

bool Recv185(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv185>(record);
    // The monster lookup reports a target it cannot supply, so only monsters get this value.
    if (CCharacter* character = CharMsgMonster(185, m.agentId))
        character->SetValue60(m.value);
    return true;
}

bool Recv200(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv200>(record);
    // The context is asked directly, so an absent character is passed over without a report; only
    // a refused text is logged.
    CCharacter* character = CharClientContext()->CharacterGet(m.agentId);
    if (character && !character->SetInfoText(m.text, m.a, m.b, m.c, m.d))
        return CharMsgDrop(200, "text");
    return true;
}

bool Recv201(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv201>(record);
    CCharacter* character = CharClientContext()->CharacterGet(m.agentId);
    if (!character)
        return true;
    // The heading may be missing, and null then becomes an empty text below. One that is present
    // has to pass the literal check, which does its own reporting.
    if (m.text && !CharMsgLiteralOk(201, m.text, "text"))
        return true;
    InfoListEntry entries[32];
    for (unsigned i = 0; i < m.entriesCount; ++i) {
        const char16_t* text = m.entries[i].entryText;
        // One bad entry gives up the whole message. Nothing has been sent by this point, so
        // listeners do not see part of a list.
        if (text && !CharMsgLiteralOk(201, text, "entryText"))
            return true;
        // A missing text is replaced by an empty one, so listeners need no null test for it.
        entries[i] = {text ? text : u"", m.entries[i].entryValue};
    }
    // The fields are not in the order of the record: c, d and e come before a and b. The entries
    // are a local array that ends with this call, so a listener that wants to keep them must copy
    // them.
    const InfoList list = {m.c, m.d, m.e, m.a, m.b, m.text ? m.text : u"", entries, m.entriesCount};
    character->Notify(&ICharacterNotify::OnInfoList, list);
    return true;
}

bool Recv272(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv272, 272);
    character->ShowTemporaryMarker();
    return true;
}

bool Recv273(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv273>(record);
    CCharacter* character = CharMsgMonster(273, m.agentId);
    if (!character)
        return true;
    // The name goes first, and a refused one ends the handler, so flags, composite data and scale
    // then stay as they were.
    if (!character->SetMonsterName(m.name))
        return CharMsgDrop(273, "name");
    // Each bit is written both ways, so a clear bit also clears its flag. With bits 5, the flag
    // 4000 is set, 40000 is cleared and state 400 is set.
    character->SetMonsterFlag(CCharacter::FLAG_MONSTER_4000, (m.bits & 1) != 0);
    character->SetMonsterFlag(CCharacter::FLAG_MONSTER_40000, (m.bits & 2) != 0);
    character->SetState400((m.bits & 4) != 0);
    if (m.composite) {
        // The six 32-bit values arrive packed in three 64-bit words, low half first. A first word
        // of 0x0000000200000001 gives values[0] = 1 and values[1] = 2.
        const uint64_t words[3] = {m.composite->words01, m.composite->words23, m.composite->words45};
        uint32_t values[6];
        for (unsigned i = 0; i < 3; ++i) {
            values[2 * i] = static_cast<uint32_t>(words[i]);
            values[2 * i + 1] = static_cast<uint32_t>(words[i] >> 32);
        }
        // The check text shows that composite data is accepted only before the character is
        // finalized. A refusal is reported but does not end the handler, so the body scale below
        // is still applied.
        if (!character->SetCompositeData(values))
            CharMsgDrop(273, "!IsFinalized()");
    }
    if (m.body)
        character->SetBodyScale(m.body->scale);
    return true;
}

bool Recv274(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv274>(record);
    if (CCharacter* character = CharMsgMonster(274, m.agentId)) {
        character->SetMonsterFlag(CCharacter::FLAG_MONSTER_2000, m.flagA != 0);
        character->SetMonsterFlag(CCharacter::FLAG_MONSTER_100000, m.flagB != 0);
    }
    return true;
}

bool Recv275(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv275>(record);
    // This is the flag that bit 1 of message 273 also writes, so whichever message comes last
    // decides it.
    if (CCharacter* character = CharMsgMonster(275, m.agentId))
        character->SetMonsterFlag(CCharacter::FLAG_MONSTER_4000, m.flag != 0);
    return true;
}

bool Recv276(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv276>(record);
    if (CCharacter* character = CharMsgMonster(276, m.agentId))
        character->SetMonsterFlag(CCharacter::FLAG_MONSTER_8000, m.flag != 0);
    return true;
}

bool Recv277(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv277>(record);
    // The message can only set its flag, and no handler in this table clears it; the same holds
    // for message 282.
    if (CCharacter* character = CharMsgMonster(277, m.agentId))
        character->SetMonsterFlag(CCharacter::FLAG_MONSTER_10000, true);
    return true;
}

bool Recv278(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv278, 278);
    if (!character->SetTitleText(m.text))
        return CharMsgDrop(278, "text");
    return true;
}

bool Recv279(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv279, 279);
    character->MarkState80000();
    return true;
}

bool Recv280(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv280, 280);
    // A sub-region the character does not accept is reported, and the handler does nothing
    // further.
    if (!character->SetRenownSubRegion(m.subRegionId))
        return CharMsgDrop(280, "m_renownSubRegion");
    return true;
}

bool Recv281(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv281, 281);
    // The check text requires a bit id that is not zero, so this message cannot be used to clear
    // the challenge.
    if (!character->SetSkillChallenge(m.bit.Get()))
        return CharMsgDrop(281, "!m_skillChallengeBitGuid.IsZero()");
    return true;
}

bool Recv282(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv282>(record);
    if (CCharacter* character = CharMsgMonster(282, m.agentId))
        character->SetMonsterFlag(CCharacter::FLAG_MONSTER_20000, true);
    return true;
}

bool Recv283(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv283, 283);
    character->SetValueC(m.value);
    return true;
}

bool Recv284(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv284>(record);
    CCharacter* character = CharMsgMonster(284, m.agentId);
    // Changes the name alone, through the same setter as message 273, and leaves the flags as they
    // are. A missing monster has been reported by the lookup, hence the test for null before the
    // call.
    if (character && !character->SetMonsterName(m.name))
        return CharMsgDrop(284, "name");
    return true;
}

// Messages 285 to 291 set what the character's movement link forwards to
// the movement context: its state word, its movement settings (content
// type 247) and modifiers (type 246), found by data id, and the server's
// input vector. A record the content lacks drops the message.
const void* MoveRecord(uint32_t type, uint32_t id) {
    // Null stands for three cases alike: no content loaded, id 0, or no record with that id. The
    // callers only test for null and hand on the id, not the record.
    const Content::CContext* content = ContentContext();
    return content && id ? content->FindByDataId(type, id) : nullptr;
}

bool Recv285(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv285, 285);
    character->GetMovementLink().SetMovementState(m.value);
    return true;
}

bool Recv286(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv286, 286);
    if (!MoveRecord(Content::CONTENT_TYPE_MOVEMENT_MODIFIER, m.modifiersId))
        return CharMsgDrop(286, "moveModifiers");
    character->GetMovementLink().AddMovementModifier(m.modifiersId);
    return true;
}

bool Recv287(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv287, 287);
    // Removing a modifier also requires its content record, as adding one does in message 286.
    if (!MoveRecord(Content::CONTENT_TYPE_MOVEMENT_MODIFIER, m.modifiersId))
        return CharMsgDrop(287, "moveModifiers");
    character->GetMovementLink().RemoveMovementModifier(m.modifiersId);
    return true;
}

bool Recv288(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv288, 288);
    character->GetMovementLink().Call19();
    return true;
}

bool Recv289(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv289, 289);
    // One component that is infinite or not a number drops the whole vector, so the movement link
    // does not receive a partly valid input.
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z))
        return CharMsgDrop(289, "input");
    const float input[3] = {m.x, m.y, m.z};
    character->GetMovementLink().SetMoveInput(input);
    return true;
}

bool Recv290(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv290, 290);
    // The type matters as much as the id: the id of a movement modifier does not pass here unless
    // a settings record has the same id.
    if (!MoveRecord(Content::CONTENT_TYPE_MOVEMENT_SETTINGS, m.settingsId))
        return CharMsgDrop(290, "moveSettings");
    character->GetMovementLink().SetMovementSettings(m.settingsId);
    return true;
}

bool Recv291(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv291, 291);
    character->GetMovementLink().Listen16();
    return true;
}

bool Recv292(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv292>(record);
    CCharacter* character = CharMsgMonster(292, m.agentId);
    // The override has its own setter, apart from the monster name that messages 273 and 284 set.
    if (character && !character->SetNameOverride(m.name))
        return CharMsgDrop(292, "name");
    return true;
}

bool Recv293(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv293, 293);
    // The kind is tested before the name, so a message for a character that is no player is
    // reported as that and not as a bad name.
    if (!character->IsPlayer())
        return CharMsgDrop(293, "character->IsPlayer()");
    if (!character->SetPlayerName(m.name))
        return CharMsgDrop(293, "name");
    return true;
}

bool Recv408(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv408, 408);
    // Only id 0 is refused here; other ids reach the listeners without a content lookup.
    if (!m.itemId)
        return CharMsgDrop(408, "itemDef");
    // The second agent is passed on as AgentGet finds it, so listeners have to expect null when it
    // is not known.
    character->Notify(&ICharacterNotify::OnCharacterEvent86, m.itemId, m.value, AgentGet(m.agentId2));
    return true;
}

bool Recv428(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv428, 428);
    character->SetRangeRecord(m.kind, m.distance, m.factor, m.value);
    return true;
}

bool Recv429(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv429, 429);
    character->Notify(&ICharacterNotify::OnCharacterEvent95, m.value);
    return true;
}

bool Recv430(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv430, 430);
    // Sets the master's record id alone, while message 434 passes the agent id, the record id and
    // two more values together.
    character->SetMasterGuid(m.record.Get());
    return true;
}

bool Recv431(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv431, 431);
    // Going by the check text, this is refused until message 136 has finalized the character.
    if (!character->SetPreloadWanted(m.flag != 0))
        return CharMsgDrop(431, "IsFinalized()");
    return true;
}

bool Recv432(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv432, 432);
    character->SetState1000000(m.flag != 0);
    return true;
}

bool Recv433(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv433, 433);
    // As in message 408, the agent handed to the listeners may be null.
    character->Notify(&ICharacterNotify::OnCharacterEvent98, AgentGet(m.agentId2), m.value);
    return true;
}

bool Recv434(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv434, 434);
    character->SetMaster(m.masterAgentId, m.record.Get(), m.a, m.b);
    return true;
}

bool Recv435(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv435, 435);
    character->SetState2b(m.flag != 0);
    return true;
}

bool Recv436(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv436, 436);
    character->SetContentOverride(m.contentId);
    return true;
}

bool Recv437(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv437, 437);
    character->SetScale(m.scale);
    return true;
}

// The attack target: the first field is the target's agent id.
bool Recv446(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv446>(record);
    CContext* context = CharClientContext();
    // Without a controlled character or a known target the message ends with no report, unlike
    // most handlers here, because neither case is logged as a drop.
    CCharacter* controlled = context->GetControlledCharacter();
    if (!controlled)
        return true;
    CAgent* target = AgentGet(m.agentId);
    if (!target)
        return true;
    // The category is tested before the agent is turned into a character. A target of another
    // category, or one without a character, gets no event 114, but the controlled character is
    // still told of it below.
    if (target->GetCategory() == AGENT_CATEGORY_CHAR) {
        if (CCharacter* character = context->CharacterFromAgent(target))
            character->Notify(&ICharacterNotify::OnCharacterEvent114, controlled->GetAgent(), m.value);
    }
    // The target's listeners hear first who targets it, then the controlled character's listeners
    // hear what is targeted. If the character targets itself, it gets both events.
    controlled->Notify(&ICharacterNotify::OnCharacterEvent115, target, m.value);
    return true;
}

bool Recv484(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv484, 484);
    character->SetValueDAndWorld(m.recordId, m.value);
    return true;
}

// The transformations of the character's player.
bool Recv504(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv504, 504);
    CPlayer* player = character->GetPlayer();
    if (!player)
        return CharMsgDrop(504, "player");
    // The debug species has its own message, 505, so its type is refused here although it is one
    // of the slots. It is tested before the range to give it its own check text.
    if (m.type == TRANSFORMATION_TYPE_DEBUG_SPECIES)
        return CharMsgDrop(504, "type != CHAR_TRANSFORMATION_TYPE_DEBUG_SPECIES");
    // The type is used to choose a slot, so it has to stay below the slot count: with N slots, N-1
    // is the highest that can pass.
    if (m.type >= TRANSFORMATION_TYPES)
        return CharMsgDrop(504, "type < arrsize(m_transformations)");
    player->GetTransformationMgr().SetTransformation(m.transformationId, m.type);
    return true;
}

bool Recv505(void*, const void* record) {
    CHAR_TARGET(CharMsgSrv505, 505);
    CPlayer* player = character->GetPlayer();
    if (!player)
        return CharMsgDrop(505, "player");
    player->GetTransformationMgr().SetDebugSpecies(m.speciesId);
    return true;
}

// Message 177 names two characters and changes nothing when either is
// missing; the current order belongs to the order state of the progression
// modules (the installed setter).
bool Recv177(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv177>(record);
    CContext* context = CharClientContext();
    // Both lookups go straight to the context, so neither a missing character nor a missing target
    // is reported.
    CCharacter* character = context->CharacterGet(m.agentId);
    CCharacter* other = context->CharacterGet(m.otherAgentId);
    if (!character || !other)
        return true;
    // The order keeps hold of the other character's agent, not of the character itself.
    character->SetOrderTarget(other->GetAgent(), m.value);
    return true;
}

#undef CHAR_TARGET

}  // namespace

// An entry must pair an id with the handler written for it, because the handlers cast the record
// to their own type without a check. A handler that is not listed here is never called.
const CharMsgHandlerEntry g_charMsgObjectHandlers[] = {
    {125, &Recv125}, {126, &Recv126}, {127, &Recv127}, {128, &Recv128}, {129, &Recv129}, {130, &Recv130},
    {131, &Recv131}, {133, &Recv133}, {134, &Recv134}, {135, &Recv135}, {136, &Recv136}, {137, &Recv137},
    {143, &Recv143}, {144, &Recv144}, {169, &Recv169}, {177, &Recv177}, {178, &Recv178}, {183, &Recv183}, {185, &Recv185},
    {200, &Recv200}, {201, &Recv201}, {272, &Recv272}, {273, &Recv273}, {274, &Recv274}, {275, &Recv275},
    {276, &Recv276}, {277, &Recv277}, {278, &Recv278}, {279, &Recv279}, {280, &Recv280}, {281, &Recv281},
    {282, &Recv282}, {283, &Recv283}, {284, &Recv284}, {285, &Recv285}, {286, &Recv286},
    {287, &Recv287}, {288, &Recv288}, {289, &Recv289}, {290, &Recv290},
    {291, &Recv291}, {292, &Recv292}, {293, &Recv293}, {408, &Recv408}, {428, &Recv428}, {429, &Recv429},
    {430, &Recv430}, {431, &Recv431}, {432, &Recv432}, {433, &Recv433}, {434, &Recv434}, {435, &Recv435},
    {436, &Recv436}, {437, &Recv437}, {446, &Recv446}, {484, &Recv484}, {504, &Recv504}, {505, &Recv505},
};
// Taken from the array's size, 58 entries at present, so adding a row needs no change here.
const unsigned g_charMsgObjectHandlerCount = sizeof g_charMsgObjectHandlers / sizeof g_charMsgObjectHandlers[0];
