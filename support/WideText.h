// Names as the program keeps them (UTF-8 text) and as Windows' own calls take them (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace sorvane::platform {

// The UTF-16 of a UTF-8 text; a byte that is no part of UTF-8 becomes U+FFFD.
std::wstring WideText(std::string_view utf8);

// The UTF-8 of a UTF-16 text.
std::string Utf8Text(std::wstring_view wide);

}  // namespace sorvane::platform
