/*
 * Holds the single cinema context, its log and the functions that scene scripts call. Init starts
 * the log, creates the screen and registers the script table; until then most context calls do
 * nothing. Each Update advances the scenes and drops idle ones that only the list still
 * references, and Render draws those that are playing. Script functions receive their sequence as
 * the user pointer, pop their arguments from the script context and act on the sequence, its scene
 * or a content's IScriptTarget. Shutdown lets go of the scenes before the screen, script context
 * and log they may use.
 */
#include "Engine/Cinema/CinContext.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/Script/ScriptContext.h"
#include "Services/Token/Token.h"

#include <cmath>
#include <cstddef>

namespace Cinema {

// ---- The log --------------------------------------------------------------------

namespace {

constexpr unsigned LOG_CHARS = 1024;
// Counted in characters, not bytes, and checked once a frame in CinLogFrame, so the text can grow
// past it within a frame.
constexpr unsigned LOG_MEMORY_LIMIT = 0x8000;
constexpr unsigned LOG_PATH_CHARS = 520;

// The state shared by all log calls. The default threshold of 3 lets only errors through.
struct CinLog {
    bool initialised = false;
    uint32_t frame = 0;
    uint32_t sinks = 0;
    IFileAsync* file = nullptr;
    // The byte offset of the next write; the asynchronous file takes an explicit position with
    // each write.
    uint64_t fileEnd = 0;
    TArray<char16_t> memory;
    // Set by each line that passes the threshold, so CinLogFrame can leave out headings for frames
    // that logged nothing.
    bool lineWritten = false;
    uint32_t threshold = 3;
    CinLogCallback callback = nullptr;
};

CinLog s_log;

void WriteFile(const char16_t* line) {
    // One UTF-16 unit needs at most three bytes in UTF-8, as a surrogate pair takes four for two
    // units; the extra byte is for the terminator.
    char utf8[LOG_CHARS * 3 + 1];
    const unsigned bytes = StrConvertWideToUtf8(utf8, line, sizeof utf8);
    const unsigned length = bytes ? StrLen(utf8) : 0;
    if (!length)
        return;
    s_log.file->Write(s_log.fileEnd, length, utf8);
    s_log.fileEnd += length;
}

// Prints a line when its severity is at or above the threshold: with threshold 2, warnings and
// errors pass and infos do not, and above 3 nothing does. Returns the callback's result, or 0 when
// the line was filtered out or no callback is set.
int PrintLine(int severity, const char16_t* message) {
    const char16_t* format = nullptr;
    if (severity == 1 && s_log.threshold == 1)
        format = u"Info: %s\n";
    else if (severity == 2 && s_log.threshold <= 2)
        format = u"Warning: %s\n";
    else if (severity == 3 && s_log.threshold <= 3)
        format = u"Error: %s\n";
    if (!format)
        return 0;
    char16_t line[LOG_CHARS];
    StrPrintf(line, LOG_CHARS, format, message);
    if ((s_log.sinks & CIN_LOG_FILE) && s_log.file)
        WriteFile(line);
    if (s_log.sinks & CIN_LOG_MEMORY) {
        // Drops the previous line's terminator so that the lines form one string: after "a" and
        // its zero, adding "b" leaves "ab" and a single zero.
        if (s_log.memory.Count())
            s_log.memory.SetCount(s_log.memory.Count() - 1);
        for (const char16_t* at = line; *at; ++at)
            s_log.memory.Add(*at);
        s_log.memory.Add(0);
    }
    int result = 0;
    // A callback takes the place of the console; file and memory receive the line either way.
    if (s_log.callback) {
        result = s_log.callback(severity, line);
    } else if (s_log.sinks & CIN_LOG_CONSOLE) {
        char text[LOG_CHARS * 3 + 1];
        if (StrConvertWideToUtf8(text, line, sizeof text))
            (void)ConsoleWrite(CONSOLE_OUT, text, StrLen(text));
    }
    s_log.lineWritten = true;
    return result;
}

}  // namespace

int CinLogPrintV(int severity, const char16_t* format, FmtArgs args) {
    // Threshold 0 has to be caught here, because the <= tests in PrintLine would let warnings and
    // errors through.
    if (!s_log.initialised || !s_log.threshold)
        return 0;
    char16_t message[LOG_CHARS];
    StrPrintfV(message, LOG_CHARS, format, args);
    return PrintLine(severity, message);
}

// Only the first call counts until CinLogShutdown, so the sinks cannot be changed by calling it
// again.
void CinLogInit(uint32_t sinks) {
    if (s_log.initialised)
        return;
    // Has to be set before the opening message below, which CinLogPrintV would otherwise discard.
    s_log.initialised = true;
    s_log.frame = 0;
    s_log.sinks = sinks;
    if (sinks & CIN_LOG_FILE) {
        char16_t folder[LOG_PATH_CHARS];
        char16_t path[LOG_PATH_CHARS];
        EnvGetUserDataFolder(LOG_PATH_CHARS, folder);
        PathJoin(path, folder, u"Cinema.log", LOG_PATH_CHARS);
        unsigned error = 0;
        uint64_t end = 0;
        s_log.file = FileOpenAsync(path, FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_OPEN_SHARED_READ,
                                   FILE_OPEN_MODE_CREATE_ALWAYS, &error, &end);
        s_log.fileEnd = 0;
    }
    CinLogPrint(1, u"Initializing cinema log.");
}

void CinLogFrame() {
    if (!s_log.initialised)
        return;
    ++s_log.frame;
    if (s_log.lineWritten && (s_log.sinks & CIN_LOG_FILE)) {
        const double seconds = static_cast<double>(TimeGetMs()) / 1000.0;
        CinLogPrint(1, u"=== CContext::Update() - Frame %d, Time = %.2f ===\n", s_log.frame, seconds);
        // Cleared after the heading is printed, since the heading itself sets the flag; the other
        // way round, every frame would get a heading.
        s_log.lineWritten = false;
    }
    // The whole text goes at once, not just its oldest lines.
    if ((s_log.sinks & CIN_LOG_MEMORY) && s_log.memory.Count() > LOG_MEMORY_LIMIT)
        s_log.memory.Clear();
}

void CinLogShutdown() {
    if (!s_log.initialised)
        return;
    // Must come before the file is closed and the sinks are cleared to reach them. The threshold
    // and callback are left as set and apply again after the next CinLogInit.
    CinLogPrint(1, u"Shutting down cinema log.");
    if (s_log.file) {
        s_log.file->Close();
        s_log.file = nullptr;
    }
    s_log.sinks = 0;
    s_log.memory.Clear();
    s_log.initialised = false;
}

void CinLogSetThreshold(uint32_t level) { s_log.threshold = level; }
void CinLogSetCallback(CinLogCallback callback) { s_log.callback = callback; }
// Points into the live buffer, so it should be read or copied at once: later lines or CinLogFrame
// may move or clear the text.
const char16_t* CinLogMemoryText() { return s_log.memory.Count() ? s_log.memory.Data() : u""; }

// ---- Script functions -----------------------------------------------------------

namespace {

// While this is null, TargetOf looks for IScriptTarget on the content itself.
ScriptTargetProc s_scriptTarget;

// Language names scripts compare against, for ids 0 to 5.
constexpr Token64 LANGUAGE_TOKENS[6] = {Token64("english"), Token64("korean"), Token64("french"),
                                        Token64("german"),  Token64("spanish"), Token64("chinese")};

CSequence* Owner(void* user) {
    ASSERTMSG(user, "sequence");
    return static_cast<CSequence*>(user);
}

// The named content of the owner when it is of one of the kinds.
CContent* ContentOf(CSequence* sequence, Token64 name, uint32_t kindA, uint32_t kindB = CONTENT_KINDS) {
    CContent* content = sequence->FindContent(name.Bits());
    if (!content || (content->GetKind() != kindA && content->GetKind() != kindB))
        return nullptr;
    return content;
}

// Null when the name is unknown, the kind is wrong or the content offers no IScriptTarget; the
// script functions then quietly do nothing, or push 0 if they return a value.
IScriptTarget* TargetOf(CSequence* sequence, Token64 name, uint32_t kindA, uint32_t kindB = CONTENT_KINDS) {
    CContent* content = ContentOf(sequence, name, kindA, kindB);
    if (!content)
        return nullptr;
    // Without a host's own face, the kinds that implement the setters take them.
    return s_scriptTarget ? s_scriptTarget(content) : dynamic_cast<IScriptTarget*>(content);
}

// Script numbers used as counts or indices: anything not a finite
// non-negative number reads as 0.
uint32_t ToUnsigned(float value) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(value >= 0))
        return 0;
    // 4294967040 is the largest float below 2^32. Converting anything from 2^32 up would be
    // undefined, so values from here on, infinity included, become 0xffffffff.
    return value >= 4294967040.0f ? 0xffffffffu : static_cast<uint32_t>(value);
}

