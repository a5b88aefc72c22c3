#pragma once

// What the draft send task and the outgoing document signing task share: the
// signing patch made at creation with the host objects of its items, and the
// signer, extended signers and power of attorney that the host fills and
// that each send pushes into those objects.

#include <memory>
#include <string>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/api/get_documents.h"
#include "core/posting/patch/patch_task.h"

namespace tasks {

struct SigningTaskParts {
  // The Sign items of the documents, wrapped in their host objects; the
  // signer objects start empty. Throws what AddToPatch and the wrapping throw.
  SigningTaskParts(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                   const core::zendra::api::GetDocuments::DocumentList& documents);
  ~SigningTaskParts();

  // A new extended signer with the starting details, shown in the collection.
  ATL::CComPtr<IExtendedSigner> AddExtendedSigner() const;

  // The task's signer objects go into the content objects of its items: the
  // content patches of `ContentPatch` take all three, the items of `Signed`
  // (the draft signature or the acceptance) the power of attorney alone.
  template <class ContentPatch, class Signed>
  void PushSigners() const;

  std::shared_ptr<core::zendra::patch::PatchTask> patchTask;
  std::vector<ATL::CComPtr<IPatchItem>> items;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IValueCollection> extendedSigners;
  ATL::CComPtr<IPowerOfAttorneyToAttach> powerOfAttorney;

 private:
  ATL::CComPtr<IDispatch> ContentOf(IPatchItem* item) const;
};

// The documents of every result, in result order. A patch that failed
// raises E_ZENDRA_CLIENT_COMMON_ERROR with the failed patches' texts, one a
// line, as details: the host must not read a partial send as success.
core::zendra::api::GetDocuments::DocumentList DocumentsOfSentPatches(
    const core::zendra::patch::PatchTask::Results& results);

template <class ContentPatch, class Signed>
void SigningTaskParts::PushSigners() const {
  for (const auto& item : items) {
    ATL::CComPtr<IDispatch> content = ContentOf(item);
    if (auto* patch = OwnObject<ContentPatch>(content.p)) {
      patch->SetSigner(signer);
      patch->SetExtendedSigners(extendedSigners);
      patch->SetPowerOfAttorneyToAttach(powerOfAttorney);
    } else if (auto* signature = OwnObject<Signed>(content.p)) {
      signature->SetPowerOfAttorneyToAttach(powerOfAttorney);
    }
  }
}

}  // namespace tasks
