// The contacts dialog drawn through the OpenGL back end (Mesa's software
// rasteriser) with the generated interface art, read back and compared with
// PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again).
//
// The dialog on the dark blue clear with its four tab icons down its left
// edge, the title "Contacts" in its band; on the friends tab the header
// (the status drop list "Online", the player's name "Hero", the add-by-name
// box with its hint and the "Add" button) over the grid: Ilse online with
// the player's note "(Ranger)" and Fenn offline in grey. The followers tab
// lists Rook (away); the blocked tab lists Wren, its button "Block".

#include <string>

#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Contacts/CntDialog.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_contacts_golden {

constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";

class GlUiContactsGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 960, H = 600;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        // The portal model of the test's property context knows the client.
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] {
            Guid id{};
            GuidFromStr(CLIENT_ID, &id);
            return id;
        };
        PortalClientSetContextHooks(hooks);
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        Event(std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>online</Status>"
              "<Contacts>" + Contact("70000000-0000-0000-0000-000000000001", "Ilse.4821", "<Follow/><Follower/>", "Ranger") +
              Contact("70000000-0000-0000-0000-000000000002", "Fenn.1002", "<Follow/>") +
              Contact("70000000-0000-0000-0000-000000000003", "Rook.5678", "<Follower/>") +
              Contact("70000000-0000-0000-0000-000000000004", "Wren.1234", "<Block/>") + "</Contacts></Event>");
        m_portal->ResolveClientObjects();
        Event("<Event><UserId>70000000-0000-0000-0000-000000000001</UserId><UserName>Ilse.4821</UserName>"
              "<Status>online</Status></Event>");
        Event("<Event><UserId>70000000-0000-0000-0000-000000000003</UserId><UserName>Rook.5678</UserName>"
              "<Status>away</Status></Event>");
    }
    void StopArtUi() override { FrameDestroyIfValid(m_dialog); }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    static std::string Contact(const char* id, const char* name, const char* relation, const char* note = "") {
        return std::string("<User><UserId>") + id + "</UserId><UserName>" + name + "</UserName><Relation>" + relation +
               "</Relation><Nickname>" + note + "</Nickname></User>";
    }
    void Event(const std::string& xml) {
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        PlEventPackUser(parser.Parse(const_cast<char*>(xml.c_str())), &buffer, 0, 0, &Apply, m_portal);
    }
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    PortalClient::CContext* m_portal = nullptr;
    uint32_t m_dialog = 0;
};

TEST_F(GlUiContactsGolden, TheFriendsFollowersAndBlockedTabs) {
    m_dialog = CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 40, 0,
                               Ui::CntDialogProc, nullptr);
    FrameSetPosSize(m_dialog, Coord2f{20, 20}, Coord2f{920, 560});
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-contacts-friends"));
    CtlDialogSelectTab(m_dialog, Ui::CNT_TAB_FOLLOWERS);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-contacts-followers"));
    CtlDialogSelectTab(m_dialog, Ui::CNT_TAB_BLOCKED);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-contacts-blocked"));
}

}  // namespace gl_contacts_golden
