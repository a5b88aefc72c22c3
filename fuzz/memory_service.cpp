/*
 * Replaces the WinHTTP entry points with an in-process fake. Answer registers a status and body
 * per path in a mutex-guarded map, WinHttpOpenRequest records the target, WinHttpReceiveResponse
 * looks it up, and the header and read calls serve that reply from the handle. Each handle is a
 * heap Request freed by WinHttpCloseHandle.
 */
#include "fuzz/memory_service.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win_error.h"
#include "platform/winhttp.h"

namespace memory_service {
namespace {

// An unregistered path gets the default reply: status 404 with an empty body.
struct Reply {
  int status = 404;
  std::string body;
};

// Function-local statics build the map and its lock on first use, whatever order static
// initialisers run in.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, Reply>& Replies() {
  static std::map<std::string, Reply> replies;
  return replies;
}

Reply Find(const std::string& target) {
  // Drops everything from the first '?', so "/a?x=1" is looked up as "/a"; a target without '?' is
  // kept whole because find gives npos.
  const std::string path = target.substr(0, target.find('?'));
  std::lock_guard guard(Lock());
  const auto found = Replies().find(path);
  // Returns a copy, so the caller still holds the reply after the lock is released.
  return found == Replies().end() ? Reply{} : found->second;
}

// Every handle is one of these; sessions and connections use none of it.
struct Request {
  std::string target;
  Reply reply;
  std::size_t read = 0;
};

std::string Narrow(LPCWSTR text) {
  std::string narrow;
  // Keeps only the low byte of each unit; a null pointer gives the empty string.
  for (const char16_t* at = text; at && *at; ++at) narrow += static_cast<char>(*at);
  return narrow;
}

Request& Of(HINTERNET handle) { return *static_cast<Request*>(handle); }

}  // namespace

void Answer(const std::string& path, int status, std::string body) {
  std::lock_guard guard(Lock());
  Replies()[path] = Reply{status, std::move(body)};
}

}  // namespace memory_service

using memory_service::Of;
using memory_service::Request;

extern "C" {

HINTERNET WINAPI WinHttpOpen(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD) { return new Request; }

HINTERNET WINAPI WinHttpConnect(HINTERNET, LPCWSTR, INTERNET_PORT, DWORD) { return new Request; }

HINTERNET WINAPI WinHttpOpenRequest(HINTERNET, LPCWSTR, LPCWSTR object, LPCWSTR, LPCWSTR, LPCWSTR*, DWORD) {
  auto* request = new Request;
  request->target = memory_service::Narrow(object);
  return request;
}

BOOL WINAPI WinHttpCloseHandle(HINTERNET handle) {
  delete static_cast<Request*>(handle);
  return TRUE;
}

BOOL WINAPI WinHttpSetOption(HINTERNET, DWORD, LPVOID, DWORD) { return TRUE; }

WINHTTP_STATUS_CALLBACK WINAPI WinHttpSetStatusCallback(HINTERNET, WINHTTP_STATUS_CALLBACK, DWORD, DWORD_PTR) {
  return nullptr;
}

BOOL WINAPI WinHttpAddRequestHeaders(HINTERNET, LPCWSTR, DWORD, DWORD) { return TRUE; }

// Request bodies are not read: the replies do not depend on them.
BOOL WINAPI WinHttpSendRequest(HINTERNET, LPCWSTR, DWORD, LPVOID, DWORD, DWORD, DWORD_PTR) { return TRUE; }

BOOL WINAPI WinHttpWriteData(HINTERNET, LPCVOID, DWORD size, LPDWORD written) {
  *written = size;
  return TRUE;
}

BOOL WINAPI WinHttpReceiveResponse(HINTERNET handle, LPVOID) {
  Request& request = Of(handle);
  // The reply is fixed when the response is received, so Answer calls made later do not change it;
  // read resets to the start of the body.
  request.reply = memory_service::Find(request.target);
  request.read = 0;
  return TRUE;
}

BOOL WINAPI WinHttpQueryHeaders(HINTERNET handle, DWORD level, LPCWSTR, LPVOID buffer, LPDWORD size, LPDWORD) {
  const Request& request = Of(handle);
  // The numeric status query is answered as a DWORD; every other level gets the same raw head
  // text.
  if (level == (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) {
    const DWORD status = static_cast<DWORD>(request.reply.status);
    std::memcpy(buffer, &status, sizeof(status));
    *size = sizeof(status);
    return TRUE;
  }
  const std::string head = "HTTP/1.1 " + std::to_string(request.reply.status) +
                           " Reply\r\nContent-Length: " + std::to_string(request.reply.body.size()) + "\r\n\r\n";
  // The needed size counts the terminating NUL but the size reported on success does not: a
  // 10-character head needs 22 bytes, and 20 are reported.
  const DWORD needed = static_cast<DWORD>((head.size() + 1) * sizeof(char16_t));
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* wide = static_cast<char16_t*>(buffer);
  std::copy(head.begin(), head.end(), wide);
  wide[head.size()] = u'\0';
  *size = static_cast<DWORD>(head.size() * sizeof(char16_t));
  return TRUE;
}

BOOL WINAPI WinHttpQueryDataAvailable(HINTERNET handle, LPDWORD available) {
  const Request& request = Of(handle);
  *available = static_cast<DWORD>(request.reply.body.size() - request.read);
  return TRUE;
}

BOOL WINAPI WinHttpReadData(HINTERNET handle, LPVOID buffer, DWORD size, LPDWORD read) {
  Request& request = Of(handle);
  // Clamped to what remains, so reads after the end return 0 bytes.
  const std::size_t count = std::min<std::size_t>(size, request.reply.body.size() - request.read);
  std::memcpy(buffer, request.reply.body.data() + request.read, count);
  request.read += count;
  *read = static_cast<DWORD>(count);
  return TRUE;
}

}  // extern "C"
