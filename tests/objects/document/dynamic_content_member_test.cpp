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

constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);

class DynamicContentMember : public BoxService {
 protected:
  DynamicContentMember() {
    // Title 0 of the type has a schema; title 1 has none.
    auto type = document_fixtures::UtdType(2);
    type.mutable_functions(0)->mutable_versions(0)->mutable_titles(0)->set_userdataxsdurl(service.url() +
                                                                                           "/xsd/utd.xsd");
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = type;
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Script("GET", "/xsd/utd.xsd",
                   Reply::With(200,
                               "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"File\">"
                               "<xs:complexType><xs:attribute name=\"Id\" use=\"required\"/></xs:complexType>"
                               "</xs:element></xs:schema>"));
    service.Handle("POST", "/ParseTitleXml", [](const Received& request, std::size_t) {
      return Reply::With(200, "<File Id=\"" + request.body + "\"/>");
    });
    auto letter = Letter(MessageId(1), {1});
    letter.mutable_entities(0)->mutable_content()->set_size(6);
    letter.mutable_entities(0)->mutable_content()->set_data("seller");
    *letter.add_entities() = fixtures::Attachment("title", EntityId(1), 68, fixtures::Minute(5));
    Serve(letter);
    const auto documents = GetDocuments(context).GetByMessageId(MessageId(1));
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
    EXPECT_EQ(none.hr, S_OK) << none;
    EXPECT_EQ(none.vt(), VT_EMPTY);
  }

  const CallResult wrong = document.Call(u"GetDynamicContent", {u"seller"});
  EXPECT_EQ(wrong.error(), kUnsupportedEnumValue) << wrong;
  EXPECT_EQ(wrong.source, u"DocumentBase.GetDynamicContent");
}

}  // namespace
