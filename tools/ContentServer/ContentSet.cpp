#include "tools/ContentServer/ContentSet.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <map>
#include <vector>

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Crc/Crc.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Main/Launch/LaunchCrcList.h"
#include "Vara/Main/Launch/LaunchPatcher.h"
#include "Vara/Chat/CtApi.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "Services/File3/FileId.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextWrite.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tools/DataGen/DataGenCinematics.h"
#include "tools/DataGen/DataGenRewards.h"

namespace {

constexpr uint32_t SET_ROOT_FILE_ID = 0x51005;
constexpr uint32_t SET_ROOT_VERSIONS = 0x10000;  // ids 0x51005 to 0x61004
// Manifests are files of the local archive above the player's own ids.
constexpr uint32_t SET_FIRST_MANIFEST = 0x4400;
constexpr uint32_t SET_FIRST_BASE_ID = 300001;
constexpr uint32_t SET_CRC_BASE_ID = 0x4480;
constexpr uint32_t SET_CRC_VERSIONS = 0x400;  // ids 0x104480 to 0x10487f, above the manifests'
constexpr uint32_t SET_FILE_ID_OFFSET = 0x100000;

struct SetManifest {
    const char16_t* name;
    uint32_t flags;
};
constexpr SetManifest SET_MANIFESTS[] = {
    {u"Base", MANIFEST_FLAG_GENERAL},
    {u"English", MANIFEST_FLAG_LANGUAGE},
    {u"Launcher", MANIFEST_FLAG_GENERAL},
    {u"Extra", MANIFEST_FLAG_GENERAL | MANIFEST_FLAG_OPTIONAL},
    {u"ChineseSimplified", MANIFEST_FLAG_LANGUAGE},
};
constexpr uint32_t SET_MANIFEST_COUNT = sizeof SET_MANIFESTS / sizeof SET_MANIFESTS[0];

// The texts of the client's screens before play, in English: the line a
// literal (a character's name) stands on, the buttons' labels and the
// played map's name.
struct SetText {
    uint32_t id;
    const char16_t* text;
};
constexpr SetText SET_TEXTS[] = {
    {UI_TEXT_LITERAL_LINE, u"%str1%"},
    {48274, u"Create"},
    {48151, u"Delete"},
    {49324, u"Log out"},
    {47160, u"Play"},
    {74286, u"World"},
    {48768, u"Back"},
    // Character select: the information panel's lines (level, race and
    // profession; progress), the races and professions, the list cells'
    // tooltips, the deletion prompt and the play-time notice.
    {59821, u"Level %num1% %str1% %str2%"},
    {59823, u"Progress %num1%"},
    {48155, u"Pellik"},
    {46614, u"Grovak"},
    {47238, u"Marren"},
    {47538, u"Vessk"},
    {47812, u"Thornel"},
    {47839, u"Guardian"},
    {46782, u"Warrior"},
    {48914, u"Engineer"},
    {47529, u"Ranger"},
    {46906, u"Thief"},
    {48987, u"Stormcaller"},
    {46618, u"Illusionist"},
    {48262, u"Necromancer"},
    {394347, u"Reckoner"},
    {619876, u"%str1%"},
    {620706, u"An empty character slot"},
    {615911, u"A reserved character slot"},
    {48207, u"Type %str1% to delete this character."},
    {90580, u"This character must be renamed before it is played. Choose a new name."},
    // The account awards' sections and rows.
    {618054, u"Account"},
    {47153, u"Achievements"},
    {618103, u"Mastery"},
    {618323, u"PvP Rank"},
    {613135, u"WvW Rank"},
    {615910, u"PvP: %str1%"},
    {618038, u"WvW: %str1%"},
    {641610, u"Gull"},
    {641611, u"Heron"},
    {641612, u"Osprey"},
    {641613, u"Invader"},
    {641614, u"Assaulter"},
    {641615, u"Raider"},
    {620351, u"Achievement points"},
    {49022, u"Cancel"},
    {48538, u"Next"},
    {46398, u"Skip"},
    {CONTENT_SET_PLAY_MAP_NAME_TEXT, u"Coast"},
    // The alerts: the level banner, the update lines' wrapper, a completed
    // achievement and the unlock headers.
    {49298, u"Level up!"},
    {49127, u"%str1%"},
    {18943, u"Completed"},
    {302902, u"Collection unlocked"},
    {302963, u"Achievement unlocked"},
    // A party's invitation of the player: its line and the inviter's
    // tooltip, a party's or a member's.
    {48861, u"Join the party?"},
    {274815, u"%str1% invites you to their party"},
    {46815, u"%str1% invites you"},
    // A chat line led by its speaker's link, and the speaker's link as a
    // whisper's sender or recipient.
    {CHAT_TEXT_LINKED_LINE, u"%str1%: %str2%"},
    {CHAT_TEXT_WHISPER_FROM, u"From %str1%"},
    {CHAT_TEXT_WHISPER_TO, u"To %str1%"},
    // The guild's message of the day in guild chat.
    {GuildClient::GUILD_TEXT_MOTD_LINE, u"%str1% [%str2%]: %str3%"},
    {GuildClient::GUILD_TEXT_RESULT_DONE, u"The guild has made the change."},
    // A guild team's name as its own, and the notices of the player's teams
    // (the team's name, then the guild's).
    {242629, u"%str1% %str2%"},
    {629390, u"You have joined %str1% of %str2%."},
    {628762, u"You have left %str1% of %str2%."},
    {630102, u"Your role in %str1% of %str2% has changed."},
    // The rating types of the PvP service's queues.
    {PVP_TEXT_QUEUE_UNRANKED, u"Unranked arena"},
    {PVP_TEXT_QUEUE_RANKED, u"Ranked arena"},
    {PVP_TEXT_QUEUE_TEAM_RATED, u"Rated team arena"},
    {PVP_TEXT_QUEUE_SOLO_RATED, u"Rated solo arena"},
    {PVP_TEXT_QUEUE_OTHER, u"Arena"},
    // The speaker's link as a squad's leader or a staff member, broadcasts
    // and the party's notices.
    {CHAT_TEXT_LEADER, u"%str1% (Leader)"},
    {CHAT_TEXT_SPECIAL, u"%str1% (Staff)"},
    {CHAT_TEXT_BROADCAST_FROM, u"Broadcast"},
    {CHAT_TEXT_BROADCAST, u"*** %str1% ***"},
    {CHAT_TEXT_BROADCAST_SUBGROUP, u"*** (subgroup) %str1% ***"},
    {CHAT_TEXT_PARTY_INVITED, u"%str1% was invited to the party."},
    {CHAT_TEXT_PARTY_JOINED, u"%str1% joined the party."},
    {CHAT_TEXT_PARTY_LEFT, u"%str1% left the party."},
    {CONTENT_SET_TEXT_EMOTE_WAVE, u"%str1% waves."},
    {CONTENT_SET_TEXT_EMOTE_WAVE_AT, u"%str1% waves at %str2%."},
    {CHAT_TEXT_PARTY_VOTE, u"%str2% voted to remove %str1% from the party."},
    {CHAT_TEXT_PARTY_VOTE_WITHDRAWN, u"The vote to remove %str1% was withdrawn."},
    {CHAT_TEXT_SQUAD_VOTE, u"%str1% voted to remove %str2% from the squad."},
    {CHAT_TEXT_SQUAD_LOCATION_SET, u"%str1% placed the %str2% marker."},
    {CHAT_TEXT_SQUAD_LOCATION_CLEARED, u"%str1% removed the %str2% marker."},
    {CHAT_TEXT_SQUAD_AGENT_SET, u"%str1% set the %str2% marker on a target."},
    {CHAT_TEXT_SQUAD_AGENT_CLEARED, u"%str1% cleared the %str2% target marker."},
    {CHAT_TEXT_SQUAD_MARKERS_CLEARED, u"%str1% cleared every squad marker."},
    {CHAT_TEXT_SQUAD_AGENTS_CLEARED, u"%str1% cleared the target markers."},
    {CHAT_TEXT_SQUAD_LOCATIONS_CLEARED, u"%str1% cleared the placed markers."},
    // The chat window: a line's start, separator, body and colour run, the
    // input line's target, the hint, the toggle's tooltip, the Local
    // channel's name and tag, and the refusal without a channel.
    {49789, u""},
    {49234, u"[%str1%]"},  // a name plate's guild tag
    // The downed state's titles, the rally's button and notice.
    {49269, u"Downed"},
    {46303, u"Drowning"},
    {46483, u"Defeated"},
    {48656, u"Rally"},
    {47813, u"Rallied!"},
    // The death breakdown: its title (the downed bar's button too), its
    // display types, a skill's and its source's lines, damage and hits.
    {47675, u"Death Breakdown"},
    {312349, u"Hit sequence"},
    {312350, u"Top skills"},
    {312351, u"By attacker"},
    {48358, u"%str1%"},
    {46790, u"from %str1%"},
    {46634, u"%num1% damage"},
    {48241, u"%num1% hits"},
    // The downed HUD's VIP skill: its tooltip's title, and its text for a
    // defeated character and a downed one.
    {288089, u"Second Wind"},
    {288110, u"Rise again where you fell, at full health."},
    {288114, u"Rally at once, without waiting for help."},
    // The agents' floaters: a level, and the two gender marks (none in
    // English).
    {49780, u"%num1%"},
    {49798, u""},
    {49790, u""},
    {49785, u" "},
    {49804, u"%str1%"},
    // The combat text's labels: an experience gain's bonus, a fumble.
    {225285, u"Bonus"},
    {47091, u"Fumble"},
    {47166, u"Fumble"},
    {47773, u"<c=%str1%>%str2%</c>"},
    {47701, u"%str1%"},
    {49520, u"Press Enter to chat"},
    {47291, u"Chat"},
    {175388, u"Say"},
    {185880, u"[Local]"},
    {349239, u"There is no channel to talk in."},
    // The chat's menus: the send targets, a tab's options (its channel
    // rows, the groups' headings, the alert box) and the options panel.
    {176246, u"Guild"},
    {547842, u"Guild 1"},
    {517603, u"Guild 2"},
    {528739, u"Guild 3"},
    {493573, u"Guild 4"},
    {367861, u"Guild 5"},
    {289055, u"Map"},
    {175386, u"Party"},
    {175387, u"Squad"},
    {176374, u"Team"},
    {172681, u"Whisper"},
    {185285, u"To %str1%"},
    {49187, u"Chatter"},
    {47042, u"Combat"},
    {47084, u"Emotes"},
    {49195, u"Guilds"},
    {49444, u"Info"},
    {274820, u"Group finding"},
    {303022, u"Combat"},
    {303025, u"Boons on me"},
    {303027, u"Heals on me"},
    {303021, u"Hits on me"},
    {303023, u"Interrupts on me"},
    {303024, u"Blocks on me"},
    {303026, u"My boons"},
    {303028, u"My heals"},
    {303020, u"My hits"},
    {303019, u"My interrupts"},
    {303018, u"My blocks"},
    {464640, u"Guilds"},
    {632966, u"Info"},
    {634280, u"Bank"},
    {631224, u"Character"},
    {632895, u"Contacts"},
    {634808, u"Guild"},
    {633978, u"Inventory"},
    {631534, u"PvE"},
    {633120, u"PvP"},
    {689373, u"Squad"},
    {635017, u"WvW"},
    {230314, u"Alert on new lines"},
    {187010, u"Text size"},
    {185287, u"Small"},
    {185288, u"Medium"},
    {185289, u"Large"},
    {47719, u"Language filter"},
    {46825, u"Off"},
    {46347, u"Mild"},
    {47427, u"Strict"},
    {185887, u"Time stamps"},
    {185888, u"Channel tags"},
    {91834, u"Show speech bubbles"},
    {44, u"Only %str1%"},
    {48848, u"English"},
    // The user menu's entries the play's users get.
    {19097, u"Whisper"},
    {49288, u"Invite to Party"},
    {48289, u"Remove from Party"},
    {617059, u"Invite to Squad"},
    {19096, u"Add Friend"},
    {19105, u"Remove Friend"},
    {47850, u"Block"},
    {17983, u"Unblock"},
    {348563, u"Report Player"},
    // The pet menu's entry.
    {46311, u"Kennel"},
    // The conversation window: its title, an answer's category, its
    // karma shortfall, the personality aspects and the karma note, the vote
    // count, the karma and coin meters' numbers and tooltips, and the cost
    // display's words.
    {49633, u"%str1%"},
    {49341, u"[%str2%] %str1%"},
    {46921, u"You need %num1% more karma."},
    {48231, u"Charm"},
    {47131, u"Dignity"},
    {47787, u"Ferocity"},
    {48310, u" (karma)"},
    {49780, u"%num1%"},
    {49784, u"-%num1%"},
    {46797, u"Karma"},
    {47135, u"Coin"},
    {49481, u"You have"},
    {46612, u"It costs"},
    {46595, u"available"},
    // The account bonuses' number and names (the inventory's bonus row).
    {190055, u"+%num1%"},
    {260259, u"Experience"},
    {260260, u"Magic find"},
    {260261, u"Gold find"},
    {260262, u"Karma gain"},
    // The chat's default tabs and a new one.
    {48351, u"General"},
    {49447, u"Combat"},
    {18134, u"New tab"},
    // The chat links in text: plain, clickable in the text's link colour,
    // clickable in the link's own.
    {177934, u"<c=%str2%>%str1%</c>"},
    {177932, u"<a=%num1%>%str1%</a>"},
    {177933, u"<a=%num1% color=%str2%>%str1%</a>"},
    // The squad markers' names.
    {691534, u"Arrow"},
    {691315, u"Circle"},
    {691972, u"Heart"},
    {691790, u"Square"},
    {691864, u"Star"},
    {689937, u"Spiral"},
    {690045, u"Triangle"},
    {691127, u"Cross"},
    // The combat HUD: the health orb's tooltip, the endurance arc's, the
    // experience bar's and the death penalty's; the interact prompt's line
    // (its offer, then the key) and its offers; the reconnect prompt's
    // buttons and countdown.
    // The name entry's checklist: each rule passed or failed, the summary
    // and the mode's hint.
    {48874, u"No more than %num1% characters"},
    {48556, u"Longer than %num1% characters"},
    {48382, u"At least %num1% characters"},
    {47565, u"Shorter than %num1% characters"},
    {47958, u"Letters only"},
    {49159, u"Letters only"},
    {46729, u"Only letters may be used"},
    {48983, u"Only letters may be used"},
    {46326, u"Starts well"},
    {47690, u"May not start or end this way"},
    {47653, u"No double spaces"},
    {46314, u"Too many spaces"},
    {46589, u"The name fits the rules."},
    {47946, u"The name is too long."},
    {47404, u"%num1% more characters may be used."},
    {47588, u"Latin letters"},
    // An icon button's tooltip, with the key of its binding when it has one.
    {46378, u"%str1%"},
    {47635, u"%str1% (%str2%)"},
    // What waits beside the WvW button's tooltip title.
    {18822, u"A map awaits you"},
    // The quick-launch tray's buttons' tooltips.
    {49181, u"Game menu"},
    {47883, u"Trading post"},
    {228028, u"An item waits for pickup."},
    {228029, u"Coins wait for pickup."},
    {271063, u"Contacts"},
    {170195, u"Contacts"},
    {49244, u"Inventory"},
    {46582, u"Mail"},
    {277193, u"Mail: your mailbox is full"},
    {177640, u"PvP"},
    {312220, u"Hints"},
    {49510, u"World map"},
    // The hints dialog: its categories, the new hints' row, a category's
    // share seen and a hint's new mark.
    {337276, u"Basics"},
    {77903, u"Movement"},
    {337277, u"Combat"},
    {77803, u"Skills"},
    {26170, u"Items"},
    {81341, u"Crafting"},
    {29963, u"The map"},
    {30490, u"Groups"},
    {77929, u"Story"},
    {98795, u"PvP"},
    {98796, u"World versus World"},
    {337275, u"New hints"},
    {48610, u"%num1%%%"},
    {48821, u"New"},
    {47855, u"Hero"},
    {46688, u"Guild"},
    {333817, u"Daily achievements"},
    {46524, u"Today's achievements"},
    {248449, u"Resets in %str1%"},
    {316480, u"World"},
    {316475, u"PvP"},
    {316481, u"WvW"},
    {316483, u"Daily login reward"},
    {316477, u"Accept"},
    {260315, u"Close"},
    {344953, u"World versus World"},
    {303077, u"Requires level %num1%"},
    {48122, u"Health %num1% of %num2%"},
    {47098, u"Dodge"},
    {48886, u"%num1% of %num2% experience"},
    {49654, u"Death penalty"},
    {49655, u"Defeat has weakened you."},
    {57439, u"%str1% (%str2%)"},
    {48703, u"Loot"},
    {46607, u"Search"},
    {49514, u"Salvage"},
    {46586, u"Open"},
    {46536, u"Take"},
    {47001, u"Take all"},
    {252585, u"Loot all"},
    {318697, u"Answer"},
    {47476, u"Attack"},
    {46686, u"Talk"},
    {47087, u"Use your gadget"},
    {48103, u"Use"},
    {48071, u"Open with %str1%"},
    {47738, u"Needs %str1%"},
    {46321, u"Pick up %str1%"},
    {629697, u"Revive now"},
    {48691, u"Revive"},
    {629136, u"Finish now"},
    {48220, u"Finish"},
    // The two answers of every confirmation (the reconnect prompt's, the
    // votes', the queue's, the soulbinding's).
    {47921, u"Yes"},
    {49370, u"No"},
    {49119, u"%str1%:%str2%"},
    // The reconnect prompt's message for a game lost in play.
    {48580, u"The connection to the game was lost. Reconnect?"},
    // The squad's notices.
    {SQUAD_TEXT_LEECH_ON, u"You are now following the squad."},
    {SQUAD_TEXT_LEECH_OFF, u"You are no longer following the squad."},
    {SQUAD_TEXT_LEADER_LEFT, u"The squad leader has left the squad."},
    {SQUAD_TEXT_LIEUTENANT_PROMOTED, u"%str1% is now a lieutenant."},
    {SQUAD_TEXT_LIEUTENANT_DEMOTED, u"%str1% is no longer a lieutenant."},
    {SQUAD_TEXT_READY_NO_CHANNEL, u"Everyone in the squad is ready."},
    {SQUAD_TEXT_READY_COMPLETE, u"Ready check complete: everyone is ready."},
    {SQUAD_TEXT_MARK_NOT_ALLOWED, u"Only the squad leader and lieutenants on the leader's map can place squad markers."},
    {SQUAD_TEXT_MOVED_DEFEATED, u"That squad member is defeated."},
    // The reminders of the player's custom arenas.
    {TOURN_TEXT_SERVER_EXPIRING, u"Your custom arena %str1% expires in %str2%."},
    {TOURN_TEXT_SERVER_INACTIVE, u"Your custom arena %str1% is inactive (%str2% left)."},
    // The custom arenas' flags, long and short, their states and member lists.
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 0, u"Teams are balanced automatically"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 1, u"Equipment is locked"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 2, u"Skills are locked"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 3, u"Games here earn no rewards"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 4, u"Teams start when they are ready"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 5, u"Spectators are welcome"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 6, u"A password is needed to join"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 7, u"Tournament commands are on"},
    {TournamentClient::TOURN_TEXT_FLAG_FIRST + 8, u"Defeated players respawn at once"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 0, u"Auto-balance"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 1, u"Locked equipment"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 2, u"Locked skills"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 3, u"No rewards"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 4, u"Ready check"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 5, u"Spectators"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 6, u"Password"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 7, u"Tournament commands"},
    {TournamentClient::TOURN_TEXT_FLAG_SHORT_FIRST + 8, u"Forced respawn"},
    {TournamentClient::TOURN_TEXT_STATE_FIRST + 0, u"Active"},
    {TournamentClient::TOURN_TEXT_STATE_FIRST + 1, u"Inactive"},
    {TournamentClient::TOURN_TEXT_STATE_FIRST + 2, u"Unavailable"},
    {TournamentClient::TOURN_TEXT_STATE_DETAIL_FIRST + 0, u"The arena is running."},
    {TournamentClient::TOURN_TEXT_STATE_DETAIL_FIRST + 1, u"The arena is paused until its time is renewed."},
    {TournamentClient::TOURN_TEXT_STATE_DETAIL_FIRST + 2, u"The arena cannot be reached now."},
    {TournamentClient::TOURN_TEXT_LIST_ADMINS, u"Administrators"},
    {TournamentClient::TOURN_TEXT_LIST_MEMBERS, u"Members"},
    // The WvW notice the run's match sends (its second indexed line).
    {78074, u"The borderlands' keeps are under attack."},
    // The item tooltip: an item's name in its rarity colour (alone, with
    // its stack count), a nameless item, the trophy's type line, the line
    // break between sections, and the pelt's name.
    {49467, u"<c=%str1%>%str2%</c>"},
    {48954, u"<c=%str1%>%num1% %str2%</c>"},
    {278897, u"%num1% %str1%"},
    {179817, u"Unnamed item"},
    {183178, u"Trophy"},
    {49801, u"\n"},
    {CONTENT_SET_TEXT_ITEM_PELT, u"Wolf Pelt"},
    {CONTENT_SET_TEXT_ITEM_MEGAPHONE, u"Megaphone"},
    // The name-change contract and its dialog.
    {CONTENT_SET_TEXT_ITEM_NAME_CHANGE, u"Name-Change Contract"},
    {267028, u"Change Name"},
    {267029, u"Current name:"},
    {267030, u"New name:"},
    {267031, u"Rename"},
    {252285, u"Rename this character? The contract is used up."},
    {49922, u"OK"},
    // The appearance kit, the random-appearance ticket and their dialogs.
    {CONTENT_SET_TEXT_ITEM_APPEARANCE_KIT, u"Appearance Kit"},
    {CONTENT_SET_TEXT_ITEM_RANDOM_APPEARANCE, u"Random Appearance Ticket"},
    {CONTENT_SET_TEXT_ITEM_ORB, u"Orb"},
    {49919, u"Change Appearance"},
    {49920, u"Use the %str1% to give this character its new looks?"},
    {49921, u"Change Hairstyle"},
    {49923, u"Random Appearance"},
    {49924, u"Roll"},
    {49925, u"Random Look"},
    {49933, u"Roll Again"},
    {49926, u"Tickets left: %num1%"},
    {49927, u"Use a %str1%? The server rolls a new look."},
    {49929, u"Get More"},
    {49987, u"Keep this look and use the kit"},
    {710310, u"Store"},
    {48352, u"Hide equipment"},
    {49457, u"Show equipment"},
    {179609, u"Full figure"},
    {179558, u"Close up"},
    {179697, u"Lighting"},
    {CONTENT_SET_TEXT_QUEST_MILL, u"The Miller's Debt"},
    {CONTENT_SET_TEXT_QUEST_FENS, u"Lights over the Fens"},
    // The marker tooltip: the waypoint marker's name, and a marker's text
    // for a character of either sex.
    {CONTENT_SET_TEXT_MARKER_WAYPOINT, u"Waypoint"},
    {CONTENT_SET_TEXT_MARKER_BANG, u"Quarry"},
    {CONTENT_SET_TEXT_GROUP_WAYPOINT_FIRST, u"Squad Waypoint: Rally"},
    {CONTENT_SET_TEXT_GROUP_WAYPOINT_FIRST + 1, u"Squad Waypoint: Attack"},
    {CONTENT_SET_TEXT_GROUP_WAYPOINT_FIRST + 2, u"Squad Waypoint: Defend"},
    {CONTENT_SET_TEXT_GROUP_WAYPOINT_FIRST + 3, u"Squad Waypoint: Gather"},
    // The world map's marker filter: its categories' titles (the third's is
    // the map rewards' title) and the names its legends give the markers.
    {348226, u"Waypoints"},
    {348227, u"Merchants"},
    {348228, u"Services"},
    {348229, u"Tasks"},
    {348230, u"Events"},
    {348231, u"Points of Interest"},
    {633191, u"Friends"},
    {18389, u"Waypoint"},
    {18643, u"Rally point"},
    {19680, u"Vista"},
    {19890, u"Point of interest"},
    // The map instance's redirect countdown: its dialog, and the durations
    // it shows (one unit of the long names, two of the short).
    {303043, u"Leaving the instance"},
    {303044, u"Meanwhile you have:"},
    {303045, u"Leave now"},
    {303046, u"Stay a while"},
    {303047, u"You will be moved out of this instance in %str1%."},
    {49177, u"%num1% %str1%"},
    {49779, u", "},
    {48963, u"minute[s]"},
    {48222, u"hour[s]"},
    {47546, u"second[s]"},
    {47578, u"min"},
    {47687, u"sec"},
    // The world map's names of maps and landmarks, and a landmark's
    // distance line: the spacer form, the unit, above and below.
    {CONTENT_SET_TEXT_LABEL_COAST, u"Saltmarsh Coast"},
    {CONTENT_SET_TEXT_LABEL_FENS, u"Fenwatch"},
    {CONTENT_SET_TEXT_LABEL_HEIGHTS, u"Greyhold Heights"},
    // The battlefield and its map info frame: its title, the participation
    // and track bars and the tier reached (the match's timer is 49119).
    {CONTENT_SET_TEXT_WVW_MAP, u"Ashen Battlefield"},
    {Ui::MapInfo::MI_FRAME_TEXT_WVW, u"World War"},
    {Ui::MapInfo::MI_BAR_TEXT_PARTICIPATION, u"Participation"},
    {Ui::MapInfo::MI_BAR_TEXT_TRACK, u"War Track"},
    {Ui::MapInfo::MI_BAR_TEXT_TIER, u"Tier reached: "},
    {CONTENT_SET_TEXT_POI_LIGHTHOUSE, u"Tidewatch Lighthouse"},
    {CONTENT_SET_TEXT_POI_SHRINE, u"Millpond Shrine"},
    {CONTENT_SET_TEXT_POI_QUARRY, u"Old Quarry"},
    {CONTENT_SET_TEXT_SECTOR_QUAY, u"Coast Quay"},
    {CONTENT_SET_TEXT_SURVEY_TITLE, u"Tell us about the meadow"},
    {CONTENT_SET_TEXT_SURVEY_FIGHT, u"How did the fight with the wolf feel?"},
    {CONTENT_SET_TEXT_SURVEY_WISH, u"What should the meadow have more of?"},
    {CONTENT_SET_TEXT_SURVEY_AGAIN, u"Would you play it again?"},
    // The group-finding panels.
    {242536, u"Refresh"},
    {630956, u"Search"},
    {705761, u"Advertise"},
    {705846, u"Edit advertisement"},
    {705575, u"Withdraw"},
    {704508, u"No group advertises this activity."},
    {271079, u"Choose an activity on the left."},
    {271078, u"Your group is full."},
    {705609, u"Advertise your group for this activity."},
    {705213, u"Change the text of your advertisement."},
    {705689, u"Describe your group"},
    {271093, u"Edit your advertisement"},
    {49369, u"Update"},
    {705461, u"Your group"},
    {705479, u"Join with group"},
    {242539, u"Join"},
    {48234, u"Invite"},
    {703739, u"A member of your group is in an instance."},
    {704973, u"Please wait before asking again."},
    {271080, u"This group cannot take you."},
    {694872, u"Your party is full."},
    {694711, u"Leave your squad to look for a party."},
    {696003, u"Your squad is full."},
    {693482, u"Only the squad's leader can advertise it."},
    {694358, u"Your squad is too small for this activity."},
    {695875, u"Leave your party to look for a squad."},
    {CONTENT_SET_TEXT_LFG_OPEN_WORLD, u"Open world"},
    {CONTENT_SET_TEXT_LFG_OPEN_WORLD_TIP, u"Groups out on the maps"},
    {CONTENT_SET_TEXT_LFG_COAST_DESCRIPTION, u"Patrol the coast road with a party."},
    {CONTENT_SET_TEXT_LFG_COAST_NAME, u"Coast patrol"},
    {CONTENT_SET_TEXT_LFG_DELVES, u"Delves"},
    {CONTENT_SET_TEXT_LFG_DELVES_TIP, u"Parties going underground"},
    {CONTENT_SET_TEXT_LFG_QUARRY_DESCRIPTION, u"Clear the quarry's lower galleries."},
    {CONTENT_SET_TEXT_LFG_QUARRY_NAME, u"Quarry delve"},
    {613183, u"Rank needed for this activity:"},
    {619467, u"%str1%: rank %num1% (too low)"},
    {613504, u"%str1%: rank %num1%"},
    {271090, u"Your group's level is too low:"},
    {704482, u"You cannot choose this activity now."},
    {300373, u"Any language"},
    {300376, u"English"},
    {300375, u"French"},
    {300372, u"German"},
    {300371, u"Spanish"},
    {CONTENT_SET_TEXT_MAIL_NOTICE_SENDER, u"The Courier"},
    {CONTENT_SET_TEXT_MAIL_NOTICE_SUBJECT, u"You have mail"},
    {CONTENT_SET_TEXT_MAIL_NOTICE_BODY, u"A courier has brought you a letter. Open your mailbox from the mail button."},
    {48058, u"OK"},
    {CONTENT_SET_TEXT_CREDITS_TITLE, u"Vorlane"},
    {CONTENT_SET_TEXT_CREDITS_MAKERS, u"Made by"},
    {CONTENT_SET_TEXT_CREDITS_THANKS, u"With thanks to"},
    {CONTENT_SET_TEXT_NOTIFICATION, u"The harbour fair has new wares"},
    {CONTENT_SET_TEXT_HINT_SPECIALIZATION_TITLE, u"Specializations"},
    {CONTENT_SET_TEXT_HINT_SPECIALIZATION, u"A specialization slot is open: press %str1% to choose one in the hero panel."},
    {CONTENT_SET_TEXT_HINT_MOVEMENT_TITLE, u"Moving"},
    {CONTENT_SET_TEXT_HINT_MOVEMENT, u"Walk forward with %str1% and back with %str3%; turn with %str2% and %str4%."},
    // What a hint shows for a key that no binding gives.
    {47388, u"(no key)"},
    {CONTENT_SET_TEXT_ANNOUNCEMENT_FIRST, u"The harbour fair opens on %str1%"},
    {CONTENT_SET_TEXT_ANNOUNCEMENT_SECOND, u"Bring your tickets"},
    {49787, u"%str1%"},
    // The compass's party member tooltip: its line under the name of a
    // member on the player's map.
    {640140, u"In this zone"},
    // The clocks' two forms (hours, minutes and seconds; minutes and
    // seconds): the count-downs of the shared time widget.
    {48612, u"%str1%:%str2%:%str3%"},
    {46818, u"%str2%:%str3%"},
    // The map info frame's reward coordinator bars: their titles, the
    // first bar's tooltip (a grey header over a line, the tier reached),
    // the icon's (the tier to come), the toggles' tooltip and the tiers.
    {631926, u"Season Track"},
    {632558, u"Earn points across the world to climb the season's tiers."},
    {632306, u"Tier reached: %str1%"},
    {634540, u"Next tier"},
    {634342, u"First tier"},
    {631994, u"%str1%: tier %num1%"},
    {629938, u"Season bonus"},
    {49806, u"\n"},
    {635565, u"Track in the interface"},
    {CONTENT_SET_TEXT_COORDINATOR_TIER_FIRST, u"Bronze"},
    {CONTENT_SET_TEXT_COORDINATOR_TIER_FIRST + 1, u"Silver"},
    {CONTENT_SET_TEXT_COORDINATOR_TIER_FIRST + 2, u"Gold"},
    // The Delvane season's ladder: its title, its divisions, their repeat
    // line and rules.
    {CONTENT_SET_TEXT_DELVANE_SEASON, u"Season of the Deep"},
    {CONTENT_SET_TEXT_DELVANE_DIVISION_FIRST, u"Bronze Depths"},
    {CONTENT_SET_TEXT_DELVANE_DIVISION_FIRST + 1, u"Silver Depths"},
    {265686, u"Round %num1%"},
    {632672, u"Division rules"},
    {695586, u"Points are kept when a run fails"},
    {694824, u"A failed run loses points"},
    {640963, u"Tiers are kept once reached"},
    {641082, u"Points can fall below a tier"},
    {641043, u"The division repeats"},
    // The full reward tier's title.
    {DATAGEN_REWARD_TEXT_TITLE, u"Harbour Master"},
    // A map label's reward section: its title, the next reward's heading
    // and the heading of the track's other rewards.
    {631787, u"Map rewards"},
    {587102, u"Next reward"},
    {588051, u"Also on this track"},
    {631915, u"units"},
    {634627, u"above you"},
    {631484, u"below you"},
    {46957, u"%str1%"},
    {47152, u"%str1%"},
    // The gull race's leaderboard: its description, boards, columns and
    // tiers, and the table's texts (a percentile, the rank and name columns).
    {CONTENT_SET_TEXT_GULL_DESCRIPTION, u"Race the gulls around the harbour buoys."},
    {CONTENT_SET_TEXT_GULL_FASTEST, u"Fastest"},
    {CONTENT_SET_TEXT_GULL_WEEK, u"This Week"},
    {CONTENT_SET_TEXT_GULL_TIME, u"Time"},
    {CONTENT_SET_TEXT_GULL_LAPS, u"Laps"},
    {CONTENT_SET_TEXT_GULL_TIER, u"A reward of the gull race"},
    {CONTENT_SET_TEXT_EVENT_SMUGGLERS, u"Drive off the smugglers"},
    // The reward-progress cards' headers: an event's outcome, a skin, a dye.
    {49515, u"Event succeeded"},
    {49116, u"Event failed"},
    {48028, u"Took no part"},
    {300335, u"Skin"},
    {300340, u"Dye"},
    {556370, u"%str1%%%"},
    // The adventure prompt's join and accept.
    {47124, u"Join"},
    {47622, u"Accept"},
    {614586, u"Rank"},
    {614034, u"Name"},
    // The instance join dialog: its header over several entries and its
    // buttons.
    {180314, u"Choose an instance to enter:"},
    {48630, u"Accept"},
    {49263, u"Decline"},
    {47251, u"Close"},
    // The dungeon join dialog: the party size, the modes' buttons, the
    // Fens dungeon's flavour.
    {339386, u"Made for a party of %num1%"},
    {59851, u"Enter the story"},
    {59852, u"Story mode"},
    {59850, u"Explore mode"},
    // The kennel: its title and choose button, the pet details' heading,
    // level, rename button and its pets' ten attributes; the rename
    // dialog's title and button; the companions' species and descriptions,
    // the species' kinds, the special skill line and the unlock notice.
    {47992, u"Kennel"},
    {102478, u"Choose a companion for this slot"},
    {46501, u"Attributes"},
    {47325, u"Level %num1%"},
    {47227, u"Rename this pet"},
    {46935, u"Might"},
    {46903, u"Aim"},
    {47474, u"Hardiness"},
    {48084, u"Stamina"},
    {300342, u"Focus"},
    {49691, u"Venom"},
    {49692, u"Persistence"},
    {559939, u"Fury"},
    {560589, u"Mending"},
    {216690, u"Guard"},
    {47612, u"Rename Pet"},
    {46659, u"Confirm"},
    {CONTENT_SET_TEXT_SPECIES_WOLF, u"Wolf"},
    {CONTENT_SET_TEXT_SPECIES_DRAKE, u"Drake"},
    {CONTENT_SET_TEXT_SPECIES_SHARK, u"Shark"},
    {CONTENT_SET_TEXT_COMPANION_REX, u"A grey wolf of the coast, loyal and quick to the hunt."},
    {CONTENT_SET_TEXT_COMPANION_FANG, u"A young drake that walks the shore and swims the shallows."},
    {CONTENT_SET_TEXT_COMPANION_MOSS, u"A reef shark that follows its ranger under the waves."},
    // The ranger's traits and the trait dialogs: titles, tiers, lines.
    {CONTENT_SET_TEXT_TRAIT_QUICK_DRAW, u"Quick Draw"},
    {CONTENT_SET_TEXT_TRAIT_QUICK_DRAW_TEXT, u"Your bow skills recharge faster."},
    {CONTENT_SET_TEXT_TRAIT_KEEN_EDGE, u"Keen Edge"},
    {CONTENT_SET_TEXT_TRAIT_KEEN_EDGE_TEXT, u"Striking a foe below half health grants fury."},
    {CONTENT_SET_TEXT_TRAIT_PACK_BOND, u"Pack Bond"},
    {CONTENT_SET_TEXT_TRAIT_PACK_BOND_TEXT, u"You and your pet regenerate health while near each other."},
    {300442, u"Trait: %str1%"},
    {300449, u"Tier: %str1%"},
    {300451, u"Line: %str1%"},
    {300456, u"Unlock it in the Hero panel's Training page."},
    {300439, u"Not yet unlocked."},
    {48288, u"Requires level %num1%."},
    {191358, u"Adept"},
    {191359, u"Master"},
    {191360, u"Grandmaster"},
    {49587, u"Beastmastery"},
    {530904, u"Skirmishing"},
    {142985, u"Amphibious"},
    {143102, u"Aquatic"},
    {143094, u"Terrestrial"},
    {143103, u"Special skill: %str1%"},
    {142903, u"New companion: %str1%"},
    {102475, u"Swap your pet now?"},
    {CONTENT_SET_TEXT_FEN_DUNGEON, u"Flooded vaults under the Fens, where the drowned miller keeps his hoard."},
    {CONTENT_SET_TEXT_DELVANE, u"Stairs down into the Delvanes: every scale deeper, every island harder."},
    // The guild hall join dialog.
    {630486, u"Whose guild hall to enter:"},
    {628993, u"%str1%: %str2%"},
    {47298, u"Travel"},
    {46706, u"Cancel"},
    // The vote dialog: the kinds of vote, the title, the answers.
    {216745, u"Remove a member from the party?"},
    {171862, u"Start the match now?"},
    {171879, u"Ready?"},
    {171815, u"Change the party's map?"},
    {216769, u"Vote"},
    {171861, u"Ready"},
    // The map queue: the prompt, queued or not, and the ready place.
    {131764, u"Join the queue for %str1%?"},
    {18353, u"You are in the queue for %str1%."},
    {18355, u"Leave the queue"},
    {223354, u"Stay in the queue"},
    {18357, u"Later"},
    {223349, u"A place in %str1% is ready."},
    {18354, u"A place in %str1% is ready. Go now, wait, or go alone?"},
    {18356, u"Not now"},
    {223360, u"Go alone"},
    // The megaphone.
    {46414, u"Megaphone"},
    {49343, u"Say something everyone on the map hears:"},
    {46555, u"Sent."},
    {710000, u"Not sent: there is no connection to the game. Try again."},
    {49373, u"Your message"},
    {48866, u"Send"},
    {49211, u"Wait"},
    {47068, u"Ready again in %str1%"},
    // Guest completion.
    {49038, u"Finish %str1% as a guest, or follow %str2%?"},
    {47885, u"Follow %str1%"},
    {48529, u"Stay with %str1%"},
    {49631, u"Finish this story as a guest?"},
    {48707, u"Yes"},
    // The parallel copies' dialog, the instance's entry vote, its removal
    // dialog and its notices.
    {116183, u"%str1%: choose a copy"},
    {624778, u"Only a squad of ten can enter a copy."},
    {49630, u"You ask your party into %str1% at %str2%."},
    {49618, u"%str2% asks your party into %str1% at %str3%."},
    {49623, u"Asked by %str1%"},
    {48829, u"Travel elsewhere"},
    {47788, u"Return to %str1%"},
    {216749, u"Leave the dungeon"},
    // The guild invitation's notice.
    {48761, u"%str1% [%str2%] has invited you to join."},
    {47127, u"Close"},
    {47604, u"Guild Panel"},
    // The HUD's travel button: its tooltip and its questions.
    {46795, u"Leave this instance"},
    {260341, u"Leave this game"},
    {313666, u"Your progress here is kept for a while."},
    {302891, u"Leave the instance now?"},
    {260340, u"Leave the match"},
    {123527, u"Leaving now counts as a loss."},
    {48819, u"You have to leave this instance."},
    {18132, u"You are about to be returned to %str1%."},
    {48375, u"You have reached the edge of this instance."},
    {49657, u"You have reached the edge of the world."},
    {46691, u"You have reached the edge of the battlefield."},
    {49616, u"This instance is closing. You will be returned to %str1%."},
    // The map entry notice's first prompt.
    {588945, u"Your hero panel"},
    {587771, u"Your hero panel now shows your builds."},
    {49469, u"Show me"},
    // The appearance editor: the generated configuration's group and
    // option titles (tools/DataGen/DataGenAppearanceTexts.h), the dye
    // title, the dye entry's label, the four channel grids' titles, the
    // armour's labels (by the armour's composite type, 8 to 14) and
    // the change-only tooltip.
    {47720, u"Body"},
    {47721, u"Head"},
    {47722, u"Height"},
    {47723, u"Colours"},
    {47724, u"Face"},
    {47725, u"Hair"},
    {47726, u"Eye colour"},
    {47727, u"Markings"},
    {47728, u"Nose width"},
    {47729, u"Brow"},
    {47730, u"Hair colour"},
    {46512, u"Dyes"},
    {47673, u"Dye the outfit"},
    {48628, u"Primary"},
    {47173, u"Secondary"},
    {48180, u"Tertiary"},
    {46885, u"Quaternary"},
    {47650, u"Feet"},
    {48815, u"Chest"},
    {49479, u"Hands"},
    {48906, u"Head"},
    {47304, u"Legs"},
    {46923, u"Headgear"},
    {46195, u"Shoulders"},
    {228024, u"Only when changing appearance"},
    // The loot slots' item menu, the party button, its popup and squad
    // section, and the popup notice.
    {101928, u"Preview"},
    // The commander menu a commander's tag on the compass opens; the user
    // menu's entry that edits a contact's note.
    {29863, u"Join squad"},
    {19107, u"Edit note"},
    {690583, u"This squad is not open"},
    {46578, u"Party"},
    {48818, u"Invite"},
    {48457, u"Join"},
    {47803, u"Leave party"},
    {613574, u"Mentor"},
    {48069, u"Name of a player"},
    {29562, u"Squad"},
    {191811, u"Squad: %str1%"},
    {191812, u"You command this squad"},
    {192922, u"Create squad"},
    {619835, u"Take command"},
    {191814, u"Leave squad"},
    {628565, u"Squad of 50"},
    {629317, u"Squad of 10"},
    {625135, u"Open to all"},
    {627626, u"By invitation"},
    {625688, u"Closed"},
    {633902, u"Members may mark"},
    {638313, u"Lock every subgroup"},
    {627307, u"End ready check"},
    {621937, u"Ready check"},
    {630113, u"Ready"},
    {630641, u"Not ready"},
    {636881, u"Show subgroups"},
    {613443, u"No mentoring in a squad"},
    {614320, u"Nothing to mentor here"},
    {620920, u"Mentoring is not open yet"},
    {617292, u"Mentor the players of this map"},
    {48131, u"The party is full."},
    {704612, u"Listed group"},
    {703668, u"A listed squad keeps its size."},
    {704804, u"A listed squad keeps its join mode."},
    // The conduct report: its target line, warning, button and the chat
    // line after a report; the reasons and what each covers.
    {348562, u"Reporting: %str1%"},
    {274809, u"False reports may lead to action against your own account."},
    {88035, u"Report"},
    {88033, u"Thank you. Your report was sent."},
    {348551, u"Inappropriate name"},
    {348552, u"Offensive language"},
    {348553, u"Harassment"},
    {348554, u"Scam"},
    {348555, u"Spam"},
    {38317, u"Cheating"},
    {248461, u"Offensive server name"},
    {280519, u"Offensive server description"},
    {271061, u"Advertising gold sellers"},
    {704750, u"Inappropriate listing"},
    {705837, u"Misleading listing"},
    {274808, u"A name that is offensive or impersonates someone."},
    {274804, u"Swearing, slurs or other offensive words."},
    {274805, u"Threatening, insulting or stalking another player."},
    {274806, u"Trying to trick a player out of items or coin."},
    {274807, u"The same message sent again and again."},
    {274811, u"Using a third-party program or an exploit to gain an advantage."},
    {274822, u"A server name that is offensive."},
    {280518, u"A server description that is offensive."},
    {274812, u"Selling gold or items for money outside the game."},
    {703560, u"A group listing with offensive text."},
    {704255, u"A group listing that says one thing and does another."},
    // The container window: its Open button while ready and while opening,
    // the results line, a count, the two ways to get more; the chest and
    // its key.
    {40416, u"Open"},
    {280529, u"Opening..."},
    {280524, u"You received these items."},
    {277192, u"Buy more in the store"},
    {277191, u"Buy more at the trading post"},
    {CONTENT_SET_TEXT_ITEM_CHEST, u"Traveller's Chest"},
    {CONTENT_SET_TEXT_ITEM_CHEST_KEY, u"Chest Key"},
    // The overflow's notice and its items dialog: its title, its button, its
    // line and the chat line when the bags have no room.
    {74053, u"Some items did not fit in your inventory."},
    {48922, u"Overflow"},
    {49088, u"Take All"},
    {48541, u"Make room in your bags to take these items."},
    {49338, u"Your bags have no room for these items."},
    // The upgrade confirmation: its buttons, the places' label, the binding
    // warning and what the component does; an empty place of kind 4; the
    // infusion and the satchel. The soulbinding's two questions.
    {47387, u"Apply"},
    {46707, u"Cancel"},
    {300346, u"Choose where it goes:"},
    {19009, u"This item becomes %str1%."},
    {331420, u"account bound"},
    {46390, u"soulbound"},
    {19010, u"%str1% replaces the upgrade in %str2%."},
    {19011, u"%str1% goes into %str2%."},
    {216663, u"Empty %str1% slot"},
    {216671, u"infusion"},
    {CONTENT_SET_TEXT_ITEM_INFUSION, u"Vigour Infusion"},
    // The time line of an item tooltip (a guild schematic's build).
    {640843, u"Build time: %str1%"},
    {CONTENT_SET_TEXT_ITEM_SATCHEL, u"Satchel"},
    {CONTENT_SET_TEXT_ITEM_SWORD, u"Sword"},
    {CONTENT_SET_TEXT_ITEM_SPEAR, u"Spear"},
    {49486, u"%str1% becomes soulbound. Go on?"},
    {300336, u"%str1% becomes account bound. Go on?"},
    // The support dialog: its title and pages, the help page's sections,
    // the report form's labels and its top categories.
    {34999, u"Support"},
    {35010, u"Help"},
    {35018, u"Report a Bug"},
    {117573, u"Game Help"},
    {117575, u"Answers to common questions about playing."},
    {117654, u"Open Help"},
    {16416, u"Opens the help pages in your browser."},
    {117598, u"Community Forum"},
    {274850, u"Ask other players and read the latest news."},
    {117655, u"Open Forum"},
    {16572, u"Opens the forum in your browser."},
    {117653, u"Only available while playing."},
    {117634, u"Account Support"},
    {117636, u"Questions about your account or a purchase."},
    {117658, u"Contact Support"},
    {16573, u"Opens account support in your browser."},
    {192125, u"Choose a category"},
    {192158, u"Choose a subcategory"},
    {192376, u"Summary"},
    {192384, u"Describe what happened and how to make it happen again."},
    {192503, u"Blocking"},
    {192504, u"Exploit"},
    {192371, u"Submit"},
    {192184, u"Choose both categories and write a summary and a description."},
    {192343, u"New Screenshot"},
    {192238, u"Takes a new screenshot of the game."},
    {192102, u"Your report is sent with a screenshot and your game's state."},
    {192097, u"Thank you. Your report was sent."},
    {192098, u"Your report was not sent. Please try again later."},
    {192162, u"Screenshot taken."},
    {192175, u"New screenshot taken."},
    {117637, u"No screenshot."},
    {191017, u"PvE"},
    {191806, u"User Interface"},
    {484037, u"Inventory"},
    {461971, u"Player"},
    {191685, u"NPCs"},
    {426447, u"Audio"},
    {406437, u"Competitive"},
    {439129, u"Trading Company"},
    {477602, u"Beta"},
    // The mail window: its title and pages, the buttons of a letter and
    // of the one being written, and the sent notice.
    {48625, u"Mail"},
    {47763, u"New mail"},
    {48685, u"Inbox"},
    {46678, u"%num1% / %num2%"},
    {48043, u"Delete"},
    {47442, u"Reply"},
    {49212, u"Return"},
    {46368, u"Take all"},
    {47825, u"Clear"},
    {46611, u"Send"},
    {49222, u"To:"},
    {46443, u"Subject:"},
    {49389, u"Write your letter here"},
    {313688, u"Raven"},
    {313694, u"More carriers..."},
    {47698, u"Your letter is on its way."},
    {19110, u"Send Mail"},
    // The guild window's title, tabs and main page, and the guild vault's
    // tabs, coin buttons, status lines and log lines.
    {48619, u"Join"},
    {49266, u"Roster"},
    {248441, u"Missions"},
    {619254, u"Teams"},
    {634087, u"Storage"},
    {340353, u"Overview"},
    {171652, u"Ranks"},
    {48741, u"Influence"},
    {189995, u"[%str1%]"},
    {48320, u"Edit message"},
    {176291, u"Guild Vault"},
    {176888, u"Vault"},
    {177111, u"Log"},
    {176301, u"Deposit 100"},
    {176302, u"Withdraw 100"},
    {176303, u"%num1% coins"},
    {176307, u"Vault bag %num1%"},
    {176304, u"Request sent: %num1% coins."},
    {176305, u"The vault refuses %num1% coins."},
    {176306, u"That is past your account's weekly limit."},
    {190815, u"%str1% deposited %num2% %str2% into %str3%."},
    {190816, u"%str1% withdrew %num2% %str2% from %str3%."},
    {190817, u"%str1% moved %str2% from %str3% to %str4%."},
    {190818, u"%str1% deposited %str5% into %str3%."},
    {190819, u"%str1% withdrew %str5% from %str3%."},
    {349243, u"Someone"},
    // The guild's donation dialog and the guild hall's upgrade dialog.
    {176310, u"Guild Donation"},
    {176311, u"The treasury still needs"},
    {176312, u"Items to donate"},
    {176313, u"Item %num1%: %num2% of %num3%"},
    {176314, u"%num1% of item %num2%"},
    {176315, u"Guild Hall Upgrade"},
    {176316, u"Upgrade %num1%"},
    {176317, u"%num1% coins"},
    {176318, u"%num1% of item %num2%"},
    // The economy restriction prompt the guild server may ask for.
    {612723, u"Account Restricted"},
    {620112, u"This account cannot do that yet. It still needs:"},
    {619965, u"The account's waiting time is over."},
    {615965, u"%str1% more to wait."},
    // The guild window's teams page.
    {615404, u"Create team"},
    {82284, u"Delete"},
    {176320, u"Arena team"},
    {176321, u"Delve team"},
    {176322, u"%str1%, %num1% members"},
    {176323, u"Create"},
    {176324, u"The new team was asked for."},
    {176325, u"Delete %str1%? Press Delete again."},
    {176326, u"The team's deletion was asked for."},
    {176327, u"The guild refuses that."},
    // The upgrade dialog's actions, the missions page, the team members'
    // roles and the donation dialog's items of the hero's.
    {176330, u"Buy"},
    {176331, u"Craft"},
    {176332, u"Activate"},
    {176333, u"Boost"},
    {176334, u"The request was sent."},
    {176340, u"Category %num1%: %num2% missions offered"},
    {176341, u"Slot %num1%: %num2% targets"},
    {176342, u"Slot %num1%: %num2% targets, running"},
    {176343, u"Start"},
    {176344, u"Stop"},
    {176345, u"Select"},
    {176346, u"The mission request was sent."},
    {176350, u"%str1%, captain"},
    {176351, u"%str1%, member"},
    {176352, u"Make captain"},
    {176353, u"Make member"},
    {176354, u"The new role was asked for."},
    {176355, u"Give %num1% of item %num2%"},
    {176356, u"Your items the treasury takes"},
    {176357, u"Members"},
    // The join page's form and the new guild's default rank names.
    {176360, u"Found a new guild: its name and its tag"},
    {176361, u"Found guild"},
    {176362, u"The new guild was asked for."},
    {130853, u"Leader"},
    {130854, u"Officer"},
    {130855, u"Member"},
};
constexpr uint32_t SET_TEXT_STRINGS_PER_FILE = 4096;
// Room for every text id the client knows (TEXT_MAX_TEXT_STRS).
constexpr uint32_t SET_TEXT_FILES_PER_LANGUAGE = (TEXT_MAX_TEXT_STRS + SET_TEXT_STRINGS_PER_FILE - 1) /
                                                 SET_TEXT_STRINGS_PER_FILE;

