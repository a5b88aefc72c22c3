/*
 * Declares the name tables for signers, formalized titles, the fields of formalized contents and
 * powers of attorney, each as a namespace-scope constant returned by its EnumNames specialisation.
 * Every table uses signed order. Only the two permission tables match names without regard to
 * case.
 */
#include "core/names/signer_names.h"

namespace {

// One row a line, as the tables are written.
// clang-format off
const EnumNameTable signerTypeNames{
    {-1, "SignerTypeUnspecified"},
    {1, "LegalEntity"},
    {2, "IndividualEntity"},
    {3, "PhysicalPerson"},
};

// Value 0 has no row here either, and -1 names the unspecified status.
const EnumNameTable signerStatusNames{
    {-1, "SignerStatusUnspecified"},
    {1, "SellerEmployee"},
    {2, "InformationCreatorEmployee"},
    {3, "OtherOrganizationEmployee"},
    {4, "AuthorizedPerson"},
    {5, "BuyerEmployee"},
    {6, "InformationCreatorBuyerEmployee"},
};

// The values have gaps, 9 to 20 and 24 to 28. Any value in those gaps maps to "".
const EnumNameTable signerPowersNames{
    {-1, "SignerPowersUnspecified"},
    {0, "InvoiceSigner"},
    {1, "PersonMadeOperation"},
    {2, "MadeAndSignOperation"},
    {3, "PersonDocumentedOperation"},
    {4, "MadeOperationAndSignedInvoice"},
    {5, "MadeAndResponsibleForOperationAndSignedInvoice"},
    {6, "ResponsibleForOperationAndSignerForInvoice"},
    {7, "ChairmanCommission"},
    {8, "MemberCommission"},
    {21, "PersonApprovedDocument"},
    {22, "PersonConfirmedDocument"},
    {23, "PersonAgreedOnDocument"},
    {29, "PersonOtherPower"},
};

// Both -1 ("Absent") and 14 ("UNKNOWN") are ordinary rows, so either one round-trips through the
// table.
const EnumNameTable documentTitleTypeNames{
    {-1, "Absent"},
    {0, "UtdSeller"},
    {1, "UtdBuyer"},
    {2, "UcdSeller"},
    {3, "UcdBuyer"},
    {4, "TovTorg551Seller"},
    {5, "TovTorg551Buyer"},
    {6, "AccCert552Seller"},
    {7, "AccCert552Buyer"},
    {8, "Utd820Buyer"},
    {9, "Torg2Buyer"},
    {10, "Torg2AdditionalInfo"},
    {11, "Ucd736Buyer"},
    {12, "Utd970Seller"},
    {13, "Utd970Buyer"},
    {14, "UNKNOWN"},
};

// Names are compared whole and exactly, so FromString("20") returns 4, FromString("20/120")
// returns 8, and "20%" matches nothing.
const EnumNameTable taxRateNames{
    {0, "без НДС"},
    {1, "0"},
    {2, "10"},
    {3, "18"},
    {4, "20"},
    {5, "10/110"},
    {6, "18/118"},
    {7, "ИсчНалАг"},
    {8, "20/120"},
};

const EnumNameTable itemMarkNames{
    {0, "NotSpecified"},
    {1, "Property"},
    {2, "Job"},
    {3, "Service"},
    {4, "PropertyRights"},
    {5, "Other"},
};

// No row has value 0, unlike issuerTypeNames, where 0 is "Unknown".
const EnumNameTable organizationTypeNames{
    {1, "LegalEntity"},
    {2, "IndividualEntity"},
    {3, "ForeignEntity"},
};

const EnumNameTable sellerTitleFunctionNames{
    {0, "Invoice"},
    {1, "Basic"},
    {2, "InvoiceAndBasic"},
};

// Names shared with organizationTypeNames have other values here. "ForeignEntity" is 2 in this
// table and 3 there, so a value cannot be passed from one table to the other.
const EnumNameTable issuerTypeNames{
    {0, "Unknown"},
    {1, "LegalEntity"},
    {2, "ForeignEntity"},
    {3, "IndividualEntity"},
    {4, "PhysicalEntity"},
};

// Case-insensitive matching only affects FromString: "group" returns 1, while ToString(1) still
// returns "Group".
const EnumNameTable jointPermissionsNames{
    {
        {0, "Personal"},
        {1, "Group"},
    },
    EnumNameTable::Match::CaseInsensitive};

// FromString("losson TRANSFER") does not match, because only letter case is ignored, not spacing.
// FromString("losstransfer") also fails, since it is a different word. Only "LossOnTransfer" in
// any letter case returns 2.
const EnumNameTable transferPermissionNames{
    {
        {0, "CannotTransfer"},
        {1, "NotLossOnTransfer"},
        {2, "LossOnTransfer"},
    },
    EnumNameTable::Match::CaseInsensitive};

const EnumNameTable permissionTypeNames{
    {0, "HumanReadableText"},
    {1, "MachineReadable"},
};

// The values 0 to 6 are the same as the Affiliation constants in attached_power_of_attorney.cpp,
// so DetectAffiliation's result can be named with this table.
const EnumNameTable powerOfAttorneyAffiliationNames{
    {0, "Unknown"},
    {1, "ForRevocationRejection"},
    {2, "ForDocumentRejection"},
    {3, "ForReceipt"},
    {4, "ForCorrectionRequest"},
    {5, "ForRevocation"},
    {6, "ForDocumentSignature"},
};

// The values match the SendingType that AttachedPowerOfAttorney reads from the entity's info,
// where 0 "NotUse" is also its default.
const EnumNameTable sendingTypeNames{
    {0, "NotUse"},
    {1, "Meta"},
    {2, "File"},
};

// The values match the SignatureType constants in attached_power_of_attorney.cpp: 0 when there is
// no parent signature, 1 for a final signature, 2 for an approvement.
const EnumNameTable powerOfAttorneySignatureTypeNames{
    {0, "UNKNOWN"},
    {1, "Final"},
    {2, "Approvement"},
};

const EnumNameTable powerOfAttorneyValidationStatusNames{
    {0, "Unknown"},
    {1, "CanNotBeValidated"},
    {2, "Valid"},
    {3, "Invalid"},
    {4, "ValidationError"},
};
// clang-format on

}  // namespace

