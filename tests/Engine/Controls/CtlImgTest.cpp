// The image control's fitting modes, measure and point conversions, and
// image lists with their control.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlImgList.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "tests/Engine/Controls/CtlTestSkins.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

// Checks the image control at two levels: the placement and measuring functions alone with plain
// numbers, and the control in a real frame, where the number of models in its content tells
// whether it drew. This fixture supplies a white material and helpers to create a control and
// convert points. The derived fixture adds the platform, job and texture layers that image lists
// need to load their page. References are counted by hand throughout, so each reference a test
// gets must be released before the fixture takes those layers down.
class CtlImgTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        m_material = CtlMaterialCreateSolid(0xFFFFFFFF);
        ASSERT_TRUE(m_material);
    }
    void TearDown() override {
        // A failed assertion in SetUp ends only SetUp, and TearDown still runs, so the material
        // can be null here.
        if (m_material)
            m_material->Release();
        FrameInputTest::TearDown();
    }
    // Takes two updates: the first places the frame and the second draws it at that size, so a
    // quad count read after a single update could be too early.
    uint32_t MakeImg(uint32_t styles, Coord2f size, CtlImgProp* prop) {
        const uint32_t img = FrameCreate(FrameGetRootId(), styles, 0, CtlImgProc, prop);
        FrameSetPosSize(img, Coord2f{10, 10}, size);
        Update();  // placed
        Update();  // drawn at its size
        return img;
    }
    // The returned count is all that matters: 1 means the picture is drawn and 0 means nothing is;
    // the models themselves are not looked at.
    static uint32_t Quads(uint32_t frame) {
        GrModel* const* models = nullptr;
        return FrameGetContentModels(frame, 5, &models);
    }
    static Coord2f Convert(uint32_t img, uint32_t msgId, float a, float b) {
        // Starts at (-1, -1), so an answer of (0, 0) can be told from a message that wrote
        // nothing.
        Coord2f out{-1, -1};
        CtlImgPointRecord r{a, b, &out};
        FrameSendMsg(img, msgId, &r, nullptr);
        return out;
    }
    GrMaterial* m_material = nullptr;
};

// Image lists load their page through the texture files of the asset layer.
class CtlImgListTest : public CtlImgTest {
protected:
    void SetUp() override {
        TestPlatformStartup();
        PlatformInit();
        CtlImgTest::SetUp();
        JobManagerStartup();
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        // At 256 by 64 the page holds four images of 64 by 64 in a single row, which the index
        // checks in the tests rely on.
        CTexAssets::s_files[u"art/MessageBox.dds"] = GrTestDds({256, 64}, 0);
    }
    void TearDown() override {
        // The frames go first, since they may still hold materials of the page. Outstanding asset
        // deliveries are then made while the texture layer is still up, and only after that are
        // the layer and the asset hooks removed.
        FrameShutdown();
        CTexAssets::DeliverAll();
        GrTex2dShutdown();
        CTexAssets::Uninstall();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CtlImgTest::TearDown();
    }
};

void ExpectRect(const Rect2f& got, const Rect2f& want) {
    EXPECT_FLOAT_EQ(got.x0, want.x0);
    EXPECT_FLOAT_EQ(got.y0, want.y0);
    EXPECT_FLOAT_EQ(got.x1, want.x1);
    EXPECT_FLOAT_EQ(got.y1, want.y1);
}

