#pragma once

// WinHTTP: synchronous sessions, connections and requests over libcurl, with
// the platform's handles, error codes and defaults (connect 60 s, send and
// receive 30 s; redirects followed, never from https to http; HTTP/1.1).
//
// A request runs on the calling thread: WinHttpSendRequest connects and sends
// the headers, WinHttpWriteData streams the body straight from the caller's
// buffer, WinHttpReceiveResponse waits for the final response's headers and
// WinHttpQueryDataAvailable / WinHttpReadData stream the body. A request body
// of Transfer-Encoding "chunked" is written by the caller with its framing,
// as on the platform. Certificate problems call the status callback with
// WINHTTP_CALLBACK_STATUS_SECURE_FAILURE and fail with
// ERROR_WINHTTP_SECURE_FAILURE unless WINHTTP_OPTION_SECURITY_FLAGS ignores
// them. The current user's proxy configuration is the environment's
// (http_proxy, https_proxy, no_proxy); automatic discovery finds nothing and
// the default configuration is a direct connection.
//
// A session keeps its connections alive and gives them, per server, to its
// later requests; requests that run at once each have one of their own. A
// request whose kept-alive connection turns out closed goes out again on a
// new one only when that is safe: an idempotent method that has sent no body.
// Anything else fails as it would have on a connection of its own.

#include "platform/win_types.h"

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_DEFAULT_PORT 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

// WinHttpOpen access types.
#define WINHTTP_ACCESS_TYPE_DEFAULT_PROXY 0
#define WINHTTP_ACCESS_TYPE_NO_PROXY 1
#define WINHTTP_ACCESS_TYPE_NAMED_PROXY 3
#define WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY 4
#define WINHTTP_NO_PROXY_NAME nullptr
#define WINHTTP_NO_PROXY_BYPASS nullptr
#define WINHTTP_FLAG_ASYNC 0x10000000

// WinHttpOpenRequest.
#define WINHTTP_NO_REFERER nullptr
#define WINHTTP_DEFAULT_ACCEPT_TYPES nullptr
#define WINHTTP_FLAG_SECURE 0x00800000
#define WINHTTP_FLAG_ESCAPE_DISABLE 0x00000040

// WinHttpAddRequestHeaders.
#define WINHTTP_ADDREQ_INDEX_MASK 0x0000FFFF
#define WINHTTP_ADDREQ_FLAGS_MASK 0xFFFF0000
#define WINHTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000
#define WINHTTP_ADDREQ_FLAG_ADD 0x20000000
#define WINHTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA 0x40000000
#define WINHTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON 0x01000000
#define WINHTTP_ADDREQ_FLAG_COALESCE WINHTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA
#define WINHTTP_ADDREQ_FLAG_REPLACE 0x80000000

// WinHttpSendRequest.
#define WINHTTP_NO_ADDITIONAL_HEADERS nullptr
#define WINHTTP_NO_REQUEST_DATA nullptr
#define WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH 0

// WinHttpQueryHeaders.
#define WINHTTP_QUERY_CONTENT_LENGTH 5
#define WINHTTP_QUERY_STATUS_CODE 19
#define WINHTTP_QUERY_STATUS_TEXT 20
#define WINHTTP_QUERY_RAW_HEADERS 21
#define WINHTTP_QUERY_RAW_HEADERS_CRLF 22
#define WINHTTP_QUERY_LOCATION 33
#define WINHTTP_QUERY_PROXY_AUTHENTICATE 41
#define WINHTTP_QUERY_WWW_AUTHENTICATE 40
#define WINHTTP_QUERY_CUSTOM 65535
#define WINHTTP_QUERY_FLAG_NUMBER 0x20000000
#define WINHTTP_HEADER_NAME_BY_INDEX nullptr
#define WINHTTP_NO_OUTPUT_BUFFER nullptr
#define WINHTTP_NO_HEADER_INDEX nullptr

// Options.
#define WINHTTP_OPTION_RESOLVE_TIMEOUT 2
#define WINHTTP_OPTION_CONNECT_TIMEOUT 3
#define WINHTTP_OPTION_SEND_TIMEOUT 5
#define WINHTTP_OPTION_RECEIVE_TIMEOUT 6
#define WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT 7
#define WINHTTP_OPTION_SECURITY_FLAGS 31
#define WINHTTP_OPTION_AUTOLOGON_POLICY 77
#define WINHTTP_OPTION_REDIRECT_POLICY 88

