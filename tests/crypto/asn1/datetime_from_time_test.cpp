/*
 * Checks the conversion from a decoded asn1::Time to core::utils::DateTime. Year, month, day,
 * hour, minute and second are copied as they stand, with no shift for the zone offset, no fraction
 * carried into milliseconds and no range check on any field. A default Time, whose year is 0,
 * gives a date that reports IsEmpty().
 */
#include <gtest/gtest.h>

#include "crypto/asn1/primitive_decoders.h"
#include "foundation/core/utils/datetime.h"
#include "test_util.h"

using asn1_test::hex;

TEST(Asn1TimeToDateTime, TakesTheCalendarFieldsAsTheyAre) {
    // The text carries a +0300 zone and a .7 fraction. Neither changes the fields below: the hour
    // stays 23 and the milliseconds stay 0.
    const auto bytes = hex("18 15 32 30 32 34 30 32 32 39 32 33 35 39 35 38 2E 37 2B 30 33 30 30");  // 20240229235958.7+0300
    const asn1::Time time =
        asn1::decode_value<asn1::Time, asn1::TimeDecoder>(asn1::tags::generalized_time, bytes.data(), bytes.size());
    const core::utils::DateTime date(time, core::utils::DateTime::kUtc);
    EXPECT_EQ(date.value.wYear, 2024);
    EXPECT_EQ(date.value.wMonth, 2);
    EXPECT_EQ(date.value.wDay, 29);
    EXPECT_EQ(date.value.wHour, 23);
    EXPECT_EQ(date.value.wMinute, 59);
    EXPECT_EQ(date.value.wSecond, 58);
    EXPECT_EQ(date.value.wDayOfWeek, 1);
    EXPECT_EQ(date.value.wMilliseconds, 0);
    EXPECT_EQ(date.kind, core::utils::DateTime::kUtc);
    EXPECT_EQ(date.ToDateTimeString(), "29.02.2024 23:59:58");

    // Nothing decoded: year 0, an empty date.
    EXPECT_TRUE(core::utils::DateTime(asn1::Time(), core::utils::DateTime::kUtc).IsEmpty());
}

TEST(Asn1TimeToDateTime, IgnoresTheFractionAndValidatesNoField) {
    asn1::Time time;
    time.year = 2024;
    time.month = 3;
    time.day = 5;
    time.hour = 14;
    time.minute = 7;
    time.second = 9;
    // A three-digit fraction of 123 would be 123 ms if it were carried over, but the conversion
    // drops it.
    time.fraction = 123;
    time.fraction_digits = 3;
    const core::utils::DateTime date(time, core::utils::DateTime::kUtc);
    EXPECT_EQ(date.ToDateTimeString(), "05.03.2024 14:07:09");
    EXPECT_EQ(date.value.wMilliseconds, 0);
    // Month 13 is passed through unchanged, which shows the constructor does no range check.
    time.month = 13;
    EXPECT_EQ(core::utils::DateTime(time, 0).value.wMonth, 13);
}
