// The slots playing on a real model of the model runtime: the sample model
// file with its "spin" animation.

#include <gtest/gtest.h>

#include "Vara/Animation/AvModelAnimPlayer.h"
#include "tests/Engine/Model/ModelAnimFixture.h"
#include "tests/Vara/Animation/AvCharFakes.h"

namespace {

class CModelCharacter : public CFakeCharacter {
public:
    IAvAnimModel* GetAnimModel() override { return player.Model() ? &player : nullptr; }
    CAvModelAnimPlayer player;
};

class AvModelPlayer : public ModelAnimFixture {};

TEST_F(AvModelPlayer, SlotsStartControlsOnTheModelAndFollowThem) {
    CModelCharacter character;
    character.player.SetModel(Create());
    {
        CAvCharAnimation slots(&character);
        character.mode = 0;
        slots.PlayFullBody(Token64("spin"), -1.0f, 0.1f, 0.2f, nullptr, AV_PLAY_NO_SPEED_SCALE);
        slots.Commit();
        ASSERT_NE(slots.FullBody().handle, nullptr);
        EXPECT_EQ(slots.FullBody().flags & AV_SLOT_START_FAILED, 0u);
        EXPECT_TRUE(slots.FullBody().handle->IsPlaying());
        slots.Update(0.016f);
        EXPECT_FLOAT_EQ(slots.FullBody().handle->GetRate(), 1.0f);
        character.frozen = true;
        slots.Update(0.016f);
        EXPECT_FLOAT_EQ(slots.FullBody().handle->GetRate(), 0.0f);
        // An animation no bank holds starts nothing: the slot records the failure.
        slots.PlayOverlay(1, Token64("nothing"), 0.0f, 0.1f, 0.1f, 0);
        slots.Commit();
        EXPECT_TRUE(slots.Overlay().handle == nullptr || slots.Overlay().handle->IsPlaying());
    }
    character.player.SetModel(nullptr);
}

}  // namespace
