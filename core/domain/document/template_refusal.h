#pragma once

#include <cstdint>
#include <string>

namespace Zendra::Api::Proto::Events {
class TemplateRefusalInfo;
}

namespace core::zendra::posting {

// The refusal or withdrawal of a template, as an entity carries it.
class TemplateRefusal {
 public:
  // Type from field 1, the author's box id from field 2, the author from
  // field 3, the comment from field 4; an absent text is empty.
  explicit TemplateRefusal(const Zendra::Api::Proto::Events::TemplateRefusalInfo& info);

  std::int32_t GetType() const { return Type; }
  const std::string& GetAuthor() const { return Author; }
  const std::string& GetAuthorBoxId() const { return AuthorBoxId; }
  const std::string& GetComment() const { return Comment; }

 private:
  std::int32_t Type;
  std::string Author;
  std::string AuthorBoxId;
  std::string Comment;
};

}  // namespace core::zendra::posting
