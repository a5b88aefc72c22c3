#pragma once

#include <string>

namespace core::zendra::message {

// The box event type that an attachment type stands for, as the host sees it
// in the event feed: "New", "Reject", "Confirmation", "CorrectionRequest",
// "Accept", "Resolution", "ResolutionRequest", "MetaModify", or
// "UnsupportedEventType" for every other value.
std::string GetEventType(const int& attachmentType);

// Exactly the attachment types of new documents (the "New" events).
bool IsMainDocumentType(const int& attachmentType);

// Exactly the recipients' titles: the "Accept" events and the title itself.
bool IsRecipientTitleType(const int& attachmentType);

}  // namespace core::zendra::message
