// The character scenes' hosts over the login client's character list, the
// view, the mission client, the cinema sequences and the model renderer's
// day constant.

#include "Vara/Main/MainCharScenes.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/Content/CinContentRender.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelFile.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Login/Login.h"
#include "Vara/Main/MainCharGuilds.h"
#include "Vara/Main/MainCharModel.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainView.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/CharCreate/CcContext.h"

namespace {

// ---- what both scenes share ----

// The model renderer's time-of-day constant, which its shaders read: full
// day or full night on the character screens. Without a device (or the
// model store) there is nothing to light.
void SetDaylightConstant(bool day) {
    if (!GrDeviceIsAvailable() || !GrModelIsStarted())
        return;
    // The stage's props and actors in the light their colours were made in.
    CpsLightUseBaked();
    const float level = day ? 1.0f : 0.0f;
    const float value[4] = {level, level, level, level};
    GrModelSetGlobalShaderConstant(ENV_TIME_OF_DAY_CONSTANT, value);
}

// The cinema renderer the sequences draw through, when it is the view's.
Cinema::CRenderer* Renderer() {
    const View::CContext* view = ViewContextGet();
    const Cinema::CRenderer* renderer = view ? view->GetCinemaRenderer() : nullptr;
    return renderer && static_cast<const Cinema::IContentRender*>(renderer) == Cinema::ContentRender()
               ? const_cast<Cinema::CRenderer*>(renderer)
               : nullptr;
}

// A character model of the content's base model in the renderer: its
// handle, or null.
void* LoadCharacterModel(Cinema::CRenderer* renderer) {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_AGENTS_BASE_MODEL_FILE_ID, 0, name);
    void* handle = renderer ? renderer->ModelLoad(name, 0, 0) : nullptr;
    if (handle && !Cinema::CRenderer::ModelInstance(handle)) {
        renderer->ModelRelease(handle);
        return nullptr;
    }
    return handle;
}

// ---- the character-select scene's host ----

// The background sequence is a cinema scene of its own, loaded through the
// cinema context from vl2-cinegen's file; the scene hears of its load and
// asks it to play. Its first playing frame is a line.
class CSelectHost final : public IScnCharSelectHost, private Cinema::ISceneNotify {
public:
    // The scene's own character models (its notify's) are another call.
    using Cinema::ISceneNotify::BuildCharacterModel;
    ~CSelectHost() {
        while (m_built.Count())
            ReleaseCharacterModel(m_built[m_built.Count() - 1].handle);
        SequenceRelease();
    }

