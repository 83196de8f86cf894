// vl2-login-server: the account service of a run on 127.0.0.1, as the
// portal and the login server would offer it, for one account.
//
//   vl2-login-server --account NAME --trust FILE [--character NAME]... [--seconds S]
//                    [--refuse-join ERROR] [--map-cinematic ID] [--drop-at-move N]
//                    [--world-time HH:MM] [--config-file FILE] [--refuse-uploads N]
//                    [--group-finding-at-move N] [--map ID]
//
// The account's password is read from the file that VL_ACCOUNT_PASSWORD_FILE
// names (never from the command line); the variable is dropped once read.
// The portal speaks TLS with a certificate of its own authority for
// "portal.test": the authority's certificate (PEM) is written to FILE, which
// must not exist yet, for the client to trust. Once both listen it prints
//   portal-name portal.test
//   portal 127.0.0.1:<port>
//   login 127.0.0.1:<port>
//   keys <the login server's key-exchange block in hexadecimal>
//   game 127.0.0.1:<port>
//   upload 127.0.0.1:<port>
// and serves until SIGTERM or SIGINT, or S seconds (default 600).
//
// The portal checks the name and the password (or a stored password token it
// handed out to a login that asked to save the password) and hands a
// logged-in client a single-use game token; the login server accepts an
// account login only with a token the portal handed out, and answers it with
// the account data with the account's characters (those of --character in
// order, or the two characters "Hero" and "Ilsa"); a selection of one of them
// is accepted, of any other name refused. With --rename NAME (repeatable)
// the server asks the character of that name, listed or made later, to be
// renamed before it is played (rename reason 107) until it is renamed.
//
// The game server (VaraGamePeer.h) listens beside them: a game-server
// request (29) of the logged-in account is answered with its address, and
// the client that connects to it plays the selected character on the
// requested map; a request whose 16 join bytes are not those of the selected
// character's record is refused (error 29). With --refuse-join the game server refuses every join in
// its key exchange with that error. With --map-cinematic the game server
// starts the map cinematic ID once the player is in; with --dialogue-scene
// it starts the dialogue scene ID (523) once the client tells it the map
// cinematic ended, and prints how the client reports its end (174); with
// --cinematic it starts the cinematic ID (521) as the player is let in, whose
// end is printed the same way. With --player-flag 1 the
// game server sets the player's flag 0 once the player is in (325). With
// --instance-offer 1 it offers an instance of two entries once the player is
// in (678, 677, 679) and says the client's join (225). With
// --quest-and-megaphone 1 the hero holds three megaphones and its active
// quest offers guest completion. With --map-layers-later MS the game
// server hides the gate's props MS ms after the map loads (765, layer 1)
// and shows them again MS ms later (layer 2). With --mail 1 a letter with two Wolf
// Pelts and 50 coins waits in the hero's mailbox, and the server answers
// the mail requests. With --guild-invitation 1 the portal
// invites the player's account into a second guild, Lanternwatch [LW],
// once the player is in. With --overflow 1 the hero's inventory comes with
// two items in its overflow. With --wvw-pending-map 1 the WvW battlefield
// waits for the player once the player is in (821), until the player says
// "/battlefield-closed" (822). With --name-change 1 the hero holds a
// name-change contract; with --appearance-kits 1 an appearance kit and a
// random-appearance ticket; with --outfit 1 the hero's wardrobe shows the
// outfit Wayfarer. With --orbs N the hero holds N orbs (at most
// 999), which the marked region's HUD counts. With --world-still 1 the
// world holds still: the Wolf stands instead of wandering and the world
// clock is frozen. With --map ID the game
// server puts the player on map ID (10 without). With --drop-at-move the
// game server drops the first game connection at the hero's move N (the
// client then plays from character selection again and joins anew). With
// --world-time the game server's world clock stands at HH:MM (24-hour, a
// game hour five real minutes) when the player comes in; 10:00 without.
// With --group-finding-at-move the game server offers group finding for
// the map (734, 733) at the hero's move N. The
// portal answers store searches with one item (PortalStoreAnswers.h) and
// board queries with three guilds (PortalLadderAnswers.h). The client
// connects to the game server's port as its "clientPort" (the address the
// login server offers carries the host).
//
// The account's options (the configuration the client uploads, login
// message 12, and gets back with the account, message 10) are kept while the
// server runs; with --config-file they are also kept in FILE (read at the
// start, replaced on every upload), so that a later server goes on from
// there. An upload that is no whole account pack of at most 4096 bytes is
// refused and the options stay; so is such a FILE, and the account starts
// without options. With --refuse-uploads the first N uploads are refused
// (error 3) whatever they hold, as a server that cannot store them would.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pugixml.hpp>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Base64/Base64.h"
#include "tests/Peers/HttpPeer.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Peers/VaraAccountConfig.h"
#include "tests/Peers/PortalLadderAnswers.h"
#include "tests/Peers/PortalPvpAnswers.h"
#include "tests/Peers/PortalStoreAnswers.h"
#include "tests/Peers/VaraGamePeer.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tools/ContentServer/ContentSet.h"
#include "tests/Services/Tls/TlsTestChain.h"