void SeekSequence(CScriptContext* vm, void* user) { Owner(user)->Seek(vm->PopFloat()); }

void PlaySequence(CScriptContext* vm, void* user) {
    CSequence* owner = Owner(user);
    // Each argument is popped into its own local because C++ does not fix the order in which call
    // arguments are evaluated; popping inside the call could swap them.
    const Token64 name = vm->PopToken();
    const uint32_t mode = ToUnsigned(vm->PopFloat());
    const bool makeCurrent = vm->PopFloat() != 0;
    (void)owner->GetScene()->PlaySequence(name.Bits(), mode, makeCurrent);
}

void IsTool(CScriptContext* vm, void* user) {
    (void)Owner(user);
    // The answer is always 0, so scripts take the branch for running outside a tool.
    vm->PushFloat(0);
}

void IsSequencePlaying(CScriptContext* vm, void* user) {
    CSequence* other = Owner(user)->GetScene()->FindSequence(vm->PopToken().Bits());
    // An unknown sequence name counts as not playing.
    vm->PushFloat(other && other->IsRunning() ? 1.0f : 0.0f);
}

// The model setters that take one name: the model file, its skin, its species.
template <void (IScriptTarget::*SET)(uint64_t)>
void SetModelName(CScriptContext* vm, void* user) {
    // Both names are popped before the target is looked up, so a missing model leaves no argument
    // behind on the script's stack.
    const Token64 content = vm->PopToken();
    const Token64 name = vm->PopToken();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_MODEL))
        (target->*SET)(name.Bits());
}