    void SequenceCreate() override {
        SequenceRelease();
        Cinema::CContext* cinema = Cinema::CinemaContextGet();
        if (!cinema->IsInitialized())
            return;
        m_sequence = cinema->LoadScene(m_file[0] ? m_file : ScnCinemaFilePath(SCN_CINEMA_FILE_CHAR_SELECT).text, this);
        m_playing = false;
        // The stage stands still behind the idle characters: it is drawn
        // once and kept while the camera and its light hold.
        if (Cinema::CRenderer* renderer = m_sequence ? Renderer() : nullptr) {
            renderer->KeepScenery(true);
            m_keeping = renderer;
        }
    }
    void SequenceRelease() override {
        Cinema::CScene* sequence = m_sequence;
        m_sequence = nullptr;
        m_playing = false;
        if (m_keeping && m_keeping == Renderer())
            m_keeping->KeepScenery(false);
        m_keeping = nullptr;
        if (!sequence)
            return;
        // Once the context has gone, the scene is no longer in its list:
        // only this reference is left to let go.
        if (Cinema::CinemaContextGet()->IsInitialized())
            sequence->Stop();
        sequence->Release();
    }
    void SequencePlay() override {
        if (m_sequence)
            m_sequence->Play(0);
    }
    void SequenceCommand(const char16_t* command) override { ScnSequenceCommand(m_sequence, command); }
    void SequenceSetFloat(const char16_t* variable, float value) override {
        ScnSequenceSetFloat(m_sequence, variable, value);
    }
    void SetDaylightConstant(bool day) override { ::SetDaylightConstant(day); }
    void PlaySound(uint32_t sound) override { CtlUiPlaySound(sound); }
    void SetAudioParameter(float value) override { Au::AuVaraContextGet()->SetCharacterSelectParameter(value); }
    // The selected character's model: its composited character (built,
    // dressed and playing its idle from the summary), put in the cinema
    // renderer the sequence draws through. A race the composite data cannot
    // assemble stands as the base model with the look the summary gives it.
    // Its readiness is told from the frames (AdvanceModels). None without a
    // summary that decodes, or without the cinema renderer.
    void* BuildCharacterModel(const ScnCharEntry& entry, IScnCharModelReady* ready) override {
        CharSelectSummary summary;
        Cinema::CRenderer* renderer = Renderer();
        NetCharacterSummary found;
        if (!renderer || !FindEntry(entry.name, &found) || !Decode(found, &summary))
            return nullptr;
        MainCharLook look;
        MainCharLookFromSummary(summary, &look);
        if (CompositePlayer* composite = CharSelectCreateModel(nullptr, found, true)) {
            IModel* model = composite->GetModel();
            // The renderer's handle takes over the model's reference.
            void* handle = model ? renderer->ModelAdopt(model) : nullptr;
            if (handle) {
                m_built.Add({handle, renderer, ready, false, look, true, composite});
                StrCopy(m_built[m_built.Count() - 1].name, found.name, SCN_CHAR_NAME_CHARS);
                return handle;
            }
            composite->Release();
        }
        void* handle = LoadCharacterModel(renderer);
        IModel* model = Cinema::CRenderer::ModelInstance(handle);
        if (!model)
            return nullptr;
        MainCharApplyLook(model, look);
        MainCharPlayIdle(model);
        m_built.Add({handle, renderer, ready, false, look, false, nullptr});
        return handle;
    }
    // A model the sequence staged leaves it first.
    void ReleaseCharacterModel(void* model) override {
        if (m_sequence)
            m_sequence->ForgetActorModel(model);
        for (unsigned i = 0; i < m_built.Count(); ++i)
            if (m_built[i].handle == model) {
                m_built[i].renderer->ModelRelease(model);
                if (m_built[i].composite)
                    m_built[i].composite->Release();
                m_built.RemoveAt(i);
                return;
            }
    }
    // Once a frame: the models that have loaded are told ready.
    void AdvanceModels() {
        for (unsigned i = 0; i < m_built.Count(); ++i) {
            Built& built = m_built[i];
            IModel* model = Cinema::CRenderer::ModelInstance(built.handle);
            // The loaded materials take the look again (a device that
            // draws nothing loads none).
            if (!built.looked && MainCharLookLoaded(model)) {
                MainCharApplyLook(model, built.look);
                built.looked = true;
            }
            if (built.told || !model->IsReady(0) || (built.composite && !built.composite->IsReady()))
                continue;
            built.told = true;
            if (built.composite) {
                char shown[SCN_CHAR_NAME_CHARS * 3], text[160];
                StrConvertWideToUtf8(shown, built.name, sizeof shown);
                StrPrintf(text, sizeof text, "Vl2: the character-select screen stands %s as a composited character",
                          shown);
                Say(text);
            }
            if (built.ready)
                built.ready->OnCharacterModelReady(built.handle);
        }
    }
    void SetSequenceFile(const char16_t* path) { StrCopy(m_file, path ? path : u"", FILE_PATH_CHARS); }
    const Cinema::CScene* Sequence() const { return m_sequence; }
    // True once, on the first frame the sequence plays.
    bool SequenceStartedPlaying() {
        if (m_playing || !m_sequence || !m_sequence->IsPlaying())
            return false;
        m_playing = true;
        return true;
    }

    // The characters' guilds, as far as the guild client knows them.
    void* FindGuild(const uint8_t (&guid)[16]) override { return m_guilds.Find(guid); }
    void ListenToGuild(void* guild, IScnGuildListener* listener, bool listen) override {
        m_guilds.Listen(static_cast<GuildClient::CGuild*>(guild), listener, listen);
    }
    bool GuildText(void* guild, TArray<char16_t>* coded) override {
        return CMainCharGuilds::Text(static_cast<const GuildClient::CGuild*>(guild), coded);
    }
    void ApplyEmblem(void* model, void* guild) override {
        CMainCharGuilds::ApplyEmblem(Cinema::CRenderer::ModelInstance(model),
                                     static_cast<const GuildClient::CGuild*>(guild));
    }

