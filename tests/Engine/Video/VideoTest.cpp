// Without a decoder a video does not open, and its caller plays on.
#include "Engine/Video/Video.h"

#include <gtest/gtest.h>

TEST(VideoStream, OpenFailsWithNothingAllocatedAndTheStreamStaysClosed) {
    CVideo* video = VideoCreate();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->GetRefCount(), 1u);
    GrTexture* planes[4] = {reinterpret_cast<GrTexture*>(1), reinterpret_cast<GrTexture*>(1),
                            reinterpret_cast<GrTexture*>(1), reinterpret_cast<GrTexture*>(1)};
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(video->Open(u"intro.bk2", 1, &planes[0], &planes[1], &planes[2], &planes[3], VIDEO_FLAG_LOOP));
        for (GrTexture* plane : planes)
            EXPECT_EQ(plane, nullptr);
        EXPECT_FALSE(video->IsOpen());
        EXPECT_FALSE(video->IsFinished());
    }
    video->AddRef();
    video->Release();
    EXPECT_EQ(video->GetRefCount(), 1u);
    video->Release();
}
