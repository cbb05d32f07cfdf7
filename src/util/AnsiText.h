#pragma once
// Texts handed to components that expect the 8-bit Windows code page of Western Europe
// (Windows-1252), as the counselling teacher's edition does: the archive password, for one.

#include <string>
#include <string_view>

namespace wevo {

// Converts UTF-8 to Windows-1252. A character the code page lacks, and a malformed UTF-8
// sequence, become "?", as the system's own conversion does.
std::string AlsAnsiText(std::string_view utf8);

}  // namespace wevo
