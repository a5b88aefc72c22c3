#pragma once

#include <string>

#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"

namespace core::zendra::api {

// The document search's filter; Api::GetDocuments writes one query key per
// field that is set. A date counts as unset when its year is before 1970.
struct GetDocumentsFilter {
  id::BoxId BoxId{std::string_view()};
  id::BoxId CounteragentBoxId{std::string_view()};
  std::string Category;
  std::string DepartmentId;
  std::string FromDepartmentId;
  std::string ToDepartmentId;
  utils::DateTime FromDocumentDate;
  utils::DateTime ToDocumentDate;
  utils::DateTime FromSendDate;
  utils::DateTime ToSendDate;
  std::string AfterIndexKey;
  bool ExcludeSubdepartments = false;
};

}  // namespace core::zendra::api
