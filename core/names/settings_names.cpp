/*
 * Builds the name tables of the connection and settings enumerations as namespace-scope constants
 * and hands each one out through its EnumNames specialisation. All of them use case-sensitive
 * matching. Only the autologon table uses unsigned order, so that its 0xFFFFFFFF row sorts last.
 */
#include "core/names/settings_names.h"

namespace {

using Order = EnumNameTable::Order;

// Value 0 has the name "UNKNOWN", so it round-trips through both directions instead of mapping to
// an empty string.
const EnumNameTable authenticateTypeNames{
    {0, "UNKNOWN"}, {1, "Login"}, {2, "Certificate"}, {3, "SID"}, {4, "Trust"},
};

// "Default" is 0xFFFFFFFF and sorts after "High".
const EnumNameTable autoLogonPolicyNames{{
                                             {0, "Medium"},
                                             {1, "Low"},
                                             {2, "High"},
                                             {static_cast<std::int32_t>(0xFFFFFFFFu), "Default"},
                                         },
                                         EnumNameTable::Match::CaseSensitive,
                                         Order::Unsigned};

// No row has value 2, so ToString(2) gives "" and no name maps to 2.
const EnumNameTable proxyModeNames{
    {0, "UseDefaultProxy"},
    {1, "NoProxy"},
    {3, "UseProxy"},
};

const EnumNameTable hashTypeNames{
    {0, "MD5"},
    {1, "SHA1"},
    {2, "SHA256"},
    {3, "SHA512"},
};

const EnumNameTable certificateOwnerTypeNames{
    {0, "UNDEFINED"},
    {1, "LegalEntity"},
    {2, "IndividualEntity"},
    {3, "PhysicalPerson"},
};

// Under signed order the -1 row sorts first, and FromString("UnknownDocumentAccessLevel") returns
// -1.
const EnumNameTable documentAccessLevelNames{
    {-1, "UnknownDocumentAccessLevel"}, {0, "DepartmentOnly"}, {1, "DepartmentAndSubdepartments"}, {2, "AllDocuments"},
    {3, "SelectedDepartments"},
};

}  // namespace

// Each specialisation returns a reference to a table in this file. The enumeration type only
// selects which table is returned.
template <>
const EnumNameTable& EnumNames<AuthenticateType>() {
  return authenticateTypeNames;
}
template <>
const EnumNameTable& EnumNames<AutoLogonPolicy>() {
  return autoLogonPolicyNames;
}
template <>
const EnumNameTable& EnumNames<ProxyMode>() {
  return proxyModeNames;
}
template <>
const EnumNameTable& EnumNames<HashType>() {
  return hashTypeNames;
}
template <>
const EnumNameTable& EnumNames<CertificateOwnerType>() {
  return certificateOwnerTypeNames;
}
template <>
const EnumNameTable& EnumNames<Zendra::Api::Proto::DocumentAccessLevel>() {
  return documentAccessLevelNames;
}
