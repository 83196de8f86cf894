#pragma once
// Chat tables: the slash commands with their names and aliases, found by a
// typed name (ASCII case ignored), and the chat filter that masks the words
// of a filter level in a text. ConstChatStartup builds the command index and
// the filter trie once.

#include <cstdint>

struct ConstChatCommand {
    uint32_t hash;  // StrHashI of the name
    const char16_t* name;
    uint32_t commandId;
    uint32_t accessFlags;
    uint32_t kind;
};

constexpr unsigned CONST_CHAT_COMMAND_IDS = 170;

void ConstChatStartup();

// The entry of a command name, or null.
const ConstChatCommand* ConstChatCommandFind(const char16_t* name);
unsigned ConstChatCommandCount();

// Masks the words of the filter level (1 to 3) in place with '-'; level 0
// and levels above 3 leave the text as it is. Spaces inside a masked span
// stay spaces.
constexpr unsigned CONST_CHAT_FILTER_LEVELS = 3;
void ConstChatFilterApply(char16_t* text, unsigned filterLevel);

// Account settings whose change raises the filter notification.
bool ConstFilterChatIsSetting(uint32_t settingId);