    unsigned CharacterCount() override { return NetVaraClientGetCharacterCount(); }
    void SetLine(void (*line)(const char* text)) { m_line = line; }
    // The login connection's entry as it stands.
    bool GetCharacter(unsigned index, ScnCharEntry* out) override { return NetVaraClientGetCharacter(index, out); }
    bool StartCreation(uint32_t beta) override {
        View::CContext* view = ViewContextGet();
        if (!view || !view->CreateCharacter(beta))
            return false;
        Say("Vl2: a new character is made on the character-create screen");
        return true;
    }
    // The character the player plays, and where it stands in the list.
    void PlayCharacter(const char16_t* name, uint32_t world) override {
        View::CContext* view = ViewContextGet();
        if (!view)
            return;
        const unsigned count = NetVaraClientGetCharacterCount();
        unsigned index = count;
        NetCharacterSummary summary;
        for (unsigned i = 0; i < count && index == count; ++i)
            if (NetVaraClientGetCharacter(i, &summary) && name && !StrCmpI(summary.name, name))
                index = i;
        char shown[SCN_CHAR_NAME_CHARS * 3], text[160];
        StrConvertWideToUtf8(shown, name ? name : u"", sizeof shown);
        StrPrintf(text, sizeof text, "Vl2: character %s played from the character-select screen (%u of %u)", shown,
                  index + 1, count);
        Say(text);
        view->PlayCharacter(name, world);
    }
    void DeleteCharacter(const char16_t* name) override {
        if (View::CContext* view = ViewContextGet())
            view->DeleteCharacter(name);
    }
    void LogOut() override {
        if (LoginClient::CContext* login = LoginClientGet())
            login->Logout();
    }

private:
    void OnReady(Cinema::CScene* scene) override {
        if (scene == m_sequence)
            ScnCharSelectSequenceLoaded();
    }
    // The file is outside data: a sequence that cannot load leaves the
    // scene without its background, and the log says so.
    void OnLoadFailed(Cinema::CScene* scene) override {
        if (scene == m_sequence)
            LogPrintfA(LOG_ERROR, "character select: the background sequence (file %u) could not be loaded",
                       SCN_CINEMA_FILE_CHAR_SELECT);
    }
    // The sequence stages the selected character under its race's actor.
    bool QueryActorModel(Cinema::CScene* scene, uint64_t actor, void** model, float* scale) override {
        return scene == m_sequence && ScnCharSelectActorModel(actor, false, model, scale);
    }

    static bool Decode(const NetCharacterSummary& entry, CharSelectSummary* out) {
        return CharSelectDecodeSummary(entry, out);
    }
    static bool FindEntry(const char16_t* name, NetCharacterSummary* out) {
        const unsigned count = NetVaraClientGetCharacterCount();
        for (unsigned i = 0; i < count; ++i)
            if (NetVaraClientGetCharacter(i, out) && !StrCmpI(out->name, name))
                return true;
        return false;
    }

    struct Built {
        void* handle;
        Cinema::CRenderer* renderer;
        IScnCharModelReady* ready;
        bool told;
        MainCharLook look;
        bool looked;
        // The composited character behind the model (null: the base model).
        CompositePlayer* composite;
        char16_t name[SCN_CHAR_NAME_CHARS] = {};
    };
    TArray<Built> m_built;
    CMainCharGuilds m_guilds;

    void Say(const char* text) const {
        if (m_line)
            m_line(text);
    }

    static constexpr unsigned FILE_PATH_CHARS = 260;
    void (*m_line)(const char* text) = nullptr;
    Cinema::CScene* m_sequence = nullptr;
    // The renderer that keeps the stage for this sequence.
    Cinema::CRenderer* m_keeping = nullptr;
    bool m_playing = false;
    char16_t m_file[FILE_PATH_CHARS] = {};
};

