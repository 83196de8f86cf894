// The dialog manager: the open set, the dialog values, the listeners, the
// command handler and the key commands' toggles.

#include "Vara/Ui/Services/Dialog/DialogManager.h"

#include "Core/Basics/Assert.h"

namespace Ui {
namespace {

CDialogManager s_manager;

constexpr uint32_t DIALOG_INSTANCE_BOUNDARY = 35;
constexpr uint32_t DIALOG_INSTANCE_JOIN = 38;

// The key commands' dialogs and the open slot each calls when closed.
struct ToggleEntry {
    uint8_t dialogId;
    uint8_t slot;
};
constexpr uint8_t ASK_LISTENERS = 0;
constexpr ToggleEntry TOGGLES[] = {
    {0, 14},  {6, 21},  {9, 27},  {12, 31}, {13, 32}, {17, 35}, {18, 36},
    {25, 42}, {30, 45}, {31, 47}, {42, 55}, {49, 63}, {53, 69}, {56, 72},
    {DIALOG_OPTIONS, ASK_LISTENERS},  {67, 86}, {71, 89}, {DIALOG_REQUESTED_83, ASK_LISTENERS}, {89, 111},
};

}  // namespace

CDialogManager* DialogManagerGet() { return &s_manager; }

void CDialogManager::StartUp() {
    if (m_started)
        return;
    m_started = true;
    for (int32_t& value : m_values)
        value = 0;
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->AddNotify(this);
}

void CDialogManager::ShutDown() {
    if (!m_started)
        return;
    m_started = false;
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->RemoveNotify(this);
}

void CDialogManager::LeaveVara() {
    m_flags &= ~FLAG_REGISTERED;
    m_lastEntry = -1;
}

void CDialogManager::SetCommand(ScnDialogManager* command) {
    ASSERTMSG((m_command || command) && !(m_command && command), "(m_command || command) && !(m_command && command)");
    m_command = command;
}

bool CDialogManager::IsDialogOpen(uint32_t dialogId) const {
    return dialogId < DIALOGS && (m_open[dialogId / 8] >> (dialogId % 8) & 1) != 0;
}

void CDialogManager::HoldDialog(uint32_t dialogId) {
    ASSERTMSG(dialogId < DIALOGS, "dialog < DIALOGS");
    if (dialogId >= DIALOGS)
        return;
    m_open[dialogId / 8] |= static_cast<uint8_t>(1u << (dialogId % 8));
    m_notify.Notify(&IDialogMgrNotify::DialogOpened, dialogId);
    // The instance's boundary dialog gives way to its join dialog.
    if (dialogId == DIALOG_INSTANCE_JOIN && IsDialogOpen(DIALOG_INSTANCE_BOUNDARY))
        CloseDialog(DIALOG_INSTANCE_BOUNDARY);
}

void CDialogManager::ReleaseDialog(uint32_t dialogId) {
    ASSERTMSG(dialogId < DIALOGS, "dialog < DIALOGS");
    if (dialogId >= DIALOGS)
        return;
    m_open[dialogId / 8] &= static_cast<uint8_t>(~(1u << (dialogId % 8)));
    m_notify.Notify(&IDialogMgrNotify::DialogClosed, dialogId);
}

bool CDialogManager::Open(uint32_t slot, const ScnDialogArgs& args) {
    if (!m_command || IsDialogOpen(DIALOG_BLOCKING))
        return false;
    return m_command->Open(slot, args);
}

void CDialogManager::CloseDialog(uint32_t dialogId) {
    if (!IsDialogOpen(dialogId))
        return;
    if (dialogId == DIALOG_OPTIONS) {
        m_notify.Notify(&IDialogMgrNotify::DialogRequested, dialogId);
        return;
    }
    if (m_command)
        m_command->CloseDialog(dialogId);
}

void CDialogManager::CallIfOpen(uint32_t dialogId, bool hidden) {
    if (IsDialogOpen(dialogId) && m_command)
        m_command->ShowDialog(dialogId, hidden);
}

void CDialogManager::DestroyOpenDialog(uint32_t dialogId) {
    if (IsDialogOpen(dialogId) && m_command)
        m_command->DestroyDialog(dialogId);
}

bool CDialogManager::Toggle(uint32_t dialogId) {
    for (const ToggleEntry& entry : TOGGLES) {
        if (entry.dialogId != dialogId)
            continue;
        if (entry.slot == ASK_LISTENERS) {
            m_notify.Notify(&IDialogMgrNotify::DialogRequested, dialogId);
            return true;
        }
        if (IsDialogOpen(dialogId))
            CloseDialog(dialogId);
        else
            Open(entry.slot);
        return true;
    }
    return false;
}

void CDialogManager::SetDialogValue(uint32_t valueId, int32_t value) {
    if (valueId >= DIALOG_VALUES)
        return;
    m_values[valueId] = value;
    m_notify.Notify(&IDialogMgrNotify::DialogValueChanged, valueId, value);
}

int32_t CDialogManager::GetDialogValue(uint32_t valueId) const {
    return valueId < DIALOG_VALUES ? m_values[valueId] : 0;
}

void CDialogManager::AddNotify(IDialogMgrNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CDialogManager::OnActionActivate(uint32_t action) {
    if (action == DIALOG_ACTION_OPTIONS)
        Toggle(DIALOG_OPTIONS);
}

}  // namespace Ui