void GetHostToken(CScriptContext* vm, void* user) {
    CScene* scene = Owner(user)->GetScene();
    const Token64 name = vm->PopToken();
    uint64_t token = 0;
    // A host that fails may still have written to the token, so it is set back to 0 before being
    // pushed.
    if (!scene->Notify()->GetHostToken(scene, name.Bits(), &token))
        token = 0;
    vm->PushToken(Token64(token));
}

void GetHostNumber(CScriptContext* vm, void* user) {
    CScene* scene = Owner(user)->GetScene();
    const Token64 name = vm->PopToken();
    float number = 0;
    if (!scene->Notify()->GetHostNumber(scene, name.Bits(), &number))
        number = 0;
    vm->PushFloat(number);
}

void SetPositionOffset(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    // Declarators in one declaration are evaluated left to right, so x, y and z are popped in that
    // order.
    const float x = vm->PopFloat(), y = vm->PopFloat(), z = vm->PopFloat();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_OVERLAY, CONTENT_MODEL))
        target->ScriptSetPosition(x, y, z);
}

void SetRotationOffset(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const float degrees = vm->PopFloat();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_OVERLAY, CONTENT_MODEL))
        target->ScriptSetRotation(degrees);
}

void SetScaleFactors(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const float sx = vm->PopFloat(), sy = vm->PopFloat();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_OVERLAY, CONTENT_MODEL))
        target->ScriptSetScale(sx, sy);
}

void GetVariable(CScriptContext* vm, void* user) {
    CScene* scene = Owner(user)->GetScene();
    const Token64 name = vm->PopToken();
    uint64_t token = 0;
    scene->GetVariableToken(name.Bits(), &token);
    // A token takes precedence over a number under the same name. Token 0 counts as absent, and a
    // name with neither value yields the number 0.
    if (token) {
        vm->PushToken(Token64(token));
        return;
    }
    float number = 0;
    scene->GetVariableNumber(name.Bits(), &number);
    vm->PushFloat(number);
}

