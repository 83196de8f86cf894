#pragma once
// Slash commands typed into chat. A line that begins with "/" names a
// command of the chat command table (ConstChat.h) by its first word; the
// processor checks the player's access to it and performs it here, leaves
// it to the chat input (the channel switches such as /g or /w: false), or
// sends the whole line to the game server (message 176), which also takes
// every word the table lacks and every command the player may not use.
//
// Performed here: /kick (only off the default game mode and PvP),
// /.chatClear [all | channel name], /.shout text (on Map), /.chatDump [dev]
// (the static channels' lines, decoded, into a new "vlNNN.txt" of the
// user data folder's ChatDumps, private to the user), /.return (back to
// character selection), /.tutorialinfo (the hint state),
// /.executefile path (each line of an 8-bit file processed in turn, at most
// 64 KiB, files do not run further files), /bug (the support dialog),
// /lfg (the portal status looking for group, on or off), /.moveHist
// (clear, or a file and a character's name), the contact, guild, party and
// squad requests (/invite, /join, /squadinvite and /squadjoin without a
// name: for the current target's player). The client's own messages go to
// the Feedback channel (14), those of /.executefile to Dev (12).

#include <cstdint>

// True when the line was a command (it is not to be sent as chat).
bool ChatCommandProcess(const char16_t* text, uint32_t targetId);
bool ChatCommandTryProcess(const char16_t* text);

// The access level (0 to 5) of a command's access flags.
unsigned ChatCommandAccessLevel(uint64_t accessFlags);

// Who the player is, for the access levels: a game master, a developer and
// the portal account's user type (null for none). Until the portal reports
// user types only the mission's game-master flag answers.
struct ChatCommandAccess {
    bool gameMaster;
    bool developer;
    const char16_t* userType;
};
using ChatCommandAccessHook = ChatCommandAccess (*)();
void ChatCommandSetAccessHook(ChatCommandAccessHook hook);
bool ChatCommandCheckAccess(uint64_t accessFlags, uint64_t usageFlags);

// The number of the next chat dump file in the folder: one past the highest
// of vl000.txt-vl999.txt there, else the lowest free one; -1 when all 1000
// exist.
int ChatCommandNextDumpNumber(const char16_t* folder);
constexpr uint32_t CHAT_TEXT_DUMP_FOLDER_FULL = 46438;
constexpr uint32_t CHAT_TEXT_DUMP_WRITTEN = 48517;
constexpr uint32_t CHAT_TEXT_LINE_END = 49801;

// The client's own debug consoles: /.audio lines go to the hook (the game
// audio's console, which the program installs: that layer lies above this
// one); without a hook they go to the server as any command.
using ChatCommandConsoleHook = bool (*)(const char16_t* line);
void ChatCommandSetAudioConsole(ChatCommandConsoleHook hook);
// /.cinema: the hook gets the words after the command (the cinematic
// context's, which the program installs).
void ChatCommandSetCinemaConsole(ChatCommandConsoleHook hook);
// A client line of the chat log on the channel.
void ChatCommandSay(uint32_t channel, const char16_t* text);
// The current target: the selected agent's id (0: none), which typed
// commands carry; the program installs it (without one there is none).
using ChatCommandTargetHook = uint32_t (*)();
void ChatCommandSetTargetHook(ChatCommandTargetHook hook);
// /.return: the view's way back to character selection (the program
// installs it); without one the line goes to the server.
using ChatCommandReturnHook = void (*)();
void ChatCommandSetReturnHook(ChatCommandReturnHook hook);

// The most bytes of a file /.executefile reads.
constexpr unsigned CHAT_COMMAND_FILE_BYTES_MAX = 64 * 1024;
