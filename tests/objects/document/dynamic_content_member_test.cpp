// GetDynamicContent of a received document: the title its type describes by
// a schema, filled from the content the service parsed, as a late-bound
// object.

#include <gtest/gtest.h>

#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/get_documents.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "support/late_bound_host.h"

namespace {

using core::zendra::api::GetDocuments;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;

// Error the host gets when the title name is not one of the enumeration's values, as the lowercase
// "seller" call below shows.
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);

class DynamicContentMember : public BoxService {
 protected:
  // The title schema is served first; the document entity then carries the six bytes "seller"
  // inline, which the parsed title shows as File.Id, and a second entity of the letter is linked
  // to entity 1.
  DynamicContentMember() {
    ServeTitleSchema();
    auto letter = Letter(MessageId(1), {1});
    letter.mutable_entities(0)->mutable_content()->set_size(6);
    letter.mutable_entities(0)->mutable_content()->set_data("seller");
    *letter.add_entities() = fixtures::Attachment("title", EntityId(1), 68, fixtures::Minute(5));
    Serve(letter);
    const auto documents = GetDocuments(context).GetByMessageId(MessageId(1));
    // Exactly one document is expected; if none comes back, document stays empty and the test's
    // calls fail instead of this setup crashing.
    EXPECT_EQ(documents.size(), 1u);
    if (!documents.empty()) {
      ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(documents.front(), context);
      document = LateBoundObject(object.p);
    }
  }

  LateBoundObject document;
};

TEST_F(DynamicContentMember, GivesTheTitleWithASchemaAsALateBoundTree) {
  const CallResult seller = document.Call(u"GetDynamicContent", {u"Seller"});
  ASSERT_EQ(seller.vt(), VT_DISPATCH) << seller;
  const LateBoundObject file = seller.Object().Get(u"File").Object();
  EXPECT_EQ(file.Get(u"Id").Text(), u"seller");

  // Each call reads the content anew into a tree of its own.
  ASSERT_TRUE(file.Put(u"Id", u"changed").ok());
  EXPECT_EQ(document.Call(u"GetDynamicContent", {u"Seller"}).Object().Get(u"File").Object().Get(u"Id").Text(),
            u"seller");

  // No schema, no title: nothing.
  for (const char16_t* title : {u"Buyer", u"Unknown"}) {
    const CallResult none = document.Call(u"GetDynamicContent", {title});
    // A title without a schema, or one the type lacks, is no error: S_OK with an empty variant.
    EXPECT_EQ(none.hr, S_OK) << none;
    EXPECT_EQ(none.vt(), VT_EMPTY);
  }

  // Title names are matched case for case, so "seller" fails, and the error's source names the
  // member that raised it.
  const CallResult wrong = document.Call(u"GetDynamicContent", {u"seller"});
  EXPECT_EQ(wrong.error(), kUnsupportedEnumValue) << wrong;
  EXPECT_EQ(wrong.source, u"DocumentBase.GetDynamicContent");
}

}  // namespace
