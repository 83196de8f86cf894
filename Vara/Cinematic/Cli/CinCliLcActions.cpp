// The actions of a dialogue scene's lines.

#include "Vara/Cinematic/Cli/CinCliLcActions.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"

namespace CinematicClient {

namespace {

// Written into the LC_VAR_STAGE_ENTER and LC_VAR_STAGE_EXIT variables by the enter and exit
// actions. Nothing in these actions waits on them; the exit's own wait is EXIT_SECONDS.
constexpr float ENTER_STAGING = 0.45f;
constexpr float EXIT_STAGING = 0.55f;
// How long CLcExit holds the queue, and only when at least one side leaves.
constexpr float EXIT_SECONDS = 0.7f;
// A line's end while no voice length is known: its lead and seven seconds.
constexpr float LINE_DEFAULT_SECONDS = 7.0f;
// Taken off a line's end once its voice length is known; see FollowVoice for the sum.
constexpr float LINE_TAIL = 0.7f;
// The host answers 0 while a voice's length is unknown, so a length up to this leaves the line's
// end where it was.
constexpr float VOICE_KNOWN = 0.001f;
// Also the blend of a pose or gesture key that brings no blend time of its own.
constexpr float POSE_BLEND = 0.25f;
// Limits a face pose to the face bones, so that it does not replace the body's pose; a body pose
// passes 0 for the whole model.
constexpr uint64_t FACE_GROUP = Token64("Face").Bits();

// A zero token means there is no variable for this side, column and alternate, and the call then
// does nothing.
void SetColumn(Cinema::CScene* scene, unsigned side, unsigned column, uint32_t alternate) {
    if (const uint64_t token = LcSideToken(side, column, alternate))
        scene->SetVariableToken(token, LC_VALUE_ON);
}

// Writes the six staging numbers of each side whose movement matches: the enter action passes 0,
// the exit action 1. The other side is left untouched, so an exit and an entry can run in the same
// frame without overwriting each other's columns.
void StageSides(Cinema::CScene* scene, const LcActorState* states, uint32_t movement) {
    for (unsigned side = 0; side < 2; ++side) {
        const LcActorState& state = states[side];
        if (state.movement != movement)
            continue;
        float values[6];
        LcStagingValues(side, state.race, state.sex, 1.0f, values);
        for (unsigned column = 0; column < 6; ++column)
            if (const uint64_t token = LcSideToken(side, column, state.alternate))
                scene->SetVariableNumber(token, values[column]);
    }
}

// The animation record of a track's key; a token the host does not know
// stands for itself.
LcAnimation LookUpAnimation(const Host& host, uint64_t token) {
    // Starts as the token itself, which is what remains when there is no hook. After a false
    // answer it is rebuilt, so anything the host wrote before giving up is dropped.
    LcAnimation record{u"", token};
    if (host.animation && !host.animation(token, &record))
        record = LcAnimation{u"", token};
    return record;
}

// Plays a pose (or a face pose) on its channel from a random point of its
// loop, unless the model already takes it.
void PlayPose(CLimitedCinematic* lc, void* model, bool face, uint64_t animation, float blend) {
    // The hook is tested before NotePose is asked, so a pose that cannot be played is not noted on
    // the model.
    const Host& host = lc->GetHost();
    const uint32_t channel = face ? LC_CHANNEL_FACE : LC_CHANNEL_POSE;
    if (host.playAnimation && lc->NotePose(model, channel, animation))
        host.playAnimation(model, animation, channel, blend, face ? FACE_GROUP : 0,
                           LcStartOffset(animation, RandomFloat01()), false);
}

// The queue owns its actions: they are freed here, and the array is emptied so that no dangling
// pointers stay behind.
template <class T>
void DeleteAll(TArray<T*>* actions) {
    for (T* action : *actions)
        MemDelete(action);
    actions->Clear();
}

}  // namespace

// Sequence.

CLcSequence::CLcSequence(TArray<CLcAction*>&& actions) : CLcAction(true), m_queue(std::move(actions)) {
    ASSERTMSG(m_queue.Count(), "m_cinemaQueue.Count()");
    // Selects the first action without beginning it; that waits for Begin or GoTo.
    MoveTo(0);
}

CLcSequence::~CLcSequence() { DeleteAll(&m_queue); }

// Sets the index, the current action and its sequence form together, so they cannot disagree. An
// index at or past the count leaves m_current null, which is how a finished sequence is
// recognised. m_running is dropped because it may name an action of the old position.
void CLcSequence::MoveTo(unsigned index) {
    m_running = nullptr;
    m_index = index;
    m_current = index < m_queue.Count() ? m_queue[index] : nullptr;
    m_currentSequence = m_current && m_current->IsSequence() ? static_cast<CLcSequence*>(m_current) : nullptr;
}

// Moves on without calling Finish on the action left behind, since that one has ended by itself.
// Running off the end counts as success: with three actions, index 2 becomes 3 and m_current is
// null.
bool CLcSequence::Next() {
    MoveTo(m_index + 1);
    return m_current ? m_current->Begin() : true;
}

// Steps the innermost current action once, going down through nested sequences in a loop instead
// of by recursion. A pause at any level on the way down holds everything below it. The answer is
// false only when an action fails or the next one's Begin does.
bool CLcSequence::Walk(float seconds) {
    CLcSequence* owner = this;
    for (;;) {
        if (owner->m_paused || !owner->m_current)
            return true;
        CLcSequence* child = owner->m_currentSequence;
        if (!child)
            break;
        // A child that ran out of actions is noticed here, on the walk after its last action
        // ended, and its parent then moves past it. That walk begins the parent's next action but
        // does not step it yet.
        if (!child->m_current)
            return owner->Next();
        owner = child;
    }
    const Step step = owner->m_current->Advance(seconds);
    if (step == Step::RUNNING) {
        m_running = owner->m_current;
        m_runningOwner = owner;
        return true;
    }
    // A finished action hands over to the next in its own sequence, which gets its first step on a
    // later walk. A failed one leaves the position as it is.
    return step == Step::DONE && owner->Next();
}

// Only the current action is told, as the later ones have not begun. The flag is what makes Walk
// stand still.
bool CLcSequence::SetActive(bool active) {
    m_running = nullptr;
    m_paused = !active;
    return m_current ? m_current->SetActive(active) : true;
}

// Goes back one action and begins it again; at index 0 the same action restarts. After the end it
// returns to the last one: with three actions, index 3 becomes 2.
bool CLcSequence::Rewind() {
    m_running = nullptr;
    if (m_current)
        m_current->Rewind();
    if (m_index > 0)
        MoveTo(m_index - 1);
    return m_current ? m_current->Begin() : true;
}

// Ends the current action early and begins the one after it; the rest of the queue stays to be
// played. If the action refuses to finish, the position does not change.
bool CLcSequence::Finish() {
    m_running = nullptr;
    if (m_current && !m_current->Finish())
        return false;
    // Past the end the index must not grow. With three actions, going from 3 to 4 would make a
    // later Rewind land on 3, where there is no action.
    if (m_current)
        MoveTo(m_index + 1);
    return m_current ? m_current->Begin() : true;
}

// Finishes the current action and jumps. Actions jumped over hear neither Begin nor Finish. With
// begin false the target is only selected, and the caller has to begin it.
bool CLcSequence::GoTo(unsigned index, bool begin) {
    m_running = nullptr;
    if (m_current && !m_current->Finish())
        return false;
    MoveTo(index);
    if (m_current && begin)
        return m_current->Begin();
    return true;
}

// Restarts from the first action wherever the sequence stood. A pause set through SetActive stays
// in force.
bool CLcSequence::Begin() {
    m_running = nullptr;
    ASSERTMSG(m_queue.Count(), "IndexIsValid()");
    MoveTo(0);
    return m_current ? m_current->Begin() : true;
}

// Parallel.

CLcParallel::CLcParallel(TArray<CLcAction*>&& actions) : m_children(std::move(actions)) {
    ASSERTMSG(m_children.Count(), "m_cinemaQueue.Count()");
}

CLcParallel::~CLcParallel() { DeleteAll(&m_children); }

// Every child hears the call; true when every one answered true.
template <class F>
bool EveryChild(TArray<CLcAction*>& children, F call) {
    bool all = true;
    // The call stands to the left of the && so that it is still made after an earlier child has
    // answered false.
    for (CLcAction* child : children)
        all = call(child) && all;
    return all;
}

bool CLcParallel::Update(float seconds) {
    // m_done holds the children that Advance has seen finish. Any other call may change a child's
    // state, so each of them forgets the bits and the children are asked afresh.
    m_done = 0;
    if (m_paused || !m_children.Count())
        return true;
    return EveryChild(m_children, [&](CLcAction* a) { return a->Update(seconds); });
}
// Asking has effects: a line stops its voice and an exit clears its actors when they answer true.
// That is why every child is asked, even after one has said no.
bool CLcParallel::IsDone() {
    m_done = 0;
    return EveryChild(m_children, [](CLcAction* a) { return a->IsDone(); });
}
// The bits last from frame to frame: a child that finished on frame 10 is not stepped on frame 11
// while a sibling still runs.
CLcAction::Step CLcParallel::Advance(float seconds) {
    if (m_paused)
        return IsDone() ? Step::DONE : Step::RUNNING;
    // As IsDone, then Update, would answer: done when every child is;
    // else each child that is not done is updated (a done child's update
    // does nothing) and the frame fails when one of them fails.
    bool running = false, failed = false;
    const unsigned count = m_children.Count();
    for (unsigned i = 0; i < count; ++i) {
        // The mask has 32 bits, and shifting by 32 or more is undefined. A child from index 32 on
        // gets bit 0, so it is never remembered as done and is stepped again each frame.
        const uint32_t bit = i < 32 ? 1u << i : 0;
        if (m_done & bit)
            continue;
        // A child sequence (the staging's exit and entry) is stepped
        // without going through the interface.
        CLcAction* child = m_children[i];
        const Step step = child->IsSequence() ? static_cast<CLcSequence*>(child)->CLcSequence::Advance(seconds)
                                              : child->Advance(seconds);
        switch (step) {
            case Step::DONE:
                m_done |= bit;
                break;
            case Step::RUNNING:
                running = true;
                break;
            // Also counts as running, because the return tests that first and would otherwise
            // answer DONE. The loop goes on, so the siblings still get their step: DONE, FAILED,
            // RUNNING together give FAILED.
            case Step::FAILED:
                running = failed = true;
                break;
        }
    }
    return !running ? Step::DONE : failed ? Step::FAILED : Step::RUNNING;
}
bool CLcParallel::SetActive(bool active) {
    m_done = 0;
    m_paused = !active;
    return EveryChild(m_children, [&](CLcAction* a) { return a->SetActive(active); });
}
bool CLcParallel::Rewind() {
    m_done = 0;
    return EveryChild(m_children, [](CLcAction* a) { return a->Rewind(); });
}
bool CLcParallel::Finish() {
    m_done = 0;
    return EveryChild(m_children, [](CLcAction* a) { return a->Finish(); });
}
bool CLcParallel::Begin() {
    m_done = 0;
    return EveryChild(m_children, [](CLcAction* a) { return a->Begin(); });
}

// Mood music.

bool CLcMood::Rewind() {
    // The mood that played before this action is not kept here, so going back sets the fixed mood
    // 9 instead of restoring it.
    m_lc->SetMood(9);
    return true;
}

bool CLcMood::Begin() {
    m_lc->SetMood(m_mood);
    return true;
}

// Sub-scene.

CLcScene::CLcScene(const char16_t* fileName) {
    // No notify object is given, so the scene's end is found by polling IsIdle. The other methods
    // accept a null scene.
    m_scene = Cinema::CinemaContextGet()->LoadScene(fileName, nullptr);
}

CLcScene::~CLcScene() {
    if (m_scene) {
        m_scene->Stop();
        m_scene->Release();
    }
}

// A missing scene counts as done, so a failed load does not hold up the queue. The started flag
// keeps a scene that is idle because it has not played yet from passing as finished.
bool CLcScene::IsDone() { return !m_scene || (m_started && m_scene->IsIdle()); }

// Resuming plays from the scene's own current time, so it goes on from where it was paused.
bool CLcScene::SetActive(bool active) {
    if (m_scene && active)
        m_scene->Play(m_scene->GetTime());
    else if (m_scene)
        m_scene->PauseAll();
    return true;
}

bool CLcScene::Finish() {
    if (!m_started)
        return Begin();
    if (m_scene)
        m_scene->Stop();
    return true;
}

bool CLcScene::Begin() {
    m_started = true;
    if (m_scene)
        m_scene->Play(0);
    return true;
}

// Intro.

bool CLcIntro::Begin() {
    m_elapsed = 0;
    if (!m_scene)
        return true;
    // Turns on the columns CLcExit::Begin uses for a leaving side, but for both sides and both
    // alternates, and with an exit staging of 0 instead of 0.55.
    m_scene->SetVariableNumber(LC_VAR_STAGE_EXIT, 0);
    for (unsigned side = 0; side < 2; ++side)
        for (uint32_t alternate = 0; alternate < 2; ++alternate) {
            SetColumn(m_scene, side, 7, alternate);
            SetColumn(m_scene, side, 10, alternate);
        }
    return true;
}

// Enter.

CLcEnter::CLcEnter(CLimitedCinematic* lc, const LcActorState& left, const LcActorState& right, uint64_t sequence)
    : m_lc(lc), m_states{left, right}, m_sequence(sequence) {}

namespace {

// A property track's path (LC_PROPERTY_PATH), copied out of the scene's
// image (its text need not be aligned); false for a content without one.
bool TrackPath(const CinTrackGroupData& group, char16_t* out, unsigned chars) {
    for (uint32_t i = 0; group.prop && i < group.propCount; ++i) {
        const CinPropertyData& property = group.prop[i];
        if (property.type != LC_PROPERTY_PATH || !property.pathVal)
            continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(property.pathVal);
        unsigned n = 0;
        // Leaves room for the terminator: with a buffer of 128, at most 127 characters are copied
        // and a longer path is cut.
        for (; n + 1 < chars; ++n) {
            char16_t c;
            std::memcpy(&c, bytes + n * sizeof c, sizeof c);
            if (!c)
                break;
            out[n] = c;
        }
        out[n] = 0;
        return true;
    }
    return false;
}

}  // namespace

// Reads each actor's resting pose, face pose and look-at weights from the line's sequence. With
// proxies, index 2 and role 5, the prefix is "/Proxies[2]/Roles[5]/", and a track group whose path
// goes on with "LivePose" supplies livePose. A value without a matching track stays as it was.
void CLcEnter::ChoosePoses() {
    Cinema::CScene* scene = m_lc->GetScene();
    const Cinema::CSequence* sequence = scene && m_sequence ? scene->FindSequence(m_sequence) : nullptr;
    if (!sequence)
        return;
    const CinSequenceData& data = sequence->GetData();
    const Host& host = m_lc->GetHost();
    for (LcActorState& state : m_states) {
        if (state.index < 0 || !state.role)
            continue;
        // The longest prefix has 40 characters (9 + 10 + 8 + 11 + 2, the index being
        // non-negative), so it fits with its terminator.
        char16_t prefix[48];
        if (m_lc->UsesProxies())
            StrPrintf(prefix, 48, u"/Proxies[%d]/Roles[%d]/", state.index, state.role->roleId);
        else
            StrPrintf(prefix, 48, u"/Roles[%d]/", state.role->roleId);
        for (uint32_t g = 0; data.trackGroup && g < data.trackGroupCount; ++g) {
            const CinTrackGroupData& group = data.trackGroup[g];
            char16_t path[128];
            const char16_t* at = TrackPath(group, path, 128) ? StrStr(path, prefix) : nullptr;
            if (!at)
                continue;
            const char16_t* what = at + StrLen(prefix);
            for (uint32_t t = 0; group.track && t < group.trackCount; ++t) {
                const CinTrackData& track = group.track[t];
                // The rest of the path must equal the name exactly. Only the first key of the
                // first track that has keys is read; a later group with the same path overrides an
                // earlier one.
                const bool pose = !StrCmp(what, u"LivePose"), face = !StrCmp(what, u"LiveFacePose");
                if ((pose || face) && track.triggerKeyCount && track.triggerKey) {
                    (pose ? state.livePose : state.liveFacePose) = LcPickVariant(
                            LookUpAnimation(host, track.triggerKey[0].token1), path, m_states[0], m_states[1]);
                    break;
                }
                const bool head = !StrCmp(what, u"LiveHead"), eye = !StrCmp(what, u"LiveEye");
                if ((head || eye) && track.curveKeyCount && track.curveKey) {
                    (head ? state.headWeight : state.eyeWeight) = std::clamp(track.curveKey[0].value, 0.0f, 1.0f);
                    break;
                }
            }
        }
    }
}

void CLcEnter::Stage() {
    if (Cinema::CScene* scene = m_lc->GetScene())
        StageSides(scene, m_states, 0);
}

bool CLcEnter::Update(float seconds) {
    m_elapsed += seconds;
    Stage();
    if (Cinema::CScene* scene = m_lc->GetScene())
        for (unsigned side = 0; side < 2; ++side)
            if (m_states[side].movement == 0)
                SetColumn(scene, side, 12, m_states[side].alternate);
    return true;
}

// Writes the staging numbers again but leaves the clock and poses alone; those are reset when
// Begin runs.
bool CLcEnter::Rewind() {
    Stage();
    return true;
}

bool CLcEnter::Begin() {
    m_elapsed = 0;
    m_entered = false;
    // Must come before the loop below, so that the states given to SetActorState and the poses
    // played already hold what the sequence names.
    ChoosePoses();
    Cinema::CScene* scene = m_lc->GetScene();
    if (scene)
        scene->SetVariableNumber(LC_VAR_STAGE_ENTER, ENTER_STAGING);
    for (unsigned side = 0; side < 2; ++side) {
        LcActorState& state = m_states[side];
        // A negative index means that nobody stands on this side.
        if (state.index < 0)
            continue;
        state.present = true;
        m_lc->SetActorState(side, state);
        // An actor who is already on stage has its state recorded above but gets no entry staging,
        // pose or look-at here.
        if (state.movement != 0)
            continue;
        if (scene) {
            SetColumn(scene, side, 8, state.alternate);
            SetColumn(scene, side, 6, state.alternate);
        }
        // The entering actor takes its live pose, and its face its live
        // face pose, blending in over a quarter of a second.
        const Host& host = m_lc->GetHost();
        if (state.model && state.livePose)
            PlayPose(m_lc, state.model, false, state.livePose, POSE_BLEND);
        if (state.model && state.liveFacePose)
            PlayPose(m_lc, state.model, true, state.liveFacePose, POSE_BLEND);
        if (state.model && host.lookAt)
            host.lookAt(state.model, m_states[1 - side].model, LcEaseHead(state.headWeight), state.eyeWeight);
        m_entered = true;
    }
    return true;
}

// Exit.

CLcExit::CLcExit(CLimitedCinematic* lc, const LcActorState& left, const LcActorState& right)
    : m_lc(lc), m_states{left, right} {}

void CLcExit::Stage() {
    if (Cinema::CScene* scene = m_lc->GetScene())
        StageSides(scene, m_states, 1);
}

bool CLcExit::Update(float seconds) {
    m_elapsed += seconds;
    Stage();
    return true;
}

bool CLcExit::Rewind() {
    Stage();
    return true;
}

bool CLcExit::Begin() {
    m_elapsed = 0;
    m_leaves = false;
    m_cleared = false;
    Cinema::CScene* scene = m_lc->GetScene();
    if (scene)
        scene->SetVariableNumber(LC_VAR_STAGE_EXIT, EXIT_STAGING);
    for (unsigned side = 0; side < 2; ++side) {
        LcActorState& state = m_states[side];
        state.present = true;
        // Only a leaving side gets column 7 and makes IsDone wait; column 10 is turned on for both
        // sides.
        if (state.movement == 1) {
            if (scene)
                SetColumn(scene, side, 7, state.alternate);
            m_leaves = true;
        }
        if (scene)
            SetColumn(scene, side, 10, state.alternate);
    }
    return true;
}

// With nobody leaving it is done at once. Otherwise it waits for 0.7 seconds: at 0.5 elapsed the
// answer is false, at 0.75 true. The first true answer also takes the leaving actors off the
// stage.
bool CLcExit::IsDone() {
    if (m_leaves && m_elapsed < EXIT_SECONDS)
        return false;
    // The action can be polled again after it is done; without this flag each poll would clear the
    // side again, even if a new actor had been set there since.
    if (!m_cleared) {
        m_cleared = true;
        for (unsigned side = 0; side < 2; ++side)
            if (m_states[side].movement == 1) {
                m_lc->ClearActorState(side, m_states[side].alternate);
                if (Cinema::CScene* scene = m_lc->GetScene())
                    SetColumn(scene, side, 8, m_states[side].alternate);
            }
    }
    return true;
}

// Line.

CLcLine::CLcLine(CLimitedCinematic* lc, uint32_t text, const LcActorState& left, const LcActorState& right,
                 uint64_t sequence, float lead, float duration)
    : CLcAction(false, true),
      m_lc(lc), m_text(text), m_states{left, right}, m_sequence(sequence), m_lead(lead), m_duration(duration) {}

CLcLine::~CLcLine() {
    const Host& host = m_lc->GetHost();
    // The requests carry this line as their param, and an answer may come on a later frame. They
    // must be dropped before the line is gone, or the callback would write into freed memory.
    if (host.cancelText)
        host.cancelText(&CLcLine::OnName, this), host.cancelText(&CLcLine::OnText, this);
    StopVoice();
    StopSequence();
}

// Looked up by token on each use instead of being held, so callers must expect null: there may be
// no scene, no token or no such sequence.
Cinema::CSequence* CLcLine::Sequence() const {
    Cinema::CScene* scene = m_lc->GetScene();
    return scene && m_sequence ? scene->FindSequence(m_sequence) : nullptr;
}

void CLcLine::StopSequence() {
    if (Cinema::CSequence* sequence = Sequence())
        sequence->Stop();
}

// Runs once per Begin, when the line's duration is reached, and turns on column 9 for the speaking
// sides. The line itself goes on until m_endTime.
[[gnu::noinline]] void CLcLine::ReachDuration() {
    m_durationReached = true;
    if (Cinema::CScene* scene = m_lc->GetScene())
        for (unsigned side = 0; side < 2; ++side)
            if (m_states[side].speaking)
                SetColumn(scene, side, 9, m_states[side].alternate);
}

[[gnu::noinline]] void CLcLine::FollowVoice() {
    if (const Host& host = m_lc->GetHost(); host.voiceLength) {
        const float length = host.voiceLength(m_voice);
        // With a lead of 0.5, a voice of 3.0 and a duration of 0.4 the end is 3.2, replacing the
        // default of 7.5. A very short voice could make the sum negative, hence the floor at 0.
        if (length > VOICE_KNOWN)
            m_endTime = std::max(0.0f, m_lead + length + m_duration - LINE_TAIL);
    }
}

bool CLcLine::Update(float seconds) {
    m_elapsed += seconds;
    if (m_nextCue < m_cues.Count())
        PlayCues();
    if (!m_durationReached && m_elapsed >= m_duration)
        ReachDuration();
    if (m_voice)
        FollowVoice();
    return true;
}

CLcAction::Step CLcLine::Advance(float seconds) {
    // Done as IsDone answers it (the end stops the sequence and the voice).
    if (!(m_elapsed < m_endTime))
        return IsDone(), Step::DONE;
    // The step is still RUNNING when this update passes the end; the next Advance notices it and
    // does the stopping.
    Update(seconds);
    return Step::RUNNING;
}

// Gives the line's clock, its end and the alarm: the earliest time at which Update has more to do
// than add seconds. With a duration of 2.0 and the next cue at 1.25 the alarm is 1.25, then 2.0,
// then infinity. False means the line cannot be run by its clock alone.
bool CLcLine::GetClock(float** clock, float* limit, float* alarm) {
    // A voice moves the end while its length is known.
    if (m_voice && m_lc->GetHost().voiceLength)
        return false;
    *clock = &m_elapsed;
    *limit = m_endTime;
    *alarm = m_durationReached ? INFINITY : m_duration;
    if (m_nextCue < m_cues.Count())
        *alarm = std::min(*alarm, m_cues[m_nextCue].time);
    return m_elapsed < m_endTime;
}

bool CLcLine::IsDone() {
    if (m_elapsed < m_endTime)
        return false;
    // The first true answer stops the sequence and the voice; the flag keeps later polls, and a
    // poll after Finish, from stopping them again.
    if (!m_sequenceStopped) {
        m_sequenceStopped = true;
        StopSequence();
        StopVoice();
    }
    return true;
}

void CLcLine::StopVoice() {
    const Host& host = m_lc->GetHost();
    if (m_voice && host.stopVoice)
        host.stopVoice(m_voice);
    // Cleared even without a stop hook, so a second stop does nothing and Update no longer follows
    // the voice.
    m_voice = 0;
}

// The clock needs no pause of its own, because a paused sequence does not step its actions. The
// engine sequence and the voice run by themselves and must be told.
bool CLcLine::SetActive(bool active) {
    if (Cinema::CSequence* sequence = Sequence())
        active ? sequence->Resume() : sequence->Pause();
    const Host& host = m_lc->GetHost();
    if (m_voice && host.pauseVoice)
        host.pauseVoice(m_voice, !active);
    return true;
}

// Cuts the line short. LC_VAR_LINE_END is set here and not when a line runs out by itself. The
// clock is left alone, as CLcSequence::Finish moves on without asking IsDone.
bool CLcLine::Finish() {
    StopSequence();
    StopVoice();
    m_sequenceStopped = true;
    if (Cinema::CScene* scene = m_lc->GetScene())
        scene->SetVariableToken(LC_VAR_LINE_END, LC_VALUE_ON);
    return true;
}

// Flattens the sequence's tracks for the two actors into one list ordered by time, so that playing
// needs only an index into it.
void CLcLine::ReadCues() {
    m_cues.Clear();
    m_nextCue = 0;
    const Cinema::CSequence* sequence = Sequence();
    if (!sequence)
        return;
    const CinSequenceData& data = sequence->GetData();
    const Host& host = m_lc->GetHost();
    for (uint32_t g = 0; data.trackGroup && g < data.trackGroupCount; ++g) {
        const CinTrackGroupData& group = data.trackGroup[g];
        char16_t path[128];
        if (!TrackPath(group, path, 128))
            continue;
        // The side whose role or proxy index the path's number is; a track
        // of an actor who is in neither place plays nothing.
        int32_t number = -1;
        // With left index 2 and right index 4, a path numbered 4 goes to the right and one
        // numbered 7 is dropped. The value -1 is refused explicitly, or it could match an empty
        // side's negative index.
        if (!LcParseRoleId(path, &number) || number == -1 ||
            (number != m_states[LC_LEFT].index && number != m_states[LC_RIGHT].index))
            continue;
        const uint8_t side = number == m_states[LC_RIGHT].index ? LC_RIGHT : LC_LEFT;
        const unsigned kind = LcClassifyPropertyPath(path);
        // Gesture and Fidget are tested before Face, so a path that holds both words plays as a
        // gesture.
        const CueKind animationKind = StrStr(path, u"Gesture") || StrStr(path, u"Fidget") ? CUE_GESTURE
                                      : StrStr(path, u"Face")                             ? CUE_FACE_POSE
                                                                                          : CUE_POSE;
        for (uint32_t t = 0; group.track && t < group.trackCount; ++t) {
            const CinTrackData& track = group.track[t];
            if (kind == 0)
                for (uint32_t k = 0; track.triggerKey && k < track.triggerKeyCount; ++k) {
                    const CinTriggerKeyData& key = track.triggerKey[k];
                    const uint64_t animation =
                            LcPickVariant(LookUpAnimation(host, key.token1), path, m_states[LC_LEFT], m_states[LC_RIGHT]);
                    // A zero animation gives no cue. The key's own blend time counts only when
                    // flags1 is set; otherwise it is a quarter of a second.
                    if (animation)
                        m_cues.Add({key.time, side, animationKind, key.flags1 ? key.value1 : POSE_BLEND, animation});
                }
            if (kind == 1 || kind == 2)
                for (uint32_t k = 0; track.curveKey && k < track.curveKeyCount; ++k)
                    m_cues.Add({track.curveKey[k].time, side, kind == 1 ? CUE_HEAD : CUE_EYE,
                                std::clamp(track.curveKey[k].value, 0.0f, 1.0f), 0});
        }
    }
    // Stable, so cues with equal times play in the order in which the tracks list them.
    std::stable_sort(m_cues.begin(), m_cues.end(), [](const Cue& a, const Cue& b) { return a.time < b.time; });
}

void CLcLine::PlayCues() {
    // A long frame plays every cue it passed: with cues at 0.1, 0.2 and 0.5 and 0.3 elapsed, the
    // first two play now and the third waits.
    while (m_nextCue < m_cues.Count() && m_cues[m_nextCue].time <= m_elapsed)
        PlayCue(m_cues[m_nextCue++]);
}

// The meaning of the cue's value depends on its kind: blend seconds for poses and gestures, a
// weight from 0 to 1 for head and eyes. Without a model the cue is used up silently.
void CLcLine::PlayCue(const Cue& cue) {
    void* model = m_states[cue.side].model;
    void* other = m_states[1 - cue.side].model;
    const Host& host = m_lc->GetHost();
    if (!model)
        return;
    switch (cue.kind) {
        case CUE_POSE:
        case CUE_FACE_POSE: {
            // A pose the model already takes stays as it is.
            PlayPose(m_lc, model, cue.kind == CUE_FACE_POSE, cue.animation, cue.value);
            break;
        }
        case CUE_GESTURE:
            // Once, over the pose, which shows again as it ends.
            if (host.playAnimation)
                host.playAnimation(model, cue.animation, LC_CHANNEL_GESTURE, cue.value, 0,
                                   LcStartOffset(cue.animation, RandomFloat01()), true);
            break;
        // The host takes both weights at once, so the last of each is kept per side: a head cue
        // sends the current eye weight along, and an eye cue the head weight.
        case CUE_HEAD:
        case CUE_EYE:
            (cue.kind == CUE_HEAD ? m_headWeight : m_eyeWeight)[cue.side] = cue.value;
            if (host.lookAt)
                host.lookAt(model, other, LcEaseHead(m_headWeight[cue.side]), m_eyeWeight[cue.side]);
            break;
    }
}

// The text is requested only after the name has arrived, so the speaker is known when the line is
// posted. A missing name becomes an empty one and the line is still posted.
void CLcLine::OnName(void* param, const char16_t* text) {
    auto* line = static_cast<CLcLine*>(param);
    line->m_speaker = text ? text : u"";
    const Host& host = line->m_lc->GetHost();
    if (host.decodeText)
        host.decodeText(line->m_text, &CLcLine::OnText, line);
}

void CLcLine::OnText(void* param, const char16_t* text) {
    auto* line = static_cast<CLcLine*>(param);
    const Host& host = line->m_lc->GetHost();
    if (line->m_posted || !text || !*text)
        return;
    // Begin does not reset this, so a line played again after a rewind is not written to the chat
    // log twice.
    line->m_posted = true;
    if (host.speakerLine)
        host.speakerLine(line->m_speaker.Str(), text);
}

bool CLcLine::Begin() {
    m_elapsed = 0;
    m_durationReached = false;
    m_sequenceStopped = false;
    // Holds until a voice reports its length; FollowVoice then replaces it.
    m_endTime = m_lead + LINE_DEFAULT_SECONDS;
    Cinema::CScene* scene = m_lc->GetScene();
    if (scene && m_sequence && !scene->PlaySequence(m_sequence, Cinema::PLAY_AT_TAIL, false))
        if (Cinema::CSequence* sequence = Sequence())
            sequence->Seek(0);
    m_lc->RefreshTexts();
    const Host& host = m_lc->GetHost();
    // Each actor's look-at is on as the line begins, ahead at its own
    // head's height; then the line's tracks from its start.
    for (const LcActorState& state : m_states)
        if (state.model && host.lookAt)
            host.lookAt(state.model, nullptr, 0, 0);
    // Matches the zero weights just sent to the host; otherwise the first head cue would send an
    // eye weight left from an earlier run.
    m_headWeight[0] = m_headWeight[1] = m_eyeWeight[0] = m_eyeWeight[1] = 0;
    ReadCues();
    // Plays the cues at time 0 now instead of a frame later. It has to follow the look-at reset
    // above, which would otherwise undo their weights.
    PlayCues();
    // The voice files are chosen by the star's race and sex, whichever side speaks.
    const LcCharacter& star = m_lc->GetStar();
    bool spoken = false;
    for (unsigned side = 0; side < 2; ++side) {
        const LcActorState& state = m_states[side];
        // The loop ends after the first speaking side that has a role, so if both speak, the left
        // one gives the voice and the name.
        if (!state.speaking || !state.role)
            continue;
        if (state.role->kind == LC_ROLE_STANDIN)
            spoken = true;
        if (!m_voice) {
            uint32_t files[2] = {};
            if (host.textVoice && host.textVoice(m_text, star.race, star.sex, files) && files[0] && host.startVoice)
                m_voice = host.startVoice(files[0], files[1]);
        }
        // The chat log hears the line once, as it is spoken, with its
        // speaker's name.
        if (!m_posted && host.decodeText) {
            if (state.role->kind == LC_ROLE_PLAYER) {
                // Set before the request, because decodeText may answer at once and OnText reads
                // the speaker. A player's name is already at hand; other roles have theirs decoded
                // first, through OnName.
                m_speaker = state.name;
                host.decodeText(m_text, &CLcLine::OnText, this);
            } else {
                host.decodeText(state.role->nameText, &CLcLine::OnName, this);
            }
        }
        break;
    }
    if (m_voice)
        spoken = true;
    // A line whose voice does not run (no sound device, no voice file) is
    // shown for its full time instead of ending the scene.
    if (!spoken)
        m_lc->ReportError(u"a line plays without its voice");
    return true;
}

}  // namespace CinematicClient