TEST(CtlImgPlaceTest, StretchFillAndFitPlaceATwoToOnePictureInASquare) {
    struct Case {
        uint32_t styles;
        Rect2f drawRect, quad;
        Coord2f textureSize, textureOrigin;
    };
    // The picture is 200 by 100 and the frame 100 by 100. Fill matches the height, so the picture
    // is 200 wide and centred from -50 to 150; the quad is cut to the frame, showing 100 / 200 =
    // 0.5 of the texture from 50 / 200 = 0.25 on. The anchored variant starts at 0 and cuts only
    // the right side. Fit scales by 0.5 to 100 by 50 and centres it from 25 to 75. With both
    // styles set, fill wins.
    const Case cases[] = {
        {0, {0, 0, 100, 100}, {0, 0, 100, 100}, {1, 1}, {0, 0}},
        {CTL_IMG_STYLE_FILL, {-50, 0, 150, 100}, {0, 0, 100, 100}, {0.5f, 1}, {0.25f, 0}},
        {CTL_IMG_STYLE_FILL | CTL_IMG_STYLE_FIT, {-50, 0, 150, 100}, {0, 0, 100, 100}, {0.5f, 1}, {0.25f, 0}},
        {CTL_IMG_STYLE_FILL_ANCHORED, {0, 0, 200, 100}, {0, 0, 100, 100}, {0.5f, 1}, {0, 0}},
        {CTL_IMG_STYLE_FIT, {0, 25, 100, 75}, {0, 25, 100, 75}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styles);
        const CtlImgPlacement p = CtlImgPlace(c.styles, Coord2f{100, 100}, Coord2f{200, 100}, Coord2f{1, 1}, Coord2f{0, 0});
        EXPECT_TRUE(p.draw);
        ExpectRect(p.drawRect, c.drawRect);
        ExpectRect(p.quad, c.quad);
        EXPECT_FLOAT_EQ(p.textureSize.x, c.textureSize.x);
        EXPECT_FLOAT_EQ(p.textureSize.y, c.textureSize.y);
        EXPECT_FLOAT_EQ(p.textureOrigin.x, c.textureOrigin.x);
        EXPECT_FLOAT_EQ(p.textureOrigin.y, c.textureOrigin.y);
    }
    // Without a height on either side there is no aspect ratio to keep.
    EXPECT_FALSE(CtlImgPlace(CTL_IMG_STYLE_FIT, {100, 100}, {200, 0}, {1, 1}, {0, 0}).draw);
    // Here the frame has no height, while the line above has a picture without one; both come back
    // with the draw flag off.
    EXPECT_FALSE(CtlImgPlace(CTL_IMG_STYLE_FILL, {100, 0}, {200, 100}, {1, 1}, {0, 0}).draw);
}

TEST(CtlImgPlaceTest, MeasureShrinksToTheLimitsKeepingTheAspectAndNeverGrows) {
    struct Case {
        Coord2f limits, size;
    };
    // The scale is the smallest of the width ratio, the height ratio and 1. For the limits 400 by
    // 40 that is min(2, 0.4, 1) = 0.4, giving 80 by 40; for 1000 by 1000 it stays at 1.
    const Case cases[] = {{{100, 100}, {100, 50}}, {{400, 40}, {80, 40}}, {{1000, 1000}, {200, 100}}};
    for (const Case& c : cases) {
        const Coord2f got = CtlImgMeasure(Coord2f{200, 100}, c.limits);
        EXPECT_FLOAT_EQ(got.x, c.size.x) << c.limits.x;
        EXPECT_FLOAT_EQ(got.y, c.size.y) << c.limits.x;
    }
    // A picture without a height measures as nothing at all: its width of 200 is dropped too.
    const Coord2f flat = CtlImgMeasure(Coord2f{200, 0}, Coord2f{100, 100});
    EXPECT_EQ(flat.x, 0);
    EXPECT_EQ(flat.y, 0);
}

TEST_F(CtlImgTest, PointsConvertBothWaysOverTheDrawRectangleWithVDownward) {
    CtlImgProp prop{m_material, {1, 1}, {0, 0}, {200, 100}};
    const uint32_t img = MakeImg(CTL_IMG_STYLE_FILL, Coord2f{100, 100}, &prop);
    EXPECT_EQ(Quads(img), 1u);
    // The picture is drawn from x -50 to 150, so x 50 gives (50 + 50) / 200 = 0.5. Frame y runs
    // upward but v runs downward, so the frame's top edge at 100 is v 0.
    const Coord2f top = Convert(img, CTL_IMG_MSG_FRAME_TO_IMAGE, 50, 100);
    EXPECT_FLOAT_EQ(top.x, 0.5f);
    EXPECT_FLOAT_EQ(top.y, 0);
    // The last point lies left of the frame but on the corner of the drawn rectangle. It converts
    // to (0, 0) and back, so the conversions cover the whole picture and not just its visible
    // part.
    for (const Coord2f p : {Coord2f{0, 0}, Coord2f{33, 71}, Coord2f{-50, 100}}) {
        const Coord2f uv = Convert(img, CTL_IMG_MSG_FRAME_TO_IMAGE, p.x, p.y);
        const Coord2f back = Convert(img, CTL_IMG_MSG_IMAGE_TO_FRAME, uv.x, uv.y);
        // The way there and back divides and multiplies floats, so a small tolerance is allowed.
        EXPECT_NEAR(back.x, p.x, 1e-4);
        EXPECT_NEAR(back.y, p.y, 1e-4);
    }
}

