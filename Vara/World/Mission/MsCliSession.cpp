// The session's own requests: character creation's two, the user menu's,
// the text request with the languages, and leaving the game server or the
// game.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Engine/Frame/Frame.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

using MissionClient::CContext;

#pragma pack(push, 1)
// Matches the field list of request 280. The record size passed on covers the pointers, not the
// data behind them, so the name, appearance, answers and record must stay valid for the whole send
// call.
struct MsMsgCliCreate {
    uint16_t msgId;
    const char16_t* name;
    const uint8_t* appearance;
    uint8_t profession;
    uint8_t level;
    uint32_t value;
    uint8_t answerCount;
    const uint8_t* answers;
    const uint32_t* record;
};
struct MsMsgCliGuid {
    uint16_t msgId;
    uint8_t guid[16];
};
struct MsMsgCliTexts {
    uint16_t msgId;
    const char16_t* text64;
    const char16_t* text16;
    uint8_t language;
    uint8_t audioLanguage;
};
struct MsMsgCliId {
    uint16_t msgId;
};
struct MsMsgCliLanguage {
    uint16_t msgId;
    uint8_t language;
};
struct MsMsgCliLanguages {
    uint16_t msgId;
    uint8_t text;
    uint8_t audio;
};
#pragma pack(pop)

// The network client's transaction kinds of a join and of a connect.
constexpr uint32_t TRANSACTION_SERVER_REQUEST = 19;
// Cancelled under MS_FLAG_CONNECTING, while kind 19 is cancelled under MS_FLAG_JOIN_PENDING.
constexpr uint32_t TRANSACTION_GAME_JOIN = 20;
constexpr uint32_t FRAME_MSG_CHARACTER_CREATE = 0x10000001;
constexpr unsigned CREATE_ANSWERS_MAX = 32;

bool SendGuid(uint16_t id, const Guid& user) {
    MsMsgCliGuid message = {id, {}};
    // Copies the Guid's 16 bytes in memory order, as the MP_BYTE16 field of 293 and 294 carries
    // them.
    std::memcpy(message.guid, &user, sizeof message.guid);
    return MissionCliSend(message);
}

// Aborts the kind's transactions once, guarded by the flag.
void AbortOnce(CContext* context, uint32_t whileFlag, uint32_t onceFlag, uint32_t kind) {
    // Acts only while whileFlag is set and onceFlag is still clear. Nothing here clears onceFlag,
    // so later calls return at this line until other code resets it.
    if (!(context->GetContextFlags() & whileFlag) || (context->GetContextFlags() & onceFlag))
        return;
    // Marked before the cancel, so a call made from within it would already find the flag set.
    context->AddContextFlags(onceFlag);
    NetVaraClientCancelType(kind);
}

}  // namespace

bool MissionCliSendPlayCharacter() {
    CContext* context = MissionClientContext();
    const bool creating = context && context->Join().redirect.redirectType == MS_REDIRECT_TYPE_CHAR_CREATE;
    ASSERTMSG(creating, "context->varaRedirect.redirectType == VARA_REDIRECT_TYPE_CHAR_CREATE");
    const Guid none = {};
    // An all-zero Guid means that no character has been named yet; the null test must come first
    // because the Guid is read through the context.
    const bool named = context && std::memcmp(&context->GetCharacterGuid(), &none, sizeof none) != 0;
    ASSERTMSG(named, "!context->characterGuid.IsZero()");
    // Both conditions are tested again, so the request is held back even where an assertion lets
    // the code run on.
    return creating && named && MissionCliSend(MsMsgCliId{292});
}

bool MissionCliSendCharacterCreate(const MsCharacterCreate& create) {
    // The three checks come before the broadcast, so a refused character does not reach the
    // interface either. Professions 0 to 10 and levels 0 to 254 pass.
    DATA_CHECK(create.profession < 11, false, "character create: profession %u", create.profession);
    DATA_CHECK(create.level < 255, false, "character create: level %u", create.level);
    // Null answers are accepted only with a count of 0. The limit of 32 matches the field list and
    // also keeps the count within its byte.
    DATA_CHECK(create.answerCount <= CREATE_ANSWERS_MAX && (create.answers || !create.answerCount), false,
               "character create: %u answers", create.answerCount);
    // Goes out before the send is tried, so the interface hears of the creation even when there is
    // no connection and the function returns false.
    FrameBroadcastMsg(FRAME_MSG_CHARACTER_CREATE, nullptr, nullptr);
    char16_t name[CContext::NAME_CHARS];
    StrCopy(name, create.name ? create.name : u"", CContext::NAME_CHARS);
    // The values are matched to members by position. The count must stay directly before the
    // answers, and the record comes last although the caller's struct has it earlier.
    const MsMsgCliCreate message = {280,          name,          create.appearance, create.profession,
                                    create.level, create.value,  static_cast<uint8_t>(create.answerCount),
                                    create.answers, create.record};
    return MissionCliSend(message);
}

