#pragma once

// The engine behind the reply send tasks: for one reply type it makes one
// patch item per document that can take the reply, keeps them with one
// power of attorney for the whole reply, builds the host objects through
// which the host fills the items, and posts all items as one message patch.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::patch {
class IPatchItemCreator;
class PatchItem;
}  // namespace core::zendra::patch
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}
namespace core::zendra::posting {
class OperationIdKeeper;
}

namespace addin::utils {

enum class ReplyType : std::int32_t {
  RevocationRequest = 0,
  CorrectionRequest = 1,
  AcceptRevocation = 2,
  RejectRevocation = 3,
  AcceptDocument = 4,
  RejectDocument = 5,
};

using BoxContextPtr = std::shared_ptr<core::zendra::api::BoxContext>;
using DocumentList = std::list<std::shared_ptr<core::zendra::document::Document>>;
using ReplyItems = std::vector<std::shared_ptr<core::zendra::patch::PatchItem>>;

// The type's name, "" for a value without one.
std::string ReplyTypeToString(ReplyType type);

// Throws E_UNSUPPORTED_PARAMETER for a value outside the six types.
std::unique_ptr<core::zendra::patch::IPatchItemCreator> MakeReplyItemCreator(ReplyType type, BoxContextPtr context);

// At least one item, in document order. Throws E_ZENDRA_REPLY_TASK_ATTACHMENTS
// when the list is empty, its first document is a draft, no document takes
// the reply, or a revocation meets the opposite kind of item.
ReplyItems BuildReplyItems(ReplyType type, const BoxContextPtr& context, const DocumentList& documents);

// The host objects of one item; null when its kind has none.
ATL::CComPtr<IDispatch> MakeReplyContentObject(const core::zendra::patch::PatchItem& item,
                                               const BoxContextPtr& context);
ATL::CComPtr<IDispatch> MakeReplyToSendObject(const core::zendra::patch::PatchItem& item,
                                              const BoxContextPtr& context);

class ReplyToSendImpl {
 public:
  ReplyToSendImpl(BoxContextPtr context, ReplyType type, const DocumentList& documents);
  ~ReplyToSendImpl();

  // Posts every item in one patch of the first item's message, with the
  // reply's power of attorney. The items stay as they are, so a later call
  // posts the whole reply again: under the same operation id when the last
  // post's outcome is unknown and the reply is unchanged, else a new one.
  void Send();

  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> GetPowerOfAttorneyToAttach() const {
    return powerOfAttorney;
  }
  const ReplyItems& GetItems() const { return items; }

 private:
  BoxContextPtr context;
  ReplyItems items;
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney;
  std::shared_ptr<core::zendra::posting::OperationIdKeeper> operationIds;
};

// Builds the host objects of a reply's items, on the creating thread.
struct ReplyContentBuilder {
  BoxContextPtr context;
  ReplyItems items;

  // The one item's content object, or a package content over several.
  ATL::CComPtr<IDispatch> BuildContent() const;
  // One package content item per item that has a reply object, in order.
  ATL::CComPtr<IValueCollection> BuildContentItems() const;
};

}  // namespace addin::utils
