#pragma once
// A view: one page of an add-on and where it appears. A widget is placed by
// the web UI on the UI root in the scenes it names; a dialog opens as a game
// dialog through the scene's dialog manager; an embedded view is shown
// inside another panel that asks for it by key. Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Ui/Services/WebUi/WuDialog.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Services/WebUi/WuPath.h"

namespace Ui {

enum EViewType : uint32_t {
    WEB_UI_VIEW_WIDGET = 0,
    WEB_UI_VIEW_DIALOG = 1,
    WEB_UI_VIEW_EMBEDDED = 2,
    WEB_UI_VIEW_TYPES = 3,
};
// The kind named by a description's "type" (case ignored), or
// WEB_UI_VIEW_TYPES.
uint32_t WebUiViewTypeFromName(const char16_t* name);

class IWebUiView {
public:
    virtual const char16_t* GetId() const = 0;
    virtual void GetSize(uint32_t* width, uint32_t* height) const = 0;
    virtual CWebUiPath GetPath() const = 0;

protected:
    ~IWebUiView() = default;
};

class CWebUiAddOn;

class CWebUiView : public IWebUiView {
public:
    explicit CWebUiView(CWebUiAddOn* addOn);
    virtual ~CWebUiView() = default;
    CWebUiView(const CWebUiView&) = delete;
    CWebUiView& operator=(const CWebUiView&) = delete;

    virtual bool Load(const TwWebObject* config);
    virtual uint32_t GetType() const = 0;
    virtual bool IsOpen() const = 0;

    const char16_t* GetId() const override { return m_id.Count() ? m_id.Str() : nullptr; }
    void GetSize(uint32_t* width, uint32_t* height) const override {
        *width = m_width;
        *height = m_height;
    }
    CWebUiPath GetPath() const override { return m_path; }
    bool HasWidth() const { return m_sizeFlags & 1; }
    bool HasHeight() const { return m_sizeFlags & 2; }
    CWebUiAddOn* AddOn() const { return m_addOn; }

protected:
    CWebUiAddOn* m_addOn;
    CWebUiPath m_path;
    TString<char16_t> m_id;
    uint32_t m_sizeFlags = 0;
    uint32_t m_width = 0, m_height = 0;
};

class CWebUiWidgetView final : public CWebUiView {
public:
    explicit CWebUiWidgetView(CWebUiAddOn* addOn) : CWebUiView(addOn) {}
    ~CWebUiWidgetView() override;
    bool Load(const TwWebObject* config) override;
    uint32_t GetType() const override { return WEB_UI_VIEW_WIDGET; }
    bool IsOpen() const override;

    bool ShouldShow() const;
    void Update();
    void Toggle();
    void Place(const WebUiRect& area);
    // The span of the widget in an area (y upward).
    WebUiRect PlaceIn(const WebUiRect& area) const;
    uint32_t Frame() const;

private:
    void Show();
    void Hide();

    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    uint32_t m_offsetFlags = 0;  // 2 left, 4 top, 8 right, 16 bottom
    TArray<uint32_t> m_scenes;
    uint32_t m_parentFrameId = 0;
    uint32_t m_frameCode = 0xFFFFFFFFu;
    bool m_waiting = false;
};

class CWebUiDialogView final : public CWebUiView, public IWebUiDialogNotify {
public:
    explicit CWebUiDialogView(CWebUiAddOn* addOn) : CWebUiView(addOn) {}
    ~CWebUiDialogView() override;
    bool Load(const TwWebObject* config) override;
    uint32_t GetType() const override { return WEB_UI_VIEW_DIALOG; }
    bool IsOpen() const override { return m_dialogId != 0; }

    void Open(const WebUiParams& params);
    void Close();
    void Toggle();
    const WebUiDialogDesc& Desc() const { return m_desc; }
    uint32_t DialogId() const { return m_dialogId; }

    void OnDialogDestroyed(CWebUiDialog* dialog) override;
    void OnTabChanged(CWebUiDialog* dialog, uint32_t tab) override;

private:
    WebUiDialogDesc m_desc;
    CWebUiDialog* m_dialog = nullptr;
    uint32_t m_dialogId = 0;
};

class CWebUiEmbeddedView final : public CWebUiView {
public:
    explicit CWebUiEmbeddedView(CWebUiAddOn* addOn) : CWebUiView(addOn) {}
    bool Load(const TwWebObject* config) override;
    uint32_t GetType() const override { return WEB_UI_VIEW_EMBEDDED; }
    bool IsOpen() const override { return false; }
};

// A path a page gives: a string (address or relative path) or an archive
// file id; false for anything else.
bool WebUiReadPath(const TwWebValue* value, CWebUiPath* out);

// The names of the views a widget's "scenes" may list, by view id.
uint32_t WebUiSceneFromName(const char16_t* name);  // View::VIEWS when unknown

}  // namespace Ui
