/*
 * Builds the views of one add-on from its parsed description and carries out the operations handed
 * in by view key. Load fills m_views, and the key operations then find a view through ViewById,
 * check its kind and call it. Dialogs are opened, closed and toggled here, while widgets have
 * their own toggle and are the only views that receive the area and the updates. Views report back
 * through the two Notify methods, which put the add-on's name in front of the view's id and pass
 * the key to the context, if there is one.
 */
#include "Vara/Ui/Services/WebUi/WuAddOn.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Ui/Services/WebUi/WuView.h"

namespace Ui {

CWebUiAddOn::CWebUiAddOn(const char16_t* name, IWebUiHost* host, uint32_t fromDisk, CWebUiContext* context)
    : m_name(name ? name : u""), m_host(host), m_fromDisk(fromDisk), m_context(context) {}

CWebUiAddOn::~CWebUiAddOn() {
    // Each view was given a pointer to this add-on, so the views go first, while the add-on's
    // members still exist.
    for (unsigned i = m_views.Count(); i > 0; --i)
        delete m_views[i - 1];
    m_views.Clear();
}

// Only a missing or empty "views" array fails the load. A bad entry is logged and skipped, so of
// three entries with one unknown type two views remain, and the result is true even when no entry
// was usable.
bool CWebUiAddOn::Load(const TwWebObject* root) {
    ASSERTMSG(root, "root");
    TRef<TwWebArray> views;
    if (!root->GetArray(u"views", &views)) {
        LogPrintf(LOG_DEBUG, u"Addons must have an array named 'views'");
        return false;
    }
    if (!views->Count()) {
        LogPrintf(LOG_DEBUG, u"Addons must have at least one view object");
        return false;
    }
    for (TwWebValue* entry : *views) {
        if (!entry->IsObject()) {
            LogPrintf(LOG_ERROR, u"Views must be specified as objects");
            continue;
        }
        const TRef<TwWebObject> config = entry->GetObject();
        const char16_t* type = nullptr;
        if (!config->GetStringPtr(u"type", &type) || !type) {
            LogPrintf(LOG_ERROR, u"View object must specify a type string.");
            continue;
        }
        CWebUiView* view = nullptr;
        switch (WebUiViewTypeFromName(type)) {
        case WEB_UI_VIEW_WIDGET: view = new CWebUiWidgetView(this); break;
        case WEB_UI_VIEW_DIALOG: view = new CWebUiDialogView(this); break;
        case WEB_UI_VIEW_EMBEDDED: view = new CWebUiEmbeddedView(this); break;
        default:
            LogPrintf(LOG_ERROR, u"View type \"%s\" in the \"%s\" addon is unknown", type, m_name.Str());
            continue;
        }
        if (!view->Load(config.Get())) {
            delete view;
            continue;
        }
        // The check runs before the view joins m_views, otherwise it would find itself. Of two
        // views with the same id the first stays; views without an id are not compared.
        if (const char16_t* id = view->GetId(); id && ViewById(id)) {
            LogPrintf(LOG_ERROR, u"More than one view in the \"%s\" addon have the id \"%s\"; ids must be unique.",
                      m_name.Str(), id);
            delete view;
            continue;
        }
        m_views.Add(view);
    }
    return true;
}

CWebUiView* CWebUiAddOn::ViewById(const char16_t* id) const {
    if (!id)
        return nullptr;
    for (CWebUiView* view : m_views)
        if (view->GetId() && StrCmpI(view->GetId(), id) == 0)
            return view;
    return nullptr;
}

void CWebUiAddOn::SetArea(const WebUiRect& area) {
    // Kept as well as handed out, so that Area() can answer later.
    m_area = area;
    for (CWebUiView* view : m_views)
        if (view->GetType() == WEB_UI_VIEW_WIDGET)
            static_cast<CWebUiWidgetView*>(view)->Place(area);
}

void CWebUiAddOn::UpdateWidgets() {
    for (CWebUiView* view : m_views)
        if (view->GetType() == WEB_UI_VIEW_WIDGET)
            static_cast<CWebUiWidgetView*>(view)->Update();
}

bool CWebUiAddOn::IsViewOpen(const WebUiViewKey& key) {
    CWebUiView* view = ViewById(key.ViewId());
    return view && view->IsOpen();
}

IWebUiView* CWebUiAddOn::FindView(const WebUiViewKey& key) { return ViewById(key.ViewId()); }

namespace {

// Null for a missing view and for one that is no dialog, so callers need a single test before the
// cast pointer is used.
CWebUiDialogView* AsDialog(CWebUiView* view) {
    return view && view->GetType() == WEB_UI_VIEW_DIALOG ? static_cast<CWebUiDialogView*>(view) : nullptr;
}

}  // namespace

bool CWebUiAddOn::CloseView(const WebUiViewKey& key) {
    CWebUiDialogView* dialog = AsDialog(ViewById(key.ViewId()));
    if (!dialog || !dialog->IsOpen())
        return false;
    dialog->Close();
    return true;
}

bool CWebUiAddOn::OpenView(const WebUiViewKey& key) { return OpenViewWithParams(key, WebUiParams()); }

// An open dialog is left as it is: the new parameters are dropped and the result is false.
bool CWebUiAddOn::OpenViewWithParams(const WebUiViewKey& key, const WebUiParams& params) {
    CWebUiDialogView* dialog = AsDialog(ViewById(key.ViewId()));
    if (!dialog || dialog->IsOpen())
        return false;
    dialog->Open(params);
    return true;
}

bool CWebUiAddOn::ToggleView(const WebUiViewKey& key) {
    CWebUiDialogView* dialog = AsDialog(ViewById(key.ViewId()));
    if (!dialog)
        return false;
    dialog->Toggle();
    return true;
}

bool CWebUiAddOn::ToggleWidget(const WebUiViewKey& key) {
    CWebUiView* view = ViewById(key.ViewId());
    if (!view || view->GetType() != WEB_UI_VIEW_WIDGET)
        return false;
    static_cast<CWebUiWidgetView*>(view)->Toggle();
    return true;
}

void CWebUiAddOn::NotifyViewOpened(const CWebUiView* view) {
    if (m_context)
        m_context->NotifyViewOpened(WebUiViewKey(m_name.Str(), view->GetId()));
}

void CWebUiAddOn::NotifyViewClosed(const CWebUiView* view) {
    if (m_context)
        m_context->NotifyViewClosed(WebUiViewKey(m_name.Str(), view->GetId()));
}

}  // namespace Ui