// ---- the character-create scene's host ----

// The character being made is the creation context's (MainCreateStages.h
// edits it); this is how far the creation has come once sent.
struct Creation {
    char16_t name[SCN_CHAR_NAME_CHARS];
    bool sent;      // the creation went to the game server
    bool listed;    // the account's list holds it
    unsigned frames;  // frames since the last refresh of the list
};

class CCreateHost final : public IScnCharCreateHost, public CharCreate::ICcPreviewBuilder {
public:
    explicit CCreateHost(Creation* creation) : m_creation(creation) {}
    void SetLine(void (*line)(const char* text)) { m_line = line; }
    bool HasData() override { return true; }
    void PlaySound(uint32_t sound) override { CtlUiPlaySound(sound); }
    const char16_t* GetName() override { return MainCreateStagesChoices().name; }
    uint32_t GetRace() override { return MainCreateStagesChoices().race; }
    uint32_t GetSex() override { return MainCreateStagesChoices().sex; }
    uint32_t GetProfession() override { return MainCreateStagesChoices().profession; }
    uint8_t GetAppearanceValue(uint32_t index) override {
        return index < MAIN_CREATE_APPEARANCE_VALUES ? MainCreateStagesChoices().appearance[index] : 0;
    }
    // The last step's Next: the creation goes to the game server, which
    // makes the character on the account; the account's list is asked for
    // again to show it. A creation without a name goes nowhere: the name
    // step's line says so.
    void CreateCharacter() override {
        const MainCreateChoices& choices = MainCreateStagesChoices();
        char name[SCN_CHAR_NAME_CHARS * 3], text[160];
        StrConvertWideToUtf8(name, choices.name, sizeof name);
        if (!MainCreateStagesSend()) {
            if (choices.name[0]) {
                StrPrintf(text, sizeof text, "Vl2: the creation of %s could not be sent", name);
                Say(text);
            }
            return;
        }
        StrCopy(m_creation->name, choices.name, SCN_CHAR_NAME_CHARS);
        m_creation->sent = true;
        m_creation->listed = false;
        m_creation->frames = 0;
        StrPrintf(text, sizeof text, "Vl2: the character-create scene sent the creation of %s", name);
        Say(text);
        NetVaraClientRefreshCharacters();
    }
    // Back from the first step: the creation's game is left, and the view
    // returns to character select when the server lets it go.
    void CancelCreation() override {
        if (View::CContext* view = ViewContextGet())
            view->LeaveVara();
    }

    // The sequences are the creation set's (the loading screen loaded
    // them): the base sequence, and the current profession's.
    bool SequenceExists(uint32_t sequence) override { return Sequence(sequence) != nullptr; }
    bool SequencePlaying(uint32_t sequence) override {
        const Cinema::CScene* scene = Sequence(sequence);
        return scene && scene->IsPlaying();
    }
    void SequencePlay(uint32_t sequence) override {
        if (Cinema::CScene* scene = Sequence(sequence))
            scene->Play(0);
    }
    void SequenceCommand(uint32_t sequence, const char16_t* command) override {
        ScnSequenceCommand(Sequence(sequence), command);
    }
    void SequenceSetToken(uint32_t sequence, const char16_t* variable, const char16_t* value) override {
        ScnSequenceSetToken(Sequence(sequence), variable, ScnCharCreateStagingCode(value, GetRace(), GetSex()));
    }
    void SequenceSetFloat(uint32_t sequence, const char16_t* variable, float value) override {
        ScnSequenceSetFloat(Sequence(sequence), variable, value);
    }
    void SequenceSetCode(uint32_t sequence, const char16_t* variable, uint64_t code) override {
        ScnSequenceSetToken(Sequence(sequence), variable, code);
    }
    float SequenceTime(uint32_t sequence) override {
        const Cinema::CScene* scene = Sequence(sequence);
        return scene ? scene->GetTime() : 0.0f;
    }
    // Where the build's backdrops stand their figures, in shares of the
    // step's size: the five races in a row, then the chosen race's two
    // bodies side by side.
    bool SequenceAnchor(uint32_t, uint64_t code, Coord2f* point) override {
        for (uint32_t race = 0; race < CHAR_RACES; ++race) {
            if (code == CharCreateRaceCode(race)) {
                *point = Coord2f{0.2f + 0.15f * static_cast<float>(race), 0.45f};
                return true;
            }
            for (uint32_t sex = 0; sex < 2; ++sex) {
                uint64_t body = 0;
                if (CharCreateMakeSceneToken(&body, race, sex, false, false) && code == body) {
                    *point = Coord2f{sex ? 0.6f : 0.4f, 0.45f};
                    return true;
                }
            }
        }
        return false;
    }
    // The sequence plays on from that time.
    void SequenceSeek(uint32_t sequence, float time) override {
        if (Cinema::CScene* scene = Sequence(sequence))
            scene->Play(time);
    }
    void SetDaylightConstant(bool day) override { ::SetDaylightConstant(day); }

