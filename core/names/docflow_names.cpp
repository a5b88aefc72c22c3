/*
 * Holds the value-to-name tables for the docflow enums declared in the header and hands each one
 * out through its EnumNames specialization. The tables sit in an anonymous namespace, so these
 * specializations are the only way other files reach them. Numbers are the enums' int32 values;
 * the unknown row, where a table has one, is at 0 except in two tables that put it at -1.
 * patchActionNames has no unknown row: every value from 0 to 9 names an action, starting with
 * Receipt at 0.
 */
#include "core/names/docflow_names.h"

namespace {

// One row a line, as the tables are written.
// clang-format off
const EnumNameTable patchActionNames{
    {0, "Receipt"},
    {1, "Sign"},
    {2, "Reject"},
    {3, "RequestCorrection"},
    {4, "Revoke"},
    {5, "RejectRevocation"},
    {6, "Approve"},
    {7, "Disapprove"},
    {8, "RequestApprovement"},
    {9, "RequestSignature"},
};

// RejectRevocation is 3 here but 5 in patchActionNames, so a name does not fix a value across
// tables; read each value through its own type's table.
const EnumNameTable replyTypeNames{
    {0, "RevocationRequest"},
    {1, "CorrectionRequest"},
    {2, "AcceptRevocation"},
    {3, "RejectRevocation"},
    {4, "AcceptDocument"},
    {5, "RejectDocument"},
};

// Unknown at 0 and None at 1 are separate rows, so 1 names no lock rather than an unknown mode.
const EnumNameTable lockModeNames{
    {0, "Unknown"},
    {1, "None"},
    {2, "Send"},
    {3, "Full"},
};

const EnumNameTable messageTypeNames{
    {0, "Unknown"},
    {1, "Letter"},
    {2, "Draft"},
    {3, "Template"},
};

// Values run from 0 to 21 without a gap, 22 rows in all.
const EnumNameTable resolutionTypeNames{
    {0, "Unknown"},
    {1, "SignatureRequest"},
    {2, "ApprovementSignatureRequest"},
    {3, "SignatureApprove"},
    {4, "SignatureDisapprove"},
    {5, "SignatureRequestDisapprove"},
    {6, "ApprovementSignature"},
    {7, "ResolutionRequest"},
    {8, "ResolutionApprove"},
    {9, "ResolutionDisapprove"},
    {10, "RevocationRequest"},
    {11, "RevocationAgreementRequest"},
    {12, "RevocationSignatureRequest"},
    {13, "RevocationApprovementSignatureRequest"},
    {14, "RevocationApprove"},
    {15, "RevocationDisapprove"},
    {16, "RevocationAgreementApprove"},
    {17, "RevocationAgreementDisapprove"},
    {18, "InvoiceCorrectionRequest"},
    {19, "Custom"},
    {20, "ExternalStatus"},
    {21, "ApprovementRequest"},
};

const EnumNameTable resolutionActionNames{
    {0, "UnknownAction"},
    {1, "ApproveAction"},
    {2, "DisapproveAction"},
    {3, "SignWithApprovementSignature"},
    {4, "SignWithPrimarySignature"},
    {5, "DenySignatureRequest"},
    {6, "RejectSigning"},
};

// Unknown sits at -1, so 0 names ApprovementRequest rather than an unknown type.
const EnumNameTable resolutionRequestTypeNames{
    {-1, "UnknownResolutionRequestType"},
    {0, "ApprovementRequest"},
    {1, "SignatureRequest"},
    {2, "ApprovementSignatureRequest"},
    {3, "Custom"},
};

// Here 0 is None, a separate row from UnknownResolutionStatus at -1.
const EnumNameTable resolutionStatusTypeNames{
    {-1, "UnknownResolutionStatus"},
    {0, "None"},
    {1, "Approved"},
    {2, "Disapproved"},
    {3, "ApprovementRequested"},
    {4, "SignatureRequested"},
    {5, "SignatureDenied"},
    {6, "ActionsRequested"},
};

const EnumNameTable externalStatusTypeNames{
    {0, "UnknownStatus"},
    {1, "Normal"},
    {2, "Success"},
    {3, "Warning"},
    {4, "Error"},
};

// Same numbers as externalStatusTypeNames, but 0 and 1 read Unknown and Info here against
// UnknownStatus and Normal there.
const EnumNameTable severityNames{
    {0, "Unknown"},
    {1, "Info"},
    {2, "Success"},
    {3, "Warning"},
    {4, "Error"},
};

const EnumNameTable roamingSendingStatusCodeNames{
    {0, "Unknown"},
    {1, "IsSent"},
    {2, "SendingError"},
};

// There is no row for 4: values jump from IsInvitedByMe at 3 to RejectsMe at 5, so 4 gets no name
// from this table.
const EnumNameTable counteragentStatusNames{
    {0, "UnknownCounteragentStatus"},
    {1, "IsMyCounteragent"},
    {2, "InvitesMe"},
    {3, "IsInvitedByMe"},
    {5, "RejectsMe"},
    {6, "IsRejectedByMe"},
    {7, "NotInCounteragentList"},
};

const EnumNameTable templateRefusalTypeNames{
    {0, "UnknownTemplateRefusalType"},
    {1, "Refusal"},
    {2, "Withdrawal"},
};

// Only two rows and no unknown one, so any value other than 0 or 1 has no name here.
const EnumNameTable customDataPatchOperationNames{
    {0, "Set"},
    {1, "Remove"},
};
// clang-format on

}  // namespace

// Returns a reference to a namespace-scope table with static storage, so callers may hold it for
// the life of the program.
template <>
const EnumNameTable& EnumNames<PatchAction>() {
  return patchActionNames;
}
template <>
const EnumNameTable& EnumNames<ReplyType>() {
  return replyTypeNames;
}
template <>
const EnumNameTable& EnumNames<LockMode>() {
  return lockModeNames;
}
template <>
const EnumNameTable& EnumNames<MessageType>() {
  return messageTypeNames;
}
template <>
const EnumNameTable& EnumNames<ResolutionType>() {
  return resolutionTypeNames;
}
template <>
const EnumNameTable& EnumNames<ResolutionAction>() {
  return resolutionActionNames;
}
template <>
const EnumNameTable& EnumNames<ResolutionRequestType>() {
  return resolutionRequestTypeNames;
}
template <>
const EnumNameTable& EnumNames<ResolutionStatusType>() {
  return resolutionStatusTypeNames;
}
template <>
const EnumNameTable& EnumNames<ExternalStatusType>() {
  return externalStatusTypeNames;
}
template <>
const EnumNameTable& EnumNames<Severity>() {
  return severityNames;
}
template <>
const EnumNameTable& EnumNames<RoamingSendingStatusCode>() {
  return roamingSendingStatusCodeNames;
}
template <>
const EnumNameTable& EnumNames<CounteragentStatus>() {
  return counteragentStatusNames;
}
template <>
const EnumNameTable& EnumNames<TemplateRefusalType>() {
  return templateRefusalTypeNames;
}
template <>
const EnumNameTable& EnumNames<CustomDataPatchOperation>() {
  return customDataPatchOperationNames;
}