#define SECURITY_FLAG_IGNORE_UNKNOWN_CA 0x00000100
#define SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE 0x00000200
#define SECURITY_FLAG_IGNORE_CERT_CN_INVALID 0x00001000
#define SECURITY_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000
#define SECURITY_FLAG_IGNORE_ALL_CERT_ERRORS 0x00003300

#define WINHTTP_AUTOLOGON_SECURITY_LEVEL_MEDIUM 0
#define WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW 1
#define WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH 2

#define WINHTTP_OPTION_REDIRECT_POLICY_NEVER 0
#define WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP 1
#define WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS 2

// Status callback.
typedef void(WINAPI* WINHTTP_STATUS_CALLBACK)(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus,
                                              LPVOID lpvStatusInformation, DWORD dwStatusInformationLength);
#define WINHTTP_INVALID_STATUS_CALLBACK (reinterpret_cast<WINHTTP_STATUS_CALLBACK>(static_cast<LONG_PTR>(-1)))
#define WINHTTP_CALLBACK_STATUS_SECURE_FAILURE 0x00010000
#define WINHTTP_CALLBACK_FLAG_SECURE_FAILURE WINHTTP_CALLBACK_STATUS_SECURE_FAILURE
#define WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS 0xFFFFFFFF

#define WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED 0x00000001
#define WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT 0x00000002
#define WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED 0x00000004
#define WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA 0x00000008
#define WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID 0x00000010
#define WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID 0x00000020
#define WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE 0x00000040
#define WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR 0x80000000

// Authentication.
#define WINHTTP_AUTH_SCHEME_BASIC 0x00000001
#define WINHTTP_AUTH_SCHEME_NTLM 0x00000002
#define WINHTTP_AUTH_SCHEME_PASSPORT 0x00000004
#define WINHTTP_AUTH_SCHEME_DIGEST 0x00000008
#define WINHTTP_AUTH_SCHEME_NEGOTIATE 0x00000010
#define WINHTTP_AUTH_TARGET_SERVER 0x00000000
#define WINHTTP_AUTH_TARGET_PROXY 0x00000001

// Automatic proxy lookup.
#define WINHTTP_AUTOPROXY_AUTO_DETECT 0x00000001
#define WINHTTP_AUTOPROXY_CONFIG_URL 0x00000002
#define WINHTTP_AUTO_DETECT_TYPE_DHCP 0x00000001
#define WINHTTP_AUTO_DETECT_TYPE_DNS_A 0x00000002

// Error codes.
#define WINHTTP_ERROR_BASE 12000
#define ERROR_WINHTTP_OUT_OF_HANDLES 12001
#define ERROR_WINHTTP_TIMEOUT 12002
#define ERROR_WINHTTP_INTERNAL_ERROR 12004
#define ERROR_WINHTTP_INVALID_URL 12005
#define ERROR_WINHTTP_UNRECOGNIZED_SCHEME 12006
#define ERROR_WINHTTP_NAME_NOT_RESOLVED 12007
#define ERROR_WINHTTP_INVALID_OPTION 12009
#define ERROR_WINHTTP_OPTION_NOT_SETTABLE 12011
#define ERROR_WINHTTP_SHUTDOWN 12012
#define ERROR_WINHTTP_LOGIN_FAILURE 12015
#define ERROR_WINHTTP_OPERATION_CANCELLED 12017
#define ERROR_WINHTTP_INCORRECT_HANDLE_TYPE 12018
#define ERROR_WINHTTP_INCORRECT_HANDLE_STATE 12019
#define ERROR_WINHTTP_CANNOT_CONNECT 12029
#define ERROR_WINHTTP_CONNECTION_ERROR 12030
#define ERROR_WINHTTP_RESEND_REQUEST 12032
#define ERROR_WINHTTP_HEADER_NOT_FOUND 12150
#define ERROR_WINHTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_WINHTTP_INVALID_HEADER 12153
#define ERROR_WINHTTP_INVALID_QUERY_REQUEST 12154
#define ERROR_WINHTTP_HEADER_ALREADY_EXISTS 12155
#define ERROR_WINHTTP_REDIRECT_FAILED 12156
#define ERROR_WINHTTP_SECURE_FAILURE 12175
#define ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT 12167
#define ERROR_WINHTTP_AUTODETECTION_FAILED 12180
#define ERROR_WINHTTP_HEADER_SIZE_OVERFLOW 12182

