#pragma once
// Three small game controls: the video control plays a video file of the
// archive into its frame (and draws nothing, measuring 0 x 0, when the
// video does not open); the filtered text shows its text through the chat
// filter at the player's filter level and filters again when the level
// changes; the game's selectable text draws the engine's selectable text in
// the game's colours with its highlight art.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

class GrTexture;

// ---- video ----
// The video stream the control plays. The default player is the engine's
// video stream; tests and tools install their own.
class ICtlVideoPlayer {
public:
    // Opens the file; planes receive Y, cR, cB and A (null without alpha),
    // each with a reference for the caller.
    virtual bool Open(const char16_t* fileName, uint32_t language, bool loop, GrTexture* planes[4]) = 0;
    virtual void Stop() = 0;
    virtual bool IsOpen() const = 0;
    // True when a new frame reached the planes.
    virtual bool Advance() = 0;
    virtual bool IsFinished() const = 0;
    virtual void GetSize(uint32_t* width, uint32_t* height) const = 0;
    virtual void GetBufferSize(uint32_t* width, uint32_t* height) const = 0;
    virtual void Release() = 0;

protected:
    virtual ~ICtlVideoPlayer() = default;
};
// Null restores the engine's video stream.
void CtlVideoSetPlayerFactory(ICtlVideoPlayer* (*create)());
// The audio language videos open with (0 until the game sets it).
void CtlVideoSetLanguageHook(uint32_t (*language)());

struct ICtlVideoNotify {
    virtual void OnVideoEnded(class ICtlVideo* video, uint32_t childCode) = 0;

protected:
    ~ICtlVideoNotify() = default;
};

class ICtlVideo {
public:
    virtual void SetNotifyTarget(ICtlVideoNotify* target) = 0;
    virtual void Load(const char16_t* fileName, bool loop) = 0;

protected:
    ~ICtlVideo() = default;
};

enum CtlVideoBlendMode : uint32_t {
    CTL_VIDEO_BLEND_OPAQUE = 0,
    CTL_VIDEO_BLEND_ALPHA = 1,
    CTL_VIDEO_BLEND_ADD = 2,
};

void CtlVideoProc(const FrameMsgHeader* hdr, void* in, void* out);
ICtlVideo* CtlVideoGet(uint32_t frameId);
// The material file of a blend mode (with or without an alpha plane).
uint32_t CtlVideoMaterialFile(uint32_t blendMode, bool alpha);
// The native size of a video in the room: scaled down to fit, never up.
Coord2f CtlVideoFitSize(Coord2f video, Coord2f room);
// The gallery's builder.
uint32_t CtlVideoBuildSample(uint32_t parentId, uint32_t childCode, const char16_t* fileName);

// ---- filtered text ----
// A text control (the dialog text's class) whose decoded text passes the
// chat filter.
void CtlTextFilteredProc(const FrameMsgHeader* hdr, void* in, void* out);

// ---- selectable text ----
void CtlTextSelectableGameProc(const FrameMsgHeader* hdr, void* in, void* out);
uint32_t CtlTextSelectableGameColor(bool enabled, bool selected);
// The highlight art of a state, 0 for none.
uint32_t CtlTextSelectableGameArt(bool highlighted, bool selected);
