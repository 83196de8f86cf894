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
#include "Engine/Cinema/CinScene.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Map/Env/EnvData.h"
#include "Vara/Login/Login.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainView.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

// ---- what both scenes share ----

// The model renderer's time-of-day constant, which its shaders read: full
// day or full night on the character screens. Without a device (or the
// model store) there is nothing to light.
void SetDaylightConstant(bool day) {
    if (!GrDeviceIsAvailable() || !GrModelIsStarted())
        return;
    const float level = day ? 1.0f : 0.0f;
    const float value[4] = {level, level, level, level};
    GrModelSetGlobalShaderConstant(ENV_TIME_OF_DAY_CONSTANT, value);
}

// ---- the character-select scene's host ----

// The background sequence is a cinema scene of its own, loaded through the
// cinema context from vl2-cinegen's file; the scene hears of its load and
// asks it to play. Its first playing frame is a line.
class CSelectHost final : public IScnCharSelectHost, private Cinema::ISceneNotify {
public:
    ~CSelectHost() { SequenceRelease(); }

    void SequenceCreate() override {
        SequenceRelease();
        Cinema::CContext* cinema = Cinema::CinemaContextGet();
        if (!cinema->IsInitialized())
            return;
        m_sequence = cinema->LoadScene(m_file[0] ? m_file : ScnCinemaFilePath(SCN_CINEMA_FILE_CHAR_SELECT).text, this);
        m_playing = false;
    }
    void SequenceRelease() override {
        Cinema::CScene* sequence = m_sequence;
        m_sequence = nullptr;
        m_playing = false;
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
    // This build makes no character models (nothing turns a summary into
    // one yet); one the sequence staged would leave it first.
    void ReleaseCharacterModel(void* model) override {
        if (m_sequence)
            m_sequence->ForgetActorModel(model);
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

    unsigned CharacterCount() override { return NetVaraClientGetCharacterCount(); }
    void SetLine(void (*line)(const char* text)) { m_line = line; }
    bool GetCharacter(unsigned index, ScnCharEntry* out) override {
        NetCharacterSummary summary;
        if (!NetVaraClientGetCharacter(index, &summary))
            return false;
        *out = ScnCharEntry{};
        StrCopy(out->name, summary.name, SCN_CHAR_NAME_CHARS);
        return true;
    }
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

    void Say(const char* text) const {
        if (m_line)
            m_line(text);
    }

    static constexpr unsigned FILE_PATH_CHARS = 260;
    void (*m_line)(const char* text) = nullptr;
    Cinema::CScene* m_sequence = nullptr;
    bool m_playing = false;
    char16_t m_file[FILE_PATH_CHARS] = {};
};

// ---- the character-create scene's host ----

// The character being made: what the steps chose (MainCreateStages.h
// keeps it: this build has no creation context), and how far the creation
// has come once sent.
struct Creation {
    char16_t name[SCN_CHAR_NAME_CHARS];
    bool sent;      // the creation went to the game server
    bool listed;    // the account's list holds it
    unsigned frames;  // frames since the last refresh of the list
};

class CCreateHost final : public IScnCharCreateHost {
public:
    explicit CCreateHost(Creation* creation) : m_creation(creation) {}
    void SetLine(void (*line)(const char* text)) { m_line = line; }
    bool HasData() override { return true; }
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
        if (!choices.name[0]) {
            Say("Vl2: the new character has no name: it is not sent");
            return;
        }
        MsCharacterCreate create = {choices.name, {},  static_cast<uint8_t>(choices.profession), 1, 0, {},
                                    choices.answers, choices.answerCount};
        static_assert(sizeof create.appearance == sizeof choices.appearance);
        std::memcpy(create.appearance, choices.appearance, sizeof create.appearance);
        if (!MissionCliSendCharacterCreate(create)) {
            StrPrintf(text, sizeof text, "Vl2: the creation of %s could not be sent", name);
            Say(text);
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
    void SetDaylightConstant(bool day) override { ::SetDaylightConstant(day); }

private:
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
    s_scenes->select.SetLine(line);
    s_scenes->create.SetLine(line);
    MainCreateStagesStart(line);
    ScnCharSelectSetHost(&s_scenes->select);
    ScnCharCreateSetHost(&s_scenes->create);
}

void MainCharScenesSetSelectSequenceFile(const char16_t* path) {
    if (s_scenes)
        s_scenes->select.SetSequenceFile(path);
}

void MainCharScenesStop() {
    if (!s_scenes)
        return;
    ScnCharSelectSetHost(nullptr);
    ScnCharCreateSetHost(nullptr);
    MainCreateStagesStop();
    MemDelete(s_scenes);
    s_scenes = nullptr;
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
    if (s_scenes)
        HighlightOnSelect(line);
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
