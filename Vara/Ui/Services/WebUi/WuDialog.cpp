/*
 * Runs the content frame of a dialog whose inside is a web page. OnCreate makes a child web frame
 * from a WebUiDialogDesc, and Configure dresses the parent window when that is a CtlDialog. The
 * parent later asks for its size through OnMsgEx, which applies the limits Configure stored. Close
 * and destroy notices from the web frame act on the window or on this frame, while show, hide, tab
 * and destroy events go to the listeners in m_notifier.
 */
#include "Vara/Ui/Services/WebUi/WuDialog.h"

#include <algorithm>

#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"

namespace Ui {

namespace {

// The file a valid path names, else empty.
TString<char16_t> DialogFileOf(const CWebUiPath& path) {
    TString<char16_t> file;
    if (path.IsValid())
        path.GetFilePath(&file);
    return file;
}

}  // namespace

// The output is cleared first, so a description without a path gives an empty address and its
// parameters are dropped.
void WebUiDialogUrl(const WebUiDialogDesc& desc, TString<char16_t>* url) {
    url->Clear();
    if (desc.path.IsEmpty())
        return;
    desc.path.GetUrl(url);
    WebUiAppendQuery(desc.params, url);
}

// The description is used only during this call. The address and params are locals passed by
// pointer, so they must stay in scope until FrameCreate returns.
void CWebUiDialog::OnCreate(void* createParam) {
    const auto* desc = static_cast<const WebUiDialogDesc*>(createParam);
    ASSERTMSG(desc, "msg.createParam != NULL");
    if (!desc)
        return;
    TString<char16_t> url;
    WebUiDialogUrl(*desc, &url);
    WebUiFrameParams params(desc->addOn.Str(), desc->viewId.Str(), url.Count() ? url.Str() : u"", desc->width,
                            desc->height);
    FrameCreate(m_frameId, 0, CHILD_WEB_UI_FRAME, WebUiFrameProc, &params);
    Configure(*desc);
    FrameSetMouseInput(m_frameId, 0x31F);
}

// Listeners need not unregister here, because the list is cleared once all have been told.
void CWebUiDialog::OnDestroy() {
    TArray<IWebUiDialogNotify*> listeners = m_notifier;
    for (IWebUiDialogNotify* notify : listeners)
        notify->OnDialogDestroyed(this);
    m_notifier.Clear();
}

// The dialog's natural size is that of its page within the space offered. Without a web frame the
// record keeps the size it came with.
void CWebUiDialog::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t web = GetWebFrame();
    if (web)
        *record->nativeSize = FrameMeasureOrZero(web, Coord2f{record->maxWidth, record->maxHeight});
}

void CWebUiDialog::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t web = GetWebFrame())
        FrameSetRect(web, record->content);
}

void CWebUiDialog::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    switch (msgId) {
    case FRAME_MSG_DRAG_OVER:
        if (out)
            *static_cast<uint32_t*>(out) = 1;
        break;
    case FRAME_MSG_NOTIFY: {
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // Only notices from the web frame count; those of other children are left unhandled.
        if (!record || record->childCode != CHILD_WEB_UI_FRAME)
            break;
        if (record->notifyId == WEB_UI_FRAME_NOTIFY_CLOSE) {
            record->handled = 1;
            // A close request from the page closes the parent window, not just this content frame.
            FrameClose(FrameGetParent(m_frameId));
        } else if (record->notifyId == WEB_UI_FRAME_NOTIFY_DESTROYING) {
            // Without its page the content has nothing to show, so it goes together with the web
            // frame.
            FrameDestroy(m_frameId);
        }
        break;
    }
    // The message's input pointer serves as a flag here: non-null means shown, null means hidden.
    case FRAME_MSG_SHOW: NotifyShown(in != nullptr); break;
    default: break;
    }
}

void CWebUiDialog::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED && in) {
        const uint32_t tab = *static_cast<const uint32_t*>(in);
        TArray<IWebUiDialogNotify*> listeners = m_notifier;
        for (IWebUiDialogNotify* notify : listeners)
            notify->OnTabChanged(this, tab);
    } else if (hdr->msgId == CTL_DIALOG_PAGE_MEASURE && out) {
        auto* size = static_cast<float*>(out);
        // The size is read and written in place. With limits of 200 and 800, a width of 1000
        // becomes 800, 150 becomes 200 and 500 stays.
        size[0] = std::clamp(size[0], m_minSize[0], m_maxSize[0]);
        size[1] = std::clamp(size[1], m_minSize[1], m_maxSize[1]);
    }
}

