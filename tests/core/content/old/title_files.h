#pragma once

// The hand-made title files beside these tests, and the check that bytes
// which do not parse fail as the reading frame says.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace title_files {

inline std::string Read(const std::string& name) {
  std::ifstream file(std::string(ZENDRA_TEST_DATA_DIR) + "/files/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// `read` (given the bytes) fails with E_ZENDRA_OBJECT_SCHEME_PARSE_XML.
template <typename Read>
void ExpectParseError(const std::string& bytes, Read read) {
  try {
    read(bytes);
    ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_EQ(error.GetId(), addin::errors::E_ZENDRA_OBJECT_SCHEME_PARSE_XML.id);
  }
}

}  // namespace title_files
