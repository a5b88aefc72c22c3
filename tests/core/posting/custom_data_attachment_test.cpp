// A change of a document's custom data as a patch element.

#include <gtest/gtest.h>

#include <string>

#include "core/content/custom_data.h"
#include "core/domain/document/document_id.h"
#include "core/posting/attachment/custom_data_attachment.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

using core::zendra::document::DocumentId;
using core::zendra::posting::attachment::CustomDataAttachment;
namespace events = Zendra::Api::Proto::Events;

// fresh sets nothing, so its entry has the Set operation and an empty key but no value field. set
// gives an empty value, which is still written as a present value. removal writes Remove with its
// key and no value. Each ToProto appends one entry to the same patch, in call order.
TEST(CustomDataAttachment, EachChangeAppendsOnePatchWithTheValueOnlyWhenPresent) {
  CustomDataAttachment fresh(DocumentId("message-1", "entity-1"));
  CustomDataAttachment set(DocumentId("message-1", "entity-2"));
  set.GetData()->SetKey("ключ");
  set.GetData()->SetValue("");
  CustomDataAttachment removal(DocumentId("message-1", "entity-3"));
  removal.GetData()->SetKey("старый");
  removal.SetOperation(events::Remove);

  events::MessagePatchToPost patch;
  fresh.ToProto(&patch);
  set.ToProto(&patch);
  removal.ToProto(&patch);

  events::MessagePatchToPost expected;
  auto* first = expected.add_customdatapatches();
  first->set_parententityid("entity-1");
  first->set_operation(events::Set);
  first->set_key("");
  auto* second = expected.add_customdatapatches();
  second->set_parententityid("entity-2");
  second->set_operation(events::Set);
  second->set_key("ключ");
  second->set_value("");
  auto* third = expected.add_customdatapatches();
  third->set_parententityid("entity-3");
  third->set_operation(events::Remove);
  third->set_key("старый");
  // Partial serialization compares exactly the fields written, including whether a value is
  // present, without the initialization check.
  EXPECT_EQ(expected.SerializePartialAsString(), patch.SerializePartialAsString());

  // A value read from a message without one is present and empty.
  Zendra::Api::Proto::CustomDataItem item;
  item.set_key("k");
  // value_or tells an absent value apart from an empty one.
  EXPECT_EQ("", core::zendra::content::CustomData::FromProto(item)->GetValue().value_or("<absent>"));
}

TEST(CustomDataAttachment, AnOperationOutsideTheEnumFailsAndAppendsNothing) {
  CustomDataAttachment attachment(DocumentId("message-1", "entity-1"));
  // Operation 2 is accepted by the setter and rejected only when written. The error carries the
  // raw number, and the patch stays without a custom data entry.
  attachment.SetOperation(2);
  events::MessagePatchToPost patch;
  try {
    attachment.ToProto(&patch);
    ADD_FAILURE() << "operation 2 was written";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_STREQ("E_UNSUPPORTED_ENUM_VALUE", error.what());
    EXPECT_EQ(u"Неверное значение перечисления\n2", error.message);
  }
  EXPECT_EQ(0, patch.customdatapatches_size());
}

}  // namespace
