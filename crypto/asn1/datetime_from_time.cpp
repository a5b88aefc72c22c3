// The conversion of an ASN.1 time into the document model's DateTime, kept with
// the ASN.1 code so that core::utils needs nothing above it.

#include "crypto/asn1/value.h"
#include "foundation/core/utils/datetime.h"

namespace core::utils {

DateTime::DateTime(const asn1::Time& time, int kind) : DateTime(kind) {
  value.wYear = time.year;
  value.wMonth = time.month;
  value.wDay = time.day;
  value.wHour = time.hour;
  value.wMinute = time.minute;
  value.wSecond = time.second;
}

}  // namespace core::utils
