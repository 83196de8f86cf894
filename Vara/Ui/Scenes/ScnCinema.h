#pragma once
// The cinema scenes: the loading screens shown while a cinematic or the
// character-create scene loads (views 2, 3, 5, 7, 11 and 12), empty frames
// whose only content is what their layout holds (the character-create one
// loads the creation's sequences, ScnCinemaSequences.h); and the playing cinematic
// (views 1, 6 and 10), whose buttons appear when the pointer moves and fade
// out two seconds after it stops.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

void ScnCinemaLoadProc(const FrameMsgHeader* hdr, void* in, void* out);
void ScnCinemaCharCreateLoadProc(const FrameMsgHeader* hdr, void* in, void* out);
void ScnCinemaPlayProc(const FrameMsgHeader* hdr, void* in, void* out);

// What the playing cinematic tells the scene, in this order of slots.
class IScnCinematicNotify {
public:
    // The cinematic no longer waits on the player: the continue button goes.
    virtual void OnContinueWithdrawn() {}
    // The cinematic ended, or the host let go of it: the scene forgets it.
    virtual void OnEnded() {}
    virtual void OnReleased() {}
    // The cinematic waits on the player: the continue button comes.
    virtual void OnContinueOffered() {}

protected:
    ~IScnCinematicNotify() = default;
};

// The cinematic the cinema context plays, as the scene drives it. What each
// operation does belongs to the cinema context.
class IScnCinematic {
public:
    virtual void AddListener(IScnCinematicNotify* notify) = 0;
    virtual void RemoveListener(IScnCinematicNotify* notify) = 0;
    // The scene was clicked, or its continue button (child 1) pressed.
    virtual void Advance() = 0;
    // The top button (child 0) and the corner button (child 2) pressed.
    virtual void PressTop() = 0;
    virtual void PressCorner() = 0;
    // Whether the top button is offered; whether the cinematic shows no
    // buttons at all; whether the corner button ends the whole sequence
    // (else it skips this cinematic).
    virtual bool HasTopButton() = 0;
    virtual bool HidesButtons() = 0;
    virtual bool CornerEndsSequence() = 0;

protected:
    ~IScnCinematic() = default;
};

// The services the playing scene asks of the rest of the client; a hook
// left empty answers "none" (no cinematic, no command-line string, no
// restriction, the whole scene as its safe rectangle, no overlay).
struct ScnCinemaHost {
    IScnCinematic* (*currentCinematic)();
    // A command-line string by id, or null.
    const char16_t* (*commandLineString)(uint32_t id);
    // The instance context keeps buttons away unless the mission context's
    // player flag 4 is set.
    bool (*instanceBarsButtons)();
    bool (*missionPlayerFlag4)();
    // The safe rectangle, y downward from the scene's top.
    Rect2f (*safeRect)(float width, float height);
    // The performance overlay's procedure (child 3).
    FrameProc perfOverlayProc;
};
void ScnCinemaSetHost(const ScnCinemaHost& host);

// The playing scene's children by child code.
enum ScnCinemaChild : uint32_t {
    SCN_CINEMA_CHILD_TOP = 0,
    SCN_CINEMA_CHILD_CONTINUE = 1,
    SCN_CINEMA_CHILD_CORNER = 2,
    SCN_CINEMA_CHILD_PERF = 3,
};
// The buttons' fade: seconds without pointer movement before they go.
constexpr float SCN_CINEMA_IDLE_SECONDS = 2.0f;
// The command-line string that keeps the buttons away.
constexpr uint32_t SCN_CINEMA_NO_BUTTONS_STRING = 111;
