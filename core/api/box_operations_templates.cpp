// Turning a stored template into a message.

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/domain/message/message.h"
#include "core/domain/posting/template_transformation.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::api {

// The transformation goes to the context as its proto, and MakeDocuments turns the message that
// comes back into the list of documents.
std::list<BoxOperations::DocumentPtr> BoxOperations::TransformTemplateToMessage(
    const posting::TemplateTransformation& transformation) const {
  return MakeDocuments(context->TransformTemplateToMessage(transformation.ToProto()));
}

}  // namespace core::zendra::api
