/*
 * Lets the player browse to an installation folder in a window of fixed size, one page of 12
 * subfolders at a time. The constructor builds the controls and looks for a folder to start from;
 * after that OnCommand turns button and row clicks into changes of state. Show loads a folder (its
 * path, the proposed location, its sorted subfolders) and ShowRows writes that state into the
 * controls, so paging needs ShowRows alone. Row r stands for subfolder m_first + r both when drawn
 * and when clicked. The outcome is left in m_accepted and m_location.
 */
#include "Engine/Install/InFolderPicker.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Install/InFolder.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"

namespace {

constexpr int32_t PICKER_WIDTH = 520;
constexpr int32_t PICKER_HEIGHT = 420;
// The rows reach from 96 down to 96 + 12 * 22 = 360, inside the window height of 420. A change to
// the row count or height has to keep that sum below PICKER_HEIGHT.
constexpr int32_t ROW_TOP = 96;
constexpr int32_t ROW_HEIGHT = 22;
constexpr uint32_t FACE = 0xFFF0F0F0;
constexpr uint32_t INK = 0xFF000000;
constexpr uint32_t LINK = 0xFF0645AD;
constexpr uint32_t LINK_HOVER = 0xFF3366CC;

// A dialog label: the install string without its '&' mark.
void Label(unsigned index, TString<char>* out) {
    TString<char> text;
    text.AssignToUtf8(TStrView<char16_t>(InstallGetString(index)));
    out->Clear();
    // Going byte by byte is sound in UTF-8, because the byte of '&' never occurs inside a longer
    // character. A doubled "&&" loses both marks.
    for (const char* p = text.Str(); *p; ++p) {
        if (*p != '&')
            out->AppendChar(*p);
    }
}

// Collects the names for one FileFindFiles call. Only the last part of each path is kept;
// OnCommand joins it to m_folder again when a row is clicked.
class CSubfolders : public IFileFindNotify {
public:
    void FileFound(unsigned kind, uint32_t, uint32_t, uint32_t, uint32_t, const char16_t* path) override {
        if ((kind & FILE_KIND_FOLDER) && !(kind & FILE_KIND_HIDDEN))
            m_names.New().Assign(PathGetFileNamePtr(path));
    }
    TArray<TString<char16_t>> m_names;
};

void SetText(DialogControl* control, const char16_t* text) {
    TString<char> utf8;
    utf8.AssignToUtf8(TStrView<char16_t>(text));
    // The size passed includes the terminating zero, so an empty text is sent as 1 byte.
    control->SetData(utf8.Str(), utf8.Length() + 1);
}

}  // namespace

// The controls have to exist before Show is called at the end, since ShowRows writes into
// m_locationText, m_folderText and m_rows.
CInFolderPicker::CInFolderPicker(const char16_t* initial, uint32_t parent)
    : DialogDialog("", PICKER_WIDTH, PICKER_HEIGHT, true, false, parent) {
    TString<char> title, location, folders, ok, cancel;
    title.AssignToUtf8(TStrView<char16_t>(InstallGetString(INSTALL_STRING_PICKER_TITLE)));
    SetTitle(title.Str());
    Label(2, &location);
    Label(3, &folders);
    Label(INSTALL_STRING_OK, &ok);
    Label(INSTALL_STRING_CANCEL, &cancel);
    const int category = MemCategoryGetInstall();
    AddControls({
        MemNew<DialogFill>(category, WinRect{0, 0, PICKER_WIDTH, PICKER_HEIGHT}, FACE),
        MemNew<DialogText>(category, WinRect{12, 8, 400, 28}, INK, 0u, location.Str()),
        MemNew<DialogFrame>(category, WinRect{10, 28, 402, 52}, 0xFF808080),
        MemNew<DialogText>(category, WinRect{16, 30, 398, 50}, INK, DIALOG_TEXT_VCENTER, ""),
        MemNew<DialogText>(category, WinRect{12, 58, 400, 76}, INK, 0u, folders.Str()),
        MemNew<DialogText>(category, WinRect{12, 76, 400, 94}, 0xFF404040, 0u, ""),
        MemNew<DialogButton>(category, IN_PICKER_OK, WinRect{414, 10, 510, 38}, DIALOG_FLAG_DEFAULT, FACE, INK, ok.Str()),
        MemNew<DialogButton>(category, IN_PICKER_CANCEL, WinRect{414, 44, 510, 72}, 0u, FACE, INK, cancel.Str()),
        MemNew<DialogButton>(category, IN_PICKER_UP, WinRect{414, 96, 510, 124}, 0u, FACE, INK, ".."),
        MemNew<DialogButton>(category, IN_PICKER_PREVIOUS, WinRect{414, 340, 458, 368}, 0u, FACE, INK, "<"),
        MemNew<DialogButton>(category, IN_PICKER_NEXT, WinRect{466, 340, 510, 368}, 0u, FACE, INK, ">"),
    });
    // 3 and 5 are positions in the list above, counted from 0: the two texts created empty.
    // Inserting or moving a control there means changing these numbers.
    m_locationText = GetControl(3);
    m_folderText = GetControl(5);
    for (unsigned row = 0; row < IN_PICKER_ROWS; ++row) {
        const int32_t top = ROW_TOP + static_cast<int32_t>(row) * ROW_HEIGHT;
        // Row 0 gets command id 10 and row 11 gets 21, clear of the button ids 1 to 5.
        m_rows[row] = MemNew<DialogLink>(category, IN_PICKER_FIRST_ROW + row, WinRect{20, top, 400, top + ROW_HEIGHT},
                                         LINK, LINK_HOVER, DIALOG_TEXT_VCENTER, "");
        AddControls({m_rows[row]});
    }
    m_location.Assign(initial);
    // The nearest folder that exists is shown.
    char16_t folder[IN_PATH_CHARS];
    StrCopy(folder, initial, IN_PATH_CHARS);
    // Climbs one parent at a time: for "/home/a/Games/X" without a "Games" folder it tries
    // "/home/a/Games", then stops at "/home/a". A parent equal to its folder ends the climb, which
    // would otherwise never finish.
    while (folder[0] && !FileIsDirectory(folder)) {
        char16_t parentFolder[IN_PATH_CHARS];
        InGetFolder(folder, IN_PATH_CHARS, parentFolder);
        if (StrCmp(parentFolder, folder) == 0)
            break;
        StrCopy(folder, parentFolder, IN_PATH_CHARS);
    }
    // Passing true keeps initial as the location, though the folder shown may lie several levels
    // above it.
    Show(FileIsDirectory(folder) ? folder : u"/", true);
}

