// A document described only by its schema, filled by a host script through
// its dynamic content and sent: the user data the service turns into the
// title is the filled tree, in the schema's order.

#include <gtest/gtest.h>

#include <string>

#include "package_task_fixture.h"

namespace {

using namespace package_task_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// Inside Файл the sequence fixes the order Номер, Участник, Строка (one or more), then Примечание
// (zero or more), with Версия as the root's attribute; the written user data must follow this
// order, whatever order the script fills it in.
constexpr char kSchema[] =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"Файл\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Номер\" type=\"xs:string\"/>"
    "<xs:element name=\"Участник\"><xs:complexType>"
    "<xs:attribute name=\"ИНН\" type=\"xs:string\" use=\"required\"/></xs:complexType></xs:element>"
    "<xs:element name=\"Строка\" maxOccurs=\"unbounded\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Товар\" type=\"xs:string\"/></xs:sequence>"
    "<xs:attribute name=\"Кол\" type=\"xs:string\" use=\"required\"/></xs:complexType></xs:element>"
    "<xs:element name=\"Примечание\" type=\"xs:string\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
    "</xs:sequence>"
    "<xs:attribute name=\"Версия\" type=\"xs:string\" use=\"required\"/>"
    "</xs:complexType></xs:element></xs:schema>";

// What the filled content must be written as; checked valid against kSchema
// (xmllint --schema).
constexpr char kUserData[] =
    "<?xml version=\"1.0\"?>\n"
    "<Файл Версия=\"1.0\">\n"
    "\t<Номер>42</Номер>\n"
    "\t<Участник ИНН=\"7700000002\" />\n"
    "\t<Строка Кол=\"2\">\n"
    "\t\t<Товар>Гвозди</Товар>\n"
    "\t</Строка>\n"
    "\t<Строка Кол=\"5\">\n"
    "\t\t<Товар>Шурупы</Товар>\n"
    "\t</Строка>\n"
    "\t<Примечание>срочно</Примечание>\n"
    "\t<Примечание>хрупкое</Примечание>\n"
    "</Файл>\n";

class CustomDocumentContent : public PackageTaskTest {
 protected:
  // The fixture registers the "Custom" type with this schema path, so the task loads the schema
  // from the service before it builds the content.
  CustomDocumentContent() : PackageTaskTest({"Custom"}, "/xsd/custom.xsd") {
    service.Script("GET", "/xsd/custom.xsd", Reply::With(200, kSchema));
    // The service answers any title request with "<generated/>", so the sent attachment can be
    // told apart from the user data that was posted.
    service.Script("POST", "/GenerateTitleXml", Reply::With(200, "<generated/>"));
  }

  // Returns the body of the first request whose target starts with /GenerateTitleXml, or an empty
  // string if there was none, so that the comparison below fails.
  std::string UserData() const {
    for (const auto& request : service.requests())
      if (request.target.rfind("/GenerateTitleXml", 0) == 0) return request.body;
    return {};
  }
};

TEST_F(CustomDocumentContent, TheFilledContentIsSentAsTheSchemasDocument) {
  const LateBoundObject task = NewTask(u"CreatePackageSendTask2");
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  const CallResult added = task.Call(u"AddDocument", {u"Custom", u"default", u"v1"});
  ASSERT_TRUE(added.ok()) << added;
  const LateBoundObject content = added.Object().Get(u"Content").Object();
  ASSERT_TRUE(content);

  // Filled in another order than the schema's, names in any letter case.
  const LateBoundObject file = content.Get(u"файл").Object();
  ASSERT_TRUE(file);
  // Each AddПримечание call appends one Примечание; the two calls are made first and last, yet
  // both notes come out after the rows and in the order they were added.
  ASSERT_TRUE(file.Call(u"AddПримечание", {u"срочно"}).ok());
  for (const auto& [count, goods] : {std::pair{u"2", u"Гвозди"}, std::pair{u"5", u"Шурупы"}}) {
    // Each addstroka call appends a new Строка and returns it, so the two rows keep the order of
    // the loop.
    const LateBoundObject row = file.Call(u"addстрока").Object();
    ASSERT_TRUE(row);
    ASSERT_TRUE(row.Put(u"Товар", goods).ok());
    ASSERT_TRUE(row.Put(u"КОЛ", count).ok());
  }
  ASSERT_TRUE(file.Get(u"Участник").Object().Put(u"ИНН", u"7700000002").ok());
  ASSERT_TRUE(file.Put(u"Номер", u"42").ok());
  ASSERT_TRUE(file.Put(u"Версия", u"1.0").ok());
  ASSERT_TRUE(file.Call(u"AddПримечание", {u"хрупкое"}).ok());

  const CallResult sent = task.Call(u"Send");
  ASSERT_TRUE(sent.ok()) << sent;
  // The match is exact, including the XML declaration, tab indentation, attribute quoting and the
  // self-closing Участник.
  EXPECT_EQ(UserData(), kUserData);
  const auto posted = Posted();
  ASSERT_EQ(posted.documentattachments_size(), 1);
  EXPECT_EQ(posted.documentattachments(0).typenamedid(), "Custom");
  // The attachment's content is the service's generated title, not the user data the script
  // filled.
  EXPECT_EQ(posted.documentattachments(0).signedcontent().content(), "<generated/>");
}

}  // namespace
