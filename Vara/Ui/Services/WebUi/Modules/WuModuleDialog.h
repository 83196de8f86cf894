#pragma once
// "vl2/ui/dialog": a page opens further web dialogs (a game dialog window
// hosting its own page), shows, hides, toggles and destroys them and hears
// when they close, hide, show or change tab; it asks its frame for a prompt
// or a stack-split box, and opens one of the three game dialogs a page may
// ask for (commerce, economy restriction, upsell). Only the web UI's own
// pages (coui:// addresses) open in a dialog. Every dialog a page made goes
// when the page lets the module go.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Ui/Services/WebUi/WuDialog.h"

class ScnDialogManager;

namespace Ui {

struct WebUiPromptRecord {
    TString<char16_t> body, accept, cancel;
    // A plain body: the accept button shows the game's "OK".
    bool defaultAccept = false;
};

struct WebUiStackSplitRecord {
    uint32_t min = 1, max = 1, start = 1;
};

// The frame that hosts the page answers its prompts and stack splits: it
// settles the promise when the player answers.
class IWebUiDialogHost {
public:
    virtual void ShowPrompt(const WebUiPromptRecord& record, IWebPromise* promise) = 0;
    virtual void ShowStackSplit(const WebUiStackSplitRecord& record, IWebPromise* promise) = 0;

protected:
    ~IWebUiDialogHost() = default;
};

// The game dialogs a page may open, by name or id; null names the default.
constexpr uint32_t WEB_UI_NATIVE_COMMERCE = 6, WEB_UI_NATIVE_ECON_RESTRICT = 16, WEB_UI_NATIVE_UPSELL = 83,
                   WEB_UI_NATIVE_DEFAULT = 94;

// Only coui://addon/... and coui://file/<id>... addresses, none climbing out
// of its folder.
bool WebUiDialogAddressAllowed(const char16_t* url);

// The readers of the module's arguments: false with the error text.
bool WebUiReadDialogDesc(const TwWebValue* value, WebUiDialogDesc* out, TString<char16_t>* error);
bool WebUiReadPromptRecord(const TwWebValue* value, WebUiPromptRecord* out, TString<char16_t>* error);
bool WebUiReadStackSplit(const TwWebValue* value, WebUiStackSplitRecord* out, TString<char16_t>* error);
bool WebUiReadNativeDialog(const TwWebValue* value, uint32_t* out, TString<char16_t>* error);

class WuModuleDialog final : public IWebModule, private IWebUiDialogNotify {
public:
    // host may be null: prompts and stack splits are then refused.
    explicit WuModuleDialog(IWebUiDialogHost* host) : m_host(host) {}
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    unsigned DialogCount() const { return m_dialogs.Count(); }
    // The scene's child code of one of this module's dialogs (0 when none).
    uint32_t DialogFrame(uint32_t id) const;
    // The host goes while the page may still call (the browser ends later).
    void Detach() { m_host = nullptr; }

private:
    ~WuModuleDialog() override;
    struct Entry {
        uint32_t id;
        CWebUiDialog* dialog;
    };
    int Find(uint32_t id) const;
    int FindDialog(const CWebUiDialog* dialog) const;
    void DestroyAll();
    // Shows, hides or toggles one of the page's dialogs through the dialog
    // manager; its listeners hear the change.
    using ShownChange = void (ScnDialogManager::*)(uint32_t childCode);
    static void ChangeShown(void* user, TwWebArray* args, IWebPromise* promise, ShownChange change);
    template <class Record>
    static void AskHost(void* user, TwWebArray* args, IWebPromise* promise,
                        bool (*read)(const TwWebValue*, Record*, TString<char16_t>*),
                        void (IWebUiDialogHost::*show)(const Record&, IWebPromise*));
    void Raise(const char16_t* event, const CWebUiDialog* dialog, const uint32_t* tab = nullptr);
    // The dialog id of a page's argument, or rejected.
    static bool ReadDialog(WuModuleDialog* self, TwWebArray* args, IWebPromise* promise, int* index);

    // IWebUiDialogNotify
    void OnDialogDestroyed(CWebUiDialog* dialog) override;
    void OnDialogHidden(CWebUiDialog* dialog) override { Raise(u"hidden", dialog); }
    void OnDialogShown(CWebUiDialog* dialog) override { Raise(u"shown", dialog); }
    void OnTabChanged(CWebUiDialog* dialog, uint32_t tab) override { Raise(u"tabChanged", dialog, &tab); }

    static void DoCreate(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoDestroy(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoHide(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShow(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoToggle(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowPrompt(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowStackSplit(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowNative(void* user, TwWebArray* args, IWebPromise* promise);

    IWebUiDialogHost* m_host;
    TwWebBinder* m_binder = nullptr;
    TArray<Entry> m_dialogs;
};

}  // namespace Ui
