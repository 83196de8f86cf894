/*
 * Serves a web page's calls to open and control dialogs. Bind hands the binder static handlers
 * with the module as their user pointer; a handler checks its arguments through a reader, rejects
 * the promise on bad input, and only then acts. Dialogs made by DoCreate are kept in m_dialogs as
 * pairs of id and pointer: calls from the page look them up by id, notifications from a dialog by
 * pointer. Where this module destroys a dialog itself, it unregisters first, so its own teardown
 * does not come back as a notification. Prompts and stack splits go on to the host, which settles
 * their promises.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleDialog.h"

#include <functional>

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuView.h"

namespace Ui {

namespace {

constexpr const char16_t* DEFAULT_TITLE = u"Web dialog";

// The cast is right only because Bind passes this as a WuModuleDialog pointer. The class has two
// bases, so a pointer to one of them stored as void* could come back with the wrong address.
WuModuleDialog* DialogSelf(void* user) { return static_cast<WuModuleDialog*>(user); }

// A null error means the caller does not want the text, as in ReadOptionalSize.
void SetError(TString<char16_t>* error, const char16_t* text) {
    if (error)
        error->Assign(text);
}

// The range test is written as a negation so that NaN, which fails both comparisons, is refused
// too; casting it or an out-of-range value to uint32_t would be undefined. Fractions are cut off:
// 640.9 reads as 640. On failure *out is left alone.
bool ReadUnsigned(const TwWebObject* object, const char16_t* key, uint32_t* out) {
    double d = 0;
    if (!object->GetDouble(key, &d) || !(d >= 0 && d <= 4294967295.0))
        return false;
    *out = static_cast<uint32_t>(d);
    return true;
}

// {x, y} or {width, height}.
bool ReadSizePair(const TwWebValue* value, uint32_t* w, uint32_t* h, TString<char16_t>* error) {
    if (!value || !value->IsObject()) {
        SetError(error, u"Invalid type; expected object");
        return false;
    }
    const TRef<TwWebObject> size = value->GetObject();
    uint32_t a = 0, b = 0;
    // x/y wins when both pairs are complete. A lone x may already have filled a, but the second
    // pair overwrites it before use. The results go through a and b so that w and h change only
    // when a whole pair was read.
    if ((ReadUnsigned(size.Get(), u"x", &a) && ReadUnsigned(size.Get(), u"y", &b)) ||
        (ReadUnsigned(size.Get(), u"width", &a) && ReadUnsigned(size.Get(), u"height", &b))) {
        *w = a;
        *h = b;
        return true;
    }
    SetError(error, u"Missing x/y or width/height property pairs");
    return false;
}

// When the key is absent or its value malformed, w and h keep what the caller had in them, here
// the defaults of WebUiDialogDesc.
void ReadOptionalSize(const TwWebObject* object, const char16_t* key, uint32_t* w, uint32_t* h) {
    TRef<TwWebValue> value;
    if (object->Get(key, &value))
        ReadSizePair(value.Get(), w, h, nullptr);  // a malformed size is left out
}

// The length test comes first so that a text shorter than the prefix cannot match.
bool StartsWithNoCase(const char16_t* text, const char16_t* prefix) {
    const unsigned n = StrLen(prefix);
    return StrLen(text) >= n && StrCmpI(text, prefix, n) == 0;
}

}  // namespace

// Only the web UI's own pages open in a dialog: an add-on's page or an
// archive file, by its coui:// address. Any other scheme (file:, http:,
// javascript:, data:) and an address that climbs out of its folder are
// refused.
bool WebUiDialogAddressAllowed(const char16_t* url) {
    if (!url || !StartsWithNoCase(url, u"coui://"))
        return false;
    const char16_t* rest = url + 7;
    const bool addOn = StartsWithNoCase(rest, u"addon/"), file = StartsWithNoCase(rest, u"file/");
    if (!addOn && !file)
        return false;
    const char16_t* path = rest + (addOn ? 6 : 5);
    if (!*path || *path == u'/' || *path == u'?')
        return false;
    // A file address has to start with a digit, the beginning of its id.
    if (file && !(*path >= u'0' && *path <= u'9'))
        return false;
    // The scan ends at the first '?', so a colon or backslash inside the query does not refuse an
    // address.
    for (const char16_t* p = path; *p && *p != u'?'; ++p) {
        if (*p < 0x20 || *p == u'\\' || *p == u':')
            return false;
        const bool segmentStart = p == path || p[-1] == u'/';
        // Only a whole ".." segment counts: a/../b and a/.. are refused, while a/..b passes. The
        // p[2] test is reached only when p[0] and p[1] are dots, so it cannot read past the
        // terminator.
        if (segmentStart && p[0] == u'.' && p[1] == u'.' && (p[2] == 0 || p[2] == u'/' || p[2] == u'?'))
            return false;
    }
    return true;
}

// Takes a plain address string or an object with a url and optional settings. On failure out may
// be partly filled, and tabs are appended to it, so callers pass a fresh desc and drop it on
// false, as DoCreate does.
bool WebUiReadDialogDesc(const TwWebValue* value, WebUiDialogDesc* out, TString<char16_t>* error) {
    TString<char16_t> url;
    TRef<TwWebObject> object;
    if (value && value->IsString()) {
        value->GetString(&url);
    } else if (value && value->IsObject()) {
        object = value->GetObject();
        if (!object->GetString(u"url", &url)) {
            SetError(error, u"Invalid or missing url; expected string");
            return false;
        }
    } else {
        SetError(error, u"Invalid or missing url; expected string");
        return false;
    }
    if (!WebUiDialogAddressAllowed(url.Str())) {
        SetError(error, u"Invalid url; only coui:// pages open in a dialog");
        return false;
    }
    out->path.SetFromUrl(url.Str());
    out->title.Assign(DEFAULT_TITLE);
    out->resizable = 0;
    // No object means the page passed a plain string: the default title and a fixed size stand,
    // and there are no further settings to read.
    if (!object)
        return true;
    TString<char16_t> title;
    if (object->GetString(u"title", &title))
        out->title = title;
    ReadOptionalSize(object.Get(), u"size", &out->width, &out->height);
    ReadOptionalSize(object.Get(), u"minSize", &out->minWidth, &out->minHeight);
    ReadOptionalSize(object.Get(), u"maxSize", &out->maxWidth, &out->maxHeight);
    bool flag = false;
    if (object->GetBool(u"resizable", &flag))
        out->resizable = flag ? 1 : 0;
    TRef<TwWebValue> icon;
    if (object->Get(u"icon", &icon))
        WebUiReadPath(icon.Get(), &out->icon);
    TRef<TwWebArray> tabs;
    if (object->GetArray(u"tabs", &tabs)) {
        for (TwWebValue* entry : *tabs) {
            // One bad entry fails the whole call, even if tabs before it were already added.
            if (!entry->IsObject()) {
                SetError(error, u"Tab data must be an object.");
                return false;
            }
            const TRef<TwWebObject> t = entry->GetObject();
            WebUiDialogTab tab;
            t->GetString(u"name", &tab.name);
            TRef<TwWebValue> tabIcon;
            // A missing, unreadable or invalid icon falls back to the default instead of failing
            // the tab. The order matters: tabIcon is read only after Get has filled it.
            if (!t->Get(u"icon", &tabIcon) || !WebUiReadPath(tabIcon.Get(), &tab.icon) || !tab.icon.IsValid())
                tab.icon.SetFileId(WEB_UI_TAB_ICON_DEFAULT);
            out->tabs.Add(std::move(tab));
        }
    }
    return true;
}

// A plain string is the body alone and asks for the default accept button. An object must carry
// both body and accept, since defaultAccept is then false; cancel is optional and stays empty when
// absent.
bool WebUiReadPromptRecord(const TwWebValue* value, WebUiPromptRecord* out, TString<char16_t>* error) {
    if (value && value->IsString()) {
        value->GetString(&out->body);
        out->defaultAccept = true;
        return true;
    }
    if (!value || !value->IsObject()) {
        SetError(error, u"Expected string or object");
        return false;
    }
    const TRef<TwWebObject> object = value->GetObject();
    for (const auto& [key, target] : {std::pair{u"body", &out->body}, std::pair{u"accept", &out->accept}}) {
        if (!object->GetString(key, target)) {
            TString<char16_t> text;
            text.Printf(u"No value with name '%s'", key);
            SetError(error, text.Str());
            return false;
        }
    }
    object->GetString(u"cancel", &out->cancel);
    out->defaultAccept = false;
    return true;
}

// A number n stands for the range 1 to n; an object gives max and, if it likes, min and start.
// *out is written only on success.
bool WebUiReadStackSplit(const TwWebValue* value, WebUiStackSplitRecord* out, TString<char16_t>* error) {
    auto whole = [](double d, uint32_t* n) {
        if (!(d >= 0 && d <= 4294967295.0))
            return false;
        *n = static_cast<uint32_t>(d);
        return true;
    };
    if (value && value->IsNumber()) {
        uint32_t n = 0;
        // The test for n < 1 comes after truncation, so 0.5 becomes 0 and is refused. With n = 10
        // the record is 1, 10 and a start of 10 / 2 + 1 = 6, the same as an object with only max:
        // 10 gives.
        if (!whole(value->GetDouble(), &n) || n < 1) {
            SetError(error, u"'min' must be less than 'max'");
            return false;
        }
        *out = WebUiStackSplitRecord{1, n, n / 2 + 1};
        return true;
    }
    if (!value || !value->IsObject()) {
        SetError(error, u"Expected number or object");
        return false;
    }
    const TRef<TwWebObject> object = value->GetObject();
    double d = 0;
    uint32_t max = 0, min = 1;
    if (!object->GetDouble(u"max", &d) || !whole(d, &max)) {
        SetError(error, u"Must have at least a 'max' field.");
        return false;
    }
    // An absent min leaves the default of 1; one that is present but out of range is an error.
    if (object->GetDouble(u"min", &d) && !whole(d, &min)) {
        SetError(error, u"'min' must be less than 'max'");
        return false;
    }
    // Equal ends pass: min 5 and max 5 give a start of 5.
    if (max < min) {
        SetError(error, u"'min' must be less than 'max'");
        return false;
    }
    // The start defaults to the middle, rounded up: for 5 to 8 it is (4 >> 1) + 5 = 7.
    uint32_t start = ((max - min + 1) >> 1) + min;
    // Clamping happens on the double, before the cast, so a negative or huge start cannot
    // overflow: 50 in a range of 3 to 9 becomes 9. NaN would pass through clamp unchanged, so
    // values that are not finite are skipped and the middle stands.
    if (object->GetDouble(u"start", &d) && std::isfinite(d))
        start = static_cast<uint32_t>(std::clamp(d, static_cast<double>(min), static_cast<double>(max)));
    *out = WebUiStackSplitRecord{min, max, start};
    return true;
}

bool WebUiReadNativeDialog(const TwWebValue* value, uint32_t* out, TString<char16_t>* error) {
    if (!value || value->IsNull()) {
        *out = WEB_UI_NATIVE_DEFAULT;
        return true;
    }
    if (value->IsString()) {
        static constexpr struct {
            const char16_t* name;
            uint32_t id;
        } NAMES[] = {{u"UpSell", WEB_UI_NATIVE_UPSELL},
                     {u"EconRestrict", WEB_UI_NATIVE_ECON_RESTRICT},
                     {u"Commerce", WEB_UI_NATIVE_COMMERCE}};
        for (const auto& name : NAMES)
            if (StrCmp(value->GetStringPtr(), name.name) == 0) {
                *out = name.id;
                return true;
            }
        SetError(error, u"Value error; unsupported dialog.");
        return false;
    }
    if (value->IsNumber()) {
        const double d = value->GetDouble();
        // Whole numbers from 0 up to the default id pass, including ids that have no name in the
        // table above. DoShowNative still rejects the call if the dialog manager does not take the
        // id.
        if (!(d >= 0 && d <= WEB_UI_NATIVE_DEFAULT) || d != std::floor(d)) {
            SetError(error, u"Value error; unsupported dialog.");
            return false;
        }
        *out = static_cast<uint32_t>(d);
        return true;
    }
    SetError(error, u"Type error; expected string");
    return false;
}

// ---- the module ----

WuModuleDialog::~WuModuleDialog() { DestroyAll(); }

// The binder keeps this as a raw user pointer for the handlers. A second Bind without an Unbind
// between them trips the assertion.
void WuModuleDialog::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    binder->BindPromise(u"create", DoCreate, this);
    binder->BindPromise(u"destroy", DoDestroy, this);
    binder->BindPromise(u"hide", DoHide, this);
    binder->BindPromise(u"show", DoShow, this);
    binder->BindPromise(u"toggle", DoToggle, this);
    binder->BindPromise(u"showPrompt", DoShowPrompt, this);
    binder->BindPromise(u"showStackSplit", DoShowStackSplit, this);
    binder->BindPromise(u"showNative", DoShowNative, this);
    binder->BindPromise(u"toggleNative", DoShowNative, this);
}

// The binder is cleared first, so anything a dialog reports while it is being destroyed raises no
// event on a page that is letting go.
void WuModuleDialog::Unbind(TwWebBinder*) {
    m_binder = nullptr;
    DestroyAll();
}

void WuModuleDialog::DestroyAll() {
    // The list is moved out before anything is destroyed, so code that runs during the teardown
    // finds m_dialogs empty and cannot disturb this loop. It also makes a second call harmless:
    // the destructor after Unbind has nothing left to do.
    TArray<Entry> dialogs = std::move(m_dialogs);
    m_dialogs.Clear();
    ScnDialogManager* manager = ScnDialogManagerGetCommand();
    for (const Entry& entry : dialogs) {
        // Without this, destroying the dialog could call OnDialogDestroyed back on this module.
        entry.dialog->UnregisterNotify(this);
        if (manager)
            manager->DestroyDynamicDialog(entry.id);
        else
            FrameDestroyIfValid(FrameGetParent(entry.dialog->m_frameId));
    }
}

uint32_t WuModuleDialog::DialogFrame(uint32_t id) const {
    const int index = Find(id);
    return index < 0 ? 0 : FrameGetParent(m_dialogs[index].dialog->m_frameId);
}

// The index, or -1 for an unknown id, holds only until m_dialogs next changes.
int WuModuleDialog::Find(uint32_t id) const {
    for (unsigned i = 0; i < m_dialogs.Count(); ++i)
        if (m_dialogs[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Compares pointers without following them, so it may be asked about a dialog that has since been
// destroyed; ChangeShown relies on this.
int WuModuleDialog::FindDialog(const CWebUiDialog* dialog) const {
    for (unsigned i = 0; i < m_dialogs.Count(); ++i)
        if (m_dialogs[i].dialog == dialog)
            return static_cast<int>(i);
    return -1;
}

// The page gets [id], or [id, tab] for a tab change. A dialog that is not in the list, or a module
// without a binder, raises nothing.
void WuModuleDialog::Raise(const char16_t* event, const CWebUiDialog* dialog, const uint32_t* tab) {
    const int index = FindDialog(dialog);
    if (index < 0 || !m_binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertDouble(m_dialogs[index].id, 0);
    if (tab)
        args->InsertDouble(*tab, 1);
    m_binder->TriggerEvent(event, args.Get());
}

void WuModuleDialog::OnDialogDestroyed(CWebUiDialog* dialog) {
    const int index = FindDialog(dialog);
    if (index < 0)
        return;
    dialog->UnregisterNotify(this);
    // The id is saved and the entry removed before the page hears "closed", so a listener that
    // calls back with this id is told it is invalid and never reaches the dead dialog. Raise
    // cannot send this event, as it looks the dialog up in the list.
    const uint32_t id = m_dialogs[index].id;
    m_dialogs.RemoveAt(static_cast<unsigned>(index));
    if (!m_binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertDouble(id, 0);
    m_binder->TriggerEvent(u"closed", args.Get());
}

void WuModuleDialog::DoCreate(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleDialog* self = DialogSelf(user);
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    WebUiDialogDesc desc;
    TString<char16_t> error;
    if (!WebUiReadDialogDesc(args->Get(0).Get(), &desc, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // hidden is not part of the desc, so it is read here from the same argument. value cannot be
    // null, because the reader above refuses null.
    bool hidden = false;
    if (const TRef<TwWebValue> value = args->Get(0); value->IsObject())
        value->GetObject()->GetBool(u"hidden", &hidden);
    ScnDialogManager* manager = ScnDialogManagerGetCommand();
    const uint32_t styles = desc.resizable ? WEB_UI_DIALOG_STYLES_RESIZABLE : WEB_UI_DIALOG_STYLES;
    // Id 0 means failure. The manager gets a pointer to the local desc, so nothing may hold on to
    // it after this function returns.
    const uint32_t id = manager ? manager->CreateDynamicDialog(ScnDynamicDialog{styles, WebUiDialogProc, &desc}) : 0;
    CWebUiDialog* dialog = id ? WebUiDialogGet(manager->GetDynamicDialogPage(id)) : nullptr;
    if (!dialog) {
        // A window was made but has no web dialog page; it is taken down again, since no entry
        // would be left to destroy it later.
        if (id)
            manager->DestroyDynamicDialog(id);
        promise->RejectText(u"could not create dialog");
        return;
    }
    if (hidden)
        manager->HideDynamicDialog(id);
    // Registering after the optional hide keeps the page from hearing "hidden" for a state it
    // asked for itself.
    dialog->RegisterNotify(self);
    self->m_dialogs.Add(Entry{id, dialog});
    promise->Resolve(TwWebNewNumber(id).Get());
}

// On false the promise is already rejected, so callers just return. On true the index is valid and
// the manager exists, which lets callers use ScnDialogManagerGetCommand() without a test of their
// own.
bool WuModuleDialog::ReadDialog(WuModuleDialog* self, TwWebArray* args, IWebPromise* promise, int* index) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return false;
    const TRef<TwWebValue> value = args->Get(0);
    if (!value || !value->IsNumber()) {
        WebUiRejectParam(promise, 0, u"Expected number type");
        return false;
    }
    // Ids must be whole: 3.5 is refused, not cut down to dialog 3. The range test guards the cast
    // and keeps NaN out.
    const double d = value->GetDouble();
    *index = d >= 0 && d <= 4294967295.0 && d == std::floor(d) ? self->Find(static_cast<uint32_t>(d)) : -1;
    if (*index < 0 || !ScnDialogManagerGetCommand()) {
        promise->RejectText(u"Invalid dialog id");
        return false;
    }
    return true;
}

void WuModuleDialog::DoDestroy(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleDialog* self = DialogSelf(user);
    int index = -1;
    if (!ReadDialog(self, args, promise, &index))
        return;
    // The entry is copied because RemoveAt ends the one in the list. Unregistering before the
    // destroy means the page gets no "closed" event for a dialog it destroyed itself; the resolved
    // promise tells it.
    const Entry entry = self->m_dialogs[index];
    self->m_dialogs.RemoveAt(static_cast<unsigned>(index));
    entry.dialog->UnregisterNotify(self);
    ScnDialogManagerGetCommand()->DestroyDynamicDialog(entry.id);
    promise->Resolve(nullptr);
}

void WuModuleDialog::DoHide(void* user, TwWebArray* args, IWebPromise* promise) {
    ChangeShown(user, args, promise, &ScnDialogManager::HideDynamicDialog);
}

void WuModuleDialog::DoShow(void* user, TwWebArray* args, IWebPromise* promise) {
    ChangeShown(user, args, promise, &ScnDialogManager::ShowDynamicDialog);
}

void WuModuleDialog::DoToggle(void* user, TwWebArray* args, IWebPromise* promise) {
    ChangeShown(user, args, promise, &ScnDialogManager::ToggleDynamicDialog);
}

// Shared body of hide, show and toggle, which differ only in the manager method passed as change.
// Listeners are told only if the window's state really changed: hiding a hidden dialog raises no
// event, yet the promise still resolves.
void WuModuleDialog::ChangeShown(void* user, TwWebArray* args, IWebPromise* promise, ShownChange change) {
    WuModuleDialog* self = DialogSelf(user);
    int index = -1;
    if (!ReadDialog(self, args, promise, &index))
        return;
    // Copied, not referenced, because the entry may leave m_dialogs while change runs.
    const Entry entry = self->m_dialogs[index];
    const uint32_t window = FrameGetParent(entry.dialog->m_frameId);
    const bool before = window && FrameIsShown(window);
    (ScnDialogManagerGetCommand()->*change)(entry.id);
    // The page hears the change before the call settles; the dialog may
    // have gone with a listener's answer.
    if (window && FrameIsValid(window) && self->FindDialog(entry.dialog) >= 0 && FrameIsShown(window) != before)
        entry.dialog->NotifyShown(!before);
    promise->Resolve(nullptr);
}

// A prompt or a stack split: read, then handed to the frame, which settles
// the promise once the player answers.
template <class Record>
void WuModuleDialog::AskHost(void* user, TwWebArray* args, IWebPromise* promise,
                             bool (*read)(const TwWebValue*, Record*, TString<char16_t>*),
                             void (IWebUiDialogHost::*show)(const Record&, IWebPromise*)) {
    WuModuleDialog* self = DialogSelf(user);
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    // The argument is read before the host is looked at, so a malformed one is reported as such
    // even when there is no host. The record lives on this stack frame, so a host that needs it
    // after returning must copy it.
    Record record;
    TString<char16_t> error;
    if (!read(args->Get(0).Get(), &record, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // Null when the module was made without a host or after Detach.
    IWebUiDialogHost* host = self->m_host;
    if (!host) {
        promise->RejectText(u"No prompt here");
        return;
    }
    // From here the promise is the host's to settle; this function must not resolve or reject it
    // as well.
    std::invoke(show, host, record, promise);
}

void WuModuleDialog::DoShowPrompt(void* user, TwWebArray* args, IWebPromise* promise) {
    AskHost<WebUiPromptRecord>(user, args, promise, WebUiReadPromptRecord, &IWebUiDialogHost::ShowPrompt);
}

void WuModuleDialog::DoShowStackSplit(void* user, TwWebArray* args, IWebPromise* promise) {
    AskHost<WebUiStackSplitRecord>(user, args, promise, WebUiReadStackSplit, &IWebUiDialogHost::ShowStackSplit);
}

// Uses no module state: a game dialog opened this way is not in m_dialogs, so Unbind does not
// close it.
void WuModuleDialog::DoShowNative(void*, TwWebArray* args, IWebPromise* promise) {
    const unsigned count = args ? args->Count() : 0;
    if (count < 1 || count > 2) {
        // Called for its rejection: the expected count is picked so that it cannot match, 1 for no
        // arguments and 2 for three or more.
        WebUiCheckArgCount(args, count < 1 ? 1 : 2, promise);
        return;
    }
    uint32_t dialog = 0;
    TString<char16_t> error;
    if (!WebUiReadNativeDialog(args->Get(0).Get(), &dialog, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // Stays false when the second argument is absent, not an object or has no boolean delay; none
    // of these is an error.
    bool delay = false;
    if (count == 2) {
        const TRef<TwWebValue> options = args->Get(1);
        if (options && options->IsObject())
            options->GetObject()->GetBool(u"delay", &delay);
    }
    CDialogManager* manager = DialogManagerGet();
    if (!manager || !manager->QueueRequest(dialog, delay)) {
        promise->RejectText(u"The specified dialog is unsupported");
        return;
    }
    // Resolves as soon as the manager has taken the request, without waiting for the player to
    // answer the dialog.
    promise->Resolve(nullptr);
}

}  // namespace Ui
