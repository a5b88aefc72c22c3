#pragma once

// A catalogue type as the benchmarks need it: one function with one current
// version whose one formal title is signed by a signer of type 1.

#include <string>

#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace bench {

inline void FillOneTitleType(Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2& type,
                             const std::string& name, const std::string& title, const std::string& function,
                             const std::string& versionName) {
  type.set_name(name);
  type.set_title(title);
  type.set_requiresfnsregistration(true);
  type.add_functions()->set_name(function);
  auto* version = type.mutable_functions(0)->add_versions();
  version->set_version(versionName);
  version->set_isactual(true);
  version->set_supportscontentpatching(false);
  version->set_supportsencrypting(false);
  version->set_supportspredefinedrecipienttitle(false);
  version->set_supportscorrectionrequest(false);
  auto* formal = version->add_titles();
  formal->set_isformal(true);
  formal->set_titleindex(0);
  formal->mutable_signerinfo()->set_signertype(1);
  formal->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
}

}  // namespace bench
