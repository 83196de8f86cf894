/*
 * Turns a parsed scene into running sequences and drives them frame by frame. CScene::Update()
 * walks a state machine: it finishes the load, waits for the contents, starts the sequences of the
 * active list, updates them and winds them down. Each CSequence ticks its own clock and fade, then
 * hands the elapsed interval to its contents, its camera manager and last its update script. The
 * active list decides which sequences are updated and rendered, and in what order, while the
 * current sequence alone decides when the scene ends. Play() and Stop() mostly leave requests that
 * the next Update() acts on.
 */
#include "Engine/Cinema/CinScene.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Cinema/Content/CinContentRender.h"
#include "Services/File3/File.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Script/ScriptContext.h"
#include "Services/Token/Token.h"

#include <cstddef>

namespace Cinema {

namespace {

// True means the script was found and handed to the machine; what the run itself returned is
// dropped. A zero name, a missing script or an absent machine gives false.
bool RunBytecode(const CinSceneData* data, uint64_t name, CSequence* owner) {
    if (!data || !name)
        return false;
    const CinScriptData* script = CinSceneFindScript(data->resources, name);
    CScriptContext* machine = CinemaContextGet()->GetScriptMachine();
    if (!script || !machine)
        return false;
    (void)machine->ScriptVmRun(script->byteCode, script->byteCode ? script->byteCodeCount : 0, owner);
    return true;
}

}  // namespace

// ---- Sequences ------------------------------------------------------------------

CSequence::CSequence(CScene* scene, const CinSequenceData* data) : m_scene(scene), m_data(data) {
    // The list finds each content's link through this offset, so it must be set before the first
    // InsertTail().
    m_contentList.SetLinkOffset(ContentListOffset());
    m_fade.Set(1.0f, 0);
    m_cameraMgr = MemNew<CCameraMgr>(MemCategoryGetCinema());
    // A pass of its own, so that HasSolo() is already final when the first content is created,
    // even if the solo group comes last.
    for (uint32_t i = 0; data->trackGroup && i < data->trackGroupCount; ++i)
        if (data->trackGroup[i].flags & CONTENT_FLAG_SOLO)
            m_solo = true;
    for (uint32_t i = 0; data->trackGroup && i < data->trackGroupCount; ++i) {
        CContent* content = ContentCreate(this, &data->trackGroup[i]);
        // A group that yields no content is skipped, so positions in m_contentArray can differ
        // from track group indices: if group 1 of three fails, group 2 sits at index 1.
        if (!content)
            continue;
        m_contentArray.Add(content);
        m_contentList.InsertTail(content);
        // The first of two contents with one name is the one found.
        if (!m_contentHash.Get(content->GetName()))
            m_contentHash.Add(content->GetName(), content);
        if (content->GetKind() == CONTENT_POST_PROCESS)
            m_hasPostProcess = true;
    }
    // Runs only after every content is in the array and the hash, so a content can find its
    // siblings here whatever their order in the file.
    for (CContent* content : m_contentArray)
        (void)content->PrepareBase();
    // The environment map is the render side's: the sequence carries its
    // path for it.
    m_initialized = true;
}

CSequence::~CSequence() {
    for (CContent* content : m_contentArray) {
        content->Unload();
        ContentDestroy(content);
    }
    m_contentArray.Clear();
    MemDelete(m_cameraMgr);
}

CContent* CSequence::FindContent(uint64_t name) const {
    CContent* const* found = m_contentHash.Get(name);
    return found ? *found : nullptr;
}

// Runs the clock at the play speed and starts the contents. It does not link the sequence; until
// it is on the active list, IsRunning() stays false and CScene::Update() passes it by.
void CSequence::Start(float time) {
    ASSERTMSG(IsInitialized(), "IsInitialized()");
    // A stop left over from an earlier FadeTo() would otherwise end the new run in Update().
    m_stopPending = false;
    m_clock.Resync();
    m_clock.SetRate(m_playSpeed);
    // Time 0 means "from where the clock stands", not "rewind". After Stop() that is the
    // beginning, since Stop() puts the clock back to 0.
    if (time != 0)
        m_clock.Jump(time);
    for (CContent* content : m_contentArray)
        content->Start();
}

// With the rate at 0 IsRunning() turns false, though the sequence keeps its place in the active
// list and its time.
void CSequence::Pause() {
    m_clock.SetRate(0);
    for (CContent* content : m_contentArray)
        content->Pause();
    // The host hears of a pause only for the current sequence, so PauseAll() reports at most one.
    if (m_scene && m_scene->GetCurrentSequence() == this)
        m_scene->Notify()->OnPaused(m_scene);
}

void CSequence::Resume() {
    m_clock.Resync();
    m_clock.SetRate(m_playSpeed);
    for (CContent* content : m_contentArray)
        content->Resume();
}

// Holds the clock at the target while contents load and take up their state, then sets the rate to
// the play speed. A paused sequence on the active list is therefore running again after a seek.
void CSequence::Seek(float time) {
    m_clock.Jump(time);
    m_clock.SetRate(0);
    for (CContent* content : m_contentArray) {
        content->LoadSlots(time);
        content->Seek(time);
    }
    // Comes after the contents have moved to the new time, so the cameras are updated from their
    // new state.
    m_cameraMgr->Update();
    m_clock.Resync();
    m_clock.SetRate(m_playSpeed);
}

// Leaves the sequence linked but at time 0 with rate 0, which is what IsStoppedAtStart() tests.
// When it is the current sequence, that ends the scene.
void CSequence::Stop() {
    for (CContent* content : m_contentArray)
        content->Stop();
    m_clock.Jump(0);
    m_clock.SetRate(0);
    m_stopPending = false;
}

// Replaces any fade under way together with its pending stop: a second call with stopAfter false
// cancels the stop of the first.
void CSequence::FadeTo(float target, float duration, bool stopAfter) {
    m_fade.Set(target, duration);
    m_stopPending = stopAfter;
}

void CSequence::Update() {
    m_clock.Tick();
    const float step = static_cast<float>(m_clock.Step());
    const float now = static_cast<float>(m_clock.Time());
    m_fade.Advance(step);
    // Returns before the contents are evaluated, so none of them is brought back to life after its
    // Stop().
    if (m_stopPending && m_fade.IsDone()) {
        Stop();
        return;
    }
    // Contents get the interval covered by this tick: at time 2.5 with a step of 0.1 they see 2.4
    // to 2.5. The subtraction comes before the narrowing to float.
    const float previous = static_cast<float>(m_clock.Time() - m_clock.Step());
    for (CContent* content : m_contentArray)
        content->Evaluate(previous, now, step);
    m_cameraMgr->Update();
    // Runs last, so the script sees this frame's contents and cameras. A paused sequence still
    // evaluates its contents above but does not run its script.
    if (m_clock.Rate() != 0 && m_activeLink.IsLinked() && m_data->updateScript)
        (void)RunBytecode(m_scene->GetData(), m_data->updateScript, this);
}

bool CSequence::RunScript(uint64_t name) { return RunBytecode(m_scene->GetData(), name, this); }

// Looks for the earliest marker strictly after now and strictly before the end. With length 30 and
// now 5, markers at 3, 12 and 20 in one track give 12; a marker at 8 in another track lowers that
// to 8, and Seek(8) follows. Without a match nothing moves.
void CSequence::SkipToNextMarker() {
    if (!IsRunning()) {
        Start(0);
        return;
    }
    const float now = static_cast<float>(m_clock.Time());
    float best = m_data->length;
    bool found = false;
    for (CContent* content : m_contentArray) {
        if (content->GetKind() != CONTENT_CONTROL)
            continue;
        const CinTrackGroupData& group = content->GetData();
        for (uint32_t t = 0; group.track && t < group.trackCount; ++t) {
            const CinTrackData& track = group.track[t];
            if (track.type != 34 || !track.triggerKey)
                continue;
            for (uint32_t k = 0; k < track.triggerKeyCount; ++k) {
                const CinTriggerKeyData& key = track.triggerKey[k];
                // Relies on the keys of a track being in ascending time: once one reaches the best
                // so far, the rest of the track cannot improve on it. As best starts at the
                // length, a marker at the very end is not taken.
                if (key.time >= best)
                    break;
                if (key.flags1 == 3 && key.time > now) {
                    best = key.time;
                    found = true;
                    break;
                }
            }
        }
    }
    if (found)
        Seek(best);
}

// ---- Scenes ---------------------------------------------------------------------

// Scenes and sequences hold tables and arrays beside their links, which
// makes them other than standard-layout; without virtual functions or bases
// GCC places their members as it would a C struct's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
CScene::CScene(ISceneNotify* listener) : m_listener(listener) {
    // Has to precede the first InsertTail() in Parse(), as the list reaches a sequence's
    // neighbours through this offset.
    m_activeList.SetLinkOffset(static_cast<int>(offsetof(CSequence, m_activeLink)));
}

int SceneListOffset() { return static_cast<int>(offsetof(CScene, m_link)); }
#pragma GCC diagnostic pop

// The order matters: sequences leave the list before they are freed, and they are freed before the
// pack is closed, because they keep pointers into the scene data that was opened with it.
CScene::~CScene() {
    m_activeList.UnlinkAll();
    for (CSequence* sequence : m_sequences)
        MemDelete(sequence);
    m_sequences.Clear();
    CinSceneClose(m_pack);
    // Still set only when the scene goes away before its read was finished; Update() clears it
    // otherwise.
    if (m_file)
        FileHandleRelease(m_file);
}

// The count starts at 0, so a holder must call AddRef() before it may release. The last release
// deletes the scene, and the caller must not touch it afterwards.
void CScene::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

// One reference belongs to the context's list, so a count of 2 or more means that a host still
// holds the scene. At 1 the do-nothing listener answers instead. The result is never null, so
// callers use it unchecked.
ISceneNotify* CScene::Notify() {
    if (!m_listener || m_refCount <= 1)
        return &m_ownListener;
    return m_listener;
}

void CScene::FailLoad(bool logLine) {
    if (logLine)
        LogPrintf(LOG_ERROR, u"Error: Could not load cinema scene.");
    // Set before the call, so the listener already finds the scene in the failed state.
    m_state = SCENE_STATE_FAILED;
    Notify()->OnLoadFailed(this);
}

// True only says that the file was opened. Reading and parsing are completed in Update(), which
// can still fail and then reports through OnLoadFailed().
bool CScene::LoadFromFile(const char16_t* name) {
    if (CScreen* screen = CinemaContextGet()->GetScreen())
        screen->SetLetterboxMode(0);
    unsigned error = 0;
    m_file = name ? FileOpenHandle(FileNameTableRedirectPath(name), FILE_OPEN_FLAG_READ, &error) : nullptr;
    if (!m_file) {
        FailLoad(false);
        return false;
    }
    m_state = SCENE_STATE_REQUESTED;
    return true;
}

bool CScene::LoadFromImage(const void* image, uint32_t size) {
    if (CScreen* screen = CinemaContextGet()->GetScreen())
        screen->SetLetterboxMode(0);
    m_state = SCENE_STATE_REQUESTED;
    // Tells Update() to skip the file steps, since the image is parsed right here, before
    // OnLoadStarted() is sent.
    m_fromImage = true;
    if (!Parse(image, size)) {
        FailLoad(false);
        return false;
    }
    return true;
}

bool CScene::Parse(const void* image, uint32_t size) {
    if (!image || size < 8)
        return false;
    IPackFile* pack = nullptr;
    const CinSceneData* data = CinSceneOpen(size, image, &pack);
    if (!data)
        return false;
    m_pack = pack;
    // Set before the sequences are built, because they receive this scene and their contents may
    // ask it for its data.
    m_data = data;
    m_sequenceIndex.Clear();
    for (uint32_t i = 0; i < data->sequenceCount; ++i) {
        CSequence* sequence = MemNew<CSequence>(MemCategoryGetCinema(), this, &data->sequence[i]);
        m_sequences.Add(sequence);
        // With duplicate names the first sequence is the one found by name; the others still live
        // in m_sequences.
        if (!m_sequenceIndex.Get(sequence->GetName()))
            m_sequenceIndex.Add(sequence->GetName(), sequence);
    }
    // A starting name of 0 or one that matches nothing falls back to the first sequence.
    CSequence* current = data->startingSequence ? FindSequence(data->startingSequence) : nullptr;
    m_current = current ? current : m_sequences[0];
    // Linked but not started: its clock is set going only when Update() moves the scene from ready
    // to playing.
    m_activeList.InsertTail(m_current);
    return true;
}

CSequence* CScene::FindSequence(uint64_t name) const {
    CSequence* const* found = m_sequenceIndex.Get(name);
    return found ? *found : nullptr;
}

void CScene::MakeCurrent(uint64_t name) {
    CSequence* sequence = FindSequence(name);
    if (!sequence)
        return;
    // Outside playback the new current sequence replaces the whole active list; during playback
    // the others stay on it and go on.
    if (!IsPlaying())
        m_activeList.UnlinkAll();
    if (!sequence->m_activeLink.IsLinked())
        m_activeList.InsertTail(sequence);
    m_current = sequence;
}

bool CScene::PlaySequence(uint64_t name, uint32_t mode, bool makeCurrent) {
    CSequence* sequence = FindSequence(name);
    if (!sequence || sequence->IsRunning())
        return false;
    // A paused or not yet started sequence may already be linked, and has to leave its old place
    // before it is given a new one.
    sequence->m_activeLink.Unlink();
    // Placing next to the current sequence needs it to be linked and to be a different one;
    // otherwise either mode falls back to the tail.
    const bool nearCurrent = m_current && m_current->m_activeLink.IsLinked() && m_current != sequence;
    if (mode == PLAY_BEFORE_CURRENT && nearCurrent)
        m_activeList.Link(sequence, LIST_LINK_BEFORE, m_current);
    else if (mode == PLAY_AFTER_CURRENT && nearCurrent)
        m_activeList.Link(sequence, LIST_LINK_AFTER, m_current);
    else
        m_activeList.InsertTail(sequence);
    // The start time serves one sequence only. After Play(4) the first one started gets 4, and
    // later ones get 0 and begin where their clocks stand.
    sequence->Start(m_startTime);
    m_startTime = 0;
    if (makeCurrent)
        m_current = sequence;
    return true;
}

// A sequence name that is 0 or unknown means the current sequence.
bool CScene::RunScript(uint64_t scriptName, uint64_t sequenceName) {
    CSequence* sequence = sequenceName ? FindSequence(sequenceName) : nullptr;
    if (!sequence)
        sequence = m_current;
    if (!sequence)
        return false;
    return RunBytecode(m_data, scriptName, sequence);
}

// Ties the literal in the header to the name it stands for; changing one without the other no
// longer compiles.
static_assert(CIN_COMMAND_ARGUMENT == Token64("CommandArg").Bits());

// The script is looked up before the argument is stored, so an unknown command leaves the previous
// argument untouched.
bool CScene::SendCommand(uint64_t name, uint64_t argument) {
    if (!m_data || !m_current || !CinSceneFindScript(m_data->resources, name))
        return false;
    SetVariableToken(CIN_COMMAND_ARGUMENT, argument);
    return RunScript(name, 0);
}

void CScene::ForgetActorModel(const void* model) {
    if (!model)
        return;
    // Goes through all sequences, not just the active ones, because an idle one can hold the model
    // pointer as well.
    for (CSequence* sequence : m_sequences)
        for (CContent* content : sequence->GetContents())
            if (auto* shown = dynamic_cast<CModel*>(content))
                shown->ForgetActorModel(model);
}

void CScene::RequeryActor(uint64_t actor) {
    // Without this, actor 0 would match model contents whose property 52 is 0 and reload them.
    if (!actor)
        return;
    for (CSequence* sequence : m_sequences)
        for (CContent* content : sequence->GetContents())
            if (auto* shown = dynamic_cast<CModel*>(content); shown && shown->GetProperty(52).value == actor)
                shown->ScriptReload();
}

void CScene::SkipToNextMarker() {
    if (m_current)
        m_current->SkipToNextMarker();
}

// Creates the variable on first use, also when it is only being read, so unknown names read as 0.
// Callers use the reference at once and do not keep it.
CScene::Variable& CScene::FindVariable(uint64_t name) {
    if (Variable* found = m_variables.Get(name))
        return *found;
    return m_variables.Add(name, Variable{});
}

void CScene::GetVariableToken(uint64_t name, uint64_t* out) {
    ASSERTMSG(out, "out");
    *out = FindVariable(name).token;
}

void CScene::GetVariableNumber(uint64_t name, float* out) {
    ASSERTMSG(out, "out");
    *out = FindVariable(name).number;
}

// A name has a token and a number side by side; setting one leaves the other as it was.
void CScene::SetVariableToken(uint64_t name, uint64_t token) { FindVariable(name).token = token; }
void CScene::SetVariableNumber(uint64_t name, float number) { FindVariable(name).number = number; }

float CScene::GetTime() const { return m_current ? static_cast<float>(m_current->GetTime()) : 0.0f; }

// Paused sequences count as stopped, since a rate of 0 is enough for IsRunning() to be false.
bool CScene::AreAllStopped() const {
    for (const CSequence* sequence : m_sequences)
        if (sequence->IsRunning())
            return false;
    return true;
}

void CScene::PauseAll() {
    for (CSequence* sequence : m_sequences)
        sequence->Pause();
}

// While playing, restarts the active sequences that stand still. A finished scene goes back to
// ready, and the next Update() starts it. In other states the request and the start time just
// wait.
void CScene::Play(float startTime) {
    m_playRequested = true;
    m_startTime = startTime;
    if (m_state == SCENE_STATE_PLAYING) {
        for (CSequence* sequence = m_activeList.Head(); sequence; sequence = m_activeList.Next(sequence)) {
            if (sequence->IsRunning())
                continue;
            sequence->Start(m_startTime);
            m_startTime = 0;
        }
    } else if (m_state == SCENE_STATE_FINISHED) {
        m_state = SCENE_STATE_READY;
    }
}

// During playback only the request is withdrawn, and the next Update() does the winding down and
// tells the host. In other states the scene is finished at once, without OnFinished().
void CScene::Stop() {
    m_playRequested = false;
    if (m_state != SCENE_STATE_PLAYING)
        m_state = SCENE_STATE_FINISHED;
}

// One call can pass through several states. A scene from an image whose map and contents raise no
// delay goes from requested to ready in the first call, to playing in the second if play was
// requested, and its clocks first tick in the third.
void CScene::Update(float timeScale) {
    CScreen* screen = CinemaContextGet()->GetScreen();
    if (m_state == SCENE_STATE_REQUESTED) {
        Notify()->OnLoadStarted(this);
        m_state = SCENE_STATE_LOADING;
    }
    if (m_state == SCENE_STATE_LOADING) {
        if (m_fromImage) {
            m_state = SCENE_STATE_LOADED;
        } else {
            unsigned status = 0;
            if (!FileIsReadDone(m_file, true, &status))
                return;
            uint32_t size = 0;
            const void* image = FileLock(m_file, &size);
            const bool parsed = image && Parse(image, size);
            // The lock is given back before the handle is released, and m_file is then cleared so
            // that the destructor does not release it again.
            if (image)
                FileUnlock(m_file, image);
            FileHandleRelease(m_file);
            m_file = nullptr;
            if (!parsed) {
                FailLoad(true);
                return;
            }
            m_state = SCENE_STATE_LOADED;
        }
    }
    if (m_state == SCENE_STATE_LOADED) {
        // Only the first sequence's map counts for the scene.
        const char16_t* clientMap = m_data->sequence[0].clientMap;
        const bool host = screen && screen->GetHostScene();
        bool loaded;
        if (!clientMap && host) {
            Notify()->OnMapNotNeeded(this);
            loaded = true;
        } else if (!clientMap) {
            loaded = true;
        } else {
            // The do-nothing listener answers 0, so a scene that needs a map fails to load once
            // its host has let go of it.
            loaded = Notify()->LoadClientMap(this, clientMap) != 0;
        }
        if (!loaded) {
            FailLoad(true);
            return;
        }
        m_state = SCENE_STATE_PREPARING;
    }
    switch (m_state) {
        case SCENE_STATE_PREPARING: {
            // One unready content in any sequence, active or not, holds the scene here until a
            // later frame.
            for (CSequence* sequence : m_sequences)
                for (CContent* content : sequence->GetContents())
                    if (!content->IsReady())
                        return;
            m_state = SCENE_STATE_READY;
            // Seeks to the time it already has, so slots are loaded and contents and cameras are
            // in place before the host hears that the scene is ready.
            if (m_current)
                m_current->Seek(static_cast<float>(m_current->GetTime()));
            Notify()->OnReady(this);
            break;
        }
        case SCENE_STATE_READY:
            if (m_playRequested && m_current) {
                if (screen)
                    screen->BeginCinemaPostProcess();
                m_state = SCENE_STATE_PLAYING;
                for (CSequence* sequence = m_activeList.Head(); sequence; sequence = m_activeList.Next(sequence)) {
                    sequence->Start(m_startTime);
                    m_startTime = 0;
                }
            }
            break;
        case SCENE_STATE_PLAYING: {
            bool playing = m_playRequested && m_current;
            if (playing) {
                for (CSequence* sequence = m_activeList.Head(); sequence;) {
                    // Taken before Update(), whose contents and script may change the list. A
                    // sequence inserted directly after this one is therefore first updated next
                    // frame.
                    CSequence* next = m_activeList.Next(sequence);
                    sequence->GetClock().SetScale(timeScale);
                    sequence->Update();
                    sequence = next;
                }
                // Only the current sequence counts: with length 10 and its clock at 10.02 the
                // scene ends even if others still run. A current sequence paused at 5 does not end
                // it.
                playing = !m_current->HasEnded() && !m_current->IsStoppedAtStart();
            }
            if (playing)
                break;
            m_playRequested = false;
            m_state = SCENE_STATE_ENDING;
            [[fallthrough]];
        }
        case SCENE_STATE_ENDING: {
            if (screen)
                screen->EndCinemaPostProcess();
            // Sent while the sequences are still linked and their clocks unchanged, so the host
            // can still read the final time.
            Notify()->OnFinished(this);
            if (screen && screen->GetHostScene())
                Notify()->OnMapNotNeeded(this);
            // Stop() does not unlink, so the Unlink() is what brings this loop to its end.
            while (CSequence* sequence = m_activeList.Head()) {
                sequence->Stop();
                m_activeList.Unlink(sequence);
            }
            // Puts the current sequence back on the emptied list, at time 0, so that a later
            // Play() has something to start.
            if (m_current)
                MakeCurrent(m_current->GetName());
            m_state = SCENE_STATE_FINISHED;
            break;
        }
        default:
            break;
    }
}

void CScene::Render(unsigned pass) {
    if (!m_current)
        return;
    for (CSequence* sequence = m_activeList.Head(); sequence; sequence = m_activeList.Next(sequence)) {
        const TArray<CContent*>& contents = sequence->GetContents();
        const unsigned count = contents.Count();
        // Kind-10 and kind-13 contents split the array into layers, drawn
        // from the last content towards the first.
        int lastPost = -1, lastLayer = -1, firstLayerBelow = -1;
        // With six contents, a post process at 4 and a layer at 2, pass 0 draws 5 and 4, pass 1
        // draws 4, 3 and 2, and pass 2 draws 2, 1 and 0. The dividing contents are visited in both
        // adjoining passes. Without a post process pass 1 begins at the last content; without a
        // layer pass 2 draws nothing.
        for (unsigned i = 0; i < count; ++i) {
            if (contents[i]->GetKind() == CONTENT_POST_PROCESS)
                lastPost = static_cast<int>(i);
            if (contents[i]->GetKind() == CONTENT_LAYER)
                lastLayer = static_cast<int>(i);
        }
        int from = -1, to = 0;
        if (pass == 0) {
            // The environment map stays bound when nothing of the pass
            // draws.
            // The path lies in the scene file at any byte: the renderer gets
            // an aligned copy (a path too long for any file binds nothing).
            char16_t environmentMap[1024];
            const char16_t* path = sequence->GetData().environmentMap;
            const bool whole = PackTextCopy(path, environmentMap, sizeof environmentMap / sizeof environmentMap[0]);
            ContentRender()->EnvironmentMapBind(path && whole ? environmentMap : nullptr);
            if (lastPost < 0)
                continue;
            from = static_cast<int>(count) - 1;
            to = lastPost;
        } else if (pass == 1) {
            from = lastPost >= 0 ? lastPost : static_cast<int>(count) - 1;
            to = 0;
            for (int i = from; i >= 0; --i)
                if (contents[i]->GetKind() == CONTENT_LAYER) {
                    firstLayerBelow = i;
                    break;
                }
            if (firstLayerBelow >= 0)
                to = firstLayerBelow;
        } else {
            from = lastLayer;
            to = 0;
        }
        for (int i = from; i >= to && i >= 0; --i) {
            contents[i]->AdvanceHighlight();
            contents[i]->Render(pass);
        }
        // A run of models waiting for one that did not draw draws now.
        ModelBatchFlush(pass);
        if (pass == 0)
            ContentRender()->EnvironmentMapBind(nullptr);
    }
}

// Stores its own terminated copy, so the caller's text may go afterwards. Null is kept as an empty
// string, which GetString() tells apart from a missing id.
void CScene::SetString(unsigned table, uint32_t id, const char16_t* text) {
    if (table > 1)
        return;
    TArray<char16_t> copy;
    const unsigned length = text ? StrLen(text) : 0;
    copy.SetCount(length + 1);
    for (unsigned i = 0; i < length; ++i)
        copy[i] = text[i];
    copy[length] = 0;
    m_strings[table].Add(id, std::move(copy));
}

// The pointer leads into the table's own copy and must not be used after RemoveString() for that
// id.
const char16_t* CScene::GetString(unsigned table, uint32_t id) const {
    if (table > 1)
        return nullptr;
    const TArray<char16_t>* found = m_strings[table].Get(id);
    return found ? found->Data() : nullptr;
}

void CScene::RemoveString(unsigned table, uint32_t id) {
    if (table <= 1)
        m_strings[table].Remove(id);
}

}  // namespace Cinema
