// The cinematic context's host in the client program.

#include "Vara/Main/MainCinematic.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Cinema/Content/CinContentRender.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Services/File3/FileId.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvCharModel.h"
#include "Vara/Composite/CpsComposite.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextPack.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "Vara/Cinematic/Cli/CinCliRecords.h"
#include "Vara/Content/Content.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Main/MainCharModel.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewContext.h"
#include "Vara/View/ViewTypes.h"

namespace {

bool GameLoadShows() {
    const View::CContext* view = ViewContextGet();
    return view && view->GetView() == View::VIEW_VARA_LOAD;
}

// The world stops drawing while a cinematic waits out the game load.
void HoldWorldView(bool hold) {
    View::CContext* view = ViewContextGet();
    if (!view)
        return;
    if (hold)
        view->DisableWorldRender();
    else
        view->EnableWorldRender();
}

// The view's cinematic loading view; one it is in already stays. The
// cinema scenes (MainCinemaScenes.cpp) take the view on to the playing
// view once the scene plays, and back when it ends.
void EnterView(const CinematicClient::Definition*) {
    if (View::CContext* view = ViewContextGet())
        view->BeginCinematic(0);
}

void SetSnapshot(uint32_t type) {
    if (Au::CVaraContext* audio = Au::AuVaraContextGet())
        audio->SetSnapshot(type);
}
void RemoveSnapshot(uint32_t type) {
    if (Au::CVaraContext* audio = Au::AuVaraContextGet())
        audio->RemoveSnapshot(type);
}

void Print(const char16_t* text) { ChatCommandSay(CHAT_CHANNEL_DEV, text); }

bool FlagSet(uint32_t id) { return ParamGetFlag(id) != 0; }

// The content's cinematic and dialogue-scene records, read at the first
// question once the content is in.
CinematicClient::CRecordTable* s_records = nullptr;

CinematicClient::CRecordTable* Records() {
    if (!s_records && ContentContext())
        s_records = MemNew<CinematicClient::CRecordTable>(WldMemCategory());
    // A question before the content was in finds none: it is read again.
    if (s_records && !s_records->Count())
        s_records->Load();
    return s_records;
}

const CinematicClient::Definition* FindDefinition(uint32_t type, uint32_t id) {
    CinematicClient::CRecordTable* records = Records();
    return records ? records->Find(type, id) : nullptr;
}

}  // namespace

const CinematicClient::Definition* MainCinematicFindByFile(const char16_t* fileName) {
    CinematicClient::CRecordTable* records = Records();
    return records ? records->FindByFile(CinematicClient::CONTENT_TYPE_CINEMATIC, fileName) : nullptr;
}

