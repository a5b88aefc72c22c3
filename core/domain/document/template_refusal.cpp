/*
 * Copies a template refusal's type, author, author box id and comment from its event message into
 * the record.
 */
#include "core/domain/document/template_refusal.h"

#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::posting {

TemplateRefusal::TemplateRefusal(const Zendra::Api::Proto::Events::TemplateRefusalInfo& info)
    : Type(info.type()), Author(info.author()), AuthorBoxId(info.authorboxid()), Comment(info.comment()) {}

}  // namespace core::zendra::posting
