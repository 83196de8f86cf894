#pragma once
// The text of Services/VaraLib/IdeographTable.cpp for a class table.

#include <cstdint>
#include <string>

std::string IdeographGenSource(const uint8_t* table);