// Under a parent of another class nothing is applied, and the size limits keep their earlier
// values too.
void CWebUiDialog::Configure(const WebUiDialogDesc& desc) {
    const uint32_t window = FrameGetParent(m_frameId);
    if (!window || !FrameHasClass(window, CtlDialogProc))
        return;
    // Each of the three art settings uses the description's file if its path is valid, and
    // otherwise a fixed number through the matching setter.
    const TString<char16_t> background = DialogFileOf(desc.background);
    if (background.Count())
        CtlDialogSetBackgroundBaseFile(window, background.Str());
    else
        CtlDialogSetBackgroundBase(window, 5);
    const TString<char16_t> mask = DialogFileOf(desc.maskBottom);
    if (mask.Count())
        CtlDialogSetBackgroundMaskFile(window, mask.Str());
    else
        CtlDialogSetBackgroundMask(window, 1);
    const TString<char16_t> mask2 = DialogFileOf(desc.maskRight);
    if (mask2.Count())
        CtlDialogSetBackgroundMask2File(window, mask2.Str());
    else
        CtlDialogSetBackgroundMask2(window, 2);
    TArray<char16_t> coded;
    CtlDialogSetTitle(window, WebUiMakeCodedText(desc.title.Count() ? desc.title.Str() : u"", &coded));
    const TString<char16_t> icon = DialogFileOf(desc.icon);
    CtlDialogSetCornerIconFile(window, icon.Count() ? icon.Str() : u"");
    CtlDialogSetContentMargins(window, Rect2f{desc.left, desc.bottom, desc.right, desc.top});
    // The title bar's art only as a whole set.
    TString<char16_t> bar[4];
    // With three valid files out of four, allBar ends false and the title art is not touched.
    bool allBar = true;
    for (unsigned i = 0; i < 4; ++i) {
        bar[i] = DialogFileOf(desc.titleBar[i]);
        allBar = allBar && bar[i].Count();
    }
    if (allBar)
        CtlDialogSetTitleArt(window, CtlDialogTitleArt{{bar[0].Str(), bar[1].Str(), bar[2].Str(), bar[3].Str()}});
    for (unsigned i = 0; i < desc.tabs.Count(); ++i) {
        const WebUiDialogTab& tab = desc.tabs[i];
        // Holds the characters that name.Data() points to, so it must outlive the CtlDialogAddTab
        // call.
        TArray<char16_t> name;
        WebUiMakeCodedText(tab.name.Count() ? tab.name.Str() : u"", &name);
        const TString<char16_t> file = DialogFileOf(tab.icon);
        CtlDialogAddTab(window, CtlDialogTabRecord{i, file.Count() ? file.Str() : nullptr, name.Data(), 0, 0});
    }
    // The minimum never drops below WEB_UI_DIALOG_MIN_SIDE, even when the description gives 0.
    m_minSize[0] = static_cast<float>(std::max(desc.minWidth, WEB_UI_DIALOG_MIN_SIDE));
    m_minSize[1] = static_cast<float>(std::max(desc.minHeight, WEB_UI_DIALOG_MIN_SIDE));
    m_maxSize[0] = static_cast<float>(desc.maxWidth);
    m_maxSize[1] = static_cast<float>(desc.maxHeight);
}

// Works on a copy because a listener may unregister while being told.
void CWebUiDialog::NotifyShown(bool shown) {
    TArray<IWebUiDialogNotify*> listeners = m_notifier;
    for (IWebUiDialogNotify* notify : listeners)
        shown ? notify->OnDialogShown(this) : notify->OnDialogHidden(this);
}

// Looked up by child code on each call, so no id of a destroyed web frame is kept; callers check
// for zero.
uint32_t CWebUiDialog::GetWebFrame() const { return FrameGetChild(m_frameId, CHILD_WEB_UI_FRAME); }

// A second registration of the same listener is ignored, so removing the first match in
// UnregisterNotify is enough.
void CWebUiDialog::RegisterNotify(IWebUiDialogNotify* notify) {
    for (IWebUiDialogNotify* n : m_notifier)
        if (n == notify)
            return;
    m_notifier.Add(notify);
}

void CWebUiDialog::UnregisterNotify(IWebUiDialogNotify* notify) {
    for (unsigned i = 0; i < m_notifier.Count(); ++i)
        if (m_notifier[i] == notify) {
            m_notifier.RemoveAt(i);
            return;
        }
}

// Answers the class name query itself and leaves every other message to TCtlInstance. The
// function's address also identifies the class, as WebUiDialogGet relies on.
void WebUiDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<CWebUiDialog>::Proc(hdr, in, out);
}

// The class check must come before the cast, since the instance of any other frame class would be
// misread as a dialog. Zero or a foreign frame gives null.
CWebUiDialog* WebUiDialogGet(uint32_t contentFrame) {
    return contentFrame && FrameHasClass(contentFrame, WebUiDialogProc)
               ? static_cast<CWebUiDialog*>(FrameGetInstance(contentFrame))
               : nullptr;
}

}  // namespace Ui
