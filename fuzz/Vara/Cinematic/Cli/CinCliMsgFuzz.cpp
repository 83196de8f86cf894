// Arbitrary runs of the cinematic messages through the world dispatcher
// (521 play, 522 stop, 523 dialogue scene) and of the preloads the
// character messages hand on (337), with any ids and start lines, against
// the generated content's cinematic 31 and dialogue scene 27, with frames
// of the engine cinema between them: every message is taken, at most one
// cinematic plays, a playing dialogue scene has chosen lines of its
// definition only, and nothing of a run outlives its StopAll.

#include <cstdlib>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/File3/FileId.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "Vara/Cinematic/Cli/CinCliMsg.h"
#include "Vara/Cinematic/Cli/CinCliRecords.h"
#include "Vara/World/Frame/WldMsg.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"
#include "tools/DataGen/DataGenCinematics.h"

namespace CinMsgFuzz {
namespace {

using namespace CinematicClient;

// Runs a fuzz input as a row of messages against one cinematic client that lives as long as the
// process. The set-up builds a content pack and a scene image once, and the host callbacks answer
// the client from those two statics. Each input is cut into steps: a message is handed over, some
// frames pass and the playing cinematic is checked. The client's state carries over from step to
// step, so later messages meet what earlier ones started. StopAll then ends the input, and nothing
// may remain for the next one.
CRecordTable s_records;
TArray<uint8_t> s_scene;
// Indexed by the selector's low two bits; the value 3 takes the preload branch in Run, so the
// index stays within 0 to 2.
constexpr uint16_t IDS[3] = {521, 522, 523};

// The dialogue scene's file: its long sequence and the three lines'.
void WriteScene() {
    CinSequenceData sequences[4] = {};
    sequences[0].name = DATAGEN_DIALOGUE_SEQUENCE;
    sequences[0].length = 600;
    for (unsigned i = 0; i < 3; ++i) {
        sequences[i + 1].name = DATAGEN_DIALOGUE_LINE_SEQUENCES[i];
        sequences[i + 1].length = 2;
    }
    CinSceneData scene = {};
    scene.sequenceCount = 4;
    scene.sequence = sequences;
    // The scene points into the local array above, so it has to be written out to s_scene before
    // this function returns.
    if (!CinSceneWrite(scene, CIN_SCENE_VERSION, &s_scene))
        std::abort();
}

// Puts the generated pack into the archive as a file, then loads it by the path made from its id.
// A failure aborts at once, as later inputs would otherwise run without content.
void LoadContent() {
    IFileSystem* archive = WldFuzz::ArchiveWithMaps();
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillCinematics(&pack, 0);
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    constexpr uint32_t FILE = 7000;
    archive->Write(FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(FILE, 0, name);
    const char16_t* names[] = {name};
    // The order matters: the records are loaded only after the common content is in, and the ||
    // skips them if that failed.
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr) || !s_records.Load())
        std::abort();
}

// The callbacks capture nothing and read s_records and s_scene when called, which lets the host be
// installed before either is filled.
Host MakeHost() {
    Host host = {};
    host.sendEnded = [](bool) { return true; };
    // The path is ignored: whatever scene is asked for, the one image from WriteScene is the
    // answer.
    host.loadScene = [](const char16_t*, Cinema::ISceneNotify* notify) {
        return Cinema::CinemaContextGet()->LoadSceneFromImage(s_scene.Data(), s_scene.Count(), notify);
    };
    host.findDefinition = [](uint32_t type, uint32_t id) { return s_records.Find(type, id); };
    host.findDefinitionByGuid = [](const char16_t* guid) { return s_records.FindByGuid(guid); };
    host.character = [](uint32_t agent, LcCharacter* out) {
        // Agents above 60 do not exist, so messages that name them reach the failure path.
        if (agent > 60)
            return false;
        // Agent 0 is answered as agent 50, but race and sex still come from the number asked for:
        // 0 gives race 0 and sex 0, while 50 gives race 2 and sex 2. Race 5 and sex 2 can occur,
        // though CinCliPathFuzz.cpp expects no animation name for them.
        out->agentId = agent ? agent : 50;
        out->isPlayer = true;
        out->race = agent % 6;
        out->sex = agent % 3;
        return true;
    };
    // The text is delivered before this call returns, so the client sees its callback run inside
    // its own request. Text id 0 delivers null.
    host.decodeText = [](uint32_t id, TextDone done, void* param) { done(param, id ? u"A line." : nullptr); };
    host.textVoice = [](uint32_t id, uint32_t, uint32_t, uint32_t files[2]) {
        // Odd text ids have a voice whose file is the id itself; even ids have none and return
        // false. Id 7 gives file 7, id 8 gives 0.
        files[0] = id & 1 ? id : 0;
        files[1] = 0;
        return files[0] != 0;
    };
    host.startVoice = [](uint32_t file, uint32_t) -> uint64_t { return file; };
    // The handle is the file number, so lengths run from 0 to 4: file 7 lasts 2, and file 5 has a
    // voice of no length.
    host.voiceLength = [](uint64_t voice) { return static_cast<float>(voice % 5); };
    return host;
}

void Frames(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // The engine cinema moves first, so the client advances against the cinema's state of the
        // same frame.
        Cinema::CinemaContextGet()->Update(0.25f);
        CinematicClientContext()->Advance(0.25f);
    }
}

