// The own properties of the document kinds. Every one reads one value of the
// core document and converts it by one of seven rules; the table below is
// the whole of them, one row per class and member, and each row defines the
// member's getter.

#include <string>
#include <type_traits>

#include "addin/details/conversions.h"
#include "core/api/document/document.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/document_type/document_type.h"
#include "foundation/core/utils/string/numbers.h"
#include "objects/document/document_classes.h"

namespace {

// There is one conversion rule per kind of row. Number, Integer, DateText and Text parse or copy a
// metadata value. Flag tests one bit of the amendment-request flags. ConfirmationTime converts the
// confirmation record's time. Function copies the type record's function.
enum class Rule { Number, Text, Integer, DateText, Flag, ConfirmationTime, Function };

// Where a row reads: a metadata key, or a bit of the amendment-request flags.
struct Source {
  // The metadata key read by Number, Integer, DateText and Text rows. It is null for the other
  // rules.
  const char* key;
  // The bit index for Flag rows, counted from the low end of AmendmentFlags. It is -1 where
  // unused.
  int bit;
};
// Builds the source for rows that read metadata. The bit is set to -1 and never looked at, because
// only Flag reads it.
constexpr Source Key(const char* key) { return {key, -1}; }
// Builds the source for rows that read a flag. Bit(2), for example, tests the place of value 4 in
// AmendmentFlags.
constexpr Source Bit(int bit) { return {nullptr, bit}; }
// Both fields are unset, because ConfirmationTime and Function rows read neither a key nor a bit.
constexpr Source kRecord{nullptr, -1};  // the confirmation or the type record

// Every row in the table whose rule calls this function names a Key source, so the key passed on
// is not null for those rows.
std::string Metadata(const core::zendra::document::Document& document, const Source& source) {
  return document.GetMetadataValue(source.key);
}

// Runs one conversion, chosen at compile time by R. The static_asserts tie each rule to the COM
// type of its getter. A table row declaring the wrong type for its rule therefore fails to build
// instead of converting into an unexpected type.
template <Rule R, class T>
T Read(const core::zendra::document::Document& document, const Source& source) {
  using namespace addin::details;
  // Number rows must be declared DOUBLE.
  if constexpr (R == Rule::Number) {
    static_assert(std::is_same_v<T, DOUBLE>);
    // StringToDouble alone decides what an empty or malformed value gives; nothing is checked here
    // first.
    return StringToDouble(Metadata(document, source));
  } else if constexpr (R == Rule::Integer) {
    // Integer rows must be declared INT. For example, the text "42" gives 42.
    static_assert(std::is_same_v<T, INT>);
    // No test for an empty value: an absent key fails as text without digits.
    return core::utils::string::Stoi(Metadata(document, source));
  } else if constexpr (R == Rule::DateText) {
    // DateText rows must be declared DATE, the same type as ConfirmationTime rows.
    static_assert(std::is_same_v<T, DATE>);
    // The text is fetched once and used for both the empty test and the parse.
    const std::string text = Metadata(document, source);
    // An empty metadata value is not parsed and yields the fixed DATE -693593.0. Any other text
    // goes to DateStringToVariantTime.
    return text.empty() ? -693593.0 : DateStringToVariantTime(text);
  } else if constexpr (R == Rule::Flag) {
    // Flag rows must be declared VARIANT_BOOL. Their source is always built by Bit, never by Key.
    static_assert(std::is_same_v<T, VARIANT_BOOL>);
    // Shifts the flags right by the row's bit and keeps the lowest bit. For flags 5 (binary 101),
    // Bit(0) gives true, Bit(1) false and Bit(2) true. The bool becomes a VARIANT_BOOL through
    // ToVariantBool.
    return ToVariantBool(((document.GetAmendmentRequestMetadata().AmendmentFlags >> source.bit) & 1) != 0);
  } else if constexpr (R == Rule::ConfirmationTime) {
    // ConfirmationTime rows must be declared DATE and ignore their source.
    static_assert(std::is_same_v<T, DATE>);
    // The confirmation record's time is turned into local time before conversion. The same record
    // can therefore give different DATE values on hosts in different time zones.
    return ToVariantTime(document.GetConfirmationMetadata().GetDateTime().ToLocalTime());
  } else {
    // Text and Function both end as a BSTR built from UTF-8 text. The inner branch only picks
    // where that text comes from.
    static_assert(std::is_same_v<T, BSTR>);
    // Stays empty when a Function row finds no type record.
    std::string text;
    // Any rule not matched above lands in this branch, so it covers exactly Text and Function.
    if constexpr (R == Rule::Text) {
      text = Metadata(document, source);
    } else {
      // A document without a type record has no function: the empty text.
      const auto& data = document.GetTypeInfo().GetData();
      // The function is copied out of the type record, so the BSTR does not depend on the record
      // afterwards.
      if (data) text = data->Id.function;
    }
    // The text is converted from UTF-8 to the BSTR the getter hands out.
    BSTR result = ToBstr(text, "UTF-8");
    // A null result is treated as an allocation failure and thrown. A successful read therefore
    // never returns a null BSTR, not even for the empty text.
    if (result == nullptr) ATL::AtlThrow(E_OUTOFMEMORY);
    // By COM rule the BSTR handed out through the getter's out pointer belongs to the caller, who
    // frees it.
    return result;
  }
}

// The four steps of every own getter; on a failure the out value stays as it was.
template <Rule R, class CX, class T>
HRESULT ReadOwn(CX* object, const Source& source, const char16_t* context, T* value) noexcept {
  // Every step that can throw sits inside the try: the document fetch, the read and the
  // conversion. The function is noexcept, so an escaping exception would end the process instead
  // of becoming an HRESULT.
  try {
    // The document is held in a local for the whole read, so the conversion works on one document
    // throughout.
    const auto document = object->GetDocument();
    *value = Read<R, T>(*document, source);
    // Reached only once both the read and the assignment are done.
    return S_OK;
  } catch (...) {
    // Whatever the class's ReportError returns becomes the getter's result. The context names the
    // member, for example u"Invoice.Vat" for CInvoice's Vat, so the error can be traced to the
    // property read.
    return CX::ReportError(std::current_exception(), context);
  }
}

}  // namespace

