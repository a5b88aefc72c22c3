/*
 * Maps names to enumerator values through EnumNames of each enum type. The Find forms pass the
 * optional through. The FromString forms unwrap it or raise through ThrowUnsupportedEnumValue with
 * the name. Comment types have only a Find form.
 */
#include "objects/document/document_lookups.h"

#include "core/names/docflow_names.h"
#include "core/names/document_type_names.h"
#include "core/names/enum_names.h"

namespace {

template <typename E>
std::optional<int> Find(std::string_view name) {
  return EnumNames<E>().FromString(name);
}

template <typename E>
int FromString(std::string_view name) {
  const auto value = Find<E>(name);
  // A name that EnumNames does not know stops here, so only a found value reaches the dereference
  // below.
  if (!value) ThrowUnsupportedEnumValue(name);
  return *value;
}

}  // namespace

std::optional<int> FindTitleIndex(std::string_view name) { return Find<TitleIndex>(name); }
int TitleIndexFromString(std::string_view name) { return FromString<TitleIndex>(name); }

std::optional<int> FindReplyType(std::string_view name) { return Find<ReplyType>(name); }
int ReplyTypeFromString(std::string_view name) { return FromString<ReplyType>(name); }

std::optional<int> FindCommentType(std::string_view name) { return Find<CommentType>(name); }