namespace {

constexpr unsigned SERVER_DEFAULT_SECONDS = 600;
constexpr unsigned SERVER_PASSWORD_MAX = 100;
constexpr char SERVER_PORTAL_HOST[] = "portal.test";
constexpr char16_t SERVER_SECOND_CHARACTER[] = u"Ilsa";
// The portal's and the login server's refusals of a credential.
constexpr int SERVER_ERROR_BAD_CREDENTIALS = 11;
// A game-server request whose join bytes are not the selected character's.
constexpr uint32_t SERVER_ERROR_JOIN_DATA = 29;
constexpr uint32_t SERVER_GAME_TYPE_CREATE = 1;
// The guild that invites the player with --guild-invitation 1.
constexpr char SERVER_INVITING_GUILD_ID[] = "4C616E74-6572-6E00-5761-746368000109";

struct ServerOptions {
    const char* account = nullptr;
    const char* trustFile = nullptr;
    const char* configFile = nullptr;
    unsigned seconds = SERVER_DEFAULT_SECONDS;
    unsigned refuseJoin = 0;
    unsigned mapCinematic = 0;
    unsigned dialogueScene = 0;
    unsigned cinematic = 0;
    unsigned playerFlag = 0;
    unsigned instanceOffer = 0;
    unsigned questAndMegaphone = 0;
    unsigned mapLayersLaterMs = 0;
    unsigned mail = 0;
    unsigned overflow = 0;
    unsigned nameChange = 0;
    unsigned appearanceKits = 0;
    unsigned outfit = 0;
    unsigned orbs = 0;
    unsigned worldStill = 0;
    unsigned mapId = 0;
    unsigned guildInvitation = 0;
    unsigned wvwPendingMap = 0;
    unsigned dropAtMove = 0;
    unsigned groupFindingAtMove = 0;
    unsigned refuseUploads = 0;
    uint32_t worldClockMs = GAME_PEER_WORLD_CLOCK_DAY;
    std::vector<std::u16string> characters;
    std::vector<std::u16string> renameAsked;
};

// A character name of the command line (UTF-8), or false when it is empty or
// longer than the protocol's 19 characters.
bool ServerCharacterName(const char* text, std::u16string* out) {
    char16_t wide[21];
    const unsigned chars = StrConvertUtf8ToWide(wide, text, 21);
    if (!chars || chars > 19 || StrLen(wide) != chars)
        return false;
    out->assign(wide, chars);
    return true;
}

// A time of day HH:MM (00:00 to 23:59) as the world clock's milliseconds.
bool ServerWorldTime(const char* text, uint32_t* clockMs) {
    unsigned hour = 0, minute = 0;
    int used = 0;
    if (sscanf(text, "%2u:%2u%n", &hour, &minute, &used) != 2 || text[used] || hour > 23 || minute > 59)
        return false;
    *clockMs = hour * 300000 + minute * 5000;
    return true;
}

bool ServerParse(int argc, char** argv, ServerOptions* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--account")) {
            options->account = argv[i + 1];
        } else if (!strcmp(argv[i], "--trust")) {
            options->trustFile = argv[i + 1];
        } else if (!strcmp(argv[i], "--config-file")) {
            options->configFile = argv[i + 1];
        } else if (!strcmp(argv[i], "--character")) {
            std::u16string name;
            if (!ServerCharacterName(argv[i + 1], &name))
                return false;
            options->characters.push_back(name);
        } else if (!strcmp(argv[i], "--rename")) {
            std::u16string name;
            if (!ServerCharacterName(argv[i + 1], &name))
                return false;
            options->renameAsked.push_back(name);
        } else if (!strcmp(argv[i], "--world-time")) {
            if (!ServerWorldTime(argv[i + 1], &options->worldClockMs))
                return false;
        } else if (!strcmp(argv[i], "--refuse-uploads")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || !value || value > 0xFFFF)
                return false;
            options->refuseUploads = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--player-flag")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->playerFlag = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--instance-offer")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->instanceOffer = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--quest-and-megaphone")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->questAndMegaphone = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--map-layers-later")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 600000)
                return false;
            options->mapLayersLaterMs = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--mail")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->mail = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--name-change")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->nameChange = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--appearance-kits")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->appearanceKits = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--outfit")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->outfit = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--orbs")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 999)
                return false;
            options->orbs = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--world-still")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->worldStill = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--map")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || !value || value > 0xFFFF)
                return false;
            options->mapId = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--overflow")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->overflow = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--guild-invitation")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->guildInvitation = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--wvw-pending-map")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || value > 1)
                return false;
            options->wvwPendingMap = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--dialogue-scene") || !strcmp(argv[i], "--cinematic")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || !value || value > 0xFFFF)
                return false;
            (argv[i][2] == 'd' ? options->dialogueScene : options->cinematic) = static_cast<unsigned>(value);
        } else if (!strcmp(argv[i], "--seconds") || !strcmp(argv[i], "--refuse-join") ||
                   !strcmp(argv[i], "--map-cinematic") || !strcmp(argv[i], "--drop-at-move") ||
                   !strcmp(argv[i], "--group-finding-at-move")) {
            char* end = nullptr;
            const unsigned long value = strtoul(argv[i + 1], &end, 10);
            if (*end || !value || value > 0xFFFF)
                return false;
            (argv[i][2] == 's'   ? options->seconds
             : argv[i][2] == 'r' ? options->refuseJoin
             : argv[i][2] == 'd' ? options->dropAtMove
             : argv[i][2] == 'g' ? options->groupFindingAtMove
                                 : options->mapCinematic) = static_cast<unsigned>(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options->account && options->account[0] && options->trustFile;
}

// The password file's first line.
bool ServerReadPassword(std::string* password) {
    const char* path = getenv("VL_ACCOUNT_PASSWORD_FILE");
    if (!path || !path[0])
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    unsetenv("VL_ACCOUNT_PASSWORD_FILE");
    if (fd < 0)
        return false;
    char buffer[SERVER_PASSWORD_MAX + 2];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) {
        return false;
    }
    size_t length = 0;
    while (length < static_cast<size_t>(got) && buffer[length] != '\n' && buffer[length] != '\r')
        ++length;
    const bool ok = length && length <= SERVER_PASSWORD_MAX;
    if (ok)
        password->assign(buffer, length);
    OPENSSL_cleanse(buffer, sizeof buffer);
    return ok;
}

bool ServerWriteTrust(const char* path) {
    const std::string pem = TlsTestPem(TlsTestStandardChain().authority.get());
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
    return close(fd) == 0 && ok;
}

// A socket address as the protocol carries it: the family in host order,
// the port and the IPv4 address in network order, zeros after.
struct NetAddressBytes {
    uint16_t family;
    uint16_t port;
    uint8_t ipv4[4];
    uint8_t rest[20];
};
static_assert(sizeof(NetAddressBytes) == 28);

std::string ServerHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string ServerGuidText(const Guid& guid) {
    char text[40];
    GuidToStr(guid, text, sizeof text);
    return text;
}

// A second guild invites the player's account: the player is its member in
// the role "invited".
void SendGuildInvitation(CPortalPeer& portal, const std::string& user) {
    fprintf(stderr, "vl2-login-server: the guild Lanternwatch's invitation sent\n");
    portal.SendEvent("Group", "GroupInfo",
                     std::string("<Event><GroupId>") + SERVER_INVITING_GUILD_ID + "</GroupId><GroupName>"
                     "Lanternwatch</GroupName><Type>vl2:Guild</Type><NewBeginning/><Rules><Roles><Role>"
                     "<Name>member</Name><Rank>2</Rank></Role></Roles></Rules><Members><User><UserId>" +
                     user + "</UserId><UserName>Hero</UserName><UserRole>invited</UserRole></User></Members>"
                     "<AppData><tag scope='vl2cn'>1;LW</tag></AppData></Event>");
}

// The two members of the player's own party.
constexpr const char* LOGIN_SERVER_WREN_USER_ID = "11111111-2222-3333-5752-454E33313431";
constexpr const char* LOGIN_SERVER_MOSS_USER_ID = "11111111-2222-3333-4D4F-535332373138";
// Who waits for the answer of the player's guild: an applicant, an invitee.
constexpr const char* LOGIN_SERVER_FENN_USER_ID = "11111111-2222-3333-4645-4E4E32343638";
constexpr const char* LOGIN_SERVER_TAMSIN_USER_ID = "11111111-2222-3333-5441-4D5331333537";
// Rowan's party, which invites the player on the player's "/rowan": Rowan
// its admin, the player in the role given ("invited", then "member").
constexpr const char* LOGIN_SERVER_ROWANS_PARTY = "vl2cn:party-rowan";
// Its name as a request names it, with or without the portal's prefix.
constexpr const char* LOGIN_SERVER_ROWANS_PARTY_NAME = "party-rowan";
constexpr const char* LOGIN_SERVER_ROWAN_USER_ID = "0000E050-0000-0000-0000-000000000050";
std::string RowansParty(const std::string& player, const char* role) {
    return std::string("<Event><Channel>") + LOGIN_SERVER_ROWANS_PARTY + "</Channel><Type>vl2:Party.Ui?</Type>"
           "<NewBeginning/><Members><User><UserId>" + LOGIN_SERVER_ROWAN_USER_ID + "</UserId><UserName>Rowan"
           "</UserName><Role>admin</Role></User><User><UserId>" + player + "</UserId><Role>" + role + "</Role>"
           "</User></Members></Event>";
}

