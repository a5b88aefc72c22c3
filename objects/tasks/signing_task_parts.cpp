/*
 * Builds the state that the signing tasks share. The constructor adds the given documents to a new
 * patch task as Sign actions and wraps each resulting item for the host. It then creates the empty
 * signer, the extended-signer collection and the power-of-attorney objects that PushSigners later
 * copies into each item's content. DocumentsOfSentPatches turns the patch task's results into one
 * document list, or into one error that combines every failed patch's text.
 */
#include "objects/tasks/signing_task_parts.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/support/value_collection.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/signer.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "objects/content/content_conventions.h"
#include "objects/poa/extended_signer.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/poa/signer.h"
#include "objects/tasks/patch_item.h"

namespace tasks {

namespace {

// This is the action code cast to PatchAction when the documents are added to the patch.
constexpr std::int32_t kSign = 1;

}  // namespace

SigningTaskParts::SigningTaskParts(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                                   const core::zendra::api::GetDocuments::DocumentList& documents)
    : patchTask(std::make_shared<core::zendra::patch::PatchTask>(context)) {
  // There is one host object per item that AddToPatch returns, kept in its order. PushSigners
  // walks this list.
  for (const auto& item : patchTask->AddToPatch(static_cast<PatchAction>(kSign), documents))
    items.push_back(CPatchItem::Wrap(item, context));
  signer = CSigner::Wrap(std::make_shared<core::zendra::content::common::Signer>(), false);
  extendedSigners = CValueCollection::Create();
  powerOfAttorney =
      CPowerOfAttorneyToAttach::Wrap(context, std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>());
}

SigningTaskParts::~SigningTaskParts() = default;

ATL::CComPtr<IExtendedSigner> SigningTaskParts::AddExtendedSigner() const {
  return CExtendedSigner::WrapAndAppend(extendedSigners, std::make_shared<core::zendra::content::common::ExtendedSigner>(),
                                        false);
}

ATL::CComPtr<IDispatch> SigningTaskParts::ContentOf(IPatchItem* item) const {
  ATL::CComVariant content;
  const HRESULT hr = item->get_PatchContent(&content);
  // A failed get_PatchContent becomes a Win32Exception carrying the HRESULT, so PushSigners stops
  // at the first item whose content cannot be read.
  if (FAILED(hr)) throw core::utils::exception::Win32Exception(addin::errors::E_COM_ERROR, static_cast<DWORD>(hr));
  // Content that is not a dispatch pointer yields an empty pointer rather than an error.
  return content.vt == VT_DISPATCH ? ATL::CComPtr<IDispatch>(content.pdispVal) : ATL::CComPtr<IDispatch>();
}

core::zendra::api::GetDocuments::DocumentList DocumentsOfSentPatches(
    const core::zendra::patch::PatchTask::Results& results) {
  core::zendra::api::GetDocuments::DocumentList documents;
  std::string errors;
  for (const auto& result : results) {
    // Documents are collected from every result, including failed ones, but any error text
    // discards the whole list.
    documents.insert(documents.end(), result->GetDocuments().begin(), result->GetDocuments().end());
    if (result->GetError().empty()) continue;
    // Texts are joined with a newline only between them. For example, errors "A", "" and "B" give
    // the details "A\nB".
    if (!errors.empty()) errors += '\n';
    errors += result->GetError();
  }
  if (!errors.empty())
    throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, errors);
  return documents;
}

}  // namespace tasks