void SetVariable(CScriptContext* vm, void* user) {
    CScene* scene = Owner(user)->GetScene();
    const Token64 name = vm->PopToken();
    Token64 token;
    // The type of the script's value decides which kind of variable is written; a value that is
    // not a token stays in place for PopFloat.
    if (vm->PopIfToken(&token))
        scene->SetVariableToken(name.Bits(), token.Bits());
    else
        scene->SetVariableNumber(name.Bits(), vm->PopFloat());
}

void GetScreenX(CScriptContext* vm, void* user) {
    IScriptTarget* target = TargetOf(Owner(user), vm->PopToken(), CONTENT_OVERLAY, CONTENT_MODEL);
    vm->PushFloat(target ? target->ScriptGetScreenX() : 0.0f);
}

void GetScreenY(CScriptContext* vm, void* user) {
    IScriptTarget* target = TargetOf(Owner(user), vm->PopToken(), CONTENT_OVERLAY, CONTENT_MODEL);
    vm->PushFloat(target ? target->ScriptGetScreenY() : 0.0f);
}

void ReloadModel(CScriptContext* vm, void* user) {
    if (IScriptTarget* target = TargetOf(Owner(user), vm->PopToken(), CONTENT_MODEL))
        target->ScriptReload();
}

void FadeSequence(CScriptContext* vm, void* user) {
    // A leading token is accepted but ignored: the fade applies to the sequence running the
    // script, whatever name was passed.
    Token64 ignored;
    (void)vm->PopIfToken(&ignored);
    const float target = vm->PopFloat(), duration = vm->PopFloat();
    const bool stopAfter = vm->PopFloat() != 0;
    Owner(user)->FadeTo(target, duration, stopAfter);
}

void FadeContent(CScriptContext* vm, void* user) {
    CContent* content = Owner(user)->FindContent(vm->PopToken().Bits());
    const float target = vm->PopFloat(), duration = vm->PopFloat();
    if (content)
        content->GetFade().Set(target, duration);
}

void FadeContentSecondary(CScriptContext* vm, void* user) {
    CContent* content = Owner(user)->FindContent(vm->PopToken().Bits());
    const float target = vm->PopFloat(), duration = vm->PopFloat();
    if (content)
        content->GetFadeSecondary().Set(target, duration);
}

void CallScript(CScriptContext* vm, void* user) {
    CSequence* owner = Owner(user);
    const Token64 sequenceName = vm->PopToken();
    const Token64 scriptName = vm->PopToken();
    // An unknown sequence name falls back to the sequence running the script, where the script
    // name is then looked up.
    CSequence* sequence = owner->GetScene()->FindSequence(sequenceName.Bits());
    (void)(sequence ? sequence : owner)->RunScript(scriptName.Bits());
}

void ShowText(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const Token64 text = vm->PopToken(), font = vm->PopToken(), anchor = vm->PopToken();
    const float horizontal = vm->PopFloat(), vertical = vm->PopFloat(), size = vm->PopFloat();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_TEXT))
        target->ScriptShowText(text.Bits(), font.Bits(), anchor.Bits(), horizontal, vertical, size);
}

void ClearText(CScriptContext* vm, void* user) {
    CScene* scene = Owner(user)->GetScene();
    const Token64 name = vm->PopToken();
    // Scripts name the text resource, but strings are removed by its index, from the same table 1
    // that SetLocalizedText fills.
    if (const CinTextResourceData* text = CinSceneFindText(scene->GetData()->resources, name.Bits()))
        scene->RemoveString(1, text->index);
}

void StopVoice(CScriptContext* vm, void* user) {
    if (IScriptTarget* target = TargetOf(Owner(user), vm->PopToken(), CONTENT_TEXT))
        target->ScriptStopVoice();
}

void SetModelAppearance(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const Token64 value = vm->PopToken(), key1 = vm->PopToken(), key2 = vm->PopToken();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_MODEL))
        target->ScriptSetAppearance(value.Bits(), key1.Bits(), key2.Bits());
}

