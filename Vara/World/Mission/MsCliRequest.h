#pragma once
// The game-session requests the client sends on the game connection
// (module 34, client 276-305). A send does nothing without a connection;
// the queue answers go out only while the player is connected.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/Msg/MsgDef.h"

// The module's client field lists, in the order the channel registers them.
MsgFieldDef* const* MissionCliRequestDefs(unsigned* count);
// Sends a request record on the game connection; false without one.
bool MissionCliSendRecord(uint32_t bytes, const void* record);
// The same for a packed record of the world contexts' requests.
template <class R>
bool MissionCliSend(const R& record) {
    return MissionCliSendRecord(sizeof record, &record);
}

// Empty requests of the view and the PvP code; 278 answers 797.
bool MissionCliSend278();
bool MissionCliSend279();
bool MissionCliSend290();
bool MissionCliSend291();
bool MissionCliSend301();
bool MissionCliSend303();
bool MissionCliSend304();
bool MissionCliSend305();  // the instance travel button and the world map
bool MissionCliSend302(uint16_t value);

// The answer to a pending redirect (295): 0 or 1 to 255; both redirect
// records are cleared.
bool MissionCliAnswerRedirect(uint8_t value);
// The player takes the pending mission travel (295 with the flag byte);
// false, sending nothing, while there is none.
bool MissionCliRequestTravel(uint8_t flag);
// 299: the player takes the pending redirect (MissionCliAcceptRedirect
// sends it with the records' move).
bool MissionCliSendAcceptRedirect();
// The map queue's answers: 297 (0, 1 or 2) and 296 clear bit 0 of the
// queued map's bits; 298 (0, 1 or 2) needs an active entry and clears its
// countdown bit. Answers past 2 are refused with a log line.
bool MissionCliQueueSend297(uint8_t answer);
bool MissionCliQueueSend296();
bool MissionCliQueueAnswer298(uint8_t answer);
// The map loader finished: 284 with its flag set, else 282.
bool MissionCliSendMapLoaded(bool flag);

// Character creation's play button (292): needs the character-creation
// join and the created character's Guid.
bool MissionCliSendPlayCharacter();
// The created character (280). Tells the interface first (frame message
// 0x10000001). Refused with a log line: a profession past 10, a level of
// 255, more than 32 answers.
struct MsCharacterCreate {
    const char16_t* name;  // at most 19 characters are sent
    uint8_t appearance[48];
    uint8_t profession;
    uint8_t level;
    uint32_t value;
    uint32_t record[24];
    const uint8_t* answers;
    unsigned answerCount;
};
bool MissionCliSendCharacterCreate(const MsCharacterCreate& create);
// The user context menu's requests about a user.
bool MissionCliSendUserRequest293(const Guid& user);
bool MissionCliSendUserRequest294(const Guid& user);
// 286 with the session's text language and the audio language.
bool MissionCliSend286(const char16_t* text64, const char16_t* text16, uint8_t audioLanguage);

// The session's languages. The text language (0 to 5; others are ignored)
// is kept and, once the player is connected, sent (288); the audio language
// is only sent (289). The language report runs once the connect finished
// and the server named the map: 277 for a session that has none (message
// 796), else 285 with the interface's text and audio languages.
bool MissionCliSetLanguage(uint32_t language);
bool MissionCliSendAudioLanguage(uint32_t language);
bool MissionCliSendLanguages();

// Leaving the game server: the connect under way (once per redirect) is
// aborted, then the game connection is closed.
void MissionCliDisconnect();
// Leaving the game: a pending join and a connect under way are aborted
// (each once), then the login server hears the client left (command 30).
void MissionCliLeaveVara();
