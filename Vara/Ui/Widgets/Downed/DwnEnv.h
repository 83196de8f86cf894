#pragma once
// What the downed widgets read of the game and the requests the rally
// button sends: the character context's characters and the controlled
// character's release of its defeat, the point-of-interest context's
// rally point and the PvP game context's request, the map's mode. The game's
// own answers by default; tests set their own. Client context thread only.

#include <cstdint>

namespace CharClient {
class CCharacter;
}

namespace Ui {

// A character's facts as the downed widgets show them.
struct DwnCharacterFacts {
    uint32_t lifeState = 0;  // 0 alive, 1 defeated, 2 downed
    bool inWater = false;
    uint32_t professionState = 0;
    bool controlled = false;  // the character the player controls
};

class IDwnEnv {
public:
    virtual ~IDwnEnv() = default;
    // False for a character the context does not know.
    virtual bool Facts(uint32_t character, DwnCharacterFacts* out) = 0;
    // The character object the skill-bar slots watch (null: none).
    virtual CharClient::CCharacter* Character(uint32_t character) = 0;
    virtual bool MapDefaultMode() = 0;
    virtual bool MapPvp() = 0;
    // The rally's ways out, in the order the button tries them; each true
    // when it went.
    virtual bool PvpRallyRequest() = 0;
    virtual bool PointOfInterestRally() = 0;
    virtual bool ReleaseRequest() = 0;
};

// The game's answers unless a test set its own (null: the game's again).
void DwnSetEnv(IDwnEnv* env);
IDwnEnv& DwnEnv();

}  // namespace Ui
