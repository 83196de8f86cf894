#pragma once
// The vocabulary of the client's top-level view: the view ids with their
// text names and groups, the game-wide frame broadcasts the view sends, the
// network error record they carry, and the view's listener interface.

#include <cstdint>

#include "Services/Msg/MsgConn.h"

namespace View {

enum ViewId : uint32_t {
    VIEW_CHAR_CREATE = 0,
    VIEW_CHAR_CREATE_CINEMA = 1,
    VIEW_CHAR_CREATE_CINEMA_LOAD = 2,
    VIEW_CHAR_CREATE_LOAD = 3,
    VIEW_CHAR_SELECT = 4,
    VIEW_CHAR_SELECT_LOAD = 5,
    VIEW_CINEMA_PREVIEW = 6,
    VIEW_CINEMA_PREVIEW_LOAD = 7,
    VIEW_DISCONNECT_ERROR = 8,
    VIEW_EDITOR = 9,
    VIEW_VARA_CINEMA_STORY = 10,
    VIEW_VARA_CINEMA_STORY_LOAD = 11,
    VIEW_VARA_LEAVE = 12,
    VIEW_VARA_LOAD = 13,
    VIEW_VARA_MAP_CINEMATIC = 14,
    VIEW_VARA_TELEPORT_LOAD = 15,
    VIEW_GAMEPLAY = 16,
    VIEW_LOGIN = 17,
    // The count, and the absence of a view.
    VIEWS = 18,
};

// The renderer the world view selects when a view is entered.
enum ViewRendererGroup : uint32_t { VIEW_RENDERER_NONE = 0, VIEW_RENDERER_CINEMA = 1, VIEW_RENDERER_GAME = 2 };

struct ViewInfo {
    const char16_t* textName;
    bool loadView;
    ViewRendererGroup renderer;
};

inline constexpr ViewInfo VIEW_INFO[VIEWS] = {
    {u"char_create", false, VIEW_RENDERER_CINEMA},
    {u"char_create_cinema", false, VIEW_RENDERER_CINEMA},
    {u"char_create_cinema_load", true, VIEW_RENDERER_NONE},
    {u"char_create_load", true, VIEW_RENDERER_NONE},
    {u"char_select", false, VIEW_RENDERER_CINEMA},
    {u"char_select_load", true, VIEW_RENDERER_NONE},
    {u"cinema_preview", false, VIEW_RENDERER_CINEMA},
    {u"cinema_preview_load", false, VIEW_RENDERER_NONE},
    {u"disconnect_error", false, VIEW_RENDERER_NONE},
    {u"editor", false, VIEW_RENDERER_GAME},
    {u"vara_cinema_story", false, VIEW_RENDERER_GAME},
    {u"vara_cinema_story_load", true, VIEW_RENDERER_GAME},
    {u"vara_leave", false, VIEW_RENDERER_NONE},
    {u"vara_load", true, VIEW_RENDERER_NONE},
    {u"vara_map_cinematic", false, VIEW_RENDERER_GAME},
    {u"vara_teleport_load", true, VIEW_RENDERER_NONE},
    {u"gameplay", false, VIEW_RENDERER_GAME},
    {u"login", false, VIEW_RENDERER_CINEMA},
};

constexpr bool ViewIsLoad(uint32_t view) { return view < VIEWS && VIEW_INFO[view].loadView; }
constexpr bool ViewIsCharCreateGroup(uint32_t view) { return view <= VIEW_CHAR_CREATE_LOAD; }
constexpr bool ViewIsMapLoading(uint32_t view) { return view == VIEW_VARA_LOAD || view == VIEW_VARA_TELEPORT_LOAD; }
constexpr bool ViewIsSteady(uint32_t view) {
    return view != VIEW_CHAR_CREATE_LOAD && view != VIEW_CINEMA_PREVIEW_LOAD && view != VIEW_VARA_CINEMA_STORY_LOAD &&
           view != VIEW_VARA_LEAVE && view != VIEW_VARA_LOAD && view != VIEW_VARA_TELEPORT_LOAD && view != VIEW_LOGIN;
}
// The screens on which the client mostly waits (the hardware check runs there).
constexpr bool ViewIsIdleScreen(uint32_t view) {
    return view == VIEW_CHAR_SELECT || view == VIEW_CINEMA_PREVIEW_LOAD || view == VIEW_DISCONNECT_ERROR ||
           view == VIEW_VARA_CINEMA_STORY_LOAD || view == VIEW_VARA_LEAVE || view == VIEW_VARA_TELEPORT_LOAD ||
           view == VIEW_LOGIN;
}
// The text name of a view, or "none" for VIEWS and above.
constexpr const char16_t* ViewTextName(uint32_t view) { return view < VIEWS ? VIEW_INFO[view].textName : u"none"; }
// The view of a text name, letter case ignored; VIEWS when none has it.
ViewId ViewIdFromName(const char16_t* name);

// The game client's network error: error 0 is success.
using ViewError = NetErrorInfo;

// Game-wide frame broadcasts.
constexpr uint32_t VARA_MSG_VIEW_CHANGED = 0x10000003;
constexpr uint32_t VARA_MSG_CHAR_DELETE_STARTED = 0x10000004;
constexpr uint32_t VARA_MSG_CHAR_DELETE_FAILED = 0x10000005;
constexpr uint32_t VARA_MSG_CHAR_DELETE_DONE = 0x10000006;
constexpr uint32_t VARA_MSG_CHAR_PLAY_STARTED = 0x10000007;
constexpr uint32_t VARA_MSG_CHAR_PLAY_FAILED = 0x10000008;
constexpr uint32_t VARA_MSG_CHAR_PLAY_DONE = 0x10000009;
constexpr uint32_t VARA_MSG_MAP_LOAD_STARTED = 0x1000000B;
constexpr uint32_t VARA_MSG_MAP_TRAVEL = 0x1000000C;
constexpr uint32_t VARA_MSG_VARA_JOIN_FAILED = 0x1000000D;
constexpr uint32_t VARA_MSG_VARA_JOINED = 0x1000000E;
constexpr uint32_t VARA_MSG_MAP_CHANGE_NOTICE = 0x1000000F;
constexpr uint32_t VARA_MSG_LOGIN_NOTICE = 0x10000010;
constexpr uint32_t VARA_MSG_LOGIN_ERROR = 0x10000011;
constexpr uint32_t VARA_MSG_COMMON_CONTENT_LOADED = 0x10000012;
constexpr uint32_t VARA_MSG_DISCONNECTED = 0x10000013;
constexpr uint32_t VARA_MSG_ACCOUNT_REPLY_FAILED = 0x10000015;
constexpr uint32_t VARA_MSG_ACCOUNT_REPLY_DONE = 0x10000016;

struct ViewChangedMsg {
    uint32_t previousView;
    uint32_t newView;
};
struct ViewErrorMsg {
    ViewError error;
};
struct ViewDeleteFailedMsg {
    ViewError error;
    const void* replyData;
};
struct ViewMapLoadStartedMsg {
    uint32_t mapId;
};
struct ViewJoinFailedMsg {
    ViewError error;
    uint32_t serverAddress;
    uint32_t value;
};
constexpr unsigned VIEW_DISCONNECT_TEXT_CHARS = 128;
struct ViewDisconnectedMsg {
    ViewError error;
    uint32_t code;
    char16_t text[VIEW_DISCONNECT_TEXT_CHARS];
};

// The view's listeners, told in registration order.
class IViewContextNotify {
public:
    virtual void OnViewChanged(uint32_t previousView, uint32_t newView) = 0;
    virtual void OnCharacterEntered() = 0;
    virtual void OnAccountReply(const void* reply) = 0;
    virtual void OnAccountFeaturesChanged() = 0;
    virtual void OnServerNotice(const void* reply) = 0;
    virtual void OnGameplayValue(uint32_t value) = 0;
    virtual void OnReserved() = 0;
    virtual void OnAdvance(float realSeconds, float seconds, float unscaledSeconds) = 0;

protected:
    ~IViewContextNotify() = default;
};

// A listener that answers every call with nothing: listeners override what
// they follow.
class CViewContextNotify : public IViewContextNotify {
public:
    void OnViewChanged(uint32_t, uint32_t) override {}
    void OnCharacterEntered() override {}
    void OnAccountReply(const void*) override {}
    void OnAccountFeaturesChanged() override {}
    void OnServerNotice(const void*) override {}
    void OnGameplayValue(uint32_t) override {}
    void OnReserved() override {}
    void OnAdvance(float, float, float) override {}

protected:
    ~CViewContextNotify() = default;
};

}  // namespace View