// Random bytes (so that their compressed form is the bytes themselves).
std::string SetFileBytes(uint32_t fileId) {
    std::string bytes(200 + (fileId * 7919u) % 6000u, 0);
    uint32_t state = fileId * 2654435761u + 17;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The file id of a list's version. The root manifest and the checksum list
// keep their size when their content changes (their records have a fixed
// width): a client holding another version at that size tells them apart
// only by a new id, as a new build brings. So the id follows the bytes.
uint32_t SetVersionId(uint32_t firstId, const std::string& bytes, uint32_t versions) {
    return firstId + CrcComputeC(0, bytes.data(), bytes.size()) % versions;
}

bool SetWritePack(IPackFile* pack, std::string* out) {
    TArray<uint8_t> bytes;
    const bool written = pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    out->assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    return written;
}

}  // namespace

bool ContentSetPlayFiles(const std::string& mapBytes, std::vector<ContentSetFile>* extra) {
    const uint32_t mapFile = FileConvertPathToId(MS_DEFAULT_MAP_FILE_NAME, nullptr);
    // The battlefield plays on the same ground.
    const PackMapMetadataMap maps[] = {{CONTENT_SET_PLAY_MAP_ID, CONTENT_SET_PLAY_MAP_TYPE},
                                       {CONTENT_SET_WVW_MAP_ID, CONTENT_SET_WVW_MAP_TYPE}};
    TArray<uint8_t> metadata, table;
    const MapFileTableEntry entries[] = {{CONTENT_SET_PLAY_MAP_ID, mapFile, CONTENT_SET_PLAY_MAP_NAME_TEXT},
                                         {CONTENT_SET_WVW_MAP_ID, mapFile, CONTENT_SET_TEXT_WVW_MAP}};
    if (mapBytes.empty() || !ContentWriteMapMetadata(maps, 2, &metadata) || !MapFileTableWrite(entries, 2, &table))
        return false;
    const auto text = [](const TArray<uint8_t>& bytes) {
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    };
    extra->push_back({mapFile, 0, mapBytes});
    extra->push_back({CONTENT_MAP_METADATA_FILE_ID, 0, text(metadata)});
    extra->push_back({MAP_FILE_TABLE_FILE_ID, 0, text(table)});
    return ContentSetGameFiles(extra);
}