void RefreshModel(CScriptContext* vm, void* user) {
    if (IScriptTarget* target = TargetOf(Owner(user), vm->PopToken(), CONTENT_MODEL))
        target->ScriptRefresh();
}

void SetPitchOffset(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const float degrees = vm->PopFloat();
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_MODEL))
        target->ScriptSetPitch(degrees);
}

// Fades the contents on one side of the named one, which itself is left alone. With contents A, B,
// C, D and the name C, at becomes 2: before fades A and B, after fades D. The arguments are popped
// even when the name is unknown.
void FadeContents(CScriptContext* vm, void* user, bool before) {
    CSequence* owner = Owner(user);
    CContent* named = owner->FindContent(vm->PopToken().Bits());
    const float target = vm->PopFloat(), duration = vm->PopFloat();
    if (!named)
        return;
    const TArray<CContent*>& contents = owner->GetContents();
    unsigned at = 0;
    while (at < contents.Count() && contents[at] != named)
        ++at;
    for (unsigned i = before ? 0 : at + 1; i < (before ? at : contents.Count()); ++i)
        contents[i]->GetFade().Set(target, duration);
}

void FadeContentsBefore(CScriptContext* vm, void* user) { FadeContents(vm, user, true); }
void FadeContentsAfter(CScriptContext* vm, void* user) { FadeContents(vm, user, false); }

void SetModelMirror(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const bool mirror = vm->PopFloat() != 0;
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_MODEL))
        target->ScriptSetMirror(mirror);
}

void SetModelLight(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const Token64 light = vm->PopToken();
    const float index = vm->PopFloat();
    // Scripts come from the scene file: a slot past the model's eight is
    // left alone.
    if (!(index >= 0 && index < 8))
        return;
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_MODEL))
        target->ScriptSetLight(light.Bits(), ToUnsigned(index));
}

void GetLanguage(CScriptContext* vm, void* user) {
    (void)Owner(user);
    vm->PushToken(Token64(LanguageToken(CinemaContextGet()->GetLanguage())));
}

void SetModelHold(CScriptContext* vm, void* user) {
    const Token64 content = vm->PopToken();
    const bool hold = vm->PopFloat() != 0;
    if (IScriptTarget* target = TargetOf(Owner(user), content, CONTENT_MODEL))
        target->ScriptSetHold(hold);
}

// In the order of ScriptFunction: scene bytecode calls them by index.
constexpr ScriptHostFunc SCRIPT_TABLE[SCRIPT_FUNCTIONS] = {
    &SeekSequence,
    &PlaySequence,
    &IsTool,
    &IsSequencePlaying,
    &SetModelName<&IScriptTarget::ScriptSetModelFile>,
    &SetModelName<&IScriptTarget::ScriptSetModelSkin>,
    &GetHostToken,
    &GetHostNumber,
    &SetPositionOffset,
    &SetRotationOffset,
    &SetScaleFactors,
    &GetVariable,
    &SetVariable,
    &GetScreenX,
    &GetScreenY,
    &ReloadModel,
    &FadeSequence,
    &FadeContent,
    &FadeContentSecondary,
    &CallScript,
    &ShowText,
    &ClearText,
    &StopVoice,
    &SetModelAppearance,
    &RefreshModel,
    &SetPitchOffset,
    &FadeContentsBefore,
    &FadeContentsAfter,
    &SetModelMirror,
    &SetModelLight,
    &SetModelName<&IScriptTarget::ScriptSetSpecies>,
    &GetLanguage,
    &SetModelHold,
};

// A static object, so it exists before Init and after Shutdown; the real setup and teardown happen
// in those two.
CContext s_context;

}  // namespace

// Ids from 6 up give 0, so a script comparing against a language name finds no match.
uint64_t LanguageToken(uint32_t language) { return language < 6 ? LANGUAGE_TOKENS[language].Bits() : 0; }

void ContentSetScriptTarget(ScriptTargetProc proc) { s_scriptTarget = proc; }

// ---- The context ----------------------------------------------------------------

CContext* CinemaContextGet() { return &s_context; }

CContext::CContext() { m_sceneList.SetLinkOffset(SceneListOffset()); }