    // The doll is the creation's preview: the creation context builds it
    // (its look, its armour, its tint) through this host's builder below.
    void* BuildModel(uint32_t flags, bool fromScratch, bool refresh) override {
        MainCreateStagesChoices();  // a creation is under way from here on
        void* doll = nullptr;
        CharCreate::CharCreateContext()->BuildModel(&doll, flags, fromScratch, refresh);
        return doll;
    }
    // The scene lets go of a doll it no longer shows: the one a rebuild
    // replaced, or the current one (the preview then goes too).
    void ReleaseModel(void* model) override {
        if (!model)
            return;
        if (model == m_doll)
            CharCreate::CharCreateContext()->ReleasePreview();
        if (model == m_retired)
            ReleaseRetired();
    }
    void ReleaseAll() {
        CharCreate::CharCreateContext()->ReleasePreview();
        ReleaseRetired();
    }
    void PlayDollPose(void* doll) override { MainCharPlayIdle(Cinema::CRenderer::ModelInstance(doll)); }
    // Once a frame: the doll's loaded materials take its look again.
    // A composited doll is said once, the first frame it stands painted.
    void AdvanceDoll() {
        if (m_dollComposite) {
            if (!m_dollToldComposited && DollReady()) {
                m_dollToldComposited = true;
                Say("Vl2: the character-create doll stands as a composited character");
            }
            return;
        }
        IModel* model = Cinema::CRenderer::ModelInstance(m_doll);
        if (m_lookLoaded || !MainCharLookLoaded(model))
            return;
        MainCharApplyLook(model, m_look);
        m_lookLoaded = true;
    }
    bool DollReady() const {
        const IModel* model = Cinema::CRenderer::ModelInstance(m_doll);
        return model && const_cast<IModel*>(model)->IsReady(0) && (!m_dollComposite || m_dollComposite->IsReady());
    }
    bool DollComposited() const { return m_dollComposite != nullptr; }

    // The creation's appearance bytes (race at byte 27, sex at byte 29).
    static void Appearance(uint8_t (&out)[MAIN_CREATE_APPEARANCE_VALUES]) {
        std::memcpy(out, MainCreateStagesChoices().appearance, sizeof(out));
    }

