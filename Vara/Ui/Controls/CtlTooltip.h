#pragma once
// The game's tooltips: small untitled game dialogs in the tooltip look
// whose page is a host frame holding one content frame (a text, a title and
// a body, or any frame the caller describes). The host measures its content
// at most 350 units wide and shows itself only after its first layout, one
// update after creation. A tooltip goes with its content frame.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr float CTL_TOOLTIP_MAX_WIDTH = 350;

struct CtlTooltipContent {
    uint32_t styles;
    FrameProc proc;
    void* createParam;
};

struct CtlTooltipText {
    const char16_t* text;  // coded
    uint32_t styles;
};

// Two lines, the second (null: none) below the first after the gap.
struct CtlTooltipLines {
    const char16_t* first;   // coded
    const char16_t* second;  // coded
    int32_t firstFont, secondFont;
    float gap;
};

enum CtlTooltipMsg : uint32_t {
    CTL_TOOLTIP_MSG_GET_CONTENT = 77,  // out: the content frame id
};

void CtlTooltipHostProc(const FrameMsgHeader* hdr, void* in, void* out);
// Create param: const char16_t* [2], the coded title and body.
void CtlTooltipTitledProc(const FrameMsgHeader* hdr, void* in, void* out);
// Create param: const CtlTooltipLines*.
void CtlTooltipLinesProc(const FrameMsgHeader* hdr, void* in, void* out);

uint32_t CtlTooltipCreate(uint32_t parentId, uint32_t childCode, const CtlTooltipContent& content);
uint32_t CtlTooltipCreateText(uint32_t parentId, uint32_t childCode, const CtlTooltipText& text);
uint32_t CtlTooltipCreateLines(uint32_t parentId, uint32_t childCode, const CtlTooltipLines& lines);
uint32_t CtlTooltipCreateCustom(uint32_t parentId, uint32_t childCode, const char16_t* title, const char16_t* body,
                                uint32_t contentStyles);
// Only the host, for callers that place it in a frame of their own; it
// fades itself in.
uint32_t CtlTooltipCreateContent(uint32_t parentId, uint32_t childCode, const CtlTooltipContent& content);
uint32_t CtlTooltipGetContentFrame(uint32_t dialogId);
void CtlTooltipApplyDialogStyle(uint32_t dialogId);