typedef struct {
  DWORD dwAccessType;
  LPWSTR lpszProxy;
  LPWSTR lpszProxyBypass;
} WINHTTP_PROXY_INFO, *LPWINHTTP_PROXY_INFO;

typedef struct {
  BOOL fAutoDetect;
  LPWSTR lpszAutoConfigUrl;
  LPWSTR lpszProxy;
  LPWSTR lpszProxyBypass;
} WINHTTP_CURRENT_USER_IE_PROXY_CONFIG;

typedef struct {
  DWORD dwFlags;
  DWORD dwAutoDetectFlags;
  LPCWSTR lpszAutoConfigUrl;
  LPVOID lpvReserved;
  DWORD dwReserved;
  BOOL fAutoLogonIfChallenged;
} WINHTTP_AUTOPROXY_OPTIONS;

ZPLATFORM_EXTERN_C ZPLATFORM_API HINTERNET WINAPI WinHttpOpen(LPCWSTR pszAgentW, DWORD dwAccessType,
                                                             LPCWSTR pszProxyW, LPCWSTR pszProxyBypassW,
                                                             DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API HINTERNET WINAPI WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName,
                                                                INTERNET_PORT nServerPort, DWORD dwReserved);
ZPLATFORM_EXTERN_C ZPLATFORM_API HINTERNET WINAPI WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb,
                                                                    LPCWSTR pwszObjectName, LPCWSTR pwszVersion,
                                                                    LPCWSTR pwszReferrer,
                                                                    LPCWSTR* ppwszAcceptTypes, DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpCloseHandle(HINTERNET hInternet);

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                                             DWORD dwBufferLength);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpSetTimeouts(HINTERNET hInternet, int nResolveTimeout,
                                                               int nConnectTimeout, int nSendTimeout,
                                                               int nReceiveTimeout);
ZPLATFORM_EXTERN_C ZPLATFORM_API WINHTTP_STATUS_CALLBACK WINAPI WinHttpSetStatusCallback(
    HINTERNET hInternet, WINHTTP_STATUS_CALLBACK lpfnInternetCallback, DWORD dwNotificationFlags,
    DWORD_PTR dwReserved);

// dwHeadersLength is in characters; (DWORD)-1 means NUL-terminated.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpAddRequestHeaders(HINTERNET hRequest, LPCWSTR lpszHeaders,
                                                                     DWORD dwHeadersLength, DWORD dwModifiers);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders,
                                                               DWORD dwHeadersLength, LPVOID lpOptional,
                                                               DWORD dwOptionalLength, DWORD dwTotalLength,
                                                               DWORD_PTR dwContext);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpWriteData(HINTERNET hRequest, LPCVOID lpBuffer,
                                                             DWORD dwNumberOfBytesToWrite,
                                                             LPDWORD lpdwNumberOfBytesWritten);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpReceiveResponse(HINTERNET hRequest, LPVOID lpReserved);
// Sizes in bytes. With too small a buffer (or none) it fails with
// ERROR_INSUFFICIENT_BUFFER and stores the size needed, terminating NUL included.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel,
                                                                LPCWSTR pwszName, LPVOID lpBuffer,
                                                                LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpQueryDataAvailable(HINTERNET hRequest,
                                                                      LPDWORD lpdwNumberOfBytesAvailable);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer,
                                                            DWORD dwNumberOfBytesToRead, LPDWORD lpdwNumberOfBytesRead);

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpQueryAuthSchemes(HINTERNET hRequest, LPDWORD lpdwSupportedSchemes,
                                                                    LPDWORD lpdwFirstScheme, LPDWORD pdwAuthTarget);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpSetCredentials(HINTERNET hRequest, DWORD AuthTargets,
                                                                  DWORD AuthScheme, LPCWSTR pwszUserName,
                                                                  LPCWSTR pwszPassword, LPVOID pAuthParams);

// The texts these return are allocated with GlobalAlloc; release them with GlobalFree.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI
WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* pProxyConfig);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpGetDefaultProxyConfiguration(WINHTTP_PROXY_INFO* pProxyInfo);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WinHttpGetProxyForUrl(HINTERNET hSession, LPCWSTR lpcwszUrl,
                                                                  WINHTTP_AUTOPROXY_OPTIONS* pAutoProxyOptions,
                                                                  WINHTTP_PROXY_INFO* pProxyInfo);

// The memory in which WinHTTP hands out its texts.
#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
ZPLATFORM_EXTERN_C ZPLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Returns NULL on success.
ZPLATFORM_EXTERN_C ZPLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
