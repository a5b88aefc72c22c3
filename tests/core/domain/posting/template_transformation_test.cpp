// The request that turns a template into documents, and its wire form.

#include "core/domain/posting/template_transformation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "zendra/api/proto/events/posting.pb.h"

namespace {

using core::zendra::posting::TemplateTransformation;

TEST(TemplateTransformation, ANewRequestSendsTheNilBoxAndAnEmptyTemplateId) {
  // A default request still sets both fields, so the proto has them present: the box id as the nil
  // GUID and the template id as empty text.
  const auto message = TemplateTransformation().ToProto();
  ASSERT_TRUE(message.has_boxid());
  ASSERT_TRUE(message.has_templateid());
  EXPECT_EQ(message.boxid(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(message.templateid(), "");
  EXPECT_EQ(message.documenttransformations_size(), 0);
  EXPECT_TRUE(message.IsInitialized());
}

TEST(TemplateTransformation, DocumentsGoOutInTheOrderAddedWithTheHostsEdits) {
  TemplateTransformation request;
  // The braced upper-case box id is normalised and reaches the proto as lower-case dashed text.
  request.SetBoxId(core::zendra::id::BoxId(std::string_view("{AAAAAAAA-1111-2222-3333-444444444444}")));
  request.SetTemplateId("template-1");
  const auto first = request.AddDocumentTransformation("doc-1");
  // Adding the same document id twice keeps both entries. Each call returns a pointer to the entry
  // it appended, and ToProto reads that entry later, so edits made after adding still count.
  request.AddDocumentTransformation("doc-1");
  const auto third = request.AddDocumentTransformation("doc-2");
  // The host edits the entries through the pointers it was handed.
  first->CustomDocumentId = "custom-1";
  third->DocumentId = "doc-3";
  ASSERT_EQ(request.GetDocumentTransformations().size(), 3u);
  EXPECT_EQ(request.GetDocumentTransformations()[0], first);

  const auto message = request.ToProto();
  EXPECT_EQ(message.boxid(), "aaaaaaaa-1111-2222-3333-444444444444");
  EXPECT_EQ(message.templateid(), "template-1");
  ASSERT_EQ(message.documenttransformations_size(), 3);
  struct Expected {
    const char* documentId;
    const char* customId;  // nullptr: the field is absent
  };
  // An entry with no custom id leaves the optional field absent rather than empty. third shows
  // that a DocumentId changed after adding replaces the one given at add time.
  const Expected expected[] = {{"doc-1", "custom-1"}, {"doc-1", nullptr}, {"doc-3", nullptr}};
  for (int i = 0; i < 3; ++i) {
    const auto& entry = message.documenttransformations(i);
    EXPECT_EQ(entry.documentid(), expected[i].documentId) << i;
    EXPECT_EQ(entry.has_customdocumentid(), expected[i].customId != nullptr) << i;
    if (expected[i].customId) {
      EXPECT_EQ(entry.customdocumentid(), expected[i].customId) << i;
    }
  }
}

}  // namespace