TEST_F(CtlImgTest, ANullMaterialDrawsNothingAndEachPictureIsMeasuredAgain) {
    CtlImgProp blank{nullptr, {1, 1}, {0, 0}, {40, 20}};
    const uint32_t img = MakeImg(0, Coord2f{100, 100}, &blank);
    EXPECT_EQ(Quads(img), 0u);
    // The measure comes from the native size in the record and does not need a material; 40 fits
    // the limit of 100 and is not enlarged.
    EXPECT_EQ(FrameMeasure(img, Coord2f{100, 100}).x, 40);
    CtlImgProp picture{m_material, {1, 1}, {0, 0}, {80, 40}};
    FrameSendMsg(img, CTL_IMG_MSG_SET_PROP, &picture, nullptr);
    Update();
    EXPECT_EQ(Quads(img), 1u);
    // The size measured for the former picture must not be kept once a new record arrives.
    EXPECT_EQ(FrameMeasure(img, Coord2f{100, 100}).x, 80);
    // Before any picture was drawn both conversions give (0, 0).
    const uint32_t empty = MakeImg(0, Coord2f{100, 100}, nullptr);
    // This control was created without any record, which is allowed.
    const Coord2f none = Convert(empty, CTL_IMG_MSG_FRAME_TO_IMAGE, 30, 30);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    // A null material inside a record means "draw nothing", but a null record is an error.
    EXPECT_ASSERTION(FrameSendMsg(img, CTL_IMG_MSG_SET_PROP, nullptr, nullptr), "prop");
}

TEST_F(CtlImgTest, AZeroNativeHeightDrawsNothingAndMeasuresNothing) {
    // The material is valid here, so only the missing height can be what stops the drawing.
    CtlImgProp flat{m_material, {1, 1}, {0, 0}, {64, 0}};
    const uint32_t img = MakeImg(CTL_IMG_STYLE_FIT, Coord2f{100, 100}, &flat);
    EXPECT_EQ(Quads(img), 0u);
    const Coord2f size = FrameMeasure(img, Coord2f{100, 100});
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
}

TEST_F(CtlImgListTest, ImagesLieRowByRowOnTheirPageAndOnlyPageZeroHasATexture) {
    // Five images with four to a page: indexes 0 to 3 lie on page 0, and index 4 is the first of
    // page 1.
    FrameImgList* list = FrameImgListCreate(7, Coord2u{64, 64}, Coord2u{256, 64}, u"art/MessageBox.dds", 5);
    ASSERT_TRUE(list);
    Coord2u pos{0, 0};
    // The result is the page number, and the position is in pixels on that page: image 3 starts at
    // 3 * 64 = 192.
    EXPECT_EQ(FrameImgListGetPos(list, 3, &pos), 0u);
    EXPECT_EQ(pos.x, 192u);
    EXPECT_EQ(pos.y, 0u);
    Coord2f dims{0, 0}, origin{0, 0};
    GrMaterial* material = FrameImgListGetImage(list, 3, &dims, &origin);
    ASSERT_TRUE(material);
    // Image 3 starts at 192 / 256 = 0.75 of the page. The rectangle is drawn in by half a texel on
    // each side, so the origin grows by half a texel and the size shrinks by a whole one, which
    // keeps filtering from reaching into the neighbouring image.
    EXPECT_FLOAT_EQ(origin.x, 0.75f + 0.5f / 256);
    EXPECT_FLOAT_EQ(origin.y, 0.5f / 64);
    EXPECT_FLOAT_EQ(dims.x, 0.25f - 1.0f / 256);
    EXPECT_FLOAT_EQ(dims.y, 1 - 1.0f / 64);
    GrMaterial* again = FrameImgListGetImage(list, 0, &dims, &origin);
    EXPECT_EQ(again, material);  // one material per page
    // Both calls returned the same material, but each added a reference, so each needs its own
    // release.
    again->Release();
    material->Release();
    // Index 4 exists but lies on the second page, which has no texture; index 5 in the next check
    // is one past the last image.
    EXPECT_ASSERTION(FrameImgListGetImage(list, 4, &dims, &origin), "texCount == 1");
    EXPECT_ASSERTION(FrameImgListGetPos(list, 5, &pos), "index < m_nextIndex");
    EXPECT_EQ(FrameImgListGetDims(list).x, 64);
    list->Release();
}

