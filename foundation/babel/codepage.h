#pragma once

#include <string_view>

namespace babel {

// The converter name of a Windows code page ("CP1251" for 1251, "UTF8" for
// 65001); BabelException 1 for a code page the table lacks (65000 among them).
std::string_view codepage_name(int codepage);

}  // namespace babel