Guid ServerRandomGuid() {
    Guid guid;
    RAND_bytes(reinterpret_cast<unsigned char*>(&guid), sizeof guid);
    return guid;
}

// The account, the user the portal knows it by, and the tokens handed out.
class CAccountService {
public:
    CAccountService(std::string account, std::string password)
        : m_account(std::move(account)), m_password(std::move(password)), m_user(ServerRandomGuid()) {}
    const Guid& User() const { return m_user; }
    ~CAccountService() {
        OPENSSL_cleanse(m_password.data(), m_password.size());
        for (std::string& token : m_storedTokens)
            OPENSSL_cleanse(token.data(), token.size());
    }

    // A login by password, or by a stored password token this service handed
    // out; a password login that asks to save the password gets a new token.
    PortalPeerReply Login(const std::string& body) {
        pugi::xml_document doc;
        PortalPeerReply reply;
        if (!doc.load_string(body.c_str())) {
            reply.kind = PORTAL_PEER_ERROR;
            reply.code = SERVER_ERROR_BAD_CREDENTIALS;
            return reply;
        }
        const pugi::xml_node request = doc.child("Request");
        const std::string name = request.child_value("LoginName");
        const bool byToken = request.child("PasswordToken") != nullptr;
        std::string secret = ServerDecode(request.child_value(byToken ? "PasswordToken" : "Password"));
        std::lock_guard<std::mutex> lock(m_lock);
        const bool match = StrCmpI(name.c_str(), m_account.c_str()) == 0 &&
                           (byToken ? HoldsStoredToken(secret) : Equal(secret, m_password));
        OPENSSL_cleanse(secret.data(), secret.size());
        if (!match) {
            ++m_refused;
            fprintf(stderr, "vl2-login-server: the portal refused a login (name or %s wrong)\n",
                    byToken ? "stored password" : "password");
            reply.kind = PORTAL_PEER_ERROR;
            reply.code = SERVER_ERROR_BAD_CREDENTIALS;
            return reply;
        }
        m_loggedIn = true;
        fprintf(stderr, "vl2-login-server: the portal logged %s in%s\n", m_account.c_str(),
                byToken ? " with its stored password" : "");
        reply.body = "<Reply><UserId>" + ServerGuidText(m_user) + "</UserId><EmailVerified>1</EmailVerified>";
        if (!byToken && request.child("SavePassword"))
            reply.body += "<PasswordToken>" + NewStoredToken() + "</PasswordToken><PasswordTokenVersion>srp2"
                          "</PasswordTokenVersion>";
        reply.body += "</Reply>";
        return reply;
    }

    PortalPeerReply IssueToken(const std::string&) {
        std::lock_guard<std::mutex> lock(m_lock);
        PortalPeerReply reply;
        if (!m_loggedIn) {
            reply.kind = PORTAL_PEER_ERROR;
            reply.code = SERVER_ERROR_BAD_CREDENTIALS;
            return reply;
        }
        const Guid token = ServerRandomGuid();
        m_tokens.push_back(token);
        reply.body = "<Reply><Token>" + ServerGuidText(token) + "</Token></Reply>";
        return reply;
    }

    // The account login's user and token: known, and each token once.
    bool TakeToken(const std::string& user, const std::string& token) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (user.size() != sizeof(Guid) || token.size() != sizeof(Guid) ||
            memcmp(user.data(), &m_user, sizeof m_user) != 0)
            return false;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            if (CRYPTO_memcmp(token.data(), &m_tokens[i], sizeof(Guid)) == 0) {
                m_tokens.erase(m_tokens.begin() + static_cast<ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    unsigned Refused() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_refused;
    }

private:
    static std::string ServerDecode(const std::string& encoded) {
        std::string decoded(encoded.size() + 4, '\0');
        const unsigned bytes = Base64Decode(static_cast<unsigned>(encoded.size()), encoded.c_str(),
                                            static_cast<unsigned>(decoded.size()), decoded.data());
        decoded.resize(bytes);
        return decoded;
    }
    static bool Equal(const std::string& a, const std::string& b) {
        return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
    }
    bool HoldsStoredToken(const std::string& token) const {
        bool held = false;
        for (const std::string& stored : m_storedTokens)
            held = Equal(token, stored) || held;
        return held;
    }
    // A random stored password token, kept for the service's life; base64.
    std::string NewStoredToken() {
        std::string token(32, '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(token.data()), static_cast<int>(token.size()));
        m_storedTokens.push_back(token);
        char text[Base64EncodeSize(32)];
        Base64Encode(static_cast<unsigned>(token.size()), token.data(), sizeof text, text);
        return text;
    }

    const std::string m_account;
    std::string m_password;
    const Guid m_user;
    std::mutex m_lock;
    bool m_loggedIn = false;
    unsigned m_refused = 0;
    std::vector<Guid> m_tokens;
    std::vector<std::string> m_storedTokens;
};

// The player's contacts as the portal keeps them: a relation asked for or a
// note set comes back to the client as the contact's event, as the portal
// tells its users of their contact lists.
class CContactBook {
public:
    struct Entry {
        std::string id, name, relation, note;
    };
    CContactBook() {
        m_entries = {{"11111111-2222-3333-4953-4C4534383231", "Ilse.4821", "<Follow/><Follower/>", "Ranger"},
                     {"11111111-2222-3333-524F-4F4B35363738", "Rook.5678", "<Follower/>", ""},
                     {"11111111-2222-3333-4752-554D4D313233", "Grumm.1234", "<Block/>", ""}};
    }
    // The event of one contact of the user.
    static std::string Event(const std::string& user, const Entry& e) {
        return "<Event><UserId>" + user + "</UserId><Contacts><User><UserId>" + e.id + "</UserId><UserName>" +
               e.name + "</UserName><Relation>" + e.relation + "</Relation><Nickname>" + e.note +
               "</Nickname></User></Contacts></Event>";
    }
    std::string AllEvent(const std::string& user) {
        std::lock_guard<std::mutex> hold(m_lock);
        std::string users;
        for (const Entry& e : m_entries)
            users += "<User><UserId>" + e.id + "</UserId><UserName>" + e.name + "</UserName><Relation>" + e.relation +
                     "</Relation><Nickname>" + e.note + "</Nickname></User>";
        return "<Event><UserId>" + user + "</UserId><Contacts>" + users + "</Contacts></Event>";
    }
    // A relation request ("<Request><UserName>..</UserName><Relation>..</Relation>"):
    // the contact as it stands now (false for a request without a name or id).
    bool Relation(const std::string& body, Entry* out) {
        pugi::xml_document doc;
        if (!doc.load_string(body.c_str()))
            return false;
        const pugi::xml_node request = doc.child("Request");
        std::string name = request.child_value("UserName");
        const std::string id = request.child_value("UserId");
        if (!name.empty() && name[0] == ':')
            name.erase(0, 1);  // the client's qualified form of a name
        std::string relation;
        for (const pugi::xml_node flag : request.child("Relation").children())
            relation += std::string("<") + flag.name() + "/>";
        std::lock_guard<std::mutex> hold(m_lock);
        Entry* entry = Find(id, name);
        if (!entry) {
            if (name.empty() || name.size() > 64)
                return false;
            m_entries.push_back({NameId(name), name, "", ""});
            entry = &m_entries.back();
        }
        entry->relation = relation;
        *out = *entry;
        return true;
    }
    // A note request ("<Request><UserId>..</UserId><Nickname>..</Nickname>").
    bool Note(const std::string& body, Entry* out) {
        pugi::xml_document doc;
        if (!doc.load_string(body.c_str()))
            return false;
        const pugi::xml_node request = doc.child("Request");
        std::lock_guard<std::mutex> hold(m_lock);
        Entry* entry = Find(request.child_value("UserId"), request.child_value("UserName"));
        if (!entry)
            return false;
        entry->note = request.child_value("Nickname");
        *out = *entry;
        return true;
    }

private:
    Entry* Find(const std::string& id, const std::string& name) {
        for (Entry& e : m_entries)
            if ((!id.empty() && StrCmpI(e.id.c_str(), id.c_str()) == 0) || (!name.empty() && e.name == name))
                return &e;
        return nullptr;
    }
    // A user id made of the name's first characters.
    static std::string NameId(const std::string& name) {
        char hex[13] = "000000000000";
        for (unsigned i = 0; i < 6 && i < name.size(); ++i)
            std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned char>(name[i]));
        return std::string("11111111-2222-3333-4E45-") + hex;
    }
    std::mutex m_lock;
    std::vector<Entry> m_entries;
};

}  // namespace