void Check() {
    const CCinematic* playing = CinematicClientContext()->GetPlayingCinematic();
    if (!playing)
        return;
    // A cinematic that has ended must no longer be reported as the playing one.
    if (playing->IsEnded())
        std::abort();
    if (const CLimitedCinematic* lc = playing->GetLimited()) {
        const LimitedDefinition* definition = lc->GetDefinition();
        // Both the number of chosen lines and, below, each line index are held against the
        // definition, since either could be wrong alone.
        if (!definition || lc->GetChosenLines().Count() > definition->lines.Count())
            std::abort();
        for (unsigned line : lc->GetChosenLines())
            if (line >= definition->lines.Count())
                std::abort();
    }
}

// A step: a selector byte (its low two bits the message: 521, 522, 523 or
// a preload; the rest the frames after it), the body's length and bytes.
void Run(const uint8_t* data, size_t size) {
    TArray<uint8_t> record;
    // Two bytes for the message id and room for a body, whose length byte allows 255 at most.
    uint8_t packed[2 + 256];
    for (size_t at = 0; at + 2 <= size;) {
        const uint8_t selector = data[at];
        // A body that claims more than is left is cut short: with 5 bytes in all and a length byte
        // of 200, it gets 3. The loop condition keeps the subtraction from wrapping.
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* body = data + at + 2;
        at += 2 + length;
        if ((selector & 3) == 3) {
            // The preload comes with the character messages: their handler
            // hands it to the cinematic context.
            CharMsgSrv337 preload = {337, 0, 0};
            // A body shorter than four bytes leaves the remaining bytes of the field zero.
            std::memcpy(&preload.a, body, std::min<size_t>(length, 4));
            preload.b = length > 4 ? body[4] : 0;
            const MsgHandler handler = CharCliMsgGetHandler(337);
            if (!handler || !handler(nullptr, &preload))
                std::abort();
        } else {
            const uint16_t id = IDS[selector & 3];
            std::memcpy(packed, &id, 2);
            std::memcpy(packed + 2, body, length);
            const void* unpacked =
                MsgUnpackFromBuffer(&record, WldMsgGetDef(id), static_cast<uint32_t>(2 + length), packed);
            // Bytes that do not unpack are dropped without complaint; a message that did unpack
            // has to be accepted by its handler.
            if (unpacked && !WldMsgDispatch(unpacked))
                std::abort();
        }
        // Up to 63 frames, or 15.75 of cinema time; they run even when the message was dropped.
        Frames(selector >> 2);
        Check();
    }
}

// Encodes one step in the form Run reads, words low byte first. Step(0, {31}) gives 0, 4, 31, 0,
// 0, 0. The default of -1 means no closing byte, because 0 is a value the messages use.
FuzzBytes Step(uint8_t selector, std::initializer_list<uint32_t> words, int lastByte = -1) {
    FuzzBytes body;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<uint8_t>(word >> (8 * i)));
    if (lastByte >= 0)
        body.push_back(static_cast<uint8_t>(lastByte));
    FuzzBytes step = {selector, static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body.begin(), body.end());
    return step;
}

FuzzBytes Concat(std::initializer_list<FuzzBytes> steps) {
    FuzzBytes all;
    for (const FuzzBytes& step : steps)
        all.insert(all.end(), step.begin(), step.end());
    return all;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // 40 << 2 is 160, which leaves the message bits clear, so it can be or-ed with any of the four
    // and Run shifts it back to 40 frames.
    constexpr uint8_t PLAY = 0, STOP = 1, TALK = 2, PRELOAD = 3, FRAMES = 40 << 2;
    seeds.Add(Concat({Step(TALK | FRAMES, {50, DATAGEN_DIALOGUE_ID}, 0), Step(PLAY | FRAMES, {50, 31}),
                      Step(STOP, {31})}));
    seeds.Add(Concat({Step(TALK | FRAMES, {1, DATAGEN_DIALOGUE_ID}, 2), Step(TALK, {0, DATAGEN_DIALOGUE_ID}, 3),
                      Step(STOP | FRAMES, {99}), Step(STOP, {DATAGEN_DIALOGUE_ID})}));
    seeds.Add(Concat({Step(PRELOAD, {31}, 0), Step(PRELOAD, {DATAGEN_DIALOGUE_ID}, 4), Step(PRELOAD, {77}, 0),
                      Step(PLAY | FRAMES, {50, 31}), Step(TALK | FRAMES, {50, 5}, 0), Step(PLAY, {50, 6})}));
}

}  // namespace
}  // namespace CinMsgFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    MsgStartup();
    CinematicClientSetHost(CinMsgFuzz::MakeHost());
    CinematicClientStartup();
    CharCliMsgStartup();
    // The context is looked up at each call, not here, where it has yet to be asked for.
    CharClient::CharCliSetPreloadCinematicSink(
        [](uint32_t definitionId, uint8_t playFlags) { CinematicClientContext()->Preload(definitionId, playFlags); });
    std::atexit(MsgChannelDestroyAll);
    // The contexts (content's and the cinematic's) once their slots are in.
    WldFuzz::PropContextForProcess();
    CinMsgFuzz::LoadContent();
    CinMsgFuzz::WriteScene();
    Cinema::CinemaContextGet()->Init();
    // The engine cinema goes before the contexts (the exit list runs backwards).
    std::atexit([] {
        // Cinematics are stopped while the engine cinema they play through is still up.
        CinematicClientContext()->StopAll();
        Cinema::CinemaContextGet()->Shutdown();
    });
    FuzzSeedsIfAsked(CinMsgFuzz::MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CinMsgFuzz::Run(data, size);
    CinematicClient::CContext* context = CinematicClientContext();
    context->StopAll();
    // Covers what never got to play as well: preloads left over and a dialogue scene still
    // pending.
    if (context->GetPlayingCinematic() || context->GetPreloadCount() || context->GetPendingLimited())
        std::abort();
    return 0;
}
