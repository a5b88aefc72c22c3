#pragma once

// Writes powers of attorney to files the host names, from the process-wide
// cache of contents: no request of its own is sent (a deferred loading that
// has not run yet runs on the thread that first waits for it). Each content
// goes to its file and its signature to the same name with ".sgn" added.

#include <memory>
#include <utility>

namespace core::utils::fs {
class File;
}
namespace core::zendra::power_of_attorney {
class POAId;
class PowerOfAttorney;
struct PowerOfAttorneyContent;
}  // namespace core::zendra::power_of_attorney

namespace core::zendra::api {

class BoxContext;

// SavePOA<0> saves a power of attorney's own content; SavePOA<1> also the
// contents of its delegation chain, into the directory
// "Передоверие <file name without its last extension>" beside the file, each
// named by its registration number reduced to a plain file name, plus ".xml".
// The chain's tasks run at once on the thread pool; a chain element whose file
// an earlier element already writes is left out, so every file has one writer.
// All tasks are waited for before the call returns or throws (one failure as
// it came, several as one E_ZENDRA_CLIENT_COMMON_ERROR). A delegation with an
// empty chain raises E_ZENDRA_POA_EMPTY_CHAIN before anything is written.
template <int N>
class SavePOA {
 public:
  explicit SavePOA(std::shared_ptr<BoxContext> context) : context(std::move(context)) {}

  void operator()(const power_of_attorney::PowerOfAttorney& powerOfAttorney, const utils::fs::File& file) const;

  // Raises E_ZENDRA_POA_CONTENT_NOT_FOUND ("POA: <number>:<issuer INN>") when
  // the cache holds no content for the id.
  std::shared_ptr<power_of_attorney::PowerOfAttorneyContent> GetContent(const power_of_attorney::POAId& id) const;
  void SaveOne(const power_of_attorney::POAId& id, const utils::fs::File& file) const;

 private:
  std::shared_ptr<BoxContext> context;
};

extern template class SavePOA<0>;
extern template class SavePOA<1>;

}  // namespace core::zendra::api
