#pragma once
// The actions a dialogue scene plays its lines through: one sequence over
// the lines, and for each line a sequence of small actions that wait for
// the scene, switch the mood music, play a sub-scene, stage the actors who
// enter and leave, play the line with its voice and wait.
//
// Every action is owned by its parent, the root by the dialogue scene.

#include <cmath>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"

namespace Cinema {
class CScene;
class CSequence;
}  // namespace Cinema

namespace CinematicClient {

class CLcAction {
public:
    virtual ~CLcAction() = default;
    // False reports a failure: the dialogue scene drops its whole tree.
    virtual bool Update(float) { return true; }
    virtual bool IsDone() { return true; }
    // False pauses, true resumes.
    virtual bool SetActive(bool) { return true; }
    // The current action when its sequence steps back.
    virtual bool Rewind() { return true; }
    // The current action when its sequence steps forward; false refuses.
    virtual bool Finish() { return true; }
    virtual bool Begin() { return true; }
    // One frame as a sequence drives its current action: DONE when it was
    // done already (nothing is updated), else its update's answer. The
    // actions that run for many frames answer it in one call.
    enum class Step : uint8_t { DONE, RUNNING, FAILED };
    virtual Step Advance(float seconds) { return IsDone() ? Step::DONE : Update(seconds) ? Step::RUNNING : Step::FAILED; }
    // A sequence steps a child sequence without going through the
    // interface: a line's sequence is the root's child every frame.
    bool IsSequence() const { return m_isSequence; }
    // While an action's frames do nothing but count its clock up to a
    // limit (then its next frame finds it done) until the clock reaches an
    // alarm (a frame that takes it there does more), it gives the clock:
    // its frames are then *clock += seconds while *clock < limit and the
    // sum stays below the alarm, which the dialogue scene runs itself until
    // then or until anything else is asked of the tree. False: the frames
    // do more. Only the kinds that may give one are asked (MayGiveClock).
    virtual bool GetClock(float** clock, float* limit, float* alarm) {
        (void)clock, (void)limit, (void)alarm;
        return false;
    }
    bool MayGiveClock() const { return m_mayGiveClock; }

protected:
    CLcAction() = default;
    explicit CLcAction(bool isSequence, bool mayGiveClock = false)
        : m_isSequence(isSequence), m_mayGiveClock(mayGiveClock) {}

private:
    bool m_isSequence = false;
    bool m_mayGiveClock = false;
};

// A frame of an action of a known class, its two calls made directly.
template <class T>
CLcAction::Step LcStepOf(T* action, float seconds) {
    return action->T::IsDone() ? CLcAction::Step::DONE
           : action->T::Update(seconds) ? CLcAction::Step::RUNNING
                                        : CLcAction::Step::FAILED;
}

class CLcSequence final : public CLcAction {
public:
    explicit CLcSequence(TArray<CLcAction*>&& actions);
    ~CLcSequence() override;
    // A frame runs the action the last one ran while it goes on; else it
    // goes down the current child sequences to the action that runs.
    bool Update(float seconds) override {
        if (!m_running)
            return Walk(seconds);
        const Step step = m_running->Advance(seconds);
        if (step == Step::RUNNING)
            return true;
        m_running = nullptr;
        return step == Step::DONE && m_runningOwner->Next();
    }
    bool IsDone() override { return !m_current; }
    Step Advance(float seconds) override {
        return !m_current ? Step::DONE : Update(seconds) ? Step::RUNNING : Step::FAILED;
    }
    bool SetActive(bool active) override;
    bool Rewind() override;
    bool Finish() override;
    bool Begin() override;
    // Moves to an action (when the current one lets go) and begins it.
    bool GoTo(unsigned index, bool begin);
    // The clock of the action that ran in the last frame and still runs.
    bool GetRunningClock(float** clock, float* limit, float* alarm) const {
        return m_running && m_running->MayGiveClock() && m_running->GetClock(clock, limit, alarm);
    }
    unsigned GetIndex() const { return m_index; }
    unsigned Count() const { return m_queue.Count(); }

private:
    void MoveTo(unsigned index);
    // The current action was done: the next one begins.
    bool Next();
    bool Walk(float seconds);
    TArray<CLcAction*> m_queue;
    unsigned m_index = 0;
    // The action at the index (null past the end) and, when it is a
    // sequence, the same as one: every frame steps through them.
    CLcAction* m_current = nullptr;
    CLcSequence* m_currentSequence = nullptr;
    // The action that ran in the last frame and still runs, and the
    // sequence (this one or one below it) whose current action it is; any
    // call but a frame forgets it, as the calls go through this sequence.
    CLcAction* m_running = nullptr;
    CLcSequence* m_runningOwner = nullptr;
    bool m_paused = false;
};

class CLcParallel final : public CLcAction {
public:
    explicit CLcParallel(TArray<CLcAction*>&& actions);
    ~CLcParallel() override;
    bool Update(float seconds) override;
    bool IsDone() override;
    // A frame steps each child that is not done in one call; a child found
    // done is not asked again until the next call that is not a frame.
    Step Advance(float seconds) override;
    bool SetActive(bool active) override;
    bool Rewind() override;
    bool Finish() override;
    bool Begin() override;

private:
    TArray<CLcAction*> m_children;
    // The children found done by the frames (bit i: child i; children
    // past 32 are asked every frame).
    uint32_t m_done = 0;
    bool m_paused = false;
};

class CLcWait final : public CLcAction {
public:
    explicit CLcWait(float seconds = 0.7f) : CLcAction(false, true), m_left(-seconds) {}
    bool Update(float seconds) override {
        m_left += seconds;
        return true;
    }
    bool IsDone() override { return !(m_left < 0); }
    Step Advance(float seconds) override {
        if (!(m_left < 0))
            return Step::DONE;
        m_left += seconds;
        return Step::RUNNING;
    }
    bool Finish() override { return false; }
    bool GetClock(float** clock, float* limit, float* alarm) override {
        *clock = &m_left;
        *limit = 0;
        *alarm = INFINITY;
        return m_left < 0;
    }

private:
    // The time left, negated: it counts up to 0 (the same sums as counting
    // the time left down).
    float m_left;
};

class CLcModelsReady final : public CLcAction {
public:
    explicit CLcModelsReady(const CLimitedCinematic* lc) : m_lc(lc) {}
    bool IsDone() override { return m_lc->AreModelsReady(); }
    Step Advance(float seconds) override { return LcStepOf(this, seconds); }
    bool Finish() override { return false; }

private:
    const CLimitedCinematic* m_lc;
};

class CLcMood final : public CLcAction {
public:
    CLcMood(CLimitedCinematic* lc, uint32_t mood) : m_lc(lc), m_mood(mood) {}
    bool Rewind() override;
    bool Finish() override { return Begin(); }
    bool Begin() override;

private:
    CLimitedCinematic* m_lc;
    uint32_t m_mood;
};

// A sub-scene played over the line.
class CLcScene final : public CLcAction {
public:
    explicit CLcScene(const char16_t* fileName);
    ~CLcScene() override;
    bool IsDone() override;
    bool SetActive(bool active) override;
    bool Finish() override;
    bool Begin() override;

private:
    Cinema::CScene* m_scene = nullptr;
    bool m_started = false;
};

class CLcIntro final : public CLcAction {
public:
    explicit CLcIntro(Cinema::CScene* scene) : m_scene(scene) {}
    bool Update(float seconds) override {
        m_elapsed += seconds;
        return true;
    }
    bool IsDone() override { return m_elapsed > 0.7f; }
    Step Advance(float seconds) override { return LcStepOf(this, seconds); }
    bool Finish() override { return false; }
    bool Begin() override;

private:
    Cinema::CScene* m_scene;
    float m_elapsed = 0;
};

class CLcEnter final : public CLcAction {
public:
    // sequence: the line's, whose property tracks give the entering
    // actors' live poses and head and eye weights.
    CLcEnter(CLimitedCinematic* lc, const LcActorState& left, const LcActorState& right, uint64_t sequence = 0);
    bool Update(float seconds) override;
    bool IsDone() override { return !m_entered || m_elapsed >= 0.45f; }
    Step Advance(float seconds) override { return LcStepOf(this, seconds); }
    bool Rewind() override;
    bool Finish() override { return false; }
    bool Begin() override;
    const LcActorState& State(unsigned side) const { return m_states[side]; }

private:
    void Stage();
    // The live poses and weights of the line's property tracks, read once
    // the scene has loaded.
    void ChoosePoses();
    CLimitedCinematic* m_lc;
    LcActorState m_states[2];
    uint64_t m_sequence;
    float m_elapsed = 0;
    bool m_entered = false;
};

class CLcExit final : public CLcAction {
public:
    CLcExit(CLimitedCinematic* lc, const LcActorState& left, const LcActorState& right);
    bool Update(float seconds) override;
    bool IsDone() override;
    Step Advance(float seconds) override { return LcStepOf(this, seconds); }
    bool Rewind() override;
    bool Finish() override { return false; }
    bool Begin() override;
    const LcActorState& State(unsigned side) const { return m_states[side]; }

private:
    void Stage();
    CLimitedCinematic* m_lc;
    LcActorState m_states[2];
    float m_elapsed = 0;
    bool m_leaves = false;
    bool m_cleared = false;
};

class CLcLine final : public CLcAction {
public:
    CLcLine(CLimitedCinematic* lc, uint32_t text, const LcActorState& left, const LcActorState& right,
            uint64_t sequence, float lead, float duration);
    ~CLcLine() override;
    bool Update(float seconds) override;
    bool IsDone() override;
    Step Advance(float seconds) override;
    bool SetActive(bool active) override;
    bool Rewind() override { return Finish(); }
    bool Finish() override;
    bool Begin() override;
    // A line whose end does not follow a voice only counts to its end, and
    // to its duration until that is reached.
    bool GetClock(float** clock, float* limit, float* alarm) override;
    float GetEndTime() const { return m_endTime; }
    uint64_t GetVoice() const { return m_voice; }

private:
    // What the line's tracks do as its time passes (its sequence's property
    // tracks, read once as it begins): a side's model takes a pose or plays
    // a gesture, or turns its head or eyes toward the other actor.
    enum CueKind : uint8_t { CUE_POSE, CUE_FACE_POSE, CUE_GESTURE, CUE_HEAD, CUE_EYE };
    struct Cue {
        float time;
        uint8_t side;
        CueKind kind;
        float value;  // a weight (head, eye) or the blend time (pose, gesture)
        uint64_t animation;
    };
    static void OnName(void* param, const char16_t* text);
    static void OnText(void* param, const char16_t* text);
    void ReadCues();
    // The cues up to the line's time.
    void PlayCues();
    void PlayCue(const Cue& cue);
    void StopSequence();
    void StopVoice();
    Cinema::CSequence* Sequence() const;
    // The frame's rarer work, kept out of its common path: the speakers'
    // duration reached, the end moved to the voice's length.
    void ReachDuration();
    void FollowVoice();

    CLimitedCinematic* m_lc;
    uint32_t m_text;
    LcActorState m_states[2];
    uint64_t m_sequence;
    float m_lead, m_duration;
    float m_elapsed = 0;
    float m_endTime = 0;
    bool m_durationReached = false;
    bool m_sequenceStopped = false;
    uint64_t m_voice = 0;
    TString<char16_t> m_speaker;
    bool m_posted = false;
    TArray<Cue> m_cues;
    unsigned m_nextCue = 0;
    float m_headWeight[2] = {}, m_eyeWeight[2] = {};
};

}  // namespace CinematicClient