bool MissionCliSendUserRequest293(const Guid& user) { return SendGuid(293, user); }
bool MissionCliSendUserRequest294(const Guid& user) { return SendGuid(294, user); }

bool MissionCliSend286(const char16_t* text64, const char16_t* text16, uint8_t audioLanguage) {
    CContext* context = MissionClientContext();
    // Local copies in the sizes of the two string fields of request 286; a null text is sent as an
    // empty one.
    char16_t first[64], second[16];
    StrCopy(first, text64 ? text64 : u"", 64);
    StrCopy(second, text16 ? text16 : u"", 16);
    // Without a context the text language goes out as 0.
    const uint32_t language = context ? context->GetLanguage() : 0;
    return MissionCliSend(MsMsgCliTexts{286, first, second, static_cast<uint8_t>(language), audioLanguage});
}

bool MissionCliSetLanguage(uint32_t language) {
    CContext* context = MissionClientContext();
    // LANGUAGE_UNSET is the first value refused, so it can never be stored through here as a
    // chosen language.
    if (!context || language >= CContext::LANGUAGE_UNSET)
        return false;
    // Kept before the connected test, so a choice made early is there for MissionCliSend286 later.
    // False can thus mean that the language was stored but not sent.
    context->SetLanguage(language);
    return (context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED) &&
           MissionCliSend(MsMsgCliLanguage{288, static_cast<uint8_t>(language)});
}

bool MissionCliSendAudioLanguage(uint32_t language) {
    CContext* context = MissionClientContext();
    if (!context || language >= CContext::LANGUAGE_UNSET)
        return false;
    // The audio language is not stored in the context, so a call made before the player is
    // connected leaves no trace.
    return (context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED) &&
           MissionCliSend(MsMsgCliLanguage{289, static_cast<uint8_t>(language)});
}

bool MissionCliSendLanguages() {
    CContext* context = MissionClientContext();
    constexpr uint32_t READY = CContext::FLAG_JOIN_DONE | CContext::FLAG_MAP_SENT;
    // Compares with the whole mask, since a plain nonzero test would already pass with one of the
    // two flags set.
    if (!context || (context->GetContextFlags() & READY) != READY)
        return false;
    if (context->GetContextFlags() & CContext::FLAG_NO_LANGUAGE_REPORT)
        return MissionCliSend(MsMsgCliId{277});
    const int text = LanguageGet(LANGUAGE_USE_TEXT);
    const int audio = LanguageGet(LANGUAGE_USE_VOICE);
    int reason = 0;
    // The range test runs first, so LanguageCheck sees only values from 0 up to the limit. The
    // limit is cast to int to keep the comparison signed.
    const bool textOk = text >= 0 && text < static_cast<int>(CContext::LANGUAGE_UNSET) &&
                        LanguageCheck(text, LANGUAGE_USE_TEXT, &reason);
    // The interface keeps only permitted languages; one that is not (the
    // language module not started) goes unreported, with a line.
    if (!DATA_CHECK_OK(textOk, "language report: text language %d not permitted", text))
        return false;
    const bool audioOk = audio >= 0 && audio < static_cast<int>(CContext::LANGUAGE_UNSET) &&
                         LanguageCheck(audio, LANGUAGE_USE_VOICE, &reason);
    // One language that fails holds back the whole report; the text language is not sent alone.
    if (!DATA_CHECK_OK(audioOk, "language report: audio language %d not permitted", audio))
        return false;
    // Both values passed the range test above, so the casts to a byte lose nothing.
    return MissionCliSend(MsMsgCliLanguages{285, static_cast<uint8_t>(text), static_cast<uint8_t>(audio)});
}

void MissionCliDisconnect() {
    // The connect is aborted before the connection is closed. Without a context only the abort is
    // skipped.
    if (CContext* context = MissionClientContext())
        AbortOnce(context, MS_FLAG_CONNECTING, MS_FLAG_DISCONNECTED, TRANSACTION_GAME_JOIN);
    NetVaraClientLeaveVara();
}

void MissionCliLeaveVara() {
    if (CContext* context = MissionClientContext()) {
        // The two aborts have separate flags, so one call can cancel both a join and a connect.
        // After an earlier MissionCliDisconnect that cancelled the connect, the second abort does
        // nothing while MS_FLAG_DISCONNECTED stays set.
        AbortOnce(context, MS_FLAG_JOIN_PENDING, MS_FLAG_LEFT, TRANSACTION_SERVER_REQUEST);
        AbortOnce(context, MS_FLAG_CONNECTING, MS_FLAG_DISCONNECTED, TRANSACTION_GAME_JOIN);
    }
    // Sent on every call, with or without a context; the once flags guard only the aborts.
    NetVaraClientSendNotice30();
}
