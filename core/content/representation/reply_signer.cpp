/*
 * Fills and writes the signer block of a reply. The schema text kept here is parsed once into an
 * empty tree by SignerRepresentation. ToXml takes a Clone of that tree, finds the nodes by their
 * fixed positions in it, and sets the job title, the certificate thumbprint and the power of
 * attorney, or the fixed names when there is no certificate. The positions used by ToXml depend on
 * how the schema reader orders members, so a change to the schema text must keep them in step.
 */
#include "core/content/representation/reply_signer.h"

#include <utility>

#include "core/content/representation/schema_reader.h"
#include "crypto/certificate.h"

namespace core::zendra::content::representation {

// A char array rather than a pointer, so that sizeof gives the length of the text; lines end in
// CRLF and are indented with tabs.
const char kSignerSchema[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">\r\n"
    "\t<xs:element name=\"Signer\" type=\"TechnologicalDocumentSigner133\"/>\r\n"
    "\t<xs:complexType name=\"TechnologicalDocumentSigner133\">\r\n"
    "\t\t<xs:sequence>\r\n"
    "\t\t\t<xs:element name=\"Certificate\" type=\"Certificate\" minOccurs=\"0\"/>\r\n"
    "\t\t\t<xs:element name=\"Fio\" type=\"Fio\" minOccurs=\"0\"/>\r\n"
    "\t\t\t<xs:element name=\"Position\" minOccurs=\"0\">\r\n"
    "\t\t\t\t<xs:complexType>\r\n"
    "\t\t\t\t\t<xs:simpleContent>\r\n"
    "\t\t\t\t\t\t<xs:extension base=\"xs:string\">\r\n"
    "\t\t\t\t\t\t\t<xs:attribute name=\"PositionSource\" use=\"required\">\r\n"
    "\t\t\t\t\t\t\t\t<xs:simpleType>\r\n"
    "\t\t\t\t\t\t\t\t\t<xs:restriction base=\"xs:string\"/>\r\n"
    "\t\t\t\t\t\t\t\t</xs:simpleType>\r\n"
    "\t\t\t\t\t\t\t</xs:attribute>\r\n"
    "\t\t\t\t\t\t</xs:extension>\r\n"
    "\t\t\t\t\t</xs:simpleContent>\r\n"
    "\t\t\t\t</xs:complexType>\r\n"
    "\t\t\t</xs:element>\r\n"
    "\t\t\t<xs:element name=\"PowerOfAttorney\" type=\"PowerOfAttorney\" minOccurs=\"0\"/>\r\n"
    "\t\t</xs:sequence>\r\n"
    "\t</xs:complexType>\r\n"
    "\t<xs:complexType name=\"Certificate\">\r\n"
    "\t\t<xs:attribute name=\"CertificateThumbprint\" type=\"xs:string\" use=\"optional\"/>\r\n"
    "\t</xs:complexType>\r\n"
    "\t<xs:complexType name=\"Fio\">\r\n"
    "\t\t<xs:attribute name=\"LastName\" type=\"xs:string\" use=\"required\"/>\r\n"
    "\t\t<xs:attribute name=\"FirstName\" type=\"xs:string\" use=\"required\"/>\r\n"
    "\t\t<xs:attribute name=\"MiddleName\" type=\"xs:string\" use=\"optional\"/>\r\n"
    "\t</xs:complexType>\r\n"
    "\t<xs:complexType name=\"PowerOfAttorney\">\r\n"
    "\t\t<xs:sequence>\r\n"
    "\t\t\t<xs:element name=\"Electronic\" type=\"Electronic\"/>\r\n"
    "\t\t</xs:sequence>\r\n"
    "\t</xs:complexType>\r\n"
    "\t<xs:complexType name=\"Electronic\">\r\n"
    "\t\t<xs:sequence>\r\n"
    "\t\t\t<xs:element name=\"Storage\" type=\"Storage\"/>\r\n"
    "\t\t</xs:sequence>\r\n"
    "\t\t<xs:attribute name=\"MethodOfProviding\" use=\"required\">\r\n"
    "\t\t\t<xs:simpleType>\r\n"
    "\t\t\t\t<xs:restriction base=\"xs:string\"/>\r\n"
    "\t\t\t</xs:simpleType>\r\n"
    "\t\t</xs:attribute>\r\n"
    "\t</xs:complexType>\r\n"
    "\t<xs:complexType name=\"Storage\">\r\n"
    "\t\t<xs:sequence>\r\n"
    "\t\t\t<xs:element name=\"FullId\" minOccurs=\"0\">\r\n"
    "\t\t\t\t<xs:complexType>\r\n"
    "\t\t\t\t\t<xs:attribute name=\"RegistrationNumber\" type=\"xs:string\" use=\"required\"/>\r\n"
    "\t\t\t\t\t<xs:attribute name=\"IssuerInn\" type=\"xs:string\" use=\"required\"/>\r\n"
    "\t\t\t\t</xs:complexType>\r\n"
    "\t\t\t</xs:element>\r\n"
    "\t\t</xs:sequence>\r\n"
    "\t\t<xs:attribute name=\"UseDefault\" use=\"required\">\r\n"
    "\t\t\t<xs:simpleType>\r\n"
    "\t\t\t\t<xs:restriction base=\"xs:string\"/>\r\n"
    "\t\t\t</xs:simpleType>\r\n"
    "\t\t</xs:attribute>\r\n"
    "\t</xs:complexType>\r\n"
    "</xs:schema>\r\n";
// Drops the terminating NUL, so the reader sees only the schema text.
const std::size_t kSignerSchemaLength = sizeof kSignerSchema - 1;

namespace {

// The fixed names written when the signer has no certificate.
constexpr char kTestLastName[] = "Зендра";
constexpr char kTestFirstName[] = "Сертификат";
constexpr char kTestMiddleName[] = "Тестовый";

// The index counts a node's attributes in the order the schema declares them: for Fio, LastName is
// 0, FirstName 1 and MiddleName 2.
void SetAttribute(xsd::XmlRepresentation& node, std::size_t index, std::string value) {
  node.GetAttributes()[index].SetValue(std::move(value));
}

}  // namespace

const xsd::XmlRepresentation& SignerRepresentation() {
  // If building throws, the static is left uninitialized and the next call tries again, as C++
  // does for a local static whose initializer throws.
  static const xsd::XmlRepresentationPtr tree = xsd::BuildRepresentationFromXsd(kSignerSchema, kSignerSchemaLength);
  return *tree;
}

std::vector<std::byte> ReplySigner::ToXml() const {
  // Values are set only through the Clone; the tree returned by SignerRepresentation is not
  // written here.
  const auto tree = SignerRepresentation().Clone();
  // The built root is the "object" node; its child 0 is the Signer element, which the schema gives
  // as a reference to a named type.
  const auto& signer = *tree->GetChildren()[0];
  const auto members = signer.GetChildren();
  auto& certificateNode = *members[0];
  auto& fio = *members[1];
  auto& powerOfAttorneyNode = *members[2];
  // Members from type references (Certificate, Fio, PowerOfAttorney) come before the anonymous
  // Position type, whatever the schema's sequence order, so Position is the last child.
  auto& position = *members[3];

  // Set in both branches; Position has text because its type extends xs:string.
  position.SetText(jobTitle);
  if (certificate) {
    // Attribute 0 of Position is PositionSource.
    SetAttribute(position, 0, "Certificate");
    SetAttribute(certificateNode, 0, certificate->GetThumbprint());
    if (powerOfAttorney) {
      auto& electronic = *powerOfAttorneyNode.GetChildren()[0];
      SetAttribute(electronic, 0, "2");
      // Storage is the only child of Electronic; UseDefault is its attribute 0.
      auto& storage = *electronic.GetChildren()[0];
      SetAttribute(storage, 0, powerOfAttorney->useDefault ? "true" : "false");
      if (!powerOfAttorney->useDefault) {
        // FullId is an anonymous type inside Storage, so it is Storage's child 0;
        // RegistrationNumber is its attribute 0 and IssuerInn 1.
        auto& fullId = *storage.GetChildren()[0];
        SetAttribute(fullId, 0, powerOfAttorney->registrationNumber);
        SetAttribute(fullId, 1, powerOfAttorney->issuerInn);
      }
    }
  } else {
    // Without a certificate the Certificate and PowerOfAttorney nodes are left as built, even when
    // powerOfAttorney has a value.
    SetAttribute(position, 0, "Manual");
    SetAttribute(fio, 0, kTestLastName);
    SetAttribute(fio, 1, kTestFirstName);
    SetAttribute(fio, 2, kTestMiddleName);
  }
  return tree->ToXml();
}

}  // namespace core::zendra::content::representation