TEST_F(CtlImgListTest, TheImageListControlShowsOneImageAndHandsOutCountedReferences) {
    FrameImgList* list = FrameImgListCreate(0, Coord2u{64, 64}, Coord2u{256, 64}, u"art/MessageBox.dds", 4);
    const uint32_t none = FrameCreate(FrameGetRootId(), 0, 0, CtlImageListProc, nullptr);
    FrameSetPosSize(none, Coord2f{0, 0}, Coord2f{64, 64});
    // An index means nothing without a list, and this control was created without one.
    EXPECT_ASSERTION(FrameSendMsg(none, CTL_IMAGE_LIST_MSG_SET_IMAGE_INDEX, CtlMsgValue(1), nullptr), "m_imageList");
    // Index -1 stands for no image: the control holds the list but draws nothing and measures 0.
    CtlImageListImage image{list, -1};
    const uint32_t ctl = FrameCreate(FrameGetRootId(), 0, 0, CtlImageListProc, &image);
    FrameSetPosSize(ctl, Coord2f{100, 0}, Coord2f{64, 64});
    Update();
    Update();
    EXPECT_EQ(Quads(ctl), 0u);  // index -1
    EXPECT_EQ(FrameMeasure(ctl, Coord2f{100, 100}).x, 0);
    FrameSendMsg(ctl, CTL_IMAGE_LIST_MSG_SET_IMAGE_INDEX, CtlMsgValue(2), nullptr);
    Update();
    EXPECT_EQ(Quads(ctl), 1u);
    EXPECT_EQ(FrameMeasure(ctl, Coord2f{100, 100}).x, 64);
    // The count is taken just before the request, so the difference is exactly the reference that
    // the answer carries and that the caller has to release.
    const uint32_t before = list->RefCount();
    CtlImageListImage got{nullptr, 0};
    FrameSendMsg(ctl, CTL_IMAGE_LIST_MSG_GET_IMAGE, nullptr, &got);
    EXPECT_EQ(got.imageList, list);
    EXPECT_EQ(got.imageIndex, 2);
    EXPECT_EQ(list->RefCount(), before + 1);
    got.imageList->Release();
    FrameDestroy(ctl);
    // Only the creator's reference remains, so the destroyed control has given back whatever it
    // took.
    EXPECT_EQ(list->RefCount(), 1u);
    list->Release();
}

TEST_F(CtlImgListTest, TheMessageBoxIconComesFromTheArtworkListAtFiftySixUnits) {
    FrameImgList* art = FrameImgListCreate(0, Coord2u{64, 64}, Coord2u{256, 64}, u"art/MessageBox.dds", 3);
    CtlMessageBoxSetImageList(art);
    art->Release();  // the box's artwork holds it
    const uint32_t box = FrameCreate(FrameGetRootId(), CTL_MESSAGE_BOX_STYLE_BTN_OK | CTL_MESSAGE_BOX_STYLE_ICON_2, 0,
                                     CtlMessageBoxProc, nullptr);
    FrameSetPosSize(box, Coord2f{100, 100}, Coord2f{420, 200});
    Update();
    Update();
    const uint32_t icon = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ICON);
    ASSERT_TRUE(icon);
    EXPECT_EQ(FrameGetSize(icon).x, 56);
    EXPECT_EQ(FrameGetSize(icon).y, 56);
    // Positions count from the bottom: a 56 high icon at the top of the 200 high box starts at
    // 144.
    EXPECT_EQ(FrameGetPos(icon).y, 200 - 56);  // docked at the top left
    EXPECT_EQ(Quads(icon), 1u);
    // Image 2 of the list: its native size is the list's image size.
    EXPECT_EQ(FrameMeasure(icon, Coord2f{100, 100}).x, 64);
    const Coord2f native = FrameMeasure(box, Coord2f{0, 0});
    EXPECT_GE(native.x, 330);
    FrameDestroy(box);
    // The artwork setting is shared by all message boxes; clearing it lets the list go before the
    // fixture shuts the texture layer down.
    CtlMessageBoxSetImageList(nullptr);
}

TEST_F(CtlImgListTest, TheShutdownEventReleasesTheArtworkList) {
    // A static initializer runs once per process, so the two startups are not repeated when the
    // test is run again in the same process.
    static const bool started = [] {
        TimeEventStartup();
        EvtStartup();
        return true;
    }();
    (void)started;
    EvtContext* context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(context);
    EvtRunFrame(context, 0, TIME_FILETIME_2001 + 1);
    FrameImgList* art = FrameImgListCreate(0, Coord2u{64, 64}, Coord2u{256, 64}, u"art/MessageBox.dds", 3);
    CtlMessageBoxSetImageList(art);
    // One reference is the creator's and the other is held by the message box artwork.
    EXPECT_EQ(art->RefCount(), 2u);
    EvtPostQuitEvent();
    // The quit event is posted first and then handled by running the context for another frame, at
    // a later time than the first.
    EvtRunFrame(context, 16, TIME_FILETIME_2001 + 2);
    EXPECT_EQ(CtlMessageBoxGetImageList(), nullptr);
    // The shutdown gave back only the artwork's own reference, so the creator's is still valid and
    // is released here.
    EXPECT_EQ(art->RefCount(), 1u);
    art->Release();
    PropContextSet(nullptr);  // the context ended with the quit and took its properties along
}

}  // namespace
