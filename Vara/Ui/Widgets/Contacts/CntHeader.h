#pragma once
// The strip above the contact list: the status selector with which the
// player sets their own presence, a card with the player's own name, and
// the add-by-name input that adds a friend (or, on the block tab, blocks a
// user) by name. The input's text also tells its owner what is typed, which
// the contacts dialog uses as the list's text filter.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

enum CntHeaderChild : uint32_t {
    CNT_HEADER_CHILD_STATUS = 0,
    CNT_HEADER_CHILD_CARD = 1,
    CNT_HEADER_CHILD_ADD = 2,
};
enum CntAddChild : uint32_t {
    CNT_ADD_CHILD_EDIT = 0,
    CNT_ADD_CHILD_BUTTON = 1,
};
constexpr uint32_t CNT_STATUS_CHILD_LIST = 0;
// The selector follows the client's own status through the portal.
constexpr uint32_t CNT_STATUS_STYLE_BOUND = 0x200;
constexpr float CNT_HEADER_WIDTH = 900, CNT_HEADER_HEIGHT = 60;
constexpr uint32_t CNT_ADD_NAME_CHARS = 64;
// The portal's relations of the add-by-name requests.
constexpr uint32_t CNT_RELATION_FOLLOW = 8;
constexpr uint32_t CNT_RELATION_BLOCK = 4;

// What the add-by-name input tells its owner: the current text, after every
// change and after a submit (then emptied).
class ICntAddByNameOwner {
public:
    virtual void OnAddByNameText(const char16_t* text) = 0;

protected:
    ~ICntAddByNameOwner() = default;
};

// The header; its create parameter is the add-by-name input's owner (or null).
void CntHeaderProc(const FrameMsgHeader* hdr, void* in, void* out);
void CntStatusSelectorProc(const FrameMsgHeader* hdr, void* in, void* out);
void CntAddByNameProc(const FrameMsgHeader* hdr, void* in, void* out);

void CntHeaderSetAddMode(uint32_t header, bool block);
void CntAddByNameSetBlockMode(uint32_t input, bool block);
bool CntAddByNameIsBlockMode(uint32_t input);
// The request in flight (0: none).
uint32_t CntAddByNamePending(uint32_t input);
// The selected status.
int32_t CntStatusSelectorGetSelected(uint32_t selector);

}  // namespace Ui