// class, member, type, rule, source, context
#define ZENDRA_KIND_MEMBERS(X)                                                                                        \
  X(CAct, Total, DOUBLE, Number, Key("TotalSum"), u"Act.Total")                                                      \
  X(CAct, Vat, DOUBLE, Number, Key("TotalVat"), u"Act.Vat")                                                          \
  X(CAct, Grounds, BSTR, Text, Key("Grounds"), u"Act.Grounds")                                                       \
  X(CContractDocument, Price, BSTR, Text, Key("ContractPrice"), u"ContractDocument.Price")                           \
  X(CContractDocument, ContractType, BSTR, Text, Key("ContractType"), u"ContractDocument.ContractType")              \
  X(CInvoice, Total, DOUBLE, Number, Key("TotalSum"), u"Invoice.Total")                                              \
  X(CInvoice, Vat, DOUBLE, Number, Key("TotalVat"), u"Invoice.Vat")                                                  \
  X(CInvoice, Currency, INT, Integer, Key("CurrencyCode"), u"Invoice.Currency")                                      \
  X(CInvoice, AmendmentRequested, VARIANT_BOOL, Flag, Bit(0), u"Invoice.AmendmentRequested")                                 \
  X(CInvoice, Revised, VARIANT_BOOL, Flag, Bit(1), u"Invoice.Revised")                                                       \
  X(CInvoice, Corrected, VARIANT_BOOL, Flag, Bit(2), u"Invoice.Corrected")                                                   \
  X(CInvoice, ConfirmationDate, DATE, ConfirmationTime, kRecord, u"Invoice.ConfirmationDate")                        \
  ZENDRA_CORRECTION_MEMBERS(X, CInvoiceCorrection, u"InvoiceCorrection.")                                            \
  ZENDRA_CORRECTION_MEMBERS(X, CInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.")                            \
  X(CInvoiceCorrectionRevision, OriginalInvoiceCorrectionDate, DATE, DateText, Key("OriginalDocumentCorrectionDate"), \
    u"InvoiceCorrectionRevision.OriginalInvoiceCorrectionDate")                                                      \
  X(CInvoiceCorrectionRevision, OriginalInvoiceCorrectionNumber, BSTR, Text,                                          \
    Key("OriginalDocumentCorrectionNumber"), u"InvoiceCorrectionRevision.OriginalInvoiceCorrectionNumber")           \
  X(CInvoiceRevision, Total, DOUBLE, Number, Key("TotalSum"), u"InvoiceRevision.Total")                              \
  X(CInvoiceRevision, Vat, DOUBLE, Number, Key("TotalVat"), u"InvoiceRevision.Vat")                                  \
  X(CInvoiceRevision, Currency, INT, Integer, Key("CurrencyCode"), u"InvoiceRevision.Currency")                      \
  X(CInvoiceRevision, AmendmentRequested, VARIANT_BOOL, Flag, Bit(0), u"InvoiceRevision.AmendmentRequested")                 \
  X(CInvoiceRevision, Revised, VARIANT_BOOL, Flag, Bit(1), u"InvoiceRevision.Revised")                                       \
  X(CInvoiceRevision, Corrected, VARIANT_BOOL, Flag, Bit(2), u"InvoiceRevision.Corrected")                                   \
  X(CInvoiceRevision, ConfirmationDate, DATE, ConfirmationTime, kRecord, u"InvoiceRevision.ConfirmationDate")        \
  X(CInvoiceRevision, OriginalDocumentDate, DATE, DateText, Key("OriginalDocumentDate"),                             \
    u"InvoiceRevision.OriginalDocumentDate")                                                                         \
  X(CInvoiceRevision, OriginalDocumentNumber, BSTR, Text, Key("OriginalDocumentNumber"),                             \
    u"InvoiceRevision.OriginalDocumentNumber")                                                                       \
  X(CNonformalizedProformaInvoice, Total, DOUBLE, Number, Key("TotalSum"), u"NonformalizedProformaInvoice.Total")    \
  X(CNonformalizedProformaInvoice, Vat, DOUBLE, Number, Key("TotalVat"), u"NonformalizedProformaInvoice.Vat")        \
  X(CNonformalizedProformaInvoice, Grounds, BSTR, Text, Key("Grounds"), u"NonformalizedProformaInvoice.Grounds")     \
  X(CNonformilizedXml, Total, DOUBLE, Number, Key("TotalSum"), u"NonformilizedXml.Total")                            \
  X(CNonformilizedXml, Vat, DOUBLE, Number, Key("TotalVat"), u"NonformilizedXml.Vat")                                \
  X(CNonformilizedXml, Grounds, BSTR, Text, Key("Grounds"), u"NonformilizedXml.Grounds")                             \
  X(CTorg12, Total, DOUBLE, Number, Key("TotalSum"), u"Torg12.Total")                                                \
  X(CTorg12, Vat, DOUBLE, Number, Key("TotalVat"), u"Torg12.Vat")                                                    \
  X(CTorg12, Grounds, BSTR, Text, Key("Grounds"), u"Torg12.Grounds")                                                 \
  X(CUcd, Function, BSTR, Function, kRecord, u"Ucd.Function")                                                        \
  X(CUcd, Grounds, BSTR, Text, Key("Grounds"), u"Ucd.Grounds")                                                       \
  X(CUcd, Currency, INT, Integer, Key("CurrencyCode"), u"Ucd.Currency")                                              \
  X(CUcd, TotalInc, DOUBLE, Number, Key("CorrectionTotalInc"), u"Ucd.TotalInc")                                      \
  X(CUcd, TotalDec, DOUBLE, Number, Key("CorrectionTotalDec"), u"Ucd.TotalDec")                                      \
  X(CUcd, VatInc, DOUBLE, Number, Key("CorrectionVatInc"), u"Ucd.VatInc")                                            \
  X(CUcd, VatDec, DOUBLE, Number, Key("CorrectionVatDec"), u"Ucd.VatDec")                                            \
  X(CUcd, ConfirmationDate, DATE, ConfirmationTime, kRecord, u"Ucd.ConfirmationDate")                                \
  X(CUcd, AmendmentRequested, VARIANT_BOOL, Flag, Bit(0), u"Ucd.AmendmentRequested")                                         \
  X(CUcd, OriginalInvoiceNumber, BSTR, Text, Key("OriginalDocumentNumber"), u"Ucd.OriginalInvoiceNumber")            \
  X(CUcd, OriginalInvoiceDate, DATE, DateText, Key("OriginalDocumentDate"), u"Ucd.OriginalInvoiceDate")              \
  X(CUcd, OriginalInvoiceRevisionNumber, BSTR, Text, Key("OriginalDocumentRevisionNumber"),                          \
    u"Ucd.OriginalInvoiceRevisionNumber")                                                                            \
  X(CUcd, OriginalInvoiceRevisionDate, DATE, DateText, Key("OriginalDocumentRevisionDate"),                          \
    u"Ucd.OriginalInvoiceRevisionDate")                                                                              \
  X(CUcd, Revised, VARIANT_BOOL, Flag, Bit(1), u"Ucd.Revised")                                                               \
  X(CUcd, Corrected, VARIANT_BOOL, Flag, Bit(2), u"Ucd.Corrected")                                                           \
  X(CUcdRevision, Function, BSTR, Function, kRecord, u"UcdRevision.Function")                                        \
  X(CUcdRevision, Grounds, BSTR, Text, Key("Grounds"), u"UcdRevision.Grounds")                                       \
  X(CUcdRevision, Currency, INT, Integer, Key("CurrencyCode"), u"UcdRevision.Currency")                              \
  X(CUcdRevision, TotalInc, DOUBLE, Number, Key("CorrectionTotalInc"), u"UcdRevision.TotalInc")                      \
  X(CUcdRevision, TotalDec, DOUBLE, Number, Key("CorrectionTotalDec"), u"UcdRevision.TotalDec")                      \
  X(CUcdRevision, VatInc, DOUBLE, Number, Key("CorrectionVatInc"), u"UcdRevision.VatInc")                            \
  X(CUcdRevision, VatDec, DOUBLE, Number, Key("CorrectionVatDec"), u"UcdRevision.VatDec")                            \
  X(CUcdRevision, ConfirmationDate, DATE, ConfirmationTime, kRecord, u"UcdRevision.ConfirmationDate")                \
  X(CUcdRevision, OriginalDocumentDate, DATE, DateText, Key("OriginalDocumentDate"),                                 \
    u"UcdRevision.OriginalDocumentDate")                                                                             \
  X(CUcdRevision, OriginalDocumentNumber, BSTR, Text, Key("OriginalDocumentNumber"),                                 \
    u"UcdRevision.OriginalDocumentNumber")                                                                           \
  X(CUcdRevision, OriginalDocumentRevisionDate, DATE, DateText, Key("OriginalDocumentRevisionDate"),                 \
    u"UcdRevision.OriginalDocumentRevisionDate")                                                                     \
  X(CUcdRevision, OriginalDocumentRevisionNumber, BSTR, Text, Key("OriginalDocumentRevisionNumber"),                 \
    u"UcdRevision.OriginalDocumentRevisionNumber")                                                                   \
  X(CUcdRevision, OriginalDocumentCorrectionDate, DATE, DateText, Key("OriginalDocumentCorrectionDate"),             \
    u"UcdRevision.OriginalDocumentCorrectionDate")                                                                   \
  X(CUcdRevision, OriginalDocumentCorrectionNumber, BSTR, Text, Key("OriginalDocumentCorrectionNumber"),             \
    u"UcdRevision.OriginalDocumentCorrectionNumber")                                                                 \
  X(CUcdRevision, AmendmentRequested, VARIANT_BOOL, Flag, Bit(0), u"UcdRevision.AmendmentRequested")                         \
  X(CUcdRevision, Revised, VARIANT_BOOL, Flag, Bit(1), u"UcdRevision.Revised")                                               \
  X(CUcdRevision, Corrected, VARIANT_BOOL, Flag, Bit(2), u"UcdRevision.Corrected")                                           \
  ZENDRA_TRANSFER_MEMBERS(X, CUtd, u"Utd.")                                                                          \
  ZENDRA_TRANSFER_MEMBERS(X, CUtdRevision, u"UtdRevision.")                                                          \
  X(CUtdRevision, OriginalDocumentDate, DATE, DateText, Key("OriginalDocumentDate"),                                 \
    u"UtdRevision.OriginalDocumentDate")                                                                             \
  X(CUtdRevision, OriginalDocumentNumber, BSTR, Text, Key("OriginalDocumentNumber"),                                 \
    u"UtdRevision.OriginalDocumentNumber")

// The thirteen members that an invoice correction and its revision share.
#define ZENDRA_CORRECTION_MEMBERS(X, CX, P)                                                                \
  X(CX, TotalInc, DOUBLE, Number, Key("CorrectionTotalInc"), P "TotalInc")                                \
  X(CX, TotalDec, DOUBLE, Number, Key("CorrectionTotalDec"), P "TotalDec")                                \
  X(CX, VatInc, DOUBLE, Number, Key("CorrectionVatInc"), P "VatInc")                                      \
  X(CX, VatDec, DOUBLE, Number, Key("CorrectionVatDec"), P "VatDec")                                      \
  X(CX, Currency, INT, Integer, Key("CurrencyCode"), P "Currency")                                        \
  X(CX, AmendmentRequested, VARIANT_BOOL, Flag, Bit(0), P "AmendmentRequested")                                   \
  X(CX, Revised, VARIANT_BOOL, Flag, Bit(1), P "Revised")                                                         \
  X(CX, Corrected, VARIANT_BOOL, Flag, Bit(2), P "Corrected")                                                     \
  X(CX, ConfirmationDate, DATE, ConfirmationTime, kRecord, P "ConfirmationDate")                          \
  X(CX, OriginalDocumentDate, DATE, DateText, Key("OriginalDocumentDate"), P "OriginalDocumentDate")      \
  X(CX, OriginalDocumentNumber, BSTR, Text, Key("OriginalDocumentNumber"), P "OriginalDocumentNumber")    \
  X(CX, OriginalInvoiceRevisionDate, DATE, DateText, Key("OriginalDocumentRevisionDate"),                 \
    P "OriginalInvoiceRevisionDate")                                                                      \
  X(CX, OriginalInvoiceRevisionNumber, BSTR, Text, Key("OriginalDocumentRevisionNumber"),                 \
    P "OriginalInvoiceRevisionNumber")

// The nine members that a transfer document and its revision share.
#define ZENDRA_TRANSFER_MEMBERS(X, CX, P)                                         \
  X(CX, Function, BSTR, Function, kRecord, P "Function")                         \
  X(CX, Grounds, BSTR, Text, Key("Grounds"), P "Grounds")                        \
  X(CX, Currency, INT, Integer, Key("CurrencyCode"), P "Currency")               \
  X(CX, Total, DOUBLE, Number, Key("TotalSum"), P "Total")                       \
  X(CX, Vat, DOUBLE, Number, Key("TotalVat"), P "Vat")                           \
  X(CX, ConfirmationDate, DATE, ConfirmationTime, kRecord, P "ConfirmationDate") \
  X(CX, AmendmentRequested, VARIANT_BOOL, Flag, Bit(0), P "AmendmentRequested")          \
  X(CX, Revised, VARIANT_BOOL, Flag, Bit(1), P "Revised")                                \
  X(CX, Corrected, VARIANT_BOOL, Flag, Bit(2), P "Corrected")

// Expands one table row into the definition of CX::get_Member. R is pasted as an enumerator of
// Rule, so it must be one of the seven names. T must be the type that Read asserts for that rule.
// For example, the row for CInvoice's Currency defines STDMETHODIMP CInvoice::get_Currency(INT*
// value), which reads "CurrencyCode" by the Integer rule.
#define ZENDRA_KIND_GETTER(CX, Member, T, R, Source, Context) \
  STDMETHODIMP CX::get_##Member(T* value) { return ReadOwn<Rule::R>(this, Source, Context, value); }

// Expanded here, after ZENDRA_CORRECTION_MEMBERS and ZENDRA_TRANSFER_MEMBERS are defined. A macro
// body is rescanned only where it is used, so the list may name them before their #define. Their
// prefix P joins the member name by string-literal concatenation, so u"Utd." "Total" becomes
// u"Utd.Total". Each class and member pair may appear once, because a second row would define the
// same method twice. Each pair also needs a matching declaration in the class.
ZENDRA_KIND_MEMBERS(ZENDRA_KIND_GETTER)

#undef ZENDRA_KIND_GETTER
#undef ZENDRA_TRANSFER_MEMBERS
#undef ZENDRA_CORRECTION_MEMBERS
#undef ZENDRA_KIND_MEMBERS
