#pragma once

#include <string_view>

namespace babel {

// The converter name of a Windows code page ("CP1251" for 1251, "UTF8" for
// 65001); BabelException 1 for a code page the table lacks (65000 among them).
std::string_view codepage_name(int codepage);

// The Windows code page an encoding name stands for, or 0 when it names none:
// a name of the table above, "UTF-8", or "windows-N", "CPN" or "IBMN" for a
// code page N. Letter case does not matter; the name is used up to a NUL.
int codepage_of_name(std::string_view name);

}  // namespace babel
