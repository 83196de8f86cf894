#pragma once
// The confirmation of a character's deletion: the player types the
// character's name, and only the exact name (case and all) enables the
// delete button. It tells its parent 3 (confirmed, the data the name) or
// 4 (cancelled); Enter in the box presses delete, Escape cancel. The
// create parameter is the character's name. The box takes the keyboard
// once the prompt's dialog stands (a modal dialog clears the focus as it
// opens).

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Net/NetCli.h"

enum CharSelectDeletePromptChild : uint32_t {
    CHAR_SELECT_DELETE_TEXT = 0,
    CHAR_SELECT_DELETE_EDIT = 1,
    CHAR_SELECT_DELETE_BUTTON = 2,
    CHAR_SELECT_DELETE_CANCEL = 3,
};
constexpr uint32_t CHAR_SELECT_PROMPT_CONFIRMED = 3, CHAR_SELECT_PROMPT_CANCELLED = 4;

class CharSelectDeletePrompt final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    const char16_t* Name() const { return m_name; }
    void ApplyEnableRule();

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void FocusEdit();

    char16_t m_name[NET_CHARACTER_NAME_CHARS] = {};
    bool m_focused = false;
};

void CharSelectDeletePromptProc(const FrameMsgHeader* hdr, void* in, void* out);
