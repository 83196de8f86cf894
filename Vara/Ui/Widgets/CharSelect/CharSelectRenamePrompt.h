#pragma once
// The prompt that asks for a new name when a character must be renamed
// before it is played: a line of text, the name entry (checked as a
// character name as it is typed), Rename and Cancel. Rename is enabled
// while the name is valid (Enter in the box presses it) and sends the
// rename through the view; the login server's answer tells the parent 3
// (accepted, the data the new name) or shows its error and keeps the
// prompt open; Cancel tells 4. The create parameter is the character's
// current name. The name box takes the keyboard once the prompt's dialog
// stands.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/View/ViewTypes.h"

enum CharSelectRenamePromptChild : uint32_t {
    CHAR_SELECT_RENAME_TEXT = 0,
    CHAR_SELECT_RENAME_NAME = 1,
    CHAR_SELECT_RENAME_BUTTON = 2,
    CHAR_SELECT_RENAME_CANCEL = 3,
    CHAR_SELECT_RENAME_ERROR = 4,
};
// Character names, as the name entry checks them.
constexpr uint32_t CHAR_SELECT_RENAME_CREATOR_TYPE = 1;

// Where the prompt sends the rename and hears the answer (tests; null
// members: the view context's).
struct CharSelectRenameService {
    void (*rename)(const char16_t* oldName, const char16_t* newName);
    void (*listen)(View::IViewContextNotify* notify, bool add);
};
void CharSelectRenamePromptSetService(const CharSelectRenameService* service);

class CharSelectRenamePrompt final : public CCtlController,
                                     private Ui::INameCreatorHost,
                                     private View::CViewContextNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    const char16_t* OldName() const { return m_oldName; }
    // The name entry's text and whether it passes the rules.
    bool NameValid() const;
    void GetName(char16_t (&out)[NET_CHARACTER_NAME_CHARS]) const;
    void ApplyEnableRule();
    // The login server's answer (a NetRenameResult).
    void OnAccountReply(const void* reply) override;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t CreatorType() override { return CHAR_SELECT_RENAME_CREATOR_TYPE; }
    void TextChanged() override { ApplyEnableRule(); }
    void EnterPressed() override;
    Ui::CNameCreatorEntry* Entry() const;

    char16_t m_oldName[NET_CHARACTER_NAME_CHARS] = {};
    char16_t m_sent[NET_CHARACTER_NAME_CHARS] = {};
    char16_t m_newName[NET_CHARACTER_NAME_CHARS] = {};
    bool m_listening = false;
    bool m_focused = false;
};

void CharSelectRenamePromptProc(const FrameMsgHeader* hdr, void* in, void* out);
