// Texts as lists of lines, the way statement texts and scripts are held and joined again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Cuts a text into lines at CR, LF or CR LF. A NUL byte ends the text; a line break at the
// very end starts no further, empty line.
std::vector<std::string> SplitLines(std::string_view text);

// The lines, each followed by CR LF (the last one too).
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

}  // namespace sorvane
