#pragma once
// The service in memory, for fuzz targets that run members through a box
// context: the program that links memory_service.cpp answers the WinHTTP
// calls of the HTTP client itself, in process, with the replies set here,
// so no request leaves the process. It stands in for the platform layer's
// WinHTTP in that whole program; only the calls the HTTP client makes are
// there, and every request of one client succeeds at the transport level.

#include <string>

namespace memory_service {

// From now on a request whose path (the target up to "?") is `path` gets
// this status and body; any other path gets 404 with an empty body. Safe to
// call while other threads send.
void Answer(const std::string& path, int status, std::string body);

}  // namespace memory_service