bool ContentSetTextFiles(std::vector<ContentSetFile>* files) {
    CTextDataWriter writer(SET_TEXT_STRINGS_PER_FILE, CONTENT_SET_TEXT_FIRST_FILE_ID, SET_TEXT_FILES_PER_LANGUAGE);
    // One text an id: the writer keeps the last text an id is given, so
    // two names that share an id would show the same words.
    std::map<uint32_t, std::u16string> given;
    const auto set = [&](uint32_t id, const char16_t* text) {
        const auto [at, added] = given.emplace(id, text);
        if (!added && at->second != text) {
            std::fprintf(stderr, "content set: text id %u is given two different texts\n", id);
            return false;
        }
        return writer.SetText(LANGUAGE_ENGLISH, id, text);
    };
    for (const SetText& text : SET_TEXTS) {
        if (!set(text.id, text.text))
            return false;
    }
    // The skill bar's and the skill tooltip's.
    unsigned skillTexts = 0;
    const ContentSetText* skill = ContentSetSkillTexts(&skillTexts);
    for (unsigned i = 0; i < skillTexts; ++i) {
        if (!set(skill[i].id, skill[i].text))
            return false;
    }
    // The cinematics' texts and voices.
    unsigned cinematicTexts = 0;
    const DataGenCinematicText* cinematic = DataGenCinematicTexts(&cinematicTexts);
    for (unsigned i = 0; i < cinematicTexts; ++i) {
        if (!set(cinematic[i].id, cinematic[i].text))
            return false;
        if (cinematic[i].voice)
            writer.SetVoice(cinematic[i].id, cinematic[i].voice);
    }
    const auto bytes = [](const TArray<uint8_t>& image) {
        return std::string(reinterpret_cast<const char*>(image.Data()), image.Count());
    };
    TArray<uint8_t> image;
    for (uint32_t file = 0; file < writer.StringFileCount(LANGUAGE_ENGLISH); ++file) {
        if (!writer.StringFileImage(LANGUAGE_ENGLISH, file, &image))
            return false;
        files->push_back({writer.StringFileId(LANGUAGE_ENGLISH, file), 0, bytes(image)});
    }
    writer.WriteManifestPack(&image);
    files->push_back({TEXT_PACK_MANIFEST_FILE_ID, 0, bytes(image)});
    writer.WriteVoicesPack(&image);
    files->push_back({TEXT_PACK_VOICES_FILE_ID, 0, bytes(image)});
    writer.WriteVariantsPack(&image);
    files->push_back({TEXT_PACK_VARIANTS_FILE_ID, 0, bytes(image)});
    return true;
}

