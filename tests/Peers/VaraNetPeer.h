#pragma once
// The login server and the game server as loopback peers: the field lists
// of the client's messages to each, and writers of the servers' messages,
// over the scriptable message peer (MsgPeer.h).
//
// A login peer serves each connection with handlers: it answers the hello
// with the session message, keep-alives with keep-alives, and account
// logins as its account-login behaviour says (the account data, then the
// status with the error of that attempt). Tests add their own handlers and
// scripts for the rest.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/Peers/MsgPeer.h"

const MsgPeerSchema& LoginPeerSchema();
const MsgPeerSchema& GamePeerSchema();

constexpr uint32_t LOGIN_PEER_HELLO_BYTES = 16;
constexpr uint32_t GAME_PEER_JOIN_BYTES = 84;

// What the login peer's account data says.
struct LoginPeerAccount {
    std::string accountId = std::string(16, '\xA1');
    std::string characterId = std::string(16, '\xC1');
    uint32_t userType = 2;
    uint32_t optionByte = 5;
    uint32_t serverBaseTime = 700000000;
    uint32_t homeWorld = 2003;
    uint32_t currentWorld = 2004;
    uint32_t worldValue3 = 9;
    std::u16string characterName = u"Hero";
    // The account's other characters, listed after the first one.
    std::vector<std::u16string> moreCharacters;
    // The stored summary of a character by name; a character without one
    // has LoginPeerDefaultSummary's.
    std::map<std::u16string, std::string> summaries;
    // Names the server asks to be renamed before they are played: listed
    // with rename reason 107 (any other character with 5) until renamed.
    std::vector<std::u16string> renameAsked;
    std::string config = "config bytes";
    // The first 32-byte block of the account data: the content key.
    std::string contentKey = std::string(32, 'b');
    // The login server's configuration (message 15, after the account's
    // configuration): the notice window in seconds and the two bits bytes
    // (bit 6: a notice is wanted within the window).
    uint16_t authWindow = 600;
    std::string authConfig = std::string("\x40\x00", 2);
};

std::string LoginPeerErrorFields(uint32_t error, uint32_t module = 1, uint32_t line = 100);
// The map the account's characters stand on: the generated play map.
constexpr uint16_t LOGIN_PEER_MAP_ID = 10;
// A character's stored summary (version 11, 159 bytes) from its appearance
// bytes (45 or more: race at 27, sex at 29) and profession, on the
// generated map, level 1, wearing the starter chest (the skin vl2-datagen
// gives it; the game peer equips its item in play) dyed with the four dyes.
std::string LoginPeerSummary(const std::string& appearance, uint32_t profession, const uint16_t (&chestDyes)[4],
                             uint16_t specialization = 0);
// The chest dyes of a summary the account stores for the name (a character
// created or renamed on this server); false for one it does not store.
bool LoginPeerStoredChestDyes(const LoginPeerAccount& account, const std::u16string& name,
                              std::array<uint16_t, 4>* out);
// The appearance bytes (45) and profession the login peer gives a character
// of that name when its account does not name them.
std::string LoginPeerDefaultAppearance(const std::u16string& name, uint32_t* profession);
// A version-11 summary as an older server stored it: version 9, 153
// bytes (the record up to the crafting disciplines, then the CRC-32 of
// those bytes). Any other record comes back as it is.
constexpr uint32_t LOGIN_PEER_VERSION9_BYTES = 153;
std::string LoginPeerStoredAsVersion9(const std::string& summary);
// The summary of a character with no stored one: Hero a human man of
// profession 1 in blue (version 11), Ilsa a small woman of profession 5 in
// red (stored as version 9), any other name a look picked from its letters.
std::string LoginPeerDefaultSummary(const std::u16string& name);
// The summary with join bytes of its own, drawn from the character's name:
// the listed characters' differ from one another, so that a request that
// carries another character's (or none) is told apart.
std::string LoginPeerWithJoinData(const std::string& summary, const std::u16string& name);
// The 16 join bytes of a character's summary (bytes 133 to 148), which every
// game-server request for the character carries; empty for a name the
// account does not have.
std::string LoginPeerJoinData(const LoginPeerAccount& account, const std::u16string& name);
// The messages that answer an account login with transaction id transId.
std::string LoginPeerAccountReply(uint32_t transId, const LoginPeerAccount& account, uint32_t error);
// Message 4: a generic reply.
std::string LoginPeerReply(uint32_t transId, uint32_t error);
// The account's character records (message 17), as the account login and a
// refresh of the list send them.
std::string LoginPeerCharacterRecords(uint32_t transId, const LoginPeerAccount& account);
// The reply to a character selection (message 22): the account's character
// of that name (case-insensitive) or the error of an unknown one.
constexpr uint32_t LOGIN_PEER_ERROR_NO_CHARACTER = 24;
// The rename reason of a character the server asks to be renamed.
constexpr uint32_t LOGIN_PEER_RENAME_ASKED = 107;
std::string LoginPeerSelectReply(uint32_t transId, const LoginPeerAccount& account, const std::u16string& name);

// A login server on loopback: every connection runs the queued script, or
// the default: serve the handlers below until the link ends.
class CLoginPeer {
public:
    CLoginPeer();
    uint16_t Port() const { return m_peer.Port(); }
    CMsgPeer& Peer() { return m_peer; }

    // The errors of successive account logins (0 once they run out).
    void SetAccountLoginErrors(std::vector<uint32_t> errors);
    // Before the first connection only: sessions read it afterwards.
    LoginPeerAccount& Account() { return m_account; }
    // What sessions see of the account now, and a character created since
    // (a game server made it): listed last, from the next login or refresh
    // of the list (25) on.
    LoginPeerAccount AccountNow();
    // summary: its stored summary (empty: the default one).
    void AddCharacter(const std::u16string& name, const std::string& summary = {});
    // What a deletion (20) and a rename (24) do to the account; false for
    // an unknown name (or the account's only character, or a new name
    // it has).
    bool DeleteCharacter(const std::u16string& name);
    bool RenameCharacter(const std::u16string& oldName, const std::u16string& newName);
    // Keeps the bytes as the account's configuration; the reply (4) of the
    // upload transaction transId. Bytes that are no account configuration
    // (VaraAccountConfig.h) are refused with LOGIN_PEER_ERROR_BAD_CONFIG,
    // why in *refused (null when kept), and the stored one stays.
    std::string StoreConfig(uint32_t transId, const std::string& config, const char** refused = nullptr);
    // Handlers added to (or replacing) the defaults of later connections.
    void SetHandler(uint16_t id, MsgPeerHandler handler);

    // Every message the client sent, in order, over all connections.
    std::vector<MsgPeerMessage> Received();
    size_t CountReceived(uint16_t id);
    uint32_t AccountLogins() const { return m_accountLogins.load(); }
    // The connect data of each connection that said hello.
    std::vector<std::string> ConnectData();

private:
    void Refresh();
    void Note(CMsgPeerSession& session, const MsgPeerMessage& message);

    std::mutex m_lock;
    std::vector<uint32_t> m_errors;
    std::atomic<uint32_t> m_accountLogins{0};
    LoginPeerAccount m_account;
    std::map<uint16_t, MsgPeerHandler> m_handlers;
    std::vector<MsgPeerMessage> m_received;
    std::vector<std::string> m_connectData;
    // Last, so that it goes first: its sessions' threads note into the
    // members above until it has ended them.
    CMsgPeer m_peer;
};
