// The Base64 text of stored passwords: the standard alphabet with "=" fill, in one line.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

std::string EncodeBase64(std::string_view bytes);

// Reads groups of four characters; raises ECipherError on a character that is not in the
// alphabet, on "=" in the first two places of a group and on a length that is not a multiple
// of four. A group whose third character is "=" gives one byte, one whose fourth alone is "="
// gives two.
std::string DecodeBase64(std::string_view text);

}  // namespace sorvane
