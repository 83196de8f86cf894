#pragma once
// The movement settings the game peer gives the player's character as it
// arrives (content type 247, data id DATAGEN_RUN_SETTINGS): a run at 300
// units per second reached in a quarter of a second, written into the
// first pack of the generated content and of the content server's game set.

#include <cstdint>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"

constexpr uint32_t DATAGEN_RUN_SETTINGS = 1;

// The pack's type table must hold type 247 (SetStandardTypeInfo).
inline void DataGenFillMovement(CContentPackBuilder* pack, uint32_t namespaceIndex) {
    const uint32_t at = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_MOVEMENT_SETTINGS, namespaceIndex, nullptr, 0, DATAGEN_RUN_SETTINGS, u"Movement.Run", nullptr,
        ContentSchema::MOVE_SETTINGS_RECORD_BYTES));
    // Offset, value: the maximum speed; forward, backward and lateral
    // maxima (minimum, value) and accelerations (minimum, value, maximum);
    // turning (acceleration, maximum speed, deceleration); the brakes while
    // turning; the two values handed to the agent; friction.
    const struct {
        uint32_t offset;
        float value;
    } floats[] = {{32, 400},  {36, 0},    {40, 300},  {44, 0},    {48, 1200}, {52, 2400}, {56, 0},
                  {60, 250},  {64, 0},    {68, 1200}, {72, 2400}, {76, 0},    {80, 250},  {84, 0},
                  {88, 1200}, {92, 2400}, {96, 0},    {100, 3600}, {104, 7200}, {108, 0}, {112, 360},
                  {116, 720}, {120, 0},   {124, 3600}, {128, 7200}, {132, 0},  {136, 10}, {140, 0},
                  {144, 10},  {148, 0},   {152, 10},  {156, 0},   {160, 0},   {164, 1},   {180, 1},
                  {184, 0},   {188, 5000}, {192, 2400}};
    for (const auto& field : floats)
        pack->SetU32(at + field.offset, CContentPackBuilder::FloatWord(field.value));
    // Parameter 33: integers (minimum 0, value 0, maximum 10).
    pack->SetU32(at + 176, 10);
}
