#pragma once

#include <string>
#include <vector>

#include "idl_model.h"

namespace idlc {

// The compiled type information (the format of platform/typelib_format.h).
std::vector<unsigned char> EmitTypeLibData(const Library& library);

// The C++ header: GUIDs, interface declarations in the type library's order,
// and the declarations of the data and of its loader.
std::string EmitHeader(const Library& library);

// The C++ source: the data as an array and the loader. `headerName` is how
// the source includes the header.
std::string EmitSource(const Library& library, const std::vector<unsigned char>& data, const std::string& headerName);

// UTF-8 to UTF-16; throws std::runtime_error on malformed input.
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace idlc
