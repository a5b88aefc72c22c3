#pragma once

// Boxes, type descriptions and documents for the document tests.

#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/domain/box/box.h"
#include "core/domain/document_type/document_type.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace document_fixtures {

inline constexpr char kOwnBox[] = "cccccccc-cccc-cccc-cccc-cccccccccccc";
inline constexpr char kOtherBox[] = "dddddddd-dddd-dddd-dddd-dddddddddddd";
inline constexpr char kProxyBox[] = "eeeeeeee-eeee-eeee-eeee-eeeeeeeeeeee";

// A box with the given departments (each under the head department).
std::shared_ptr<core::zendra::box::Box> MakeBox(const std::string& boxId,
                                                const std::vector<std::string>& departments = {});

// UniversalTransferDocument / СЧФДОП / utd970 with `titles` titles; the
// first describes DocumentNumber (text) and DocumentDate (date).
Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2 UtdType(int titles = 1);
core::zendra::document::description::FlatDocumentTypeInfo TypeInfo(int titles = 1);

// A document record of that type, `messageId` + `entityId`.
Zendra::Api::Proto::Documents::Document Record(const std::string& messageId, const std::string& entityId,
                                               int direction, const std::string& counteragentBox = kOtherBox);

// The record's document seen from the own box, the other box being the
// counteragent; `proxy` names the proxy box, or nothing.
std::shared_ptr<core::zendra::document::Document> MakeDocument(const Zendra::Api::Proto::Documents::Document& record,
                                                               bool proxy = false);

// Documents with GUID ids: message `m`, entity number `n`.
std::shared_ptr<core::zendra::document::Document> NumberedDocument(int n, char m = '1');

// A box context of the own box over the service at `url`; it sends nothing
// when made.
std::shared_ptr<core::zendra::api::BoxContext> MakeContext(const std::string& url);

}  // namespace document_fixtures
