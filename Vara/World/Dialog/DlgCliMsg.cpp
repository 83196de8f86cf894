// The NPC dialog messages: each builds the request or the stop and hands it
// to the calling thread's dialog context.

#include "Vara/World/Dialog/DlgCliMsg.h"

#include <cstring>

#include "Services/Msg/MsgConn.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Dialog/DlgCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"

namespace {

using namespace DialogClient;

// Inner definitions come before the ones that point to them: a speaker refers to its optional
// extra part, a choice to its asset keys and agent pair. The handlers read the received record
// through the DlgMsg structs, so the field order here and in those structs must change together.
constinit MsgFieldDef s_defSpeakerExtra[] = {MsgField(MP_STRING, DIALOG_NAME_CHARS), MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_defSpeaker[] = {MsgField(MP_WORD), MsgField(MP_OPTIONAL, 0, s_defSpeakerExtra), MsgEnd()};
constinit MsgFieldDef s_defAssetKey[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_defAgents[] = {MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_defChoice[] = {MsgField(MP_BYTE),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_OPTIONAL, 0, s_defAssetKey),
                                       MsgField(MP_OPTIONAL, 0, s_defAssetKey),
                                       MsgField(MP_OPTIONAL, 0, s_defAgents),
                                       MsgEnd()};
constinit MsgFieldDef s_def557[] = {MsgId(557), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The two array limits are the constants that size the arrays in DialogStartRequest, 16 speakers
// and 32 choices, so the message and the request grow together.
constinit MsgFieldDef s_def558[] = {MsgId(558),
                                    MsgField(MP_ARRAY_VAR_SMALL, DIALOG_SPEAKERS_MAX, s_defSpeaker),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_ARRAY_VAR_SMALL, DIALOG_CHOICES_MAX, s_defChoice),
                                    MsgField(MP_WORD),
                                    MsgEnd()};
constinit MsgFieldDef s_def559[] = {MsgId(559), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def560[] = {MsgId(560), MsgField(MP_DWORD4), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_cli185[] = {MsgId(DLG_MSG_ENDED), MsgField(MP_DWORD_PACKED), MsgEnd()};

// Replaces the whole flag word rather than merging bits. The context starts with 0xC, so a message
// carrying 0x4 keeps the end report and turns the replay delay off.
void RecvFlags(const void* record) {
    if (CDialogContext* context = DialogClientContext())
        context->SetServerFlags(static_cast<const DlgMsgSrv557*>(record)->flags);
}

void RecvStart(const void* record) {
    const auto* msg = static_cast<const DlgMsgSrv558*>(record);
    CDialogContext* context = DialogClientContext();
    // An array pointer may be null only when its count is 0. The counts are bounded because the
    // loops below write into fixed arrays; a request with 17 speakers is dropped whole, not
    // shortened.
    if (!context || !WLD_MSG_CHECK((msg->speakers || !msg->speakerCount) && (msg->choices || !msg->choiceCount) &&
                                       msg->speakerCount <= DIALOG_SPEAKERS_MAX &&
                                       msg->choiceCount <= DIALOG_CHOICES_MAX,
                                   msg->msgId, "request"))
        return;
    // The defaults stand for everything the message leaves out: empty names, an infinite fallback,
    // zero keys and agents. The code below fills in only what is present.
    DialogStartRequest request;
    request.uniqueId = msg->uniqueId;
    request.held = msg->held;
    request.scope = msg->scope;
    request.playerAgentId = msg->playerAgentId;
    request.speakerCount = msg->speakerCount;
    for (unsigned i = 0; i < msg->speakerCount; ++i) {
        DialogEmitSource& source = request.speakers[i];
        source.agentId = msg->speakers[i].agentId;
        if (const DlgMsgSpeakerExtra* extra = msg->speakers[i].extra) {
            // Copies at most 31 characters into the zeroed array, so the last element stays 0 as
            // terminator. A name of 40 characters keeps its first 31.
            for (unsigned c = 0; extra->name && extra->name[c] && c < DIALOG_NAME_CHARS - 1; ++c)
                source.name[c] = extra->name[c];
            source.fallback = {WldMsgFloat(extra->fallback[0]), WldMsgFloat(extra->fallback[1]), WldMsgFloat(extra->fallback[2])};
        }
    }
    request.choiceCount = msg->choiceCount;
    for (unsigned i = 0; i < msg->choiceCount; ++i) {
        const DlgMsgChoice& from = msg->choices[i];
        DialogLineChoice& choice = request.choices[i];
        choice.lineIndex = from.lineIndex;
        choice.speakerIndex = from.speakerIndex;
        const DlgMsgAssetKey* keys[2] = {from.key1, from.key2};
        // Each key keeps its own slot: with only key2 present, index 1 is filled and index 0 stays
        // zero.
        for (unsigned k = 0; k < 2; ++k)
            if (keys[k]) {
                choice.assetKeyIds[k] = keys[k]->keyId;
                std::memcpy(choice.assetKeys[k], &keys[k]->key, 8);
            }
        if (from.agents) {
            choice.agentId = from.agents->agentId;
            choice.secondAgentId = from.agents->secondAgentId;
        }
    }
    // The request lives on this stack frame, so the context must copy whatever it keeps beyond the
    // call.
    context->StartFromMessage(request);
}

void RecvStop(const void* record) {
    // Passes only the cut-voice bit, without DIALOG_STOP_COMPLETE.
    if (CDialogContext* context = DialogClientContext())
        context->StopDialog(static_cast<const DlgMsgSrv559*>(record)->uniqueId, DIALOG_STOP_CUT_VOICE);
}

void RecvInterrupt(const void* record) {
    const auto* msg = static_cast<const DlgMsgSrv560*>(record);
    if (CDialogContext* context = DialogClientContext())
        context->InterruptNear({WldMsgFloat(msg->position[0]), WldMsgFloat(msg->position[1]), WldMsgFloat(msg->position[2])},
                               WldMsgFloat(msg->radius));
}

// Each size must belong to the struct its handler casts to, since the handler receives an untyped
// pointer.
constexpr WldMsgEntry DIALOG_MESSAGES[] = {
    {557, s_def557, sizeof(DlgMsgSrv557), &RecvFlags},
    {558, s_def558, sizeof(DlgMsgSrv558), &RecvStart},
    {559, s_def559, sizeof(DlgMsgSrv559), &RecvStop},
    {560, s_def560, sizeof(DlgMsgSrv560), &RecvInterrupt},
};
MsgFieldDef* const DIALOG_SENDS[] = {s_cli185};

}  // namespace

// Only a player in the game hears of it.
void DialogClient::IDialogHost::SendDialogEnded(uint32_t uniqueId) {
    // Without a mission context, the connected flag or a connection, the report is dropped;
    // nothing here keeps it for later.
    const MissionClient::CContext* mission = MissionClientContext();
    MsgConn* conn = NetVaraClientGetVaraConn();
    if (!mission || !(mission->GetPlayerFlags() & MissionClient::CContext::PLAYER_FLAG_CONNECTED) || !conn)
        return;
    const DlgMsgCli185 record = {DLG_MSG_ENDED, uniqueId};
    MsgConnSend(conn, sizeof record, &record);
}

// The receive count follows its table, but the send count is a literal 1 and must be raised when
// DIALOG_SENDS gains an entry.
void DlgCliMsgStartup() {
    WldMsgRegister(DLG_MSG_MODULE, DIALOG_MESSAGES, sizeof DIALOG_MESSAGES / sizeof *DIALOG_MESSAGES, DIALOG_SENDS,
                   1);
}
