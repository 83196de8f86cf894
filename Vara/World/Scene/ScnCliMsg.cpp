// The spoken-line message: the voice keys go to the asset layer, then the
// line to the calling thread's scene context.

#include "Vara/World/Scene/ScnCliMsg.h"

#include <cstring>

#include "Vara/World/Scene/ScnCliContext.h"

namespace {

// Takes one spoken line from the game server and hands it to the calling thread's scene context.
// The field table lists the wire types in the order of the packed record's members, and the
// registration ties message 944 to that table, the record's size and the handler. The handler
// passes on the voice keys, then builds the line on the stack and plays it.
constinit MsgFieldDef s_def944[] = {MsgId(944),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_QWORD),
                                    MsgField(MP_QWORD),
                                    MsgField(MP_DWORD),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD4),
                                    MsgField(MP_STRING, SCN_MSG_TEXT_CHARS),
                                    MsgField(MP_STRING, SCN_MSG_NAME_CHARS),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};

void RecvLine(const void* record) {
    const auto* msg = static_cast<const ScnMsgSrv944*>(record);
    SceneClient::CContext* context = SceneClientContext();
    if (!context)
        return;
    // The record is packed, so the 64-bit keys are copied out as bytes rather than addressed in
    // place.
    uint8_t keys[2][8];
    std::memcpy(keys[0], &msg->voiceKey, 8);
    std::memcpy(keys[1], &msg->secondVoiceKey, 8);
    // File id 0 means no voice file, so no key is added. Keys go in before PlayLine, so they are
    // known when the files are wanted.
    if (msg->voiceFile)
        context->GetHost()->AddVoiceKey(msg->voiceFile, keys[0]);
    if (msg->secondVoiceFile)
        context->GetHost()->AddVoiceKey(msg->secondVoiceFile, keys[1]);
    const SceneClient::SceneLineParams params = {msg->chatterLineType, msg->param2, msg->param3};
    SceneClient::SceneLine line;
    line.text = msg->text;
    line.speakerName = msg->speakerName;
    line.voiceFile = msg->voiceFile;
    line.secondVoiceFile = msg->secondVoiceFile;
    line.duration = WldMsgFloat(msg->duration);
    line.speaker = msg->speaker;
    // The record's point has four floats; the line takes the first three.
    for (unsigned i = 0; i < 3; ++i)
        line.position[i] = WldMsgFloat(msg->position[i]);
    line.kind = msg->kind;
    line.flags = msg->flags;
    // This points at a local, so the line is valid only until this handler returns.
    line.params = &params;
    context->PlayLine(line);
}

constexpr WldMsgEntry SCENE_MESSAGES[] = {
    {944, s_def944, sizeof(ScnMsgSrv944), &RecvLine},
};

}  // namespace

void ScnCliMsgStartup() { WldMsgRegister(SCN_MSG_MODULE, SCENE_MESSAGES, 1); }
