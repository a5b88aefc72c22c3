#pragma once
// The one entry of the service replies' fuzz target, shared with the test
// that replays the seeds. The input is a reply body of status 200, read by
// the reply parser as each of the shapes that become documents: a message
// (its entity trees, every walk over them, a document from each tree, and the
// event feed's flat view of it), a document record and a docflow record.
// What hostile bytes may cause is the parse error, a bad id
// (E_INVALID_GUID), an unknown enum name (E_UNSUPPORTED_ENUM_VALUE), a tick
// count that is no date (E_FILETIME_TO_SYSTEMTIME, E_UTC_TO_LOCAL) and a
// message whose parent links lead nowhere; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/api/reply.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document/message/old/event_message.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/iostreams/memory_stream.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace replies_fuzz {

[[noreturn]] inline void finding(const char* kind, const char* what) {
  std::fprintf(stderr, "replies: unexpected %s: %s\n", kind, what);
  std::abort();
}

// Runs one step; the failures that replies may cause end it quietly.
template <class Step>
void guarded(Step&& step) {
  try {
    step();
  } catch (const core::utils::exception::Exception& error) {
    const std::string_view code = error.what();
    if (code != "E_INVALID_GUID" && code != "E_UNSUPPORTED_ENUM_VALUE" && code != "E_FILETIME_TO_SYSTEMTIME" &&
        code != "E_UTC_TO_LOCAL")
      finding("core exception", error.what());
    // The host is shown the message: it must always convert.
    (void)zn1cutils::utf16_to_utf8(error.Message());
  } catch (const std::out_of_range& error) {
    if (std::strcmp(error.what(), "invalid map<K, T> key") != 0) finding("out_of_range", error.what());
  } catch (const std::runtime_error& error) {
    if (typeid(error) != typeid(std::runtime_error) ||
        std::strncmp(error.what(), "Protobuf parse error: ", 22) != 0)
      finding("runtime_error", error.what());
  } catch (const std::exception& error) {
    finding(typeid(error).name(), error.what());
  }
}

// The bytes as the reply parser reads them: status 200, a body in memory.
template <class T>
std::shared_ptr<T> parse(const uint8_t* data, size_t size) {
  libhttp::HttpResponse response;
  response.status = 200;
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  response.body = std::make_unique<iostreams::MemoryStream<std::byte>>(std::vector<std::byte>(bytes, bytes + size));
  auto message = std::make_shared<T>();
  core::zendra::api::ParseReplyInto(response, *message);
  return message;
}

inline void touch(const std::shared_ptr<core::zendra::message::Entity>& entity) {
  (void)entity->GetDocumentId();
  (void)entity->GetContent();
  (void)entity->FindAttachment(0);
  guarded([&] { (void)entity->GetAuthorUserId(); });
}

inline void read_message(const uint8_t* data, size_t size) {
  namespace message = core::zendra::message;
  const auto proto = parse<Zendra::Api::Proto::Events::Message>(data, size);
  guarded([&] {
    const message::Message letter(proto);
    for (const auto& tree : letter.GetTrees()) {
      const auto report = [](std::shared_ptr<message::Entity> entity, auto) { touch(entity); };
      tree->ForEachEntity(report);
      tree->ForEachExternalStatus(report);
      tree->ForEachPowerOfAttorney(report);
      tree->ForEachResolutionRequest(report);
      tree->ForEachResolutionRequestDenial(report);
      tree->ForEachFile(report);
      tree->ForEachResolution(report);
      if (letter.FindTree(tree->GetRoot()->GetEntityId()) == nullptr) finding("tree", "a root's own tree is not found");
      guarded([&] { const core::zendra::document::DocumentAdapter adapter(*tree); });
    }
  });
  guarded([&] {
    const core::zendra::document::message::old::EventMessage feed(*proto);
    for (const auto& entity : feed.GetEntities()) (void)feed.FindEntity(entity->GetEntityId());
  });
}

inline void read_document(const uint8_t* data, size_t size) {
  const auto record = parse<Zendra::Api::Proto::Documents::Document>(data, size);
  (void)core::zendra::document::DocumentAdapter::GetStatusName(*record);
  const core::zendra::document::DocumentAdapter adapter(*record);
}

inline void read_docflow(const uint8_t* data, size_t size) {
  const core::zendra::document::DocumentAdapter adapter(
      *parse<Zendra::Api::Proto::Docflow::DocumentWithDocflowV3>(data, size));
}

inline void run_one(const uint8_t* data, size_t size) {
  for (const auto read : {read_message, read_document, read_docflow}) guarded([&] { read(data, size); });
}

}  // namespace replies_fuzz