    // ---- the preview's builder ----
    // The doll is the composited character of the choices: its race's
    // skeleton with the head parts, body skin and colours of the
    // appearance painted on, rebuilt when the race or sex changes and
    // repainted when a look changes. A race the composite data cannot
    // assemble stands as the plain base model with the look of the
    // choices, which takes the look and the tint. The composited doll
    // wears the armour parts in their dyes; body materials and attached
    // models are left off either doll.
    // Every base-model look is made from the same base model: a new one
    // takes over the one just released while the scene still holds it (the
    // doll stays on the stand rather than loading again).
    bool NewComposite(const uint8_t* appearance) override {
        if (NewCompositedDoll(appearance))
            return true;
        if (m_retired && !m_retiredComposite && m_retiredRenderer == Renderer()) {
            m_doll = m_retired;
            m_renderer = m_retiredRenderer;
            m_retired = nullptr;
            m_retiredRenderer = nullptr;
        } else {
            ReleaseRetired();
            m_renderer = Renderer();
            m_doll = LoadCharacterModel(m_renderer);
        }
        if (!m_doll)
            return false;
        Look();
        return true;
    }
    // The doll the scene still holds goes once the scene lets it go.
    void ReleaseComposite() override {
        ReleaseRetired();
        m_retired = m_doll;
        m_retiredRenderer = m_renderer;
        m_retiredComposite = m_dollComposite;
        m_doll = nullptr;
        m_dollComposite = nullptr;
    }
    void UpdateAppearance(const uint8_t* appearance) override {
        CompositeAppearance look;
        if (m_dollComposite && MainCharCompositeOfChoices(appearance, &look))
            m_dollComposite->SetAppearance(look);
        else
            Look();
    }
    // A part goes on the composited doll with its channels' dyes (a
    // material's first value is the dye's data id); the parts' names say
    // what the preview wears.
    void AddPart(uint64_t token, const CharCreate::CcMaterial (&materials)[CharCreate::CHAR_COLOR_SLOTS]) override {
        RemovePart(token);
        m_parts.Add(token);
        if (!m_dollComposite)
            return;
        static_assert(CharCreate::CHAR_COLOR_SLOTS == 4);
        const uint32_t dyes[4] = {materials[0].values[0], materials[1].values[0], materials[2].values[0],
                                  materials[3].values[0]};
        MainCharWearArmour(m_dollComposite, token, dyes);
    }
    void RemovePart(uint64_t token) override {
        for (unsigned i = m_parts.Count(); i-- > 0;) {
            if (m_parts[i] == token)
                m_parts.RemoveAt(i);
        }
        if (m_dollComposite)
            m_dollComposite->RemoveComponent(Token64(token));
    }
    bool TakesNoDye(uint64_t) override { return false; }
    void SetBodyMaterial(uint64_t, const CharCreate::CcMaterial&) override {}
    void* AttachModel(const char16_t*, uint64_t) override { return nullptr; }
    void DetachModel(void*) override {}
    void FinishLoading() override {}
    // A change of what the preview wears is said once.
    void ApplyChanges() override {
        char text[160], part[16];
        StrCopy(text, "Vl2: the creation preview wears", sizeof text);
        for (uint64_t token : m_parts) {
            Token64::ToString(part, sizeof part, Token64(token));
            StrCat(text, " ", sizeof text);
            StrCat(text, part, sizeof text);
        }
        if (m_parts.Count() == 0)
            StrCat(text, " nothing", sizeof text);
        if (StrCmp(text, m_worn) != 0) {
            StrCopy(m_worn, text, sizeof m_worn);
            Say(text);
        }
    }
    void SetShaderParam(uint32_t nameHash, const float (&value)[4]) override {
        if (nameHash == CharCreate::CC_SKIN_TINT_PARAM) {
            char text[128];
            StrPrintf(text, sizeof text, "Vl2: the creation preview's skin tint is %.3f %.3f %.3f (strength %.3f)",
                      value[0], value[1], value[2], value[3]);
            if (StrCmp(text, m_tint) != 0) {
                StrCopy(m_tint, text, sizeof m_tint);
                Say(text);
            }
        }
        // A composited doll's skin is painted in its colour already.
        if (m_dollComposite && nameHash == CharCreate::CC_SKIN_TINT_PARAM)
            return;
        if (IModel* model = Cinema::CRenderer::ModelInstance(m_doll))
            model->SetMaterialConstant(nameHash, value, false);
    }
    void* GetModel() override { return m_doll; }

private:
    // The composited doll in the renderer, its idle playing; false (nothing
    // kept) when the data cannot assemble the race or there is no renderer.
    bool NewCompositedDoll(const uint8_t* appearance) {
        Cinema::CRenderer* renderer = Renderer();
        CompositePlayer* composite = renderer ? MainCharCreateComposite(appearance) : nullptr;
        if (!composite)
            return false;
        IModel* model = composite->GetModel();
        // The renderer's handle takes over the model's reference.
        void* handle = model ? renderer->ModelAdopt(model) : nullptr;
        if (!handle) {
            if (model)
                model->Release();
            composite->Release();
            return false;
        }
        // The doll before stays with the scene until it lets it go
        // (ReleaseModel): it still forgets it as its sequences' actor.
        m_doll = handle;
        m_renderer = renderer;
        m_dollComposite = composite;
        m_dollToldComposited = false;
        MainCharPlayIdle(Cinema::CRenderer::ModelInstance(handle));
        return true;
    }
    void Look() {
        IModel* model = Cinema::CRenderer::ModelInstance(m_doll);
        if (!model)
            return;
        const MainCreateChoices& choices = MainCreateStagesChoices();
        uint8_t appearance[MAIN_CREATE_APPEARANCE_VALUES];
        Appearance(appearance);
        MainCharLookFromChoices(choices.race, choices.profession, appearance, &m_look);
        MainCharApplyLook(model, m_look);
        m_lookLoaded = false;
    }
    void ReleaseRetired() {
        if (m_retired && m_retiredRenderer)
            m_retiredRenderer->ModelRelease(m_retired);
        if (m_retiredComposite)
            m_retiredComposite->Release();
        m_retired = nullptr;
        m_retiredRenderer = nullptr;
        m_retiredComposite = nullptr;
    }

