/*
 * Looks up powers of attorney in the context's cache and writes them to files. GetContent finds an
 * id's content or throws, and SaveOne writes it. operator() either saves a single file on the
 * calling thread or fans the delegation chain out as pool tasks. Only SavePOA<0> and SavePOA<1>
 * are instantiated here, which matches the extern declarations in the header.
 */
#include "core/api/save_poa.h"

#include <future>
#include <list>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/api/box_context.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/core/utils/wait_all.h"
#include "foundation/errors/errors.h"

namespace core::zendra::api {

template <int N>
std::shared_ptr<power_of_attorney::PowerOfAttorneyContent> SavePOA<N>::GetContent(
    const power_of_attorney::POAId& id) const {
  auto content = context->GetCachedPowerOfAttorneyContent(id);
  if (!content)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_POA_CONTENT_NOT_FOUND,
                                      "POA: " + id.registrationNumber + ":" + id.issuerInn);
  return content;
}

template <int N>
void SavePOA<N>::SaveOne(const power_of_attorney::POAId& id, const utils::fs::File& file) const {
  GetContent(id)->Save(file);
}

template <int N>
void SavePOA<N>::operator()(const power_of_attorney::PowerOfAttorney& powerOfAttorney,
                            const utils::fs::File& file) const {
  const auto& delegation = powerOfAttorney.GetDelegation();
  // For N == 0, or when there is no delegation, the save runs on the calling thread and its
  // exception passes straight out.
  if (N == 0 || !delegation) return SaveOne(powerOfAttorney.GetId(), file);
  if (delegation->chain.empty()) throw utils::exception::Exception(addin::errors::E_ZENDRA_POA_EMPTY_CHAIN);

  // The pool's futures do not wait when destroyed: each task owns copies of
  // what it uses, and every started task is waited for on every way out.
  std::list<std::future<void>> tasks;
  // Each task captures a copy of *this (sharing the context pointer) together with the id and the
  // target by value. The running tasks therefore never refer to this frame's locals.
  const auto start = [&](power_of_attorney::POAId id, utils::fs::File target) {
    tasks.push_back(
        utils::RunAsync([self = *this, id = std::move(id), target = std::move(target)] { self.SaveOne(id, target); }));
  };
  // The main file's task starts before the directory is made, so it is already running if Create
  // or a path throws. The catch below waits for it before rethrowing.
  start(powerOfAttorney.GetId(), file);
  try {
    const utils::fs::Directory directory(file.GetDirectory().Combine("Передоверие " + file.GetName(false)));
    directory.Create();
    std::unordered_set<std::u16string> targets;
    for (const auto& element : delegation->chain) {
      utils::fs::File target(directory, element->GetId().registrationNumber + ".xml");
      // The set is keyed on the full path. Two chain elements with the same registration number
      // map to one file, and only the first of them gets a task.
      if (targets.insert(target.GetPath()).second) start(element->GetId(), std::move(target));
    }
  } catch (...) {
    for (auto& task : tasks) task.wait();
    throw;
  }
  // On the normal way out, WaitAll takes ownership of the list and waits on every task, including
  // the main file's.
  utils::WaitAll(std::move(tasks));
}

template class SavePOA<0>;
template class SavePOA<1>;

}  // namespace core::zendra::api
