#include "core/posting/document/save_all_content.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/save_poa.h"
#include "core/domain/document/document_id.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/posting/attached_power_of_attorney.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/core/utils/wait_all.h"

namespace core::zendra::api {

namespace {

using utils::fs::Directory;
using utils::fs::File;
using EntityPtr = std::shared_ptr<message::Entity>;
using PowerOfAttorneyPtr = std::shared_ptr<power_of_attorney::PowerOfAttorney>;

constexpr std::int32_t kSignatureEntity = 2;
constexpr std::int32_t kPowerOfAttorneyAttachment = 77;
constexpr std::chrono::seconds kGenerationLimit{30};

// Where one piece is written: its file, or the reason it has none (a name
// that is not valid UTF-8), which then fails that piece alone.
class Target {
 public:
  explicit Target(File file) : file(std::move(file)) {}
  explicit Target(std::exception_ptr error) : error(std::move(error)) {}

  const File& Get() const {
    if (error) std::rethrow_exception(error);
    return *file;
  }
  void Write(std::span<const std::byte> bytes) const { Get().Write(bytes.size(), bytes.data()); }

 private:
  std::optional<File> file;
  std::exception_ptr error;
};

// The names of one call's files, each reduced to a plain name inside the
// directory and unique among them: the first to ask keeps a name, later ones
// get "stem (n).ext" with the smallest free n from 2.
class FileNames {
 public:
  explicit FileNames(const Directory& directory) : directory(directory) {}

  Target Take(std::string_view name) {
    try {
      File file(directory, name);
      if (taken.insert(file.GetPath()).second) return Target(std::move(file));
      const auto whole = file.GetName(true);
      const auto stem = file.GetName(false);
      const auto extension = whole.substr(stem.size());
      for (int n = 2;; ++n) {
        File numbered(directory, stem + " (" + std::to_string(n) + ")" + extension);
        if (taken.insert(numbered.GetPath()).second) return Target(std::move(numbered));
      }
    } catch (...) {
      return Target(std::current_exception());
    }
  }

 private:
  const Directory& directory;
  std::set<std::u16string> taken;
};

struct SignaturePlan {
  EntityPtr signature;
  Target file;
  // The signature's first power-of-attorney attachment, if any, and its file.
  EntityPtr powerOfAttorney;
  std::optional<Target> powerOfAttorneyFile;
};

struct AttachmentPlan {
  EntityPtr attachment;
  Target file;
  std::vector<SignaturePlan> signatures;
};

// The futures of one call. The calling thread and the running attachment
// tasks append; the one mutex guards every append and every hand-over.
class Pending {
 public:
  void Add(std::future<void> future) {
    std::lock_guard guard(lock);
    futures.push_back(std::move(future));
  }
  std::list<std::future<void>> TakeAll() {
    std::lock_guard guard(lock);
    return std::exchange(futures, {});
  }