    void* m_doll = nullptr;
    CompositePlayer* m_dollComposite = nullptr;
    CompositePlayer* m_retiredComposite = nullptr;
    bool m_dollToldComposited = false;
    Cinema::CRenderer* m_renderer = nullptr;
    void* m_retired = nullptr;
    Cinema::CRenderer* m_retiredRenderer = nullptr;
    MainCharLook m_look = {};
    bool m_lookLoaded = false;
    TArray<uint64_t> m_parts;
    char m_worn[160] = {};
    char m_tint[128] = {};

    Cinema::CScene* Sequence(uint32_t sequence) {
        return CharCreateSequence(sequence == SCN_CHAR_CREATE_SEQUENCE_BASE ? 0 : GetProfession());
    }
    void Say(const char* text) const {
        if (m_line)
            m_line(text);
    }

    Creation* m_creation;
    void (*m_line)(const char* text) = nullptr;
};

struct CharScenes {
    CSelectHost select;
    Creation creation = {};
    CCreateHost create{&creation};
    // The select scene whose first choice was made.
    uint32_t highlightedOn = 0;
    // The model runtime was started here (the character screens' models),
    // and goes with the hosts.
    bool ownModels = false;
};

constinit CharScenes* s_scenes = nullptr;

// How often a sent creation asks for the account's list again, in frames.
constexpr unsigned CREATE_REFRESH_FRAMES = 30;

bool AccountHolds(const char16_t* name) {
    NetCharacterSummary summary;
    const unsigned count = NetVaraClientGetCharacterCount();
    for (unsigned i = 0; i < count; ++i)
        if (NetVaraClientGetCharacter(i, &summary) && !StrCmpI(summary.name, name))
            return true;
    return false;
}

}  // namespace

void MainCharScenesStart(void (*line)(const char* text)) {
    if (s_scenes)
        return;
    s_scenes = MemNew<CharScenes>(MemCategoryGetUI());
    // The models animate on the job manager's workers: without them (a
    // start-up that runs none) the screens build no models.
    if (!ModelFileManagerExists() && JmGetThreadCount()) {
        ModelStartup();
        s_scenes->ownModels = true;
    }
    s_scenes->select.SetLine(line);
    s_scenes->create.SetLine(line);
    MainCreateStagesStart(line);
    ScnCharSelectSetHost(&s_scenes->select);
    // The quick-launch tray: the game menu and contacts buttons.
    ScnCharSelectSetPanel(SCN_CHAR_SELECT_TRAY, Ui::QlTrayProc);
    ScnCharCreateSetHost(&s_scenes->create);
    CharCreate::CharCreateSetPreviewBuilder(&s_scenes->create);
}

void MainCharScenesSetSelectSequenceFile(const char16_t* path) {
    if (s_scenes)
        s_scenes->select.SetSequenceFile(path);
}

bool MainCharScenesSelectSequenceLoaded() {
    const Cinema::CScene* sequence = s_scenes ? s_scenes->select.Sequence() : nullptr;
    return !sequence || sequence->IsPlaying() || sequence->IsIdle();
}

