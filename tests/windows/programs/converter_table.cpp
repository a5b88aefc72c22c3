// Prints the code-page converter's table of results (converter_cases.h)
// as the Windows build's converter gives them; the Linux harness runs it
// under wine and compares the lines with the iconv converter's.

#include <cstdio>

#include "tests/foundation/babel/converter_cases.h"

int main() {
  for (const auto& line : converter_cases::Run()) std::printf("%s\n", line.c_str());
  std::printf("END\n");
  return 0;
}
