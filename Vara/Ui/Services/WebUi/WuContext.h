#pragma once
// The web UI: the part of the interface written as HTML pages and shipped
// as add-ons. One context for the process loads the add-ons (from the
// archive's add-on list, file 590439, or from a folder on disk), keeps them
// by name, hands them the layout area and the UI root's frame services,
// opens, closes and toggles their views by key, and tells listeners when a
// dialog view opens or closes. It serves the coui:// files of the web UI's
// web context. Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"

namespace Ui {

constexpr uint32_t WEB_UI_ADDONS_FILE = 590439;

// What the UI root lends the web UI.
class IWebUiHost {
public:
    // The frame under which widget views make their frames.
    virtual uint32_t GetParentFrame() = 0;
    // A free child code of that frame for a new widget frame.
    virtual uint32_t AllocFrameCode() = 0;

protected:
    ~IWebUiHost() = default;
};

// One view of one add-on; either name may be null. Names compare ignoring
// ASCII case.
class WebUiViewKey {
public:
    WebUiViewKey() = default;
    WebUiViewKey(const char16_t* addOn, const char16_t* viewId);
    const char16_t* AddOn() const { return m_addOn.Count() ? m_addOn.Str() : nullptr; }
    const char16_t* ViewId() const { return m_viewId.Count() ? m_viewId.Str() : nullptr; }
    uint32_t Hash() const;
    bool IsSet() const { return Hash() != 0; }
    bool operator==(const WebUiViewKey& other) const;

private:
    TString<char16_t> m_addOn, m_viewId;
};

class IWebUiContextNotify {
public:
    virtual void OnViewOpened(const WebUiViewKey& key) { (void)key; }
    virtual void OnViewClosed(const WebUiViewKey& key) { (void)key; }
    virtual void OnContextDestroyed(class CWebUiContext* context) { (void)context; }

protected:
    ~IWebUiContextNotify() = default;
};

struct WebUiAddOnRecord {
    TString<char16_t> name;
    TString<char16_t> path;  // of its "addon.json"
    uint32_t fromDisk = 0;
};

class CWebUiAddOn;
class CWebUiReader;
class IWebUiView;

class CWebUiContext {
public:
    CWebUiContext();
    virtual ~CWebUiContext();
    CWebUiContext(const CWebUiContext&) = delete;
    CWebUiContext& operator=(const CWebUiContext&) = delete;

    virtual void Shutdown();
    virtual void Initialize(IWebUiHost* host);
    virtual void ReloadAddOns();
    virtual void SetArea(const WebUiRect& area);
    virtual bool IsViewOpen(const WebUiViewKey& key);
    virtual bool ToggleView(const WebUiViewKey& key);
    virtual bool OpenViewWithParams(const WebUiViewKey& key, const WebUiParams& params);
    virtual bool OpenView(const WebUiViewKey& key);
    virtual bool CloseView(const WebUiViewKey& key);
    virtual bool ToggleWidget(const WebUiViewKey& key);
    virtual void RegisterNotify(IWebUiContextNotify* notify);
    virtual bool UnregisterNotify(IWebUiContextNotify* notify);
    // The folder of disk add-ons; empty: the add-ons come from the archive.
    virtual const char16_t* GetAddOnsDirectory();
    virtual bool HasAddOn(const char16_t* name);
    virtual bool HasView(const WebUiViewKey& key);
    virtual IWebUiView* FindView(const WebUiViewKey& key);

    // The listeners of the add-ons' dialog views.
    void NotifyViewOpened(const WebUiViewKey& key);
    void NotifyViewClosed(const WebUiViewKey& key);

    // Every loaded add-on shows or hides its anonymous widgets for the
    // current scene.
    void UpdateWidgets();
    IWebUiHost* Host() const { return m_host; }
    const WebUiRect& Area() const { return m_area; }
    unsigned AddOnCount() const { return m_addOns.Count(); }
    CWebUiAddOn* AddOnAt(unsigned index) const { return m_addOns[index]; }
    CWebUiAddOn* FindAddOn(const char16_t* name) const;

    // Tests and tools: a folder of disk add-ons in place of the archive's.
    void SetAddOnsDirectory(const char16_t* directory);
    // Loads one add-on; the file layer's error, or 6 for an unusable one.
    uint32_t LoadAddOn(const WebUiAddOnRecord& record);

private:
    void Unload();
    void LoadFromArchive();
    void LoadFromDirectory();
    void Store(CWebUiAddOn* addOn);

    WebUiRect m_area;
    TArray<CWebUiAddOn*> m_addOns;
    CWebUiReader* m_reader = nullptr;
    IWebUiHost* m_host = nullptr;
    TArray<IWebUiContextNotify*> m_notifier;
    TString<char16_t> m_directory;
    bool m_holdsWebContext = false;
};

CWebUiContext* WebUiContextGet();
// GetAddOnsDirectory into a buffer of WEB_UI_PATH_CHARS (260) characters.
void WebUiGetAddOnsDirectory(char16_t* buffer);

// The environment names of "addons.json" that apply to this build: one of
// the comma-separated parts is "live" or "Live-China-v4" (case ignored) or
// exactly "*".
bool WebUiEnvironmentApplies(const char16_t* names);

}  // namespace Ui
