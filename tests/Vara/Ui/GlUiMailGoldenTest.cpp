// The mail window drawn through the OpenGL back end (Mesa's software
// rasterizer on the X display), compared with PNG goldens: the inbox's
// three letters under its count, Ilsa's letter on the right with its
// subject, sender, text, the pelts' slot and the coins, and its buttons;
// then the compose page of the reply, its recipient and subject filled.

#include <algorithm>
#include <vector>

#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpMailScene.h"

namespace gl_mail_golden {

class GlUiMailGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 800, H = 672;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        static const bool registered = (CMailContextSlot::Register(), true);
        (void)registered;
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        unsigned count = 0;
        const UiMailText* texts = UiMailSceneTexts(&count);
        for (unsigned i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        UiMailSceneLetters();
    }
    void StopArtUi() override { FrameDestroyIfValid(m_dialog); }
    void TearDown() override {
        if (MailClient::CContext* mail = MailClientContext())
            mail->Reset();
        GlUiArtGoldenTest::TearDown();
    }
    uint32_t m_dialog = 0;
};

TEST_F(GlUiMailGolden, ALetterReadAndItsReplyComposed) {
    if (!m_started)
        GTEST_SKIP();
    const uint32_t page = UiMailSceneOpen(Coord2f{20, 20}, Coord2f{760, 632}, &m_dialog);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-mail-read"));
    UiMailSceneReply(page);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-mail-compose"));
}

// Every file the mail window's panels name is in the generated art, or the
// window draws checkerboards: the read page's sheet, the letters' icons
// (read and unread), the game mails' icons by kind, the senders' icons,
// the report button's three states, the carrier banner and its emblem,
// the slots' ground and the window's own ground.
TEST(GlUiMailArt, TheFilesThePanelsNameAreGenerated) {
    const std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    const uint32_t named[] = {0x3062B, 0x30584, 0x30585, 0x4B180, 0x4B181, 0x4F380, 0x1FB3E, 0x3051B,
                              0x71BB3, 0xA9659, 0x1FAD7, 0x302B8, 0x3026C, 0x3026D, 0x3026E, 0x71B82,
                              0x81BF3, 0x3062C, CtlDialogBackgroundBaseFile(23)};
    for (uint32_t id : named)
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const MapGenUiPiece& p) { return p.fileId == id; }))
            << "file id 0x" << std::hex << id;
}

// The window's ground is laid without edge masks, one texel per unit from
// 30 units left of the window and 24 above its ground: it covers the
// 760 x 600 window and is clear right of it and below it, where the dialog
// control draws the rest of its 1024-unit square. It fades over the 16
// units either side of the edges, as the other dialogs' masks do.
TEST(GlUiMailArt, TheWindowsGroundEndsAtTheWindowsEdges) {
    const std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    const auto ground = std::find_if(pieces.begin(), pieces.end(), [](const MapGenUiPiece& p) {
        return p.fileId == CtlDialogBackgroundBaseFile(23);
    });
    ASSERT_NE(ground, pieces.end());
    const CMapGenNoise noise(1);
    const auto alpha = [&](float x, float y) { return MapGenUiTexel(ground->look, x / 1024, y / 1024, noise) >> 24; };
    struct Case {
        float x, y;
        bool covered;
    };
    const Case cases[] = {{2, 2, true},     {770, 300, true},   {300, 605, true},  {770, 605, true},
                          {830, 300, false}, {300, 660, false}, {1000, 1000, false}};
    for (const Case& c : cases) {
        if (c.covered)
            EXPECT_GT(alpha(c.x, c.y), 200u) << c.x << ", " << c.y;
        else
            EXPECT_EQ(alpha(c.x, c.y), 0u) << c.x << ", " << c.y;
    }
}

}  // namespace gl_mail_golden
