/*
 * Maps attachment types to box-feed event names through one switch, and both predicates are
 * derived from that mapping, so moving a type between cases also changes what they report.
 */
#include "core/domain/message/event_types.h"

#include <string_view>

namespace core::zendra::message {
namespace {

constexpr int kTitle = 68;

// The event of each attachment type that has one.
std::string_view EventOf(int attachmentType) {
  switch (attachmentType) {
    case 0: case 1: case 7: case 11: case 12: case 13: case 14: case 15: case 16: case 18: case 19:
    case 20: case 26: case 30: case 34: case 35: case 36: case 37: case 38: case 40: case 41: case 45:
    case 49: case 50: case kTitle:
      return "New";
    case 6: case 8: case 25: case 28: case 29: case 69:
      return "Reject";
    case 2: case 3: case 27:
      return "Confirmation";
    case 4:
      return "CorrectionRequest";
    case 10: case 21: case 22: case 42: case 51:
      return "Accept";
    case 23:
      return "Resolution";
    case 24:
      return "ResolutionRequest";
    case 5: case 9: case 17: case 39: case 64: case 65: case 66: case 67:
      return "MetaModify";
    default:
      return "UnsupportedEventType";
  }
}

}  // namespace

std::string GetEventType(const int& attachmentType) { return std::string(EventOf(attachmentType)); }

bool IsMainDocumentType(const int& attachmentType) { return EventOf(attachmentType) == "New"; }

bool IsRecipientTitleType(const int& attachmentType) {
  // Type 68 is already a "New" case, so IsMainDocumentType(68) and IsRecipientTitleType(68) are
  // both true, while type 10 counts only as a recipient title.
  return attachmentType == kTitle || EventOf(attachmentType) == "Accept";
}

}  // namespace core::zendra::message