namespace {

const CinematicClient::Definition* FindDefinitionByGuid(const char16_t* guid) {
    CinematicClient::CRecordTable* records = Records();
    return records ? records->FindByGuid(guid) : nullptr;
}

// A character as a dialogue scene asks about it: its race, sex,
// profession, name and three statistics (level, attributes 1 and 2).
bool Character(uint32_t agentId, CinematicClient::LcCharacter* out) {
    const CharClient::CContext* chars = CharClientContext();
    if (!chars)
        return false;
    const CharClient::CCharacter* character =
        agentId ? chars->CharacterFindFinalized(agentId) : chars->GetControlledCharacter();
    if (!character)
        return false;
    out->agentId = character->GetAgentId();
    out->isPlayer = character->IsPlayer();
    if (const CharClient::CCoreStats* stats = character->GetCoreStats()) {
        out->race = stats->GetRace();
        out->sex = stats->GetSex();
        out->profession = stats->GetProfession();
        out->stats[0] = static_cast<int32_t>(stats->GetLevel());
        out->stats[1] = static_cast<int32_t>(stats->GetAttributeValue(1));
        out->stats[2] = static_cast<int32_t>(stats->GetAttributeValue(2));
    }
    StrCopy(out->name, character->GetName() ? character->GetName() : u"", 40);
    return true;
}

void DecodeText(uint32_t textId, CinematicClient::TextDone done, void* param) {
    if (!textId) {
        done(param, nullptr);
        return;
    }
    TextDecodeAsync(TextEncodeStr(textId), done, param);
}

void CancelText(CinematicClient::TextDone done, void* param) { TextDecodeCancel(done, param); }

bool TextVoice(uint32_t textId, uint32_t, uint32_t, uint32_t files[2]) {
    files[0] = TextGetVoiceId(textId);
    files[1] = 0;
    return files[0] != 0;
}

// A line's voice-over through the game audio; its length stays unknown, so
// the line takes its full time.
uint64_t StartVoice(uint32_t voice, uint32_t) {
    ConsoleLine(CONSOLE_OUT, "Vl2: dialogue voice %u", voice);
    if (Au::AuVaraContextGet())
        AudioContext().PlayVoice(voice);
    return voice;
}

void SpeakerLine(const char16_t* speaker, const char16_t* text) {
    char16_t line[320];
    StrPrintf(line, 320, u"%s: %s", speaker && *speaker ? speaker : u"...", text);
    WldChatAddLiteral(CHAT_CHANNEL_LOCAL, 0, line);
    char utf8[640];
    StrConvertWideToUtf8(utf8, line, sizeof utf8);
    ConsoleLine(CONSOLE_OUT, "Vl2: dialogue line %s", utf8);
}

void MoodMusic(const char16_t* entry, bool add) {
    char utf8[64];
    StrConvertWideToUtf8(utf8, entry ? entry : u"", sizeof utf8);
    ConsoleLine(CONSOLE_OUT, "Vl2: dialogue mood music %s %s", utf8, add ? "on" : "off");
}

// A dialogue scene's role models, made in the cinema renderer its scene
// draws through: the player character's copy (its composited character,
// or without one the content's base model in the look of the character's
// summary, playing the idle), a
// species' model (the model file the agent views show the species in), or
// the stand-in (the base model as it is).
struct RoleModel {
    void* handle;
    Cinema::CRenderer* renderer;
    MainCharLook look;
    bool hasLook, looked;
    // The composited character a player role wears (held while it plays).
    CompositePlayer* composite;
    // The role the look-at turns this one's head to, how long it has, and
    // whether the turn was reported.
    void* lookingAt;
    float lookSeconds;
    bool turnReported;
};
TArray<RoleModel> s_roleModels;

RoleModel* FindRoleModel(void* handle) {
    for (RoleModel& made : s_roleModels)
        if (made.handle == handle)
            return &made;
    return nullptr;
}

Cinema::CRenderer* CinemaRenderer() {
    View::CContext* view = ViewContextGet();
    Cinema::CRenderer* renderer = view ? view->GetCinemaRenderer() : nullptr;
    return renderer && static_cast<Cinema::IContentRender*>(renderer) == Cinema::ContentRender() ? renderer : nullptr;
}

bool PlayerLook(const CinematicClient::LcCharacter& player, MainCharLook* look) {
    NetCharacterSummary entry;
    CharSelectSummary summary;
    for (unsigned i = 0; i < NetVaraClientGetCharacterCount(); ++i)
        if (NetVaraClientGetCharacter(i, &entry) && !StrCmpI(entry.name, player.name))
            if (CharSelectDecodeSummary(entry, &summary)) {
                MainCharLookFromSummary(summary, look);
                return true;
            }
    return false;
}

// A player role's composited character: a composite of its own in the
// character's appearance and armour, as the character's view composites
// it, and the guild whose emblem the view shows (null: the character has
// no view or no composite appearance).
CompositePlayer* PlayerComposite(const CinematicClient::LcCharacter& player, Guid* emblemGuild) {
    const CharClient::CContext* chars = CharClientContext();
    const CharClient::CCharacter* character = chars ? chars->CharacterFindFinalized(player.agentId) : nullptr;
    const CAgent* agent = character ? character->GetAgent() : nullptr;
    AgentView::CAvCharacter* view = agent ? AgentView::AvCharacterFromAgent(agent->GetOuter()) : nullptr;
    if (!view)
        return nullptr;
    *emblemGuild = view->GetModelComponent().GetEmblemGuild();
    return view->GetModelComponent().CreateCompositeCopy();
}

bool MakeRoleModel(const CinematicClient::LcRole& role, const CinematicClient::LcCharacter* player, void** out) {
    *out = nullptr;
    Cinema::CRenderer* renderer = CinemaRenderer();
    if (!renderer)
        return false;
    char16_t name[FILE_ID_PATH_CHARS];
    const char16_t* file = name;
    const bool species = role.kind == CinematicClient::LC_ROLE_SPECIES;
    if (species)
        file = AgentView::AvCharContent() ? AgentView::AvCharContent()->GetSpeciesModelFile(role.speciesId) : nullptr;
    else
        FileConvertIdToPath(MAIN_AGENTS_BASE_MODEL_FILE_ID, 0, name);
    if (role.kind == CinematicClient::LC_ROLE_PLAYER && !player)
        return true;
    // A player wears its composited character; one without it the base
    // model in the look of its summary.
    Guid emblemGuild = {};
    CompositePlayer* composite = player ? PlayerComposite(*player, &emblemGuild) : nullptr;
    IModel* composed = composite ? composite->GetModel() : nullptr;
    if (composite && !composed) {
        composite->Release();
        composite = nullptr;
    }
    void* handle = composed ? renderer->ModelAdopt(composed) : file ? renderer->ModelLoad(file, 0, 0) : nullptr;
    IModel* model = handle ? Cinema::CRenderer::ModelInstance(handle) : nullptr;
    if (!model) {
        if (handle)
            renderer->ModelRelease(handle);
        if (composite)
            composite->Release();
        return true;
    }
    RoleModel made = {handle, renderer, {}, false, false, composite, nullptr, 0.0f, false};
    // The copy shows the emblem of the guild the character plays for, as
    // the character does (all zero: the default emblem).
    if (composite)
        EmblemLoaderCreate(emblemGuild, model);
    if (player && !composite)
        made.hasLook = PlayerLook(*player, &made.look);
    if (made.hasLook)
        MainCharApplyLook(model, made.look);
    if (!species)
        MainCharPlayIdle(model);
    s_roleModels.Add(made);
    *out = handle;
    char who[80];
    StrConvertWideToUtf8(who, player ? player->name : u"", sizeof who);
    ConsoleLine(CONSOLE_OUT, "Vl2: dialogue role %d: %s%s%s", role.roleId,
                composite ? "the composited character of "
                : player  ? "a copy of the model of "
                : species ? "the model of its species"
                          : "the stand-in model",
                who, made.hasLook ? " in the look of its summary" : "");
    return true;
}

bool RoleModelLoaded(void* handle) {
    IModel* model = Cinema::CRenderer::ModelInstance(handle);
    const RoleModel* made = FindRoleModel(handle);
    if (made && made->composite && !made->composite->IsReady())
        return false;
    return !model || model->IsReady(0);
}

// A model's head in the world (its root without a head bone); false
// without either.
bool HeadPoint(const IModel* model, Coord3f* out) {
    int32_t bone = model->GetBoneIndexByToken(Token64("head").Bits());
    if (bone < 0)
        bone = model->GetBoneIndexByToken(Token64("root").Bits());
    return bone >= 0 && model->GetWorldBonePosition(bone, out);
}

// How far the head faces from where the body faces, in degrees about the
// vertical, positive toward the point; false without a head bone.
bool HeadTurnToward(const IModel* model, const Coord3f& point, float* degrees) {
    const int32_t bone = model->GetBoneIndexByToken(Token64("head").Bits());
    Matrix43 head, body;
    if (bone < 0 || !model->GetWorldBoneMatrix(bone, &head))
        return false;
    model->GetTransform(&body);
    const float headAngle = std::atan2(head.m[1][0], head.m[0][0]);
    const float bodyAngle = std::atan2(body.m[1][0], body.m[0][0]);
    const float toward = std::atan2(point.y - head.m[1][3], point.x - head.m[0][3]);
    float turn = std::remainder(headAngle - bodyAngle, 6.2831853f);
    if (std::remainder(toward - bodyAngle, 6.2831853f) < 0)
        turn = -turn;
    *degrees = turn * 57.29578f;
    return true;
}

// Once a frame: a copy's look goes on again once its materials are in
// (they load once the scene shows the model); a role whose look-at has
// turned it to the other actor for a second says how far its head turned.
void AdvanceRoleModels(float seconds) {
    for (RoleModel& made : s_roleModels) {
        IModel* model = made.hasLook && !made.looked ? Cinema::CRenderer::ModelInstance(made.handle) : nullptr;
        if (model && MainCharLookLoaded(model)) {
            MainCharApplyLook(model, made.look);
            made.looked = true;
        }
        if (!made.lookingAt || made.turnReported || (made.lookSeconds += seconds) < 1.0f)
            continue;
        const IModel* self = Cinema::CRenderer::ModelInstance(made.handle);
        const IModel* other = Cinema::CRenderer::ModelInstance(made.lookingAt);
        Coord3f point;
        float degrees;
        if (self && other && HeadPoint(other, &point) && HeadTurnToward(self, point, &degrees)) {
            made.turnReported = true;
            ConsoleLine(CONSOLE_OUT, "Vl2: dialogue head turned %.0f degrees toward the other actor", degrees);
        }
    }
}

void ReleaseRoleModel(void* handle) {
    for (unsigned i = 0; i < s_roleModels.Count(); ++i)
        if (s_roleModels[i].handle == handle) {
            s_roleModels[i].renderer->ModelRelease(handle);
            if (CompositePlayer* composite = s_roleModels[i].composite)
                composite->Release();
            s_roleModels.RemoveAt(i);
            return;
        }
}

// A role's pose or gesture: the model plays the animation on the channel,
// over the bone group's bones when one is named.
void PlayRoleAnimation(void* handle, uint64_t animation, uint32_t channel, float blend, uint64_t boneGroup,
                       float startOffset, bool once) {
    IModel* model = Cinema::CRenderer::ModelInstance(handle);
    if (!model)
        return;
    ModelAnimPlayDesc play;
    play.Init(animation);
    play.easeIn = blend;
    // A gesture plays to its end and gives the pose under it back.
    play.duration = once ? 0.0f : -1.0f;
    play.easeOut = once ? blend : 0.0f;
    play.startOffset = startOffset;
    if (boneGroup) {
        play.boneMaskCount = 1;
        play.boneMasks = &boneGroup;
    }
    model->PlayAnimation(channel, play);
    char name[64];
    Token64::ToString(name, sizeof name, Token64(animation));
    const char* what = once ? "gesture" : "pose";
    if (startOffset > 0)
        ConsoleLine(CONSOLE_OUT, "Vl2: dialogue %s %s on channel %u from %.1f s", what, name, channel, startOffset);
    else
        ConsoleLine(CONSOLE_OUT, "Vl2: dialogue %s %s on channel %u", what, name, channel);
}

// A role's look-at: the dialogue's chain, aimed between the model's own
// head (ahead) and the other model's by the weight. The characters face
// +x in their own space, and the chain's turns are limited around it.
void LookAt(void* handle, void* otherHandle, float weight, float eyeWeight) {
    IModel* model = Cinema::CRenderer::ModelInstance(handle);
    if (!model)
        return;
    model->SetAimIKAllowed(true);
    model->SetAimForward({MAIN_CHAR_FORWARD[0], MAIN_CHAR_FORWARD[1], MAIN_CHAR_FORWARD[2]});
    const uint64_t chain = Token64(CinematicClient::LC_LOOK_AT_CHAIN).Bits();
    if (model->GetDefaultAimIK() != chain)
        model->SetDefaultAimIK(chain);
    // The eyes follow by their own weight, and only when it is above 0.
    model->EnableLook(eyeWeight > 0);
    model->SetLookWeight(eyeWeight);
    Coord3f base{0, 0, 0}, aim{0, 0, 0};
    const IModel* other = otherHandle ? Cinema::CRenderer::ModelInstance(otherHandle) : nullptr;
    const bool ahead = !HeadPoint(model, &base) || !other || !HeadPoint(other, &aim);
    if (ahead)
        aim = base;
    model->SetAimTargetPoint({base.x + (aim.x - base.x) * weight, base.y + (aim.y - base.y) * weight,
                              base.z + (aim.z - base.z) * weight});
    if (RoleModel* made = FindRoleModel(handle)) {
        void* lookingAt = !ahead && weight > 0 ? otherHandle : nullptr;
        if (lookingAt != made->lookingAt)
            made->lookSeconds = 0.0f;
        made->lookingAt = lookingAt;
    }
    ConsoleLine(CONSOLE_OUT, "Vl2: dialogue look-at %s", ahead ? "ahead" : "toward the other actor");
}

void Preload(uint32_t definitionId, uint8_t playFlags) {
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->Preload(definitionId, playFlags);
}

}  // namespace