 private:
  std::mutex lock;
  std::list<std::future<void>> futures;
};

// Starts `work` on the pool; a task that cannot be started is recorded as a
// failed piece, so the pieces already started are still awaited.
template <typename Work>
void Start(Pending& pending, Work work) {
  try {
    pending.Add(utils::RunAsync(std::move(work)));
  } catch (...) {
    std::promise<void> failed;
    failed.set_exception(std::current_exception());
    pending.Add(failed.get_future());
  }
}

// Waits for every task of the call. Only attachment tasks start tasks of
// their own, and they add them before they end: once everything started
// here has ended, the list is complete. Every file is in `directory`, which
// the failures' texts then name once.
void WaitForAll(Pending& pending, const Directory& directory) {
  auto futures = pending.TakeAll();
  for (auto& future : futures) future.wait();
  futures.splice(futures.end(), pending.TakeAll());
  utils::WaitAll(std::move(futures), directory.GetLongPath());
}

void SavePowerOfAttorney(const std::shared_ptr<BoxContext>& context, const PowerOfAttorneyPtr& powerOfAttorney,
                         const Target& target) {
  const SavePOA<1> save(context);
  save(*powerOfAttorney, target.Get());
}

// Streamed to the file: twenty contents at once are never held in memory.
void WriteContent(const BoxOperations& operations, message::Entity& entity, const Target& target) {
  operations.SaveEntityContent(entity, [&target] { return target.Get(); }, true);
}

// One attachment's content, its signatures and their powers of attorney.
// A failure here ends the attachment task; what it started goes on.
void SaveAttachment(const AttachmentPlan& plan, const BoxOperations& operations,
                    const std::shared_ptr<BoxContext>& context, const std::shared_ptr<Pending>& pending) {
  pending->Add(utils::RunAsync(
      [operations, entity = plan.attachment, file = plan.file] { WriteContent(operations, *entity, file); }));
  for (const auto& signature : plan.signatures) {
    pending->Add(utils::RunAsync([operations, entity = signature.signature, file = signature.file] {
      WriteContent(operations, *entity, file);
    }));
    if (!signature.powerOfAttorney) continue;
    const power_of_attorney::AttachedPowerOfAttorney attached(
        signature.powerOfAttorney, [context](power_of_attorney::POAId id, const document::DocumentId& of) {
          return context->GetPowerOfAttorneyInfo(id, of);
        });
    pending->Add(utils::RunAsync(
        [context, powerOfAttorney = attached.GetPowerOfAttorney(), file = *signature.powerOfAttorneyFile] {
          SavePowerOfAttorney(context, powerOfAttorney, file);
        }));
  }
}

}  // namespace

SaveAllContent::SaveAllContent(std::shared_ptr<BoxContext> boxContext)
    : context(std::move(boxContext)),
      messageOperations(context),
      contentOperations(context),
      printFormOperations(context) {}

void SaveAllContent::Save(document::Document& document, const Directory& directory, bool withProtocol) {
  const auto tree = messageOperations.GetDocumentMessage(document, false);

  // Every name is fixed before any file is written.
  FileNames names(directory);
  std::vector<AttachmentPlan> attachments;
  if (tree) {
    tree->ForEachFile([&](EntityPtr entity, document::message::EntityNodeType) {
      const auto& name = entity->Proto().filename();
      AttachmentPlan plan{entity, names.Take(name), {}};
      int number = 0;
      for (auto& signature : entity->GetChildrenOfType(kSignatureEntity)) {
        const auto base = name + "_" + std::to_string(++number);
        SignaturePlan planned{signature, names.Take(base + ".sgn"), nullptr, std::nullopt};
        if (const auto& powerOfAttorney = signature->FindAttachment(kPowerOfAttorneyAttachment)) {
          planned.powerOfAttorney = powerOfAttorney;
          planned.powerOfAttorneyFile = names.Take(base + " МЧД.xml");
        }
        plan.signatures.push_back(std::move(planned));
      }
      attachments.push_back(std::move(plan));
    });
  }
  std::optional<Target> protocolFile;
  std::optional<Target> protocolSignatureFile;
  if (withProtocol) {
    protocolFile = names.Take("Протокол.pdf");
    protocolSignatureFile = names.Take("ПротоколSGN.sgn");
  }
  // File replaces each of the nine characters a file name may not hold with
  // "_", which is the print form's cleaning.
  const auto printFormFile = names.Take("Печатная форма " + document.GetTitle() + ".pdf");

  const auto pending = std::make_shared<Pending>();
  for (auto& plan : attachments) {
    Start(*pending, [plan = std::move(plan), operations = contentOperations, context = context, pending] {
      SaveAttachment(plan, operations, context, pending);
    });
  }
  if (withProtocol) {
    Start(*pending,
          [context = context, id = document.GetDocumentId(), pdf = *protocolFile, signature = *protocolSignatureFile] {
            const auto [printForm, signatureBytes] = context->GenerateDocumentProtocol(id, kGenerationLimit);
            pdf.Write(printForm);
            signature.Write(signatureBytes);
          });
  }
  // The document outlives the task: nothing returns before WaitForAll.
  Start(*pending, [operations = printFormOperations, &document, file = printFormFile] {
    file.Write(operations.GetPrintForm(document, kGenerationLimit));
  });
  WaitForAll(*pending, directory);
}

void SaveAllContent::SaveAsync(std::shared_ptr<document::Document> document, Directory directory,
                               std::function<void(bool, std::exception_ptr)> completion, bool withProtocol) {
  utils::RunDetached<bool>(
      [self = *this, document = std::move(document), directory = std::move(directory), withProtocol]() mutable {
        self.Save(*document, directory, withProtocol);
        return true;
      },
      std::move(completion), false);
}

}  // namespace core::zendra::api
