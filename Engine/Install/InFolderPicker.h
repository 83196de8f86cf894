#pragma once
// The installation-folder picker drawn by the program: the chosen location
// (the folder shown plus the default install subfolder), the shown folder's
// subfolders (hidden ones left out) to step into, its parent to step up to,
// and OK and Cancel. OK checks the location (InFolderValidate) and closes
// only when it is usable.

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Dialog/Dialog.h"

constexpr unsigned IN_PICKER_ROWS = 12;
// Command ids.
constexpr uint32_t IN_PICKER_OK = 1;
constexpr uint32_t IN_PICKER_CANCEL = 2;
constexpr uint32_t IN_PICKER_UP = 3;
constexpr uint32_t IN_PICKER_PREVIOUS = 4;
constexpr uint32_t IN_PICKER_NEXT = 5;
constexpr uint32_t IN_PICKER_FIRST_ROW = 10;

class CInFolderPicker : public DialogDialog {
public:
    // Shows the nearest existing folder of initial (the location is initial itself).
    CInFolderPicker(const char16_t* initial, uint32_t parent);

    // The location OK would take: the shown folder + install string 1.
    const char16_t* GetLocation() const { return m_location.Str(); }
    const char16_t* GetShownFolder() const { return m_folder.Str(); }
    // The subfolder names on the rows now (tests).
    const TArray<TString<char16_t>>& GetSubfolders() const { return m_subfolders; }
    unsigned GetFirstRow() const { return m_first; }
    bool IsAccepted() const { return m_accepted; }

    void OnCommand(uint32_t id) override;

private:
    void Show(const char16_t* folder, bool keepLocation);
    void ShowRows();

    DialogControl* m_locationText = nullptr;
    DialogControl* m_folderText = nullptr;
    DialogControl* m_rows[IN_PICKER_ROWS] = {};
    TString<char16_t> m_folder;
    TString<char16_t> m_location;
    TArray<TString<char16_t>> m_subfolders;
    unsigned m_first = 0;
    bool m_accepted = false;
};