CinematicClient::Host MainCinematicHost() {
    CinematicClient::Host host = {};
    host.gameLoadShows = GameLoadShows;
    host.holdWorldView = HoldWorldView;
    host.enterView = EnterView;
    host.setSnapshot = SetSnapshot;
    host.removeSnapshot = RemoveSnapshot;
    host.sendEnded = CinematicClientSendEnded;
    host.print = Print;
    host.flagSet = FlagSet;
    host.findDefinition = FindDefinition;
    host.findDefinitionByGuid = FindDefinitionByGuid;
    host.character = Character;
    host.decodeText = DecodeText;
    host.cancelText = CancelText;
    host.textVoice = TextVoice;
    host.startVoice = StartVoice;
    host.speakerLine = SpeakerLine;
    host.moodMusic = MoodMusic;
    host.roleModel = MakeRoleModel;
    host.roleModelLoaded = RoleModelLoaded;
    host.releaseRoleModel = ReleaseRoleModel;
    host.playAnimation = PlayRoleAnimation;
    host.lookAt = LookAt;
    return host;
}

void MainCinematicStartup() {
    CinematicClientSetHost(MainCinematicHost());
    CinematicClientStartup();
    CharClient::CharCliSetPreloadCinematicSink(Preload);
}

void MainCinematicStep(void*, const View::ViewStepArgs& args) {
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->Advance(args.a);
    AdvanceRoleModels(args.a);
}

void MainCinematicLife(void*, View::ViewLifecycle op) {
    CinematicClient::CContext* context = CinematicClientContext();
    if (!context)
        return;
    switch (op) {
        // The map is in: a cinematic that waited out the game load plays.
        case View::LIFE_ENTER_GAME:
            context->ResumePending();
            break;
        // The view came into the game by the way back from a cinematic: one
        // that waited out the game load plays now, whether it still waits
        // or not.
        case View::LIFE_CINEMATIC_END:
            context->ForceStart();
            break;
        case View::LIFE_GAME_LEFT:
            context->StopAll();
            break;
        case View::LIFE_STOP:
            context->StopAll();
            if (CinematicClient::CRecordTable* records = s_records) {
                s_records = nullptr;
                MemDelete(records);
            }
            break;
        default:
            break;
    }
}

bool MainCinematicCommand(const char16_t* text) {
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->HandleCommand(text);
    return true;
}