void CInFolderPicker::Show(const char16_t* folder, bool keepLocation) {
    m_folder.Assign(folder);
    // Stepping into or out of a folder replaces the location, so a path given at the start lasts
    // only until the first such step.
    if (!keepLocation) {
        char16_t location[IN_PATH_CHARS];
        InJoin(folder, InstallGetString(INSTALL_STRING_DEFAULT_FOLDER), IN_PATH_CHARS, location);
        m_location.Assign(location);
    }
    char16_t pattern[IN_PATH_CHARS];
    InJoin(folder, u"*", IN_PATH_CHARS, pattern);
    CSubfolders found;
    FileFindFiles(pattern, FILE_FIND_FOLDERS, &found);
    // Sorted without regard to case, so "apps" comes before "Games".
    std::sort(found.m_names.begin(), found.m_names.end(),
              [](const TString<char16_t>& a, const TString<char16_t>& b) { return StrCmpI(a.Str(), b.Str()) < 0; });
    m_subfolders = static_cast<TArray<TString<char16_t>>&&>(found.m_names);
    // A page offset from the previous folder could lie past the end of the new list.
    m_first = 0;
    ShowRows();
}

void CInFolderPicker::ShowRows() {
    SetText(m_locationText, m_location.Str());
    SetText(m_folderText, m_folder.Str());
    // Rows past the end are blanked, or they would keep names from the page before. With 30
    // subfolders and m_first 24, rows 0 to 5 show 24 to 29 and rows 6 to 11 are empty.
    for (unsigned row = 0; row < IN_PICKER_ROWS; ++row) {
        const unsigned index = m_first + row;
        SetText(m_rows[row], index < m_subfolders.Count() ? m_subfolders[index].Str() : u"");
    }
    SetRepaint();
}

void CInFolderPicker::OnCommand(uint32_t id) {
    if (id == IN_PICKER_OK) {
        // Validation works on a copy because it rewrites the path as a full one; m_location takes
        // the result only on success. On failure the dialog stays open with its state unchanged.
        char16_t path[IN_PATH_CHARS];
        StrCopy(path, m_location.Str(), IN_PATH_CHARS);
        if (InFolderValidate(GetWindowId(), IN_PATH_CHARS, path)) {
            m_location.Assign(path);
            m_accepted = true;
            SetDone();
        }
    } else if (id == IN_PICKER_CANCEL) {
        // m_accepted stays false, which tells a cancel from an accepted folder.
        SetDone();
    } else if (id == IN_PICKER_UP) {
        char16_t parentFolder[IN_PATH_CHARS];
        InGetFolder(m_folder.Str(), IN_PATH_CHARS, parentFolder);
        // At the top there is no other parent to go to, and the click does nothing.
        if (parentFolder[0] && StrCmp(parentFolder, m_folder.Str()) != 0)
            Show(parentFolder, false);
    } else if (id == IN_PICKER_PREVIOUS) {
        // m_first is unsigned, so the comparison comes before the subtraction to keep it from
        // wrapping below 0.
        m_first = m_first >= IN_PICKER_ROWS ? m_first - IN_PICKER_ROWS : 0;
        ShowRows();
    } else if (id == IN_PICKER_NEXT) {
        // Moves on only if the next page has at least one entry: with 30 subfolders it goes 0, 12,
        // 24 and stays there, as 36 is past the end.
        if (m_first + IN_PICKER_ROWS < m_subfolders.Count())
            m_first += IN_PICKER_ROWS;
        ShowRows();
    } else if (id >= IN_PICKER_FIRST_ROW && id < IN_PICKER_FIRST_ROW + IN_PICKER_ROWS) {
        // With m_first 12, id 13 is row 3 and so subfolder 15. Blank rows give an index past the
        // end and are ignored.
        const unsigned index = m_first + (id - IN_PICKER_FIRST_ROW);
        if (index < m_subfolders.Count()) {
            // The path is built in a local buffer because Show replaces both m_folder and
            // m_subfolders, the sources of its two parts.
            char16_t child[IN_PATH_CHARS];
            if (InJoin(m_folder.Str(), m_subfolders[index].Str(), IN_PATH_CHARS, child))
                Show(child, false);
        }
    }
}