// Runs at program exit, so Shutdown must have been called by then.
CContext::~CContext() { ASSERTMSG(!m_sceneList.Head() && !m_screen, "!m_sceneList.Head() && !m_screen"); }

// A repeated call does nothing, and after Shutdown the context can be set up again.
void CContext::Init() {
    if (m_initialized)
        return;
    // With no sinks, lines reach only a callback. A host that wants file, memory or console output
    // has to call CinLogInit first, as this call then has no effect.
    CinLogInit(0);
    m_screen = MemNew<CScreen>(MemCategoryGetCinema());
    m_screen->Create();
    m_script = ScriptContextCreate();
    for (ScriptHostFunc function : SCRIPT_TABLE)
        m_script->AddFunction(function);
    m_initialized = true;
}

void CContext::Shutdown() {
    if (!m_initialized)
        return;
    // Only the list's own reference is released, so a scene that a caller still holds outlives the
    // context's shutdown.
    while (CScene* scene = m_sceneList.Head()) {
        m_sceneList.Unlink(scene);
        scene->Release();
    }
    m_screen->Destroy();
    MemDelete(m_screen);
    m_screen = nullptr;
    m_script->Release();
    m_script = nullptr;
    CinLogShutdown();
    m_initialized = false;
    ASSERTMSG(!m_sceneList.Head(), "!m_sceneList.Head()");
}

bool CContext::IsCinematicModeActive() const {
    return m_sceneList.Head() && m_screen && m_screen->IsPostProcessActive();
}

// The first scene in loading order that is playing and whose current sequence has a camera
// supplies the view; later ones are not consulted. Null makes GetCameraLookAt and GetCameraAngles
// return false with their outputs untouched.
CCameraMgr* CContext::PlayingCameras() const {
    if (!m_initialized)
        return nullptr;
    for (CScene* scene = m_sceneList.Head(); scene; scene = m_sceneList.Next(scene)) {
        CSequence* sequence = scene->GetCurrentSequence();
        if (scene->IsPlaying() && sequence && sequence->GetCameraMgr()->HasCamera())
            return sequence->GetCameraMgr();
    }
    return nullptr;
}

bool CContext::GetCameraLookAt(Coord3f* position, Coord3f* target, Coord3f* up, float* fov) {
    CCameraMgr* cameras = PlayingCameras();
    return cameras && cameras->GetLookAt(position, target, up, fov);
}

bool CContext::GetCameraAngles(Coord3f* position, float* yaw, float* pitch, float* roll, float* fov) {
    CCameraMgr* cameras = PlayingCameras();
    return cameras && cameras->GetAngles(position, yaw, pitch, roll, fov);
}

CScene* CContext::AddScene(ISceneNotify* listener) {
    CScene* scene = MemNew<CScene>(MemCategoryGetCinema(), listener);
    // One reference belongs to the list and is given back by Update or Shutdown; the other goes to
    // the caller with the returned pointer, and the caller must release it.
    scene->AddRef();
    scene->AddRef();
    m_sceneList.InsertTail(scene);
    return scene;
}

CScene* CContext::LoadScene(const char16_t* fileName, ISceneNotify* listener) {
    if (!m_initialized)
        return nullptr;
    // The load result is dropped and the scene is returned even when loading failed; null means
    // only that the context is not initialised. The caller's reference has to be released in both
    // cases.
    CScene* scene = AddScene(listener);
    (void)scene->LoadFromFile(fileName);
    return scene;
}

CScene* CContext::LoadSceneFromImage(const void* image, uint32_t size, ISceneNotify* listener) {
    if (!m_initialized)
        return nullptr;
    CScene* scene = AddScene(listener);
    (void)scene->LoadFromImage(image, size);
    return scene;
}