void MainCharScenesStop() {
    if (!s_scenes)
        return;
    ScnCharSelectSetHost(nullptr);
    ScnCharSelectSetPanel(SCN_CHAR_SELECT_TRAY, nullptr);
    ScnCharCreateSetHost(nullptr);
    s_scenes->create.ReleaseAll();
    CharCreate::CharCreateSetPreviewBuilder(nullptr);
    const bool ownModels = s_scenes->ownModels;
    MainCreateStagesStop();
    MemDelete(s_scenes);
    s_scenes = nullptr;
    if (ownModels) {
        ModelAnimFrameSync();
        ModelShutdown();
    }
}

void MainCharScenesPrepareModels(float seconds) {
    // On the character screens and their loading screens the world draws
    // nothing and advances no model: the characters' models advance here.
    const View::CContext* view = ViewContextGet();
    const uint32_t shown = view ? view->GetView() : View::VIEWS;
    const bool screens = shown == View::VIEW_CHAR_SELECT_LOAD || shown == View::VIEW_CHAR_SELECT ||
                         shown == View::VIEW_CHAR_CREATE_LOAD || shown == View::VIEW_CHAR_CREATE;
    if (!s_scenes || !screens || !ModelFileManagerExists())
        return;
    ModelUpdate(0, seconds, seconds);
    ModelAnimFrameSync();
}

namespace {

// The character the select screen shows first, once its list is there:
// the one just created, else the one "defaultcharname" names; a name the
// account does not hold ends the client (MainViewRefuseCharacterName).
void HighlightOnSelect(void (*line)(const char* text)) {
    const uint32_t frame = ScnCharSelectFrame();
    if (!frame || frame == s_scenes->highlightedOn)
        return;
    const char16_t* names[1] = {};
    if (!ScnCharSelectListNames(names, 1))
        return;
    s_scenes->highlightedOn = frame;
    const bool made = s_scenes->creation.listed && s_scenes->creation.name[0];
    const char16_t* wanted = made ? s_scenes->creation.name : ParamGetString(PARAM_STRING_DEFAULTCHARNAME);
    if (!wanted || !wanted[0] || ScnCharSelectSelectCharacter(wanted))
        return;
    // A name the command line gives that the account lacks is its mistake:
    // another character is not offered in its place.
    if (!made) {
        MainViewRefuseCharacterName(wanted);
        return;
    }
    char missing[SCN_CHAR_NAME_CHARS * 3], text[160];
    StrConvertWideToUtf8(missing, wanted, sizeof missing);
    StrPrintf(text, sizeof text, "Vl2: the account has no character named %s", missing);
    line(text);
}

}  // namespace

void MainCharScenesAdvance(void (*line)(const char* text)) {
    if (s_scenes) {
        HighlightOnSelect(line);
        s_scenes->select.AdvanceModels();
        s_scenes->create.AdvanceDoll();
    }
    if (s_scenes && s_scenes->select.SequenceStartedPlaying()) {
        char text[96];
        StrPrintf(text, sizeof text, "Vl2: the character-select background sequence plays (file %u)",
                  SCN_CINEMA_FILE_CHAR_SELECT);
        line(text);
    }
    // A sent creation: once the account's list holds the character, the
    // creation's game is left and character select shows it.
    Creation* run = s_scenes ? &s_scenes->creation : nullptr;
    if (!run || !run->sent || run->listed)
        return;
    if (!AccountHolds(run->name)) {
        // The list may have been answered before the game server made the
        // character: it is asked for again.
        if (++run->frames >= CREATE_REFRESH_FRAMES) {
            run->frames = 0;
            NetVaraClientRefreshCharacters();
        }
        return;
    }
    run->listed = true;
    run->sent = false;
    char name[SCN_CHAR_NAME_CHARS * 3], text[160];
    StrConvertWideToUtf8(name, run->name, sizeof name);
    StrPrintf(text, sizeof text, "Vl2: the account's list holds %s (%u characters): the creation's game is left", name,
              NetVaraClientGetCharacterCount());
    line(text);
    NetVaraClientLeaveVara();
}
