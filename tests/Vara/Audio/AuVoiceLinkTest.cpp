// The positional-voice record written on a block of the test's own.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Vara/Audio/AuVoiceLink.h"

namespace {

// Runs Au::AuVoiceLinkWrite on record blocks the tests allocate themselves and reads back what it
// put there. InGame gives a state for which the write succeeds, and each test changes a copy of it
// before writing. The record carries its own history: the version already in the block decides
// whether the name and description are set up, and the tick counts on from the value found. The
// bytes a test fills the block with before the first write are therefore part of the case.
Au::AuVoiceLinkState InGame() {
    Au::AuVoiceLinkState state;
    state.gameplay = state.worldActive = state.hasMap = state.hasCharacter = true;
    // Distinct bytes (0xa0, 0xa1, ...) make a shifted or shortened copy show up in the context
    // checks, where byte 27 must be 0xbb.
    for (unsigned i = 0; i < sizeof state.serverAddress; ++i)
        state.serverAddress[i] = static_cast<uint8_t>(0xa0 + i);
    state.mapId = 15;
    state.mapType = 5;
    state.worldId = 1001;
    state.mapInstance = 7;
    state.buildId = 0x01020304;
    // Positions are multiples of 39.37, so they come out as whole metres: 393.7 gives 10, 787.4
    // gives 20, and height -39.37 gives +1 once negated.
    state.cameraPosition[0] = 393.7f;
    state.cameraPosition[1] = 787.4f;
    state.cameraPosition[2] = -39.37f;
    // Straight down (the world's height axis points down).
    state.cameraLookAt[0] = 393.7f;
    state.cameraLookAt[1] = 787.4f;
    state.cameraLookAt[2] = 100.0f;
    state.fov = 1.0472f;
    state.avatarPosition[0] = 39.37f;
    state.avatarPosition[1] = 78.74f;
    state.avatarPosition[2] = 118.11f;
    // Length 3 on purpose: the record must hold 1.0, which shows that the facing is normalized.
    state.avatarFacing[0] = 3.0f;
    state.characterName = u"Ayla Forge";
    state.profession = 4;
    state.race = 2;
    state.teamColorId = 9;
    return state;
}

// Compares by contents instead of by pointer. It reads up to the first zero, so the text must be
// terminated.
std::u16string Text(const char16_t* text) { return std::u16string(text); }

TEST(AuVoiceLink, AFrameInTheGameFillsTheRecordInMetresWithTheHeightUp) {
    auto record = std::make_unique<Au::AuVoiceLinkRecord>();
    std::memset(record.get(), 0, sizeof *record);
    ASSERT_TRUE(Au::AuVoiceLinkWrite(record.get(), InGame()));
    EXPECT_EQ(record->uiVersion, 2u);
    EXPECT_EQ(record->uiTick, 1u);
    EXPECT_EQ(Text(record->name), u"Vorlane 2");
    // (x, y, z) → (x, −z, y) / 39.37.
    EXPECT_FLOAT_EQ(record->fAvatarPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(record->fAvatarPosition[1], -3.0f);
    EXPECT_FLOAT_EQ(record->fAvatarPosition[2], 2.0f);
    EXPECT_FLOAT_EQ(record->fCameraPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(record->fCameraPosition[1], 1.0f);
    EXPECT_FLOAT_EQ(record->fCameraPosition[2], 20.0f);
    // Facing along x; the camera looking straight down.
    EXPECT_EQ(record->fAvatarFront[0], 1.0f);
    // Negating a zero height can give -0.0, which still compares equal to 0.0.
    EXPECT_EQ(record->fAvatarFront[1], 0.0f);
    EXPECT_EQ(record->fAvatarFront[2], 0.0f);
    EXPECT_EQ(record->fCameraFront[0], 0.0f);
    EXPECT_EQ(record->fCameraFront[1], -1.0f);
    EXPECT_EQ(record->fCameraFront[2], 0.0f);
    // 28 address bytes followed by five 4-byte values: 28 + 20 = 48.
    EXPECT_EQ(record->context_len, 48u);
    // Map id, map type, world id, instance and build id, low byte first: 1001 is 0x3e9, so e9 03,
    // and 0x01020304 becomes 4, 3, 2, 1.
    const uint8_t context[20] = {15, 0, 0, 0, 5, 0, 0, 0, 0xe9, 3, 0, 0, 7, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(record->context[0], 0xa0);
    EXPECT_EQ(record->context[27], 0xa0 + 27);
    EXPECT_EQ(std::memcmp(record->context + 28, context, sizeof context), 0);
    EXPECT_EQ(Text(record->identity),
              u"{\"name\": \"Ayla Forge\",\"profession\": 4,\"race\": 2,\"map_id\": 15,\"world_id\": 1001,"
              u"\"team_color_id\": 9,\"commander\": false,\"fov\": 1.047}");

    // A later frame only moves the tick on.
    Au::AuVoiceLinkState later = InGame();
    later.commander = true;
    later.characterName = u"";
    ASSERT_TRUE(Au::AuVoiceLinkWrite(record.get(), later));
    EXPECT_EQ(record->uiTick, 2u);
    EXPECT_NE(Text(record->identity).find(u"\"name\": \"Unknown character name.\""), std::u16string::npos);
    EXPECT_NE(Text(record->identity).find(u"\"commander\": true"), std::u16string::npos);

    // A name is the string's contents, whatever it holds: the record stays
    // one JSON object with the name's quote, backslash and tab escaped.
    later.characterName = u"Ay\"la\\\tX\",\"race\": 9";
    ASSERT_TRUE(Au::AuVoiceLinkWrite(record.get(), later));
    // The quoted "race": 9 must stay inside the name, with the real race 2 following it.
    EXPECT_NE(Text(record->identity).find(u"\"name\": \"Ay\\\"la\\\\\\u0009X\\\",\\\"race\\\": 9\",\"profession\": 4,\"race\": 2,"),
              std::u16string::npos)
        << std::string(Text(record->identity).begin(), Text(record->identity).end());
}

TEST(AuVoiceLink, WithoutAGameOrACharacterTheRecordIsLeftAsItWas) {
    struct Case {
        const char* what;
        void (*change)(Au::AuVoiceLinkState*);
    };
    const Case cases[] = {
        {"not in the game", [](Au::AuVoiceLinkState* s) { s->gameplay = false; }},
        {"world not shown", [](Au::AuVoiceLinkState* s) { s->worldActive = false; }},
        {"no map", [](Au::AuVoiceLinkState* s) { s->hasMap = false; }},
        {"no character from the server yet", [](Au::AuVoiceLinkState* s) { s->hasCharacter = false; }},
    };
    auto record = std::make_unique<Au::AuVoiceLinkRecord>();
    // A non-zero fill exposes any stray write, even of zeros. Version 2 and tick 41 make the block
    // look like one in use, so a refused frame must not move the tick to 42 either.
    std::memset(record.get(), 0x5a, sizeof *record);
    record->uiVersion = 2;
    record->uiTick = 41;
    auto before = std::make_unique<Au::AuVoiceLinkRecord>(*record);
    for (const Case& c : cases) {
        // Start again from a full state, so that each case has just one flag cleared.
        Au::AuVoiceLinkState state = InGame();
        c.change(&state);
        EXPECT_FALSE(Au::AuVoiceLinkWrite(record.get(), state)) << c.what;
        EXPECT_EQ(std::memcmp(record.get(), before.get(), sizeof *record), 0) << c.what;
    }
}

TEST(AuVoiceLink, ALongIdentityIsCutAndStillEnds) {
    auto record = std::make_unique<Au::AuVoiceLinkRecord>();
    std::memset(record.get(), 0x5a, sizeof *record);
    const std::u16string longName(400, u'x');
    Au::AuVoiceLinkState state = InGame();
    state.characterName = longName.c_str();
    // A zero-length camera direction is written as zero.
    std::memcpy(state.cameraLookAt, state.cameraPosition, sizeof state.cameraLookAt);
    ASSERT_TRUE(Au::AuVoiceLinkWrite(record.get(), state));
    EXPECT_EQ(Text(record->identity).size(), 255u);
    EXPECT_EQ(record->identity[255], 0);
    // Normalizing a zero vector by plain division would give NaN, which fails this comparison.
    EXPECT_EQ(record->fCameraFront[0], 0.0f);
    EXPECT_EQ(record->fCameraFront[1], 0.0f);
    // The version was not 2: the name and an empty description are written.
    EXPECT_EQ(Text(record->name), u"Vorlane 2");
    EXPECT_EQ(record->description[0], 0);
}

}  // namespace
