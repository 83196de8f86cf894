// The game's first dialogs, one state at a time (UiDumpDialogsIScene.h).

#include "tools/UiDump/UiDumpDialogsIScene.h"

#include <cstdint>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildInvite.h"
#include "Vara/Ui/Widgets/Dialog/DlgNetCancel.h"
#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"
#include "Vara/View/ViewTypes.h"

namespace UiDumpDialogsIFile {

constexpr float WIDTH = 480, HEIGHT = 320;
constexpr uint32_t NET_WAIT_CODE = 1;
constexpr uint32_t GUILD_NAME = 49787;

const UiDialogsIText TEXTS[] = {
    {GUILD_NAME, u"%str1%"},
    {DLG_GUILD_INVITE_TEXT, u"%str1% [%str2%] has invited you to join."},
    {DLG_GUILD_INVITE_TEXT_DISMISS, u"Close"},
    {DLG_GUILD_INVITE_TEXT_OPEN, u"Guild Panel"},
};

const char* const NAMES[UI_DIALOGS_I_STATES] = {"menu-char-select", "menu-play", "menu-login",
                                                 "guild-invite", "guild-invite-renamed", "net-wait"};
const char* const CAPTIONS[UI_DIALOGS_I_STATES] = {
    "the game menu in character selection (view 4)",
    "the game menu in play (view 16) with the account page named",
    "the game menu at the login (view 17): no account page, no log out",
    "the guild invitation notice of the Night Watch [NW]",
    "the same notice after the guild took a long new name",
    "the network wait's cancel box three seconds into the wait",
};

// The guild's context as far as the notice asks it.
class CHost final : public GuildClient::IGuildHost {
public:
    uint32_t GetThresholdValue() const override { return 0; }
    bool IsLocalCheckedGuild(const GuildClient::CGuild*) const override { return false; }
    uint32_t NextRequestId() override { return ++m_request; }
    void OnGuildHallRefreshed() override {}
    uint32_t GetClientBuild() const override { return 0; }
    bool IsInGame() const override { return true; }
    int64_t GetServerTimeOffset() const override { return 0; }
    int64_t GetEventTime() const override { return INT64_MAX; }

private:
    uint32_t m_request = 0;
};

struct Live {
    CHost host;
    GuildClient::CGuild* guild = nullptr;
};
Live* s_live = nullptr;
uint32_t s_view = View::VIEWS;

void Centre(uint32_t dialog) {
    const Coord2f size = FrameMeasure(dialog, Coord2f{WIDTH, HEIGHT});
    FrameSetPosSize(dialog, Coord2f{(WIDTH - size.x) / 2, (HEIGHT - size.y) / 2}, size);
}

uint32_t Made(uint32_t styles, uint32_t dialogId, FrameProc proc, void* param = nullptr) {
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), styles, dialogId, 0, proc, param);
    if (dialog)
        Centre(dialog);
    return dialog;
}

uint32_t Menu(uint32_t view, bool account) {
    s_view = view;
    DlgVaraMenuHooks hooks;
    hooks.view = [] { return s_view; };
    if (account)
        hooks.accountPage = [] {};
    DlgVaraMenuSetHooks(hooks);
    return Made(4, 0, DlgVaraMenuProc);
}

uint32_t GuildInvite() {
    Guid id{};
    id.data1 = 0x20;
    s_live->guild = MemNew<GuildClient::CGuild>(MemCategoryGetUI(), &s_live->host, id);
    s_live->guild->SetNameAndTag(u"Night Watch", u"NW");
    return Made(0x14, DLG_GUILD_INVITE_DIALOG, DlgGuildInviteProc, s_live->guild);
}

uint32_t NetWait() {
    const uint32_t holder = DlgNetCancelCreate(FrameGetRootId(), NET_WAIT_CODE);
    if (holder)
        FrameSetPosSize(holder, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    return holder;
}

}  // namespace UiDumpDialogsIFile

const UiDialogsIText* UiDialogsITexts(size_t* count) {
    *count = sizeof UiDumpDialogsIFile::TEXTS / sizeof UiDumpDialogsIFile::TEXTS[0];
    return UiDumpDialogsIFile::TEXTS;
}

const char* UiDialogsIStateName(UiDialogsIState state) { return state < UI_DIALOGS_I_STATES ? UiDumpDialogsIFile::NAMES[state] : "?"; }
const char* UiDialogsIStateCaption(UiDialogsIState state) {
    return state < UI_DIALOGS_I_STATES ? UiDumpDialogsIFile::CAPTIONS[state] : "?";
}

UiDialogsIScene UiDialogsISceneBuild(UiDialogsIState state) {
    UiDialogsIScene scene;
    scene.state = state;
    UiDumpDialogsIFile::s_live = MemNew<UiDumpDialogsIFile::Live>(MemCategoryGetUI());
    switch (state) {
    case UI_DIALOGS_I_MENU_CHAR_SELECT: scene.frame = UiDumpDialogsIFile::Menu(View::VIEW_CHAR_SELECT, true); break;
    case UI_DIALOGS_I_MENU_PLAY: scene.frame = UiDumpDialogsIFile::Menu(View::VIEW_GAMEPLAY, true); break;
    case UI_DIALOGS_I_MENU_LOGIN: scene.frame = UiDumpDialogsIFile::Menu(View::VIEW_LOGIN, true); break;
    case UI_DIALOGS_I_GUILD_INVITE:
    case UI_DIALOGS_I_GUILD_INVITE_RENAMED: scene.frame = UiDumpDialogsIFile::GuildInvite(); break;
    case UI_DIALOGS_I_NET_WAIT: scene.frame = UiDumpDialogsIFile::NetWait(); break;
    case UI_DIALOGS_I_STATES: break;
    }
    return scene;
}

void UiDialogsISceneSettled(UiDialogsIScene* scene) {
    if (scene->state != UI_DIALOGS_I_GUILD_INVITE_RENAMED || !UiDumpDialogsIFile::s_live || !UiDumpDialogsIFile::s_live->guild)
        return;
    UiDumpDialogsIFile::s_live->guild->SetNameAndTag(u"The Order of the Evening Watch upon the Walls", nullptr);
    // The notice measures again for the longer name.
    UiDumpDialogsIFile::Centre(scene->frame);
}

void UiDialogsISceneDestroy(UiDialogsIScene* scene) {
    FrameDestroyIfValid(scene->frame);
    FrameUpdate(0, 0, 0);
    scene->frame = 0;
    DlgVaraMenuSetHooks({});
    if (!UiDumpDialogsIFile::s_live)
        return;
    if (UiDumpDialogsIFile::s_live->guild)
        MemDelete(UiDumpDialogsIFile::s_live->guild);
    MemDelete(UiDumpDialogsIFile::s_live);
    UiDumpDialogsIFile::s_live = nullptr;
}
