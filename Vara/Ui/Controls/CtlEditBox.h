#pragma once
// The game's one-line text entry: a framed box that hosts the engine's edit
// control as its child 0, draws the edit's text, caret, selection and
// input-method indicator in the game's style, and supplies the windows the
// edit opens for input methods (the candidate list and the reading
// window). Control messages (77 and up) go to the inner edit, so owners
// talk to the box as to an edit control.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum CtlEditBoxStyle : uint32_t {
    CTL_EDIT_BOX_STYLE_AUTO_COMPLETE = 0x800000,
    CTL_EDIT_BOX_STYLE_NO_BACKGROUND = 0x1000000,
    CTL_EDIT_BOX_STYLE_DIM_UNFOCUSED = 0x2000000,
};
constexpr uint32_t CTL_EDIT_BOX_INNER_STYLES = 0x7FFE00;
constexpr uint32_t CTL_EDIT_BOX_CHILD_EDIT = 0;
constexpr uint32_t CTL_EDIT_BOX_TEXT_COLOR = 0xFFF0F0F0;
constexpr uint32_t CTL_EDIT_BOX_HINT_COLOR = 0xFFBEBEBE;
constexpr uint32_t CTL_EDIT_BOX_DISABLED_COLOR = 0xFFA0A0A0;
constexpr uint32_t CTL_EDIT_BOX_CARET_COLOR = 0xFFF0F0F0;
constexpr uint32_t CTL_EDIT_BOX_HIGHLIGHT_COLOR = 0x60A096DC;
constexpr uint32_t CTL_EDIT_BOX_IME_ART = 0x2FEAE;
constexpr uint32_t CTL_EDIT_BOX_CAPS_TEXT = 47879;
constexpr uint32_t CTL_EDIT_BOX_DARK = 0xE0101010;

class ICtlEditBox {
public:
    virtual bool HasNoBackground() const = 0;
    virtual bool IsAutoComplete() const = 0;
    virtual uint32_t GetColor() const = 0;
    virtual void SetColor(uint32_t color) = 0;

protected:
    ~ICtlEditBox() = default;
};

void CtlEditBoxProc(const FrameMsgHeader* hdr, void* in, void* out);
// The inner edit's game look (the draw hook) over the engine's edit, and
// over the auto-complete edit.
void CtlEditBoxDrawHookProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlEditBoxAutoCompleteProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlEditBoxTextWindowProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlEditBoxPopupProc(const FrameMsgHeader* hdr, void* in, void* out);
// The game's input-method windows.
void CtlGameImeCandProc(const FrameMsgHeader* hdr, void* in, void* out);
// The reading window (the edit's child 2): the engine's window on the dark
// backdrop of the box's windows.
void CtlEditBoxImeCandWindowProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlImeCandNextProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlImeCandPrevProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlImeCandItemProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlImeCandTextProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlImeCandPageProc(const FrameMsgHeader* hdr, void* in, void* out);

ICtlEditBox* CtlEditBoxGet(uint32_t frameId);
uint32_t CtlEditBoxGetEdit(uint32_t frameId);
// The indicator's image-list cell for an input language and conversion
// mode; -1 draws nothing.
int32_t CtlEditBoxImeCell(uint32_t language, uint32_t conversionMode);
// The box's background opacity now.
float CtlEditBoxOpacity(uint32_t frameId);

// The gallery's builder.
uint32_t CtlEditBoxBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, const char16_t* text);