// The account's options as a client last uploaded them, from the file; none
// when there is no file yet, or when it holds no whole account pack (said).
std::string ServerReadConfig(const char* path) {
    std::string bytes;
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (fd < 0)
        return bytes;
    // One byte more than an upload may hold tells a file that is too large.
    char buffer[LOGIN_PEER_CONFIG_MAX_BYTES + 1];
    size_t held = 0;
    for (ssize_t got; held < sizeof buffer && (got = read(fd, buffer + held, sizeof buffer - held)) > 0;)
        held += static_cast<size_t>(got);
    close(fd);
    bytes.assign(buffer, held);
    if (const char* error = LoginPeerAccountConfigError(bytes)) {
        fprintf(stderr, "vl2-login-server: the account's configuration in %s is refused: %s; the account starts "
                        "without one\n", path, error);
        bytes.clear();
    }
    return bytes;
}

// Replaces the file with the bytes (this user's only), whole or not at all.
bool ServerWriteConfig(const char* path, const std::string& bytes) {
    const std::string temporary = std::string(path) + ".new";
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t written = 0;
    for (ssize_t put; written < bytes.size() && (put = write(fd, bytes.data() + written, bytes.size() - written)) > 0;)
        written += static_cast<size_t>(put);
    const bool whole = written == bytes.size() && fsync(fd) == 0;
    if (close(fd) != 0 || !whole || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    ServerOptions options;
    if (!ServerParse(argc, argv, &options)) {
        fprintf(stderr, "usage: vl2-login-server --account NAME --trust FILE [--character NAME]... [--seconds S]\n"
                        "                        [--refuse-join ERROR] [--map-cinematic ID] [--dialogue-scene ID]\n"
                        "                        [--cinematic ID]\n"
                        "                        [--drop-at-move N] [--world-time HH:MM] [--config-file FILE] [--refuse-uploads N]\n"
                        "                        [--group-finding-at-move N] [--player-flag 0|1]\n"
                        "                        [--instance-offer 0|1] [--quest-and-megaphone 0|1]\n"
                        "                        [--map-layers-later MS]\n"
                        "                        [--guild-invitation 0|1] [--overflow 0|1] [--name-change 0|1]\n"
                        "                        [--appearance-kits 0|1] [--outfit 0|1] [--mail 0|1] [--wvw-pending-map 0|1]\n"
                        "  (the password is read from the file VL_ACCOUNT_PASSWORD_FILE names)\n");
        return 2;
    }
    std::string password;
    if (!ServerReadPassword(&password)) {
        fprintf(stderr, "vl2-login-server: VL_ACCOUNT_PASSWORD_FILE names no readable password of 1 to %u bytes\n",
                SERVER_PASSWORD_MAX);
        return 2;
    }
    if (!ServerWriteTrust(options.trustFile)) {
        fprintf(stderr, "vl2-login-server: cannot write the new file %s\n", options.trustFile);
        return 1;
    }
    // The signals end the wait below; block them before any thread starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    CAccountService service(options.account, std::move(password));
    // Whether the player is a member of the bard's squad (joined through
    // the commander menu) rather than leading his own.
    std::atomic<bool> inBardsSquad{false};
    CPortalPeer portal;
    portal.Answer("Auth/GetHostname", PORTAL_PEER_BODY,
                  std::string("<Reply><Hostname>") + SERVER_PORTAL_HOST + "</Hostname><Local/></Reply>");
    portal.Respond("Auth/StartSsoLogin", [&](const std::string& body) { return service.Login(body); });
    portal.Respond("Auth/RequestVaraToken", [&](const std::string& body) { return service.IssueToken(body); });
    portal.Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
    CContactBook contacts;
    portal.Respond("Presence/SetContactRelation", [&portal, &service, &contacts](const std::string& body) {
        CContactBook::Entry entry;
        if (contacts.Relation(body, &entry)) {
            fprintf(stderr, "vl2-login-server: contact %s: relation %s\n", entry.name.c_str(),
                    entry.relation.empty() ? "none" : entry.relation.c_str());
            portal.SendEvent("Presence", "UserInfo", CContactBook::Event(ServerGuidText(service.User()), entry));
        }
        return PortalPeerReply{PORTAL_PEER_BODY, "<Reply/>", 0};
    });
    portal.Respond("Presence/SetContactData", [&portal, &service, &contacts](const std::string& body) {
        CContactBook::Entry entry;
        if (contacts.Note(body, &entry)) {
            fprintf(stderr, "vl2-login-server: contact %s: note '%s'\n", entry.name.c_str(), entry.note.c_str());
            portal.SendEvent("Presence", "UserInfo", CContactBook::Event(ServerGuidText(service.User()), entry));
        }
        return PortalPeerReply{PORTAL_PEER_PASS, "", 0};
    });
    // The player leaves the squad (its role set to none; the channel goes in
    // a header the responder does not see, and the squad is the only channel
    // the player leaves here): the player's channels again, the party alone.
    // The player leads his own squad, alone in it.
    const auto leadOwnSquad = [&portal, &service] {
        const std::string user = ServerGuidText(service.User());
        portal.SendEvent("Channel", "ChannelInfo",
                         "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/>"
                         "<Members><User><UserId>" + user + "</UserId><Role>admin</Role></User></Members></Event>");
        portal.SendEvent("Presence", "UserInfo",
                         "<Event><UserId>" + user + "</UserId><Status>online</Status>"
                         "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                         "<Role>admin</Role></Channel><Channel><Name>vl2cn:squad</Name><Type>vl2:Squad2.Ui?</Type>"
                         "<Role>admin</Role></Channel></Channels></Event>");
    };
    portal.Respond("Channel/SetRole", [&inBardsSquad, &portal, &service, &leadOwnSquad](const std::string& body) {
        if (body.find("<UserRole>none</UserRole>") != std::string::npos && inBardsSquad) {
            // Out of the bard's squad the player leads his own again, alone.
            inBardsSquad = false;
            fprintf(stderr, "vl2-login-server: the player leaves the bard's squad and leads his own again\n");
            leadOwnSquad();
        } else if (body.find("<UserRole>none</UserRole>") != std::string::npos) {
            fprintf(stderr, "vl2-login-server: the player leaves the squad\n");
            portal.SendEvent("Presence", "UserInfo",
                             "<Event><UserId>" + ServerGuidText(service.User()) + "</UserId><Status>online</Status>"
                             "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                             "<Role>admin</Role></Channel></Channels></Event>");
        }
        return PortalPeerReply{PORTAL_PEER_BODY, "<Reply/>", 0};
    });
    // A party invitation names its invitee by the game's user name.
    portal.Respond("Channel/Invite", [](const std::string& body) {
        std::string invitee;
        for (size_t at = body.find("vl2cn:"); at != std::string::npos && invitee.empty(); at = body.find("vl2cn:", at + 1)) {
            size_t end = at + 6;
            while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '.'))
                ++end;
            if (body.compare(at, end - at, "vl2cn:party") != 0)
                invitee = body.substr(at, end - at);
        }
        fprintf(stderr, "vl2-login-server: a party invitation for %s\n", invitee.empty() ? "nobody" : invitee.c_str());
        return PortalPeerReply{PORTAL_PEER_BODY, "<Reply/>", 0};
    });
    // With group finding offered, the index lists two parties for the
    // reason a search asks about (a request with parts starts a search, one
    // without ends it): a stranger's and a friend's, both with room.
    // Set by the portal's thread, read by the game server's.
    std::atomic<bool> groupSearchOn{false};
    if (options.groupFindingAtMove)
        portal.Respond("Index/SetWatch", [&portal, &groupSearchOn](const std::string& body) {
            if (body.find("<Parts/>") != std::string::npos) {
                fprintf(stderr, "vl2-login-server: the group-finding search ends\n");
                groupSearchOn = false;
                return PortalPeerReply{PORTAL_PEER_BODY, "<Reply/>", 0};
            }
            fprintf(stderr, "vl2-login-server: a group-finding search: two parties listed\n");
            groupSearchOn = true;
            auto channel = [](const char* name, const char* guid, const char* text, const char* members, int count) {
                return std::string("<Channel><Name>") + name + "</Name><AppData><LFG-ON>0</LFG-ON><DSC>" + guid +
                       ";" + text + "</DSC><LNG>1</LNG><MI>" + members + "</MI><CrCnt>" + std::to_string(count) +
                       "</CrCnt><MxCnt>5</MxCnt></AppData></Channel>";
            };
            portal.SendEvent("Index", "IndexInfo",
                             "<Reply><Query>0</Query><NewBeginning/><Objects>" +
                                 channel("party-12", "0000C012-0000-0000-0000-000000000000", "LF healer for the patrol",
                                         "0000E030-0000-0000-0000-000000000030;Tamsin;1;"
                                         "0000E031-0000-0000-0000-000000000031;Odo;2;",
                                         2) +
                                 channel("party-21", "0000C021-0000-0000-0000-000000000000", "Two more for the quay",
                                         "0000E040-0000-0000-0000-000000000040;Brannoc;1;", 1) +
                                 "</Objects></Reply>");
            return PortalPeerReply{PORTAL_PEER_BODY, "<Reply/>", 0};
        });
    // A group-finding join asks the portal for the listed party by one of
    // its members. An accepted invitation joins Rowan's party by its name:
    // the player becomes its member.
    // The channel a join names may come in the request's headers.
    portal.RespondToAccount("Channel/JoinExisting", [&portal, &service, &options](const std::string&,
                                                                                   const StsPeerMessage& request) {
        bool rowans = request.body.find(LOGIN_SERVER_ROWANS_PARTY_NAME) != std::string::npos;
        for (const auto& header : request.headers)
            rowans = rowans || header.second.find(LOGIN_SERVER_ROWANS_PARTY_NAME) != std::string::npos;
        if (!rowans && !options.groupFindingAtMove)
            fprintf(stderr, "vl2-login-server: a party join of another party (Channel/JoinExisting): %s\n",
                    request.body.c_str());
        if (rowans) {
            fprintf(stderr, "vl2-login-server: the player accepts the invitation into Rowan's party (Channel/JoinExisting)\n");
            portal.SendEvent("Channel", "ChannelInfo", RowansParty(ServerGuidText(service.User()), "member"));
        } else if (options.groupFindingAtMove) {
            fprintf(stderr, "vl2-login-server: the player asks to join a listed party (Channel/JoinExisting)\n");
        } else {
            return PortalPeerReply{PORTAL_PEER_PASS, "", 0};
        }
        return PortalPeerReply{PORTAL_PEER_BODY, "<Reply/>", 0};
    });
    PortalPeerAnswerStore(&portal);
    PortalPeerAnswerLadder(&portal);

    CLoginPeer login;
    // A new account holds no options until a client uploads them.
    login.Account().config = ServerReadConfig(options.configFile);
    // The PvP service of the account's home region.
    PortalPeerAnswerPvp(&portal, login.Account().homeWorld / 1000);
    if (!options.characters.empty()) {
        login.Account().characterName = options.characters.front();
        login.Account().moreCharacters.assign(options.characters.begin() + 1, options.characters.end());
    } else {
        // The character-select screen has a choice to show: the hero the
        // road plays, then a second character.
        login.Account().moreCharacters = {SERVER_SECOND_CHARACTER};
    }
    login.Account().renameAsked = options.renameAsked;
    // The game server plays the character the account selected.
    GamePlayPeerOptions game;
    game.character = login.Account().characterName;
    game.refuseError = static_cast<uint16_t>(options.refuseJoin);
    game.mapCinematic = options.mapCinematic;
    game.dialogueScene = options.dialogueScene;
    game.cinematic = options.cinematic;
    game.playerFlag = options.playerFlag != 0;
    game.instanceOffer = options.instanceOffer != 0;
    game.questAndMegaphone = options.questAndMegaphone != 0;
    game.mapLayersLaterMs = options.mapLayersLaterMs;
    game.mail = options.mail != 0;
    game.overflow = options.overflow != 0;
    game.nameChange = options.nameChange != 0;
    game.wvwPendingMap = options.wvwPendingMap != 0;
    game.appearanceKits = options.appearanceKits != 0;
    game.outfit = options.outfit != 0;
    game.orbs = options.orbs;
    game.worldStill = options.worldStill != 0;
    if (options.mapId)
        game.mapId = options.mapId;
    game.dropAtMove = options.dropAtMove;
    game.groupFindingAtMove = options.groupFindingAtMove;
    game.worldClockMs = options.worldClockMs;
    // Ranger Ilse whispers the player once it is in: the portal's whisper.
    // The portal tells the player's user in its party, where Rook speaks.
    const bool guildInvitation = options.guildInvitation != 0;
    // The player joins the commander's squad: the squad led by the bard's
    // user (its admin, listed first) with the player a member, then the
    // player's channels again, the party and the squad.
    // A squad the player created is his to command.
    game.squadCreated = [&leadOwnSquad](uint32_t) {
        fprintf(stderr, "vl2-login-server: the player commands the squad he created\n");
        leadOwnSquad();
    };
    game.squadJoined = [&portal, &service, &inBardsSquad](uint32_t agentId) {
        fprintf(stderr, "vl2-login-server: the player joins the squad of agent %u\n", agentId);
        inBardsSquad = true;
        const std::string user = ServerGuidText(service.User());
        portal.SendEvent("Channel", "ChannelInfo",
                         "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Members>"
                         "<User><UserId>" + std::string(GAME_PEER_BARD_USER_ID) + "</UserId><UserName>Bard</UserName>"
                         "<Role>admin</Role></User><User><UserId>" + user + "</UserId><Role>member</Role></User>"
                         "</Members></Event>");
        portal.SendEvent("Presence", "UserInfo",
                         "<Event><UserId>" + user + "</UserId><Status>online</Status>"
                         "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                         "<Role>admin</Role></Channel><Channel><Name>vl2cn:squad</Name><Type>vl2:Squad2.Ui?</Type>"
                         "<Role>member</Role></Channel></Channels></Event>");
    };
    // An advertised party: the party's channel data names the reason, so
    // the group finder marks it as the player's own, and a search running
    // lists the party (the player alone in it), whose text and language
    // the client then sends.
    game.advertised = [&portal, &service, &groupSearchOn](uint32_t reason) {
        fprintf(stderr, "vl2-login-server: the party's channel names reason %u\n", reason);
        const std::string lfg = "<LFG-ON>" + std::to_string(reason) + "</LFG-ON>";
        portal.SendEvent("Channel", "ChannelInfo",
                         "<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type><AppData>" + lfg +
                             "</AppData></Event>");
        if (!groupSearchOn)
            return;
        fprintf(stderr, "vl2-login-server: the search lists the player's party\n");
        portal.SendEvent("Index", "IndexInfo",
                         "<Reply><Query>0</Query><Objects><Channel><Name>vl2cn:party</Name><AppData>" + lfg +
                             "<MI>" + ServerGuidText(service.User()) +
                             ";Hero;1;</MI><CrCnt>1</CrCnt><MxCnt>5</MxCnt></AppData></Channel></Objects></Reply>");
    };
    // The player's "/rowan": Rowan's party, Rowan its admin, with the player
    // invited.
    game.partyInvitation = [&portal, &service] {
        fprintf(stderr, "vl2-login-server: Rowan's party invites the player\n");
        portal.SendEvent("Channel", "ChannelInfo", RowansParty(ServerGuidText(service.User()), "invited"));
    };
    // The player's "/lanternwatch": the second guild's invitation.
    game.guildInvitation = [&portal, &service] { SendGuildInvitation(portal, ServerGuidText(service.User())); };
    game.arrived = [&portal, &service, &contacts, &options, guildInvitation] {
        fprintf(stderr, "vl2-login-server: a whisper from Ilse.4821 sent\n");
        portal.SendEventFrom("Presence", "Whisper", "<Event><Text>Meet me at the mill at dusk.</Text><_Text/></Event>",
                             "11111111-2222-3333-4953-4C4534383231", "Ilse.4821");
        // The player's party: the player leads Wren and Moss. The channel's
        // two come before the player's channels name it (the player its
        // admin), so that they are there when the player's party begins
        // rather than joining it. A player the game offers group finding to
        // is looking for a party and has none.
        if (!options.groupFindingAtMove) {
            fprintf(stderr, "vl2-login-server: the player's party of two sent\n");
            portal.SendEvent("Channel", "ChannelInfo",
                             "<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/><Members>"
                             "<User><UserId>" + std::string(LOGIN_SERVER_WREN_USER_ID) + "</UserId><UserName>Wren.3141"
                             "</UserName><Role>member</Role></User><User><UserId>" + LOGIN_SERVER_MOSS_USER_ID +
                             "</UserId><UserName>Moss.2718</UserName><Role>member</Role></User></Members></Event>");
            // Wren plays in the Fens, the map beside the player's: the world
            // map shows her there.
            portal.SendEvent("Presence", "UserInfo",
                             "<Event><UserId>" + std::string(LOGIN_SERVER_WREN_USER_ID) +
                                 "</UserId><UserName>Wren.3141</UserName><Status>online</Status><AppData><x_M>" +
                                 std::to_string(CONTENT_SET_FENS_MAP_ID) + "</x_M></AppData></Event>");
            // Moss plays on the player's map, in another copy of it: the
            // compass shows her at the map's middle, dimmed.
            portal.SendEvent("Presence", "UserInfo",
                             "<Event><UserId>" + std::string(LOGIN_SERVER_MOSS_USER_ID) +
                                 "</UserId><UserName>Moss.2718</UserName><Status>online</Status><AppData><x_M>" +
                                 std::to_string(CONTENT_SET_PLAY_MAP_ID) + "</x_M></AppData></Event>");
        }
        portal.SendEvent("Presence", "UserInfo",
                         "<Event><UserId>" + ServerGuidText(service.User()) + "</UserId><Status>online</Status>"
                         "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                         "<Role>admin</Role></Channel></Channels></Event>");
        // The player's guild: its ranks, the player its leader, its tag,
        // message of the day, 25 Timber in its collection of materials and a
        // running mission (type 2, slot 1, at target 10) and 3 of the day's
        // raids, published now. Two wait for the guild's answer: Fenn
        // applied and Tamsin was invited, which the guild button counts.
        // Its team 3 (PvP, active, without a name of
        // its own) has the player as its captain; the leader's rank may
        // run the guild's missions (permission 20), buy and boost upgrades
        // (25, 27), manage the teams (29) and use tech items (30).
        fprintf(stderr, "vl2-login-server: the guild Night Watch sent\n");
        const std::string user = ServerGuidText(service.User());
        portal.SendEvent("Group", "GroupInfo",
                         std::string("<Event><GroupId>") + GAME_PEER_GUILD_ID + "</GroupId><GroupName>Night Watch"
                         "</GroupName><Type>vl2:Guild</Type><NewBeginning/><Rules><Roles><Role><Name>leader</Name>"
                         "<Rank>1</Rank><Flags><Admin/><Design/><Join/></Flags><AppData><permissions scope='vl2cn'>"
                         "AAAQag==</permissions></AppData></Role><Role><Name>member</Name>"
                         "<Rank>2</Rank></Role></Roles></Rules><Members><User><UserId>" + user + "</UserId>"
                         "<UserName>Hero</UserName><UserRole>leader</UserRole><AppData><TeamRole scope='vl2cn.Team3'>"
                         "Captain</TeamRole></AppData></User><User><UserId>" + std::string(LOGIN_SERVER_FENN_USER_ID) +
                         "</UserId><UserName>Fenn.2468</UserName><UserRole>applied</UserRole></User><User><UserId>" +
                         LOGIN_SERVER_TAMSIN_USER_ID + "</UserId><UserName>Tamsin.1357</UserName><UserRole>invited"
                         "</UserRole></User></Members><AppData>"
                         "<TeamType scope='vl2cn.Team3'>Pvp</TeamType><TeamState scope='vl2cn.Team3'>Active</TeamState>"
                         "<tag scope='vl2cn'>1;NW</tag><motd scope='vl2cn'>1;" + user + ";" +
                         GAME_PEER_GUILD_MOTD + "</motd><collection_item_300-4100 scope='vl2cn.65535'>v1,25,0,0,0,0"
                         "</collection_item_300-4100><mission_2 scope='vl2cn.65535'>v6,2,0,4000000000,0,1,0,,,1,10"
                         "</mission_2><prg_value_pub_1 scope='vl2cn'>3</prg_value_pub_1><prg_day_pub scope='vl2cn'>" +
                         std::to_string(TimeGetSecondsSince2001Utc()) + "</prg_day_pub></AppData></Event>");
        if (guildInvitation)
            SendGuildInvitation(portal, user);
        fprintf(stderr, "vl2-login-server: a party line from Rook.5678 sent\n");
        portal.SendEventFrom("Channel", "Talk", "<Event><Text>Wolves north of the mill.</Text></Event>",
                             "11111111-2222-3333-524F-4F4B35363738", "Rook.5678", "vl2cn:party");
        // Then the player's user leads a squad too, whose invitation the
        // user menu offers.
        fprintf(stderr, "vl2-login-server: the player's squad sent\n");
        portal.SendEvent("Presence", "UserInfo",
                         "<Event><UserId>" + ServerGuidText(service.User()) + "</UserId><Status>online</Status>"
                         "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                         "<Role>admin</Role></Channel><Channel><Name>vl2cn:squad</Name><Type>vl2:Squad2.Ui?</Type>"
                         "<Role>admin</Role></Channel></Channels></Event>");
        // The player's contacts: Ilse a friend (with the player's note on
        // her), Rook a follower, Grumm blocked; Ilse is online, Rook away.
        fprintf(stderr, "vl2-login-server: the player's contacts sent\n");
        portal.SendEvent("Presence", "UserInfo", contacts.AllEvent(ServerGuidText(service.User())));
        portal.SendEvent("Presence", "UserInfo",
                         "<Event><UserId>11111111-2222-3333-4953-4C4534383231</UserId><UserName>Ilse.4821</UserName>"
                         "<Status>online</Status></Event>");
        portal.SendEvent("Presence", "UserInfo",
                         "<Event><UserId>11111111-2222-3333-524F-4F4B35363738</UserId><UserName>Rook.5678</UserName>"
                         "<Status>away</Status></Event>");
    };
    // A character created on the game server joins the account's list, with
    // the look it was created with.
    game.created = [&login](const GamePeerCreated& character) {
        login.AddCharacter(character.name, LoginPeerWithJoinData(LoginPeerSummary(character.appearance,
                                                                                  character.profession,
                                                                                  character.chestDyes),
                                                                 character.name));
    };
    CGamePlayPeer gamePeer(game, [](const std::string& line) {
        fprintf(stderr, "vl2-login-server: %s\n", line.c_str());
    });
    std::mutex selectedLock;
    std::u16string selected;
    login.SetHandler(22, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const std::string reply = LoginPeerSelectReply(m.U(0), login.AccountNow(), m.Text(1));
        if (reply == LoginPeerReply(m.U(0), 0)) {
            // A character created here wears its chest as it was created.
            std::array<uint16_t, 4> dyes;
            const bool created = LoginPeerStoredChestDyes(login.AccountNow(), m.Text(1), &dyes);
            gamePeer.SetCharacter(m.Text(1), created ? &dyes : nullptr);
            std::lock_guard<std::mutex> hold(selectedLock);
            selected = m.Text(1);
        }
        char name[64];
        StrConvertWideToUtf8(name, m.Text(1).c_str(), sizeof name);
        fprintf(stderr, "vl2-login-server: character %s %s\n", name,
                reply == LoginPeerReply(m.U(0), 0) ? "selected" : "refused: the account has none of that name");
        session.Send(reply);
    });
    // A deletion (20) and a rename (24) of one of the account's
    // characters: done as the peer does them, and told.
    login.SetHandler(20, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const bool done = login.DeleteCharacter(m.Text(1));
        char name[64];
        StrConvertWideToUtf8(name, m.Text(1).c_str(), sizeof name);
        fprintf(stderr, "vl2-login-server: character %s %s\n", name,
                done ? "deleted" : "not deleted: the account has none of that name");
        session.Send(LoginPeerReply(m.U(0), done ? 0 : LOGIN_PEER_ERROR_NO_CHARACTER));
    });
    login.SetHandler(24, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const bool done = login.RenameCharacter(m.Text(1), m.Text(2));
        char oldName[64], newName[64];
        StrConvertWideToUtf8(oldName, m.Text(1).c_str(), sizeof oldName);
        StrConvertWideToUtf8(newName, m.Text(2).c_str(), sizeof newName);
        fprintf(stderr, "vl2-login-server: character %s %s %s\n", oldName, done ? "renamed to" : "not renamed to",
                newName);
        session.Send(LoginPeerReply(m.U(0), done ? 0 : LOGIN_PEER_ERROR_NO_CHARACTER));
    });
    // A name's availability (36, the name-change dialog's check): a name
    // one of the account's characters has is taken, any other free.
    constexpr uint32_t NAME_TAKEN_ERROR = 14;
    login.SetHandler(36, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const LoginPeerAccount account = login.AccountNow();
        const std::u16string name = m.Text(2);
        auto same = [&](const std::u16string& other) {
            return StrCmpI(other.c_str(), name.c_str()) == 0;
        };
        bool taken = same(account.characterName);
        for (const std::u16string& other : account.moreCharacters)
            taken = taken || same(other);
        char text[64];
        StrConvertWideToUtf8(text, name.c_str(), sizeof text);
        fprintf(stderr, "vl2-login-server: name %s of type %u %s\n", text, m.U(1), taken ? "taken" : "free");
        const std::string reply = LoginPeerReply(m.U(0), taken ? NAME_TAKEN_ERROR : 0);
        fprintf(stderr, "vl2-login-server: the name check got 36 (%zu bytes): %s; its answer (%zu bytes): %s\n",
                m.wire.size(), ServerHex(m.wire).c_str(), reply.size(), ServerHex(reply).c_str());
        session.Send(reply);
    });
    login.SetHandler(29, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        // {transaction, game type, 0, map id, word A, word B, character, join
        // bytes}: a request for a map carries the selected character's join
        // bytes (those of its record), character creation (game type 1) none.
        // The offer (20) names the game server and carries the request's map on.
        std::u16string character;
        {
            std::lock_guard<std::mutex> hold(selectedLock);
            character = selected;
        }
        const std::string expected =
            m.U(1) == SERVER_GAME_TYPE_CREATE ? std::string(16, '\0') : LoginPeerJoinData(login.AccountNow(), character);
        char name[64];
        StrConvertWideToUtf8(name, character.c_str(), sizeof name);
        if (expected.empty() || m.Bytes(7) != expected) {
            fprintf(stderr, "vl2-login-server: the game-server request for map %u carries join bytes %s, not %s's: "
                            "refused\n", m.U(3), ServerHex(m.Bytes(7)).c_str(), name);
            session.Send(LoginPeerReply(m.U(0), SERVER_ERROR_JOIN_DATA));
            return;
        }
        if (m.U(1) != SERVER_GAME_TYPE_CREATE)
            fprintf(stderr, "vl2-login-server: the game-server request carries %s's join bytes %s\n", name,
                    ServerHex(expected).c_str());
        NetAddressBytes address = {};
        address.family = 2;
        address.port = static_cast<uint16_t>(gamePeer.Port() >> 8 | (gamePeer.Port() & 0xFF) << 8);
        const uint8_t loopback[4] = {127, 0, 0, 1};
        memcpy(address.ipv4, loopback, sizeof loopback);
        std::string bytes(reinterpret_cast<const char*>(&address), sizeof address);
        fprintf(stderr, "vl2-login-server: a game server for map %u offered\n", m.U(3));
        session.Send(MsgPeerWriter(20).Packed(m.U(0)).Packed(m.U(2)).Packed(m.U(3)).Packed(m.U(4)).Raw(bytes).Packed(0));
    });
    std::atomic<unsigned> uploadsToRefuse{options.refuseUploads};
    login.SetHandler(12, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const char* refused = nullptr;
        unsigned left = uploadsToRefuse.load();
        while (left && !uploadsToRefuse.compare_exchange_weak(left, left - 1)) {
        }
        const std::string reply = left ? LoginPeerReply(m.U(0), LOGIN_PEER_ERROR_BAD_CONFIG)
                                       : login.StoreConfig(m.U(0), m.Bytes(1), &refused);
        if (left)
            refused = "the service refuses this upload (--refuse-uploads)";
        if (refused)
            fprintf(stderr, "vl2-login-server: the account's configuration (%zu bytes) refused: %s; the stored one "
                            "stays\n", m.Bytes(1).size(), refused);
        else if (options.configFile && !ServerWriteConfig(options.configFile, m.Bytes(1)))
            fprintf(stderr, "vl2-login-server: the account's configuration (%zu bytes) stored, but %s could not be "
                            "written\n", m.Bytes(1).size(), options.configFile);
        else
            fprintf(stderr, "vl2-login-server: the account's configuration (%zu bytes) stored\n", m.Bytes(1).size());
        session.Send(reply);
    });
    login.SetHandler(30, [&](CMsgPeerSession&, const MsgPeerMessage&) {
        fprintf(stderr, "vl2-login-server: the player leaves the game (30)\n");
        gamePeer.Leave();
    });
    std::atomic<unsigned> accepted{0};
    login.SetHandler(10, [&](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const bool known = m.fields.size() >= 3 && service.TakeToken(m.Bytes(1), m.Bytes(2));
        if (!known) {
            fprintf(stderr, "vl2-login-server: an account login without a token of the portal was refused\n");
        } else {
            ++accepted;
            fprintf(stderr, "vl2-login-server: account login accepted\n");
        }
        session.Send(LoginPeerAccountReply(m.U(0), login.AccountNow(), known ? 0 : SERVER_ERROR_BAD_CREDENTIALS));
    });

    // The bug-report service's screenshot upload server: each request's
    // chunk is taken and the upload named (the client carries the name to
    // the next request and then to the game server's report).
    CHttpPeer upload;
    if (!upload.Valid()) {
        fprintf(stderr, "vl2-login-server: the upload server could not listen\n");
        return 1;
    }
    std::atomic<unsigned> uploads{0};
    upload.SetAnswerProc([&uploads](const std::string& head, const std::string& body) {
        const std::string line = head.substr(0, head.find("\r\n"));
        // The first request of an upload names no identifier yet.
        const bool first = line.find("/screenshot/post//") != std::string::npos;
        const unsigned n = first ? ++uploads : uploads.load();
        const std::string identifier = "shot-" + std::to_string(n);
        fprintf(stderr, "vl2-login-server: the upload server takes %s with %zu bytes: screenshot %s\n", line.c_str(),
                body.size(), identifier.c_str());
        HttpPeerRoute route;
        route.headers = {"VL2-Screenshot-Identifier: " + identifier};
        return route;
    });

    printf("portal-name %s\nportal 127.0.0.1:%u\nlogin 127.0.0.1:%u\nkeys %s\ngame 127.0.0.1:%u\n"
           "upload 127.0.0.1:%u\n",
           SERVER_PORTAL_HOST, portal.Port(), login.Port(), ServerHex(MsgPeerKeyParams()).c_str(), gamePeer.Port(),
           upload.Port());
    fflush(stdout);

    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const time_t end = now.tv_sec + static_cast<time_t>(options.seconds);
    while (now.tv_sec < end) {
        const timespec left = {end - now.tv_sec, 0};
        if (sigtimedwait(&stop, nullptr, &left) > 0)
            break;
        clock_gettime(CLOCK_MONOTONIC, &now);
    }
    fprintf(stderr, "vl2-login-server: %u account logins accepted, %u logins refused by the portal\n",
            accepted.load(), service.Refused());
    for (const std::string& failure : gamePeer.Failures())
        fprintf(stderr, "vl2-login-server: the game server: %s\n", failure.c_str());
    return 0;
}
