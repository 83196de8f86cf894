#pragma once
// The interface's dialog manager: the one service through which the game
// opens, closes, toggles and asks about its top-level dialogs. It keeps the
// set of open dialogs (each open dialog's frame holds its id), thirteen
// dialog values the panels pass each other (tab or page to show), and its
// listeners; it hands opening and closing to the command handler that the
// scene dialog manager registers. The interface starts it with the game and
// stops it with the game. Client context thread only.

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Input/IbContext.h"

namespace Ui {

constexpr uint32_t DIALOGS = 94;
constexpr uint32_t DIALOG_VALUES = 13;
// The dialogs the manager settles through its listeners.
constexpr uint32_t DIALOG_OPTIONS = 62;
constexpr uint32_t DIALOG_REQUESTED_83 = 83;
// While this one is open no other dialog opens.
constexpr uint32_t DIALOG_BLOCKING = 88;
// The key command that asks for the options.
constexpr uint32_t DIALOG_ACTION_OPTIONS = 57;

struct IDialogMgrNotify {
    virtual void DialogOpened(uint32_t dialogId) { (void)dialogId; }
    virtual void DialogClosed(uint32_t dialogId) { (void)dialogId; }
    // The listener that owns the dialog is asked to open or close it.
    virtual void DialogRequested(uint32_t dialogId) { (void)dialogId; }
    virtual void DialogValueChanged(uint32_t valueId, int32_t value) { (void)valueId, (void)value; }

protected:
    ~IDialogMgrNotify() = default;
};

class CDialogManager final : private InputBinding::IContextNotify {
public:
    CDialogManager() = default;
    CDialogManager(const CDialogManager&) = delete;
    CDialogManager& operator=(const CDialogManager&) = delete;

    // With the interface's start-up and shutdown.
    void StartUp();
    void ShutDown();
    bool IsStarted() const { return m_started; }
    // Play starts and ends; leaving forgets the last entry value.
    void EnterVara() { m_flags |= FLAG_REGISTERED; }
    void LeaveVara();

    // Exactly one of the old and the new handler is null.
    void SetCommand(ScnDialogManager* command);
    ScnDialogManager* GetCommand() const { return m_command; }

    // An open dialog's frame holds its id from creation to destruction; one
    // bit per id, so the first release of an id clears it.
    void HoldDialog(uint32_t dialogId);
    void ReleaseDialog(uint32_t dialogId);
    bool IsDialogOpen(uint32_t dialogId) const;
    const uint8_t* GetOpenSet() const { return m_open; }

    // Opens through the handler's open operation (slot 14 to 113): nothing
    // without a handler or while the blocking dialog is open.
    bool Open(uint32_t slot, const ScnDialogArgs& args = {});
    void CloseDialog(uint32_t dialogId);
    // Hides or shows an open dialog's frame; a closed one is left alone.
    void CallIfOpen(uint32_t dialogId, bool hidden);
    void DestroyOpenDialog(uint32_t dialogId);
    // The key commands: close when open, else open; dialogs 62 and 83 are
    // asked of their listeners. False for a dialog without a toggle.
    bool Toggle(uint32_t dialogId);

    void SetDialogValue(uint32_t valueId, int32_t value);
    int32_t GetDialogValue(uint32_t valueId) const;
    void SetLastEntryValue(int32_t value) { m_lastEntry = value; }
    int32_t GetLastEntryValue() const { return m_lastEntry; }

    void AddNotify(IDialogMgrNotify* notify);
    void RemoveNotify(IDialogMgrNotify* notify) { m_notify.Remove(notify); }

    static constexpr uint32_t FLAG_REGISTERED = 0x1;

private:
    void OnActionActivate(uint32_t action) override;

    TTagList<IDialogMgrNotify> m_notify;
    uint8_t m_open[12] = {};
    uint32_t m_flags = 0;
    ScnDialogManager* m_command = nullptr;
    int32_t m_lastEntry = -1;
    int32_t m_values[DIALOG_VALUES] = {};
    bool m_started = false;
};

CDialogManager* DialogManagerGet();

}  // namespace Ui
