/*
 * Holds the English texts for the Win32 error codes and plain HRESULTs that the layer can raise,
 * in a table kept sorted by code, and finds one by binary search. Each text ends in CR LF. Codes
 * in the Win32 facility are reduced to their low word before the search, while the layer's own
 * HRESULTs are stored under their full value. The texts are string literals, so the returned views
 * stay valid for the life of the process. An empty view means there is no entry, which
 * FormatSystemMessage turns into ERROR_MR_MID_NOT_FOUND.
 */
#include "system_messages.h"

#include <algorithm>
#include <array>

namespace zplatform::error {
namespace {

// Sorted by code. Grow it as calls that can raise further codes arrive.
constexpr SystemMessage kMessages[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {4, "The system cannot open the file.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {13, "The data is invalid.\r\n"},
    {14, "Not enough memory resources are available to complete this operation.\r\n"},
    {15, "The system cannot find the drive specified.\r\n"},
    {18, "There are no more files.\r\n"},
    {19, "The media is write protected.\r\n"},
    {21, "The device is not ready.\r\n"},
    {29, "The system cannot write to the specified device.\r\n"},
    {30, "The system cannot read from the specified device.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {33, "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {38, "Reached the end of the file.\r\n"},
    {39, "The disk is full.\r\n"},
    {50, "The request is not supported.\r\n"},
    {53, "The network path was not found.\r\n"},
    {80, "The file exists.\r\n"},
    {82, "The directory or file cannot be created.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {111, "The file name is too long.\r\n"},
    {112, "There is not enough space on the disk.\r\n"},
    {120, "This function is not supported on this system.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {127, "The specified procedure could not be found.\r\n"},
    {131, "An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {145, "The directory is not empty.\r\n"},
    {161, "The specified path is invalid.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {203, "The system could not find the environment option that was entered.\r\n"},
    {206, "The filename or extension is too long.\r\n"},
    {223, "The file size exceeds the limit allowed and cannot be saved.\r\n"},
    {234, "More data is available.\r\n"},
    {259, "No more data is available.\r\n"},
    {267, "The directory name is invalid.\r\n"},
    {288, "Attempt to release mutex not owned by caller.\r\n"},
    {317, "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {997, "Overlapped I/O operation is in progress.\r\n"},
    {998, "Invalid access to memory location.\r\n"},
    {1004, "Invalid flags.\r\n"},
    {1009, "The configuration registry database is corrupt.\r\n"},
    {1011, "The configuration registry key could not be opened.\r\n"},
    {1012, "The configuration registry key could not be read.\r\n"},
    {1013, "The configuration registry key could not be written.\r\n"},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {1117, "The request could not be performed because of an I/O device error.\r\n"},
    {1150, "The specified program requires a newer version of Windows.\r\n"},
    {1168, "Element not found.\r\n"},
    {1223, "The operation was canceled by the user.\r\n"},
    {1305, "The revision level is unknown.\r\n"},
    {1314, "A required privilege is not held by the client.\r\n"},
    {1338, "The security descriptor structure is invalid.\r\n"},
    {1450, "Insufficient system resources exist to complete the requested service.\r\n"},
    {1460, "This operation returned because the timeout period expired.\r\n"},
    {1629, "The data supplied is of the wrong type.\r\n"},
    {1630, "Data of this type is not supported.\r\n"},
    {1812, "The specified image file did not contain a resource section.\r\n"},
    {1813, "The specified resource type cannot be found in the image file.\r\n"},
    {1814, "The specified resource name cannot be found in the image file.\r\n"},
    {1815, "The specified resource language ID cannot be found in the image file.\r\n"},
    {1921, "The name of the file cannot be resolved by the system.\r\n"},
    // WinHTTP.
    {12001, "No more handles could be generated at this time.\r\n"},
    {12002, "The operation timed out\r\n"},
    {12004, "An internal error occurred in the Microsoft Windows HTTP Services\r\n"},
    {12005, "The URL is invalid\r\n"},
    {12006, "The URL does not use a recognized protocol\r\n"},
    {12007, "The server name or address could not be resolved\r\n"},
    {12009, "The option is invalid\r\n"},
    {12015, "The login attempt failed\r\n"},
    {12017, "The operation has been canceled\r\n"},
    {12018, "The type of handle supplied is incorrect for this operation\r\n"},
    {12019, "The requested operation cannot be carried out because the handle supplied is not in the correct state\r\n"},
    {12029, "A connection with the server could not be established\r\n"},
    {12030, "The connection with the server was terminated abnormally\r\n"},
    {12032, "The request must be resent\r\n"},
    {12150, "The requested header could not be located\r\n"},
    {12152, "The server returned an invalid or unrecognized response\r\n"},
    {12153, "The supplied header is invalid\r\n"},
    {12154, "The request made to HttpQueryInfo is invalid\r\n"},
    {12155, "The HTTP header already exists\r\n"},
    {12156, "The HTTP redirect request failed\r\n"},
    {12167, "The PAC file could not be downloaded\r\n"},
    {12175, "A security error occurred\r\n"},
    {12180, "Automatic proxy detection failed\r\n"},
    {12182, "The server returned a header that is too large.\r\n"},
    {14001, "The application has failed to start because its side-by-side configuration is incorrect. Please see the application event log or use the command-line sxstrace.exe tool for more detail.\r\n"},
    {14003, "The referenced assembly is not installed on your system.\r\n"},
    {14005, "The manifest file contains one or more syntax errors.\r\n"},
    {14084, "The activation context being deactivated is not the most recently activated one.\r\n"},
    {14085, "The activation context being deactivated is not active for the current thread of execution.\r\n"},
    // HRESULTs of their own (not FACILITY_WIN32).
    {0x80004001u, "Not implemented\r\n"},
    {0x80004002u, "No such interface supported\r\n"},
    {0x80004003u, "Invalid pointer\r\n"},
    {0x80004004u, "Operation aborted\r\n"},
    {0x80004005u, "Unspecified error\r\n"},
    {0x8000FFFFu, "Catastrophic failure\r\n"},
};

// Requires each code to be strictly greater than the one before it, which rules out both disorder
// and duplicates. New entries must therefore go in their sorted place; the full HRESULTs, being
// the largest unsigned values, stay at the end.
constexpr bool IsSorted() {
  for (std::size_t i = 1; i < std::size(kMessages); ++i) {
    if (kMessages[i - 1].code >= kMessages[i].code) return false;
  }
  return true;
}
// Checked at compile time, so a misplaced entry stops the build instead of making lookups miss at
// run time.
static_assert(IsSorted(), "system messages must be sorted by code and unique");

}  // namespace

// For example, 0x80070002 becomes 2 and finds "The system cannot find the file specified.", while
// 0x80004005 matches no mask and is looked up as it stands. A Win32-facility HRESULT whose low
// word has no entry yields an empty view.
std::string_view FindSystemMessage(DWORD code) {
  // 0x8007xxxx: an HRESULT made from a Win32 code.
  if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFFu;
  // Finds the first entry whose code is not less than the one searched for; the comparison takes
  // the entry first and the code second, as lower_bound passes them.
  auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                             [](const SystemMessage& m, DWORD c) { return m.code < c; });
  // lower_bound stops at the next larger code when there is no exact match, so this equality check
  // is needed. For example, searching for 7 lands on 8 and returns empty.
  if (it == std::end(kMessages) || it->code != code) return {};
  // Entry 317 contains %1 and %2, so FormatSystemMessage formats it only when
  // FORMAT_MESSAGE_IGNORE_INSERTS is set.
  return it->text;
}

}  // namespace zplatform::error