bool ContentSetPlayFolderFiles(const std::string& folder, std::vector<ContentSetFile>* extra) {
    std::error_code error;
    const std::filesystem::path content = std::filesystem::path(folder) / "content";
    if (!std::filesystem::is_directory(content, error))
        return true;
    for (const auto& entry : std::filesystem::directory_iterator(content, error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const unsigned long id = std::strtoul(name.c_str(), &end, 10);
        if (name.empty() || *end || id == 0 || id > FILE_ID_MAX_ENCODABLE)
            return false;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in)
            return false;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        extra->push_back({static_cast<uint32_t>(id), 0, std::move(bytes)});
    }
    return !error;
}

bool ContentSetGenerate(uint32_t buildId, uint32_t fileCount, ContentSet* set, bool withChinese,
                        const std::vector<ContentSetFile>& extra) {
    *set = ContentSet{};
    std::vector<PackAssetManifestRecord> records[SET_MANIFEST_COUNT];
    // The files are shared out in turn over every manifest but the last; the
    // last, Chinese, when asked for, has a counterpart of each English file
    // after them.
    constexpr uint32_t SHARED = SET_MANIFEST_COUNT - 1;
    const uint32_t manifestCount = withChinese ? SET_MANIFEST_COUNT : SHARED;
    uint32_t counterparts = 0;
    for (uint32_t i = 0; i < fileCount && withChinese; ++i)
        counterparts += (SET_MANIFESTS[i % SHARED].flags & MANIFEST_FLAG_LANGUAGE) ? 1 : 0;
    for (uint32_t i = 0; i < fileCount + counterparts; ++i) {
        const uint32_t baseId = SET_FIRST_BASE_ID + i;
        ContentSetFile file = {baseId, baseId + SET_FILE_ID_OFFSET, SetFileBytes(baseId + SET_FILE_ID_OFFSET)};
        const uint32_t m = i < fileCount ? i % SHARED : SHARED;
        records[m].push_back({file.baseId, file.fileId, static_cast<uint32_t>(file.bytes.size()), 0});
        if (SET_MANIFESTS[m].flags & MANIFEST_FLAG_LANGUAGE)
            (m == SHARED ? set->chinese : set->english).push_back(file.fileId);
        set->content.push_back(std::move(file));
    }
    // The game's texts go with every build, unless an extra file takes a
    // text file's place.
    std::vector<ContentSetFile> added;
    if (!ContentSetTextFiles(&added))
        return false;
    for (ContentSetFile& text : added) {
        for (const ContentSetFile& given : extra)
            if (given.baseId == text.baseId)
                text.baseId = 0;
    }
    std::erase_if(added, [](const ContentSetFile& text) { return text.baseId == 0; });
    added.insert(added.end(), extra.begin(), extra.end());
    for (const ContentSetFile& given : added) {
        ContentSetFile file = {given.baseId, given.baseId + SET_FILE_ID_OFFSET, given.bytes};
        records[0].push_back({file.baseId, file.fileId, static_cast<uint32_t>(file.bytes.size()), 0});
        set->content.push_back(std::move(file));
    }
    // The first file changed since the previous build: a client that holds
    // the old version fetches the difference only.
    if (!set->content.empty()) {
        const ContentSetFile& file = set->content.front();
        std::string previous = file.bytes;
        previous.replace(100, 40, "the previous build's bytes in this range.");
        std::string patch(file.bytes.size(), 0);
        uint32_t bytes = 0;
        CmpCompress(patch.data(), &bytes, file.bytes.data(), static_cast<uint32_t>(file.bytes.size()), previous.data(),
                    static_cast<uint32_t>(previous.size()), 0);
        if (bytes && bytes <= patch.size()) {
            patch.resize(bytes);
            set->patches.push_back({file.fileId - 1, file.fileId, std::move(patch)});
        }
    }
    PackAssetManifestFile manifests[SET_MANIFEST_COUNT];
    for (uint32_t m = 0; m < manifestCount; ++m) {
        PackAssetManifest manifest = {};
        manifest.buildId = buildId;
        manifest.recordCount = static_cast<uint32_t>(records[m].size());
        manifest.records = records[m].data();
        IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
        pack->WriteChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, ASSET_MANIFEST_SCHEMA, &manifest);
        ContentSetFile file = {SET_FIRST_MANIFEST + m, SET_FIRST_MANIFEST + m + SET_FILE_ID_OFFSET, {}};
        if (!SetWritePack(pack, &file.bytes))
            return false;
        manifests[m] = {file.baseId, file.fileId, static_cast<uint32_t>(file.bytes.size()), SET_MANIFESTS[m].flags,
                        SET_MANIFESTS[m].name};
        set->lists.push_back(std::move(file));
    }
    // The checksum list of every content file, beside the build.
    std::vector<LaunchCrcRecord> crcs;
    for (const ContentSetFile& file : set->content)
        crcs.push_back({file.baseId, file.fileId, static_cast<uint32_t>(file.bytes.size()),
                        CrcComputeC(0, file.bytes.data(), file.bytes.size())});
    TArray<uint8_t> crcBytes;
    if (!LaunchCrcListWrite(crcs.data(), static_cast<uint32_t>(crcs.size()), &crcBytes))
        return false;
    ContentSetFile crcFile = {SET_CRC_BASE_ID, 0, {}};
    crcFile.bytes.assign(reinterpret_cast<const char*>(crcBytes.Data()), crcBytes.Count());
    crcFile.fileId = SetVersionId(SET_CRC_BASE_ID + SET_FILE_ID_OFFSET, crcFile.bytes, SET_CRC_VERSIONS);
    PackAssetExtraFile extras[1] = {
        {crcFile.baseId, crcFile.fileId, static_cast<uint32_t>(crcFile.bytes.size()), LAUNCH_CRC_LIST_TYPE}};
    set->lists.push_back(std::move(crcFile));
    PackAssetRootManifest root = {buildId, manifestCount, manifests, 1, extras};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("TRMF"));
    pack->WriteChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, ASSET_ROOT_MANIFEST_SCHEMA, &root);
    ContentSetFile rootFile = {LAUNCH_ROOT_MANIFEST_FILE_ID, 0, {}};
    if (!SetWritePack(pack, &rootFile.bytes))
        return false;
    rootFile.fileId = SetVersionId(SET_ROOT_FILE_ID, rootFile.bytes, SET_ROOT_VERSIONS);
    char latest[128];
    // build, program file id and size (none for this platform), root manifest id and size
    StrPrintf(latest, sizeof latest, "%u 0 0 %u %u", buildId, rootFile.fileId,
              static_cast<uint32_t>(rootFile.bytes.size()));
    set->latest = latest;
    set->lists.push_back(std::move(rootFile));
    return true;
}

