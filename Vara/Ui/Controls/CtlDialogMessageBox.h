#pragma once
// The game's message box: the engine's message box as the page of a game
// dialog in the tooltip look, with the game's normal buttons. Button clicks
// reach the caller's parent frame as the engine box's notifications.

#include <cstdint>

#include "Engine/Controls/CtlMessageBox.h"

// The page's frame proc: the engine box with the game's parts.
void CtlMessageBoxPageProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlMessageBoxImageProc(const FrameMsgHeader* hdr, void* in, void* out);

// Message-box styles: only bits 0x200 to 0x20000, and none of the button
// bits (the functions add them). Each returns the dialog frame id.
uint32_t CtlMessageBoxCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, const char16_t* text,
                             const char16_t* firstCaption);
uint32_t CtlMessageBoxCreate3(uint32_t parentId, uint32_t styles, uint32_t childCode, const char16_t* text,
                              const char16_t* firstCaption, const char16_t* secondCaption);
uint32_t CtlMessageBoxCreateSecondButton(uint32_t parentId, uint32_t styles, uint32_t childCode,
                                         const char16_t* text, const char16_t* secondCaption);