void CContext::Update(float seconds) {
    if (!m_initialized)
        return;
    // Comes before the test for scenes, so frames are counted even while none is loaded.
    CinLogFrame();
    if (!m_sceneList.Head())
        return;
    m_lastFrameTime = seconds;
    m_screen->Update(seconds);
    for (CScene* scene = m_sceneList.Head(); scene;) {
        // Fetched before the scene is updated, because unlinking and releasing it below may
        // destroy it along with its link.
        CScene* next = m_sceneList.Next(scene);
        // Scenes receive the time scale, not the frame's seconds, which go to the screen and
        // m_lastFrameTime.
        scene->Update(m_timeScale);
        // A count of 1 means that only the list still holds the scene. An idle scene whose caller
        // keeps a reference stays listed.
        if (scene->IsIdle() && scene->GetRefCount() == 1) {
            m_sceneList.Unlink(scene);
            scene->Release();
        }
        scene = next;
    }
}

void CContext::Render(unsigned pass) {
    if (!m_initialized)
        return;
    // Looks for a playing scene first, so that BeginFrame does not touch the screen in a frame
    // with nothing to draw.
    bool any = false;
    for (CScene* scene = m_sceneList.Head(); scene && !any; scene = m_sceneList.Next(scene))
        any = scene->IsPlaying();
    if (!any)
        return;
    m_screen->BeginFrame(pass);
    for (CScene* scene = m_sceneList.Head(); scene; scene = m_sceneList.Next(scene))
        if (scene->IsPlaying())
            scene->Render(pass);
}

void CContext::SetSpeakerName(uint32_t id, const char16_t* text) {
    // Reaches only the scenes loaded at this moment; one added later has to be given the text
    // again. Table 0 holds speaker names and table 1 localized texts.
    for (CScene* scene = m_sceneList.Head(); scene; scene = m_sceneList.Next(scene))
        scene->SetString(0, id, text);
}

void CContext::SetLocalizedText(uint32_t id, const char16_t* text) {
    for (CScene* scene = m_sceneList.Head(); scene; scene = m_sceneList.Next(scene))
        scene->SetString(1, id, text);
}

void CContext::SetLogLevel(uint32_t level) { CinLogSetThreshold(level); }

void CContext::SetLogCallback(CinLogCallback callback) { CinLogSetCallback(callback); }

void CContext::SetHostScene(void* scene) {
    // Before Init there is no screen, and the value is dropped rather than kept for later.
    if (m_screen)
        m_screen->SetHostScene(scene);
}

bool CContext::SetupCamera(float nearPlane, float farPlane) {
    return m_initialized && m_screen && m_screen->SetupCamera(nearPlane, farPlane);
}

void CContext::SetPostProcessReset(bool reset) {
    if (m_screen)
        m_screen->SetPostProcessReset(reset);
}

bool CContext::GetPostProcessReset() const { return m_screen ? m_screen->GetPostProcessReset() : true; }

void CContext::AnglesToAxes(float yaw, float pitch, float roll, Coord3f* forward, Coord3f* up,
                            Coord3f* right) const {
    // The qualifier is needed: an unqualified call would find this member and recurse without end.
    Cinema::AnglesToAxes(yaw, pitch, roll, forward, up, right);
}

void CContext::DirectionToAngles(const Coord3f& from, const Coord3f& to, float* yaw, float* pitch) const {
    Cinema::DirectionToAngles(from, to, yaw, pitch);
}

void CContext::FadeFrame(float amount) {
    if (!m_initialized || !m_sceneList.Head())
        return;
    // Clamped to 0 through 1 and scaled to a byte: 0.5 gives 127.5, which rounds to 128, so the
    // colour is 0x80000000, alpha in the top byte over black. NaN ends up as 0, because fmax
    // returns its other argument.
    const long alpha = std::lround(std::fmin(std::fmax(amount, 0.0f), 1.0f) * 255.0f);
    m_screen->DrawFraming(static_cast<uint32_t>(alpha) << 24);
}

void CContext::SetDisplayRegion(float x0, float y0, float x1, float y1) {
    if (m_initialized && m_screen)
        m_screen->SetDisplayRegion(x0, y0, x1, y1);
}

}  // namespace Cinema

int CinContextGetLanguage() { return static_cast<int>(Cinema::CinemaContextGet()->GetLanguage()); }

// A negative value wraps when converted, -1 becoming 4294967295, which lies outside the six ids
// LanguageToken knows.
void CinContextSetLanguage(int language) { Cinema::CinemaContextGet()->SetLanguage(static_cast<uint32_t>(language)); }
