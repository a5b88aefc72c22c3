// The operations that the service answers with "Retry-After" until their
// result is ready.

#include <string_view>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/long_operation.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::api {

namespace {

using std::chrono::seconds;

// The bounds of the operations that have no limit of their own: the service
// could otherwise keep a caller's thread for ever.
constexpr seconds kOverallLimit{600};
constexpr int kRoundCap = 100;

std::vector<std::byte> ToBytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

// Waits out each delay of `reply` and asks again with `repeat` until the
// reply is final. The limit is checked before each wait, so a delay that
// would carry the time spent (whole seconds since `start`) past `limit` ends
// the operation at once with `timedOut`; so does a round past `roundCap`
// (0: no cap).
template <typename T, typename Repeat, typename TimedOut>
T Poll(utils::Clock& clock, utils::Clock::time_point start, seconds limit, int roundCap,
       LongOperationReply<T> reply, Repeat&& repeat, TimedOut&& timedOut) {
  for (int round = 0; reply.index() == 0; ++round) {
    const seconds delay{std::get<0>(reply)};
    const auto spent = std::chrono::duration_cast<seconds>(clock.now() - start);
    if (spent + delay > limit || (roundCap != 0 && round >= roundCap)) timedOut();
    if (delay > seconds::zero()) clock.sleep_for(delay);
    auto response = repeat();
    reply = ReadLongOperationReply<T>(response);
  }
  return std::get<1>(std::move(reply));
}

[[noreturn]] void Fail(const utils::exception::Error& error, std::string_view details = {}) {
  throw utils::exception::Exception(error, details);
}

}  // namespace

std::vector<std::byte> BoxContext::GeneratePrintForm(const document::DocumentId& documentId, seconds limit) {
  const auto start = clock->now();
  const auto& boxId = GetBox()->GetBoxId();
  auto send = [&] { return api->GeneratePrintForm(boxId, documentId.messageId, documentId.entityId); };
  auto first = send();
  return Poll<std::vector<std::byte>>(*clock, start, limit, 0, ReadLongOperationReply<std::vector<std::byte>>(first),
                                      send, [] { Fail(addin::errors::E_ZENDRA_GENERATE_PRINT_FORM_TIMEOUT); });
}

std::pair<std::vector<std::byte>, std::vector<std::byte>> BoxContext::GenerateDocumentProtocol(
    const document::DocumentId& documentId, seconds limit) {
  using Protocol = Zendra::Api::Proto::Documents::DocumentProtocol;
  const auto start = clock->now();
  const auto& boxId = GetBox()->GetBoxId();
  auto send = [&] { return api->GenerateDocumentProtocol(boxId, documentId.messageId, documentId.entityId); };
  auto first = send();
  const Protocol protocol =
      Poll<Protocol>(*clock, start, limit, 0, ReadLongOperationReply<Protocol>(first), send,
                     [] { Fail(addin::errors::E_ZENDRA_GENERATE_PROTOCOL_TIMEOUT); });
  return {ToBytes(protocol.printform()), ToBytes(protocol.signature())};
}

std::vector<std::byte> BoxContext::GenerateDocumentZip(const document::DocumentId& documentId) {
  using Result = Zendra::Api::Proto::Documents::DocumentZipGenerationResult;
  const auto start = clock->now();
  const auto& boxId = GetBox()->GetBoxId();
  auto send = [&] { return api->GenerateDocumentZip(boxId, documentId.messageId, documentId.entityId, true); };
  auto first = send();
  const Result result =
      Poll<Result>(*clock, start, kOverallLimit, kRoundCap, ReadLongOperationReply<Result>(first), send,
                   [] { Fail(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, "GenerateDocumentZip: timed out"); });
  return ReadReplyBytes(api->ShelfDownload(result.zipfilenameonshelf()));
}

id::OrgId BoxContext::AcquireCounteragent(Zendra::Api::Proto::AcquireCounteragentRequest request) {
  using Result = Zendra::Api::Proto::AcquireCounteragentResult;
  const auto start = clock->now();
  const std::string taskId =
      ParseReply<Zendra::Api::Proto::AsyncMethodResult>(api->AcquireCounteragent(std::move(request), GetBox()->GetOrgId()))
          .taskid();
  auto send = [&] { return api->AcquireCounteragentResult(taskId); };
  auto first = send();
  const Result result =
      Poll<Result>(*clock, start, kOverallLimit, kRoundCap, ReadLongOperationReply<Result>(first), send,
                   [] { Fail(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, "AcquireCounteragent: timed out"); });
  // Field 1 of the result is the acquired organization's id.
  return id::OrgId(result.extratext1());
}

}  // namespace core::zendra::api
