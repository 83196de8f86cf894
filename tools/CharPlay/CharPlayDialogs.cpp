// vl2-charplay's dialog steps: the dialog manager's printing command and
// listener.

#include "tools/CharPlay/CharPlayDialogs.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Services/PromptManager/PromptOffers.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("dialog", format, args);
    va_end(args);
}

// The slots the game's contexts open and the dialog each shows, as the
// gameplay scene makes them: the pet dialog, the vote, the instance's
// boundary and kick dialogs, the loot window, the map queue's prompt and
// ready place, and the vendor.
struct SlotDialog {
    uint32_t slot, dialogId;
};
constexpr SlotDialog SLOT_DIALOGS[] = {{22, 7},  {37, 19}, {50, 35}, {51, 36}, {53, 38},
                                       {54, 40}, {71, 55}, {91, 73}, {92, 74}, {106, 85}};

class CPrintingCommand final : public IScnDialogCommand, public Ui::IDialogMgrNotify {
public:
    bool Open(uint32_t slot, const ScnDialogArgs& args) override {
        Print("command: open slot %u (%llu, %llu)", slot, static_cast<unsigned long long>(args.a),
              static_cast<unsigned long long>(args.b));
        for (const SlotDialog& entry : SLOT_DIALOGS)
            if (entry.slot == slot && !m_held[entry.dialogId]) {
                m_held[entry.dialogId] = true;
                Ui::DialogManagerGet()->HoldDialog(entry.dialogId);
            }
        return true;
    }
    void CloseDialog(uint32_t dialogId) override {
        Print("command: close dialog %u", dialogId);
        Gone(dialogId);
    }
    void ShowDialog(uint32_t dialogId, bool hidden) override {
        Print("command: %s dialog %u", hidden ? "hide" : "show", dialogId);
    }
    void DestroyDialog(uint32_t dialogId) override {
        Print("command: destroy dialog %u", dialogId);
        Gone(dialogId);
    }
    // The dialog's page goes (the player closed it, or its close finished).
    bool Gone(uint32_t dialogId) {
        if (dialogId >= Ui::DIALOGS || !m_held[dialogId])
            return false;
        m_held[dialogId] = false;
        Ui::DialogManagerGet()->ReleaseDialog(dialogId);
        return true;
    }
    void GoneAll() {
        for (uint32_t id = 0; id < Ui::DIALOGS; ++id)
            Gone(id);
    }

    void DialogOpened(uint32_t dialogId) override { Print("dialog %u opened", dialogId); }
    void DialogClosed(uint32_t dialogId) override { Print("dialog %u closed", dialogId); }
    void DialogRequested(uint32_t dialogId) override { Print("dialog %u requested", dialogId); }
    void DialogValueChanged(uint32_t valueId, int32_t value) override { Print("value %u = %d", valueId, value); }

    bool m_watching = false;

private:
    bool m_held[Ui::DIALOGS] = {};
};

CPrintingCommand s_command;

// The gameplay scene's prompt part: the question the prompt manager asks,
// printed; the game's quit, printed in place of ending the client.
bool s_prompting = false;
bool s_quit = false;

// The body's coded parameter as its units (a name is coded, not text).
std::string CodedUnits(TextCoded coded) {
    std::string units;
    for (const char16_t* unit = coded.words; unit && *unit; ++unit) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s%04x", units.empty() ? "" : " ", static_cast<unsigned>(*unit));
        units += hex;
    }
    return units.empty() ? "none" : units;
}

void PrintPrompt(const Ui::PromptDisplayRecord& record) {
    Print("prompt: kind %u, title %u, body %u, detail %s", record.kind, record.titleText, record.bodyText,
          CodedUnits(record.detail).c_str());
}

void PrintQuit() {
    Print("quit: the client ends");
    s_quit = true;
}

void StartPrompts() {
    if (s_prompting)
        return;
    s_prompting = true;
    Ui::PromptServices services;
    services.quit = PrintQuit;
    Ui::PromptLeaveFillServices(&services);
    Ui::PromptOffersFillServices(&services);
    Ui::PromptManagerGet()->SetServices(services);
    Ui::PromptManagerGet()->SetDisplay(PrintPrompt);
    (void)Ui::PromptOffersStart();
}

}  // namespace

bool CharPlayDialogsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    if (name == "dialogs-watch" && n.empty()) {
        // Play begins: the manager hears the game's contexts and the
        // controlled character's kennel.
        *ok = !s_command.m_watching && !manager->GetCommand();
        if (*ok) {
            s_command.m_watching = true;
            manager->AddNotify(&s_command);
            manager->SetCommand(&s_command);
            manager->EnterVara();
        }
    } else if (name == "dialogs-leave" && n.empty()) {
        *ok = s_command.m_watching;
        if (*ok)
            manager->LeaveVara();
    } else if (name == "dialogs-ready" && n.empty()) {
        // The view comes to play from the game's load, then the gameplay
        // scene's view is up.
        *ok = s_command.m_watching;
        if (*ok) {
            manager->ViewChanged(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
            manager->VaraReady();
        }
    } else if (name == "dialogs-prompts" && n.empty()) {
        // The gameplay scene's prompt part is up: the mission client's
        // offers are asked of the player.
        StartPrompts();
    } else if (name == "dialogs-quit" && n.empty()) {
        // Exit on the game menu.
        StartPrompts();
        s_quit = false;
        Ui::PromptManagerGet()->RequestQuit();
    } else if (name == "dialogs-answer" && n.size() == 1) {
        // The player answers the question shown.
        Ui::CPromptManager* prompts = Ui::PromptManagerGet();
        *ok = s_prompting && prompts->GetCurrentKind() != Ui::PROMPT_IDLE;
        if (*ok) {
            const uint32_t kind = prompts->GetCurrentKind();
            prompts->Answer(kind, n[0] != 0);
            if (kind <= Ui::PROMPT_LOG_OUT && !s_quit)
                Print("prompt answered no: the client stays");
            else if (kind > Ui::PROMPT_LOG_OUT)
                Print("prompt %u answered %s", kind, n[0] ? "yes" : "no");
        }
    } else if (name == "dialogs-answer-current" && n.size() == 1) {
        // The current offer's prompt is shown outside the manager's state.
        *ok = s_prompting;
        if (*ok) {
            Ui::PromptManagerGet()->Answer(Ui::PROMPT_PVP_NOTICE, n[0] != 0);
            Print("prompt %u answered %s", unsigned{Ui::PROMPT_PVP_NOTICE}, n[0] ? "yes" : "no");
        }
    } else if (name == "dialog-gone" && n.size() == 1) {
        *ok = s_command.Gone(n[0]);
    } else if (name == "dialogs" && n.empty()) {
        std::string open;
        for (uint32_t id = 0; id < Ui::DIALOGS; ++id)
            if (manager->IsDialogOpen(id))
                open += " " + std::to_string(id);
        Print("open:%s", open.empty() ? " none" : open.c_str());
    } else {
        return false;
    }
    return true;
}

void CharPlayDialogsStop() {
    if (s_prompting) {
        Ui::PromptOffersStop();
        Ui::PromptManagerGet()->SetDisplay(nullptr);
        Ui::PromptManagerGet()->SetServices(Ui::PromptServices{});
        s_prompting = false;
    }
    if (!s_command.m_watching)
        return;
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->LeaveVara();
    s_command.GoneAll();
    manager->SetCommand(nullptr);
    manager->RemoveNotify(&s_command);
    s_command.m_watching = false;
}
