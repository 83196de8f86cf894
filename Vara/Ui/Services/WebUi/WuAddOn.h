#pragma once
// One loaded add-on: its name, the views its "addon.json" describes (kept
// in description order, and by id ignoring case) and the view operations
// the web UI context hands it by key.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"

namespace Ui {

class CWebUiView;

class CWebUiAddOn {
public:
    CWebUiAddOn(const char16_t* name, IWebUiHost* host, uint32_t fromDisk, CWebUiContext* context);
    ~CWebUiAddOn();
    CWebUiAddOn(const CWebUiAddOn&) = delete;
    CWebUiAddOn& operator=(const CWebUiAddOn&) = delete;

    // False when the description has no usable "views" array.
    bool Load(const TwWebObject* root);
    void SetArea(const WebUiRect& area);
    void UpdateWidgets();

    bool IsViewOpen(const WebUiViewKey& key);
    IWebUiView* FindView(const WebUiViewKey& key);
    bool CloseView(const WebUiViewKey& key);
    bool OpenView(const WebUiViewKey& key);
    bool OpenViewWithParams(const WebUiViewKey& key, const WebUiParams& params);
    bool ToggleView(const WebUiViewKey& key);
    bool ToggleWidget(const WebUiViewKey& key);

    void NotifyViewOpened(const CWebUiView* view);
    void NotifyViewClosed(const CWebUiView* view);

    const char16_t* Name() const { return m_name.Str(); }
    IWebUiHost* Host() const { return m_host; }
    bool FromDisk() const { return m_fromDisk != 0; }
    const WebUiRect& Area() const { return m_area; }
    unsigned ViewCount() const { return m_views.Count(); }
    CWebUiView* ViewAt(unsigned index) const { return m_views[index]; }
    CWebUiView* ViewById(const char16_t* id) const;

private:
    TString<char16_t> m_name;
    WebUiRect m_area;
    TArray<CWebUiView*> m_views{64};
    IWebUiHost* m_host;
    uint32_t m_fromDisk;
    CWebUiContext* m_context;
};

}  // namespace Ui