// Each specialisation returns a reference to the table above that has the same subject.
template <>
const EnumNameTable& EnumNames<SignerType>() {
  return signerTypeNames;
}
template <>
const EnumNameTable& EnumNames<SignerStatus>() {
  return signerStatusNames;
}
template <>
const EnumNameTable& EnumNames<SignerPowers>() {
  return signerPowersNames;
}
template <>
const EnumNameTable& EnumNames<DocumentTitleType>() {
  return documentTitleTypeNames;
}
template <>
const EnumNameTable& EnumNames<TaxRate>() {
  return taxRateNames;
}
template <>
const EnumNameTable& EnumNames<ItemMark>() {
  return itemMarkNames;
}
template <>
const EnumNameTable& EnumNames<OrganizationType>() {
  return organizationTypeNames;
}
template <>
const EnumNameTable& EnumNames<SellerTitleFunction>() {
  return sellerTitleFunctionNames;
}
template <>
const EnumNameTable& EnumNames<IssuerType>() {
  return issuerTypeNames;
}
template <>
const EnumNameTable& EnumNames<JointPermissions>() {
  return jointPermissionsNames;
}
template <>
const EnumNameTable& EnumNames<TransferPermission>() {
  return transferPermissionNames;
}
template <>
const EnumNameTable& EnumNames<PermissionType>() {
  return permissionTypeNames;
}
template <>
const EnumNameTable& EnumNames<PowerOfAttorneyAffiliation>() {
  return powerOfAttorneyAffiliationNames;
}
template <>
const EnumNameTable& EnumNames<SendingType>() {
  return sendingTypeNames;
}
template <>
const EnumNameTable& EnumNames<PowerOfAttorneySignatureType>() {
  return powerOfAttorneySignatureTypeNames;
}
template <>
const EnumNameTable& EnumNames<PowerOfAttorneyValidationStatus>() {
  return powerOfAttorneyValidationStatusNames;
}