bool ContentSetListSize(ContentSet* set, uint32_t fileId, uint32_t size) {
    for (ContentSetFile& list : set->lists) {
        if (list.baseId < SET_FIRST_MANIFEST || list.baseId >= SET_FIRST_MANIFEST + SET_MANIFEST_COUNT)
            continue;
        // The records as the set wrote them, one of them at the new size.
        IPackFile* read = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(list.bytes.size()),
                                         list.bytes.data());
        if (!read)
            return false;
        uint32_t bytes = 0;
        const PackAssetManifest* listed = nullptr;
        if (AssetManifestRegisterChunk(read))
            listed = static_cast<const PackAssetManifest*>(
                read->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes));
        std::vector<PackAssetManifestRecord> records;
        uint32_t buildId = 0;
        bool found = false;
        if (listed) {
            buildId = listed->buildId;
            records.assign(listed->records, listed->records + listed->recordCount);
            read->UnlockChunk(ASSET_MANIFEST_CHUNK);
        }
        read->Release();
        for (PackAssetManifestRecord& record : records) {
            if (record.fileId == fileId) {
                record.size = size;
                found = true;
            }
        }
        if (!found)
            continue;
        PackAssetManifest manifest = {};
        manifest.buildId = buildId;
        manifest.recordCount = static_cast<uint32_t>(records.size());
        manifest.records = records.data();
        IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
        pack->WriteChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, ASSET_MANIFEST_SCHEMA, &manifest);
        std::string rewritten;
        if (!SetWritePack(pack, &rewritten) || rewritten.size() != list.bytes.size())
            return false;
        list.bytes = std::move(rewritten);
        return true;
    }
    return false;
}

void ContentSetPublish(const ContentSet& set, CContentServerPeer* peer) {
    peer->SetLatest(set.latest);
    for (const ContentSetPatch& patch : set.patches)
        peer->SetPatch(patch.srcFileId, patch.dstFileId, patch.bytes);
    for (const std::vector<ContentSetFile>* files : {&set.lists, &set.content}) {
        for (const ContentSetFile& file : *files)
            peer->SetFile(file.fileId, file.bytes, file.bytes);
    }
}
