/*
 * Builds a dialog from a skin and turns its clicks and mouse events into actions. The constructor
 * copies each skin control into m_skin and adds the matching dialog control under an id tied to
 * its index. OnCommand turns that id back into a control name, and Notify picks the action by the
 * name. Notify only sets m_quit and m_startFailed; the run loop reads them through the getters and
 * ends the window. OnEvent keeps the events of a window drag for itself and gives the rest to
 * DialogDialog.
 */
#include "PreLauncher/PreLauncherFrame.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Input/Input.h"
#include "Services/Url/Url.h"

namespace {

// Control ids are the skin's index + 1 (0 is no command).
DialogControl* NewControl(const PreLauncherSkinControl& c, uint32_t id) {
    const int category = MemCategoryGetUIAssets();
    if (StrCmpI(c.className.Str(), "Fill") == 0)
        return MemNew<DialogFill>(category, c.rect, c.colour);
    if (StrCmpI(c.className.Str(), "Frame") == 0)
        return MemNew<DialogFrame>(category, c.rect, c.colour);
    if (StrCmpI(c.className.Str(), "Text") == 0)
        return MemNew<DialogText>(category, c.rect, c.textColour, c.format, c.text.Str());
    if (StrCmpI(c.className.Str(), "Link") == 0)
        return MemNew<DialogLink>(category, id, c.rect, c.colour, c.textColour, c.format, c.text.Str());
    if (StrCmpI(c.className.Str(), "Button") == 0)
        return MemNew<DialogButton>(category, id, c.rect, 0u, c.colour, c.textColour, c.text.Str());
    return nullptr;
}

}  // namespace

CPreLauncherFrame::CPreLauncherFrame(const PreLauncherSkin& skin)
    : DialogDialog(PRE_LAUNCHER_TITLE, skin.width, skin.height, true, false, 0) {
    m_page.Assign(skin.page.Str());
    for (const PreLauncherSkinControl& control : skin.controls) {
        PreLauncherSkinControl& copy = m_skin.New();
        copy = control;
        // New() has already grown m_skin, so Count() is this control's index + 1: the first gets
        // id 1, which OnCommand maps back to m_skin[0].
        AddControls({NewControl(control, m_skin.Count())});
    }
}

const PreLauncherSkinControl* CPreLauncherFrame::FindSkinControl(const char* name) const {
    for (const PreLauncherSkinControl& control : m_skin) {
        if (StrCmpI(control.name.Str(), name) == 0)
            return &control;
    }
    return nullptr;
}

void CPreLauncherFrame::Notify(const char* type, const char* controlName) {
    if (StrCmpI(type, PRE_LAUNCHER_NOTIFY_CLICK) != 0)
        return;
    if (StrCmpI(controlName, PRE_LAUNCHER_START_BUTTON) == 0) {
        // The pre-launcher ends whatever the start achieved.
        m_startFailed = !PreLauncherStartClient();
        m_quit = true;
    } else if (StrCmpI(controlName, PRE_LAUNCHER_CLOSE_BUTTON) == 0) {
        m_quit = true;
    } else if (StrCmpI(controlName, PRE_LAUNCHER_PAGE_CONTROL) == 0) {
        UrlOpenA(m_page.Str());
    }
}

void CPreLauncherFrame::OnCommand(uint32_t id) {
    // Id 0 must stop here, as id - 1 would wrap round to a huge index.
    if (id >= 1 && id <= m_skin.Count())
        Notify(PRE_LAUNCHER_NOTIFY_CLICK, m_skin[id - 1].name.Str());
}

bool CPreLauncherFrame::IsDragPoint(int32_t x, int32_t y) {
    const WinRect& area = PRE_LAUNCHER_DRAG_AREA;
    // With the area {0, 0, 700, 300}, x = 699 can drag and x = 700 cannot.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
        return false;
    // The hit control's position in the dialog is used as its index in m_skin, so both lists must
    // keep the same order.
    DialogControl* control = HitTest(x, y);
    if (!control)
        return false;
    // Class names compare exactly here: a "button" of the skin drags.
    for (unsigned i = 0; i < CountControls(); ++i) {
        if (GetControl(i) == control)
            return StrCmp(m_skin[i].className.Str(), PRE_LAUNCHER_BUTTON_CLASS) != 0;
    }
    return false;
}

void CPreLauncherFrame::OnEvent(const OsMsg* msg) {
    switch (msg->kind) {
        case OS_MSG_MOUSE_DOWN:
            if (msg->a == INPUT_BUTTON_LEFT && IsDragPoint(msg->x, msg->y)) {
                m_dragging = true;
                m_dragX = msg->x;
                m_dragY = msg->y;
                return;
            }
            break;
        case OS_MSG_MOUSE_MOVE:
            // The window follows the pointer: after the move the pointer
            // is back at the client point where the press began.
            if (m_dragging) {
                // The start point stays fixed during the drag. Pressed at (100, 50), a move to
                // (110, 45) shifts the window by (10, -5).
                MoveBy(msg->x - m_dragX, msg->y - m_dragY);
                return;
            }
            break;
        case OS_MSG_MOUSE_UP:
        // Losing the capture ends the drag too, or the window would go on following the pointer.
        case OS_MSG_CAPTURE_LOST:
            if (m_dragging) {
                m_dragging = false;
                return;
            }
            break;
        default:
            break;
    }
    DialogDialog::OnEvent(msg);
}
