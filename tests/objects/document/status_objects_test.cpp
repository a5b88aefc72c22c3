// The docflow status of a document and its parts, used late-bound.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/domain/document/document_general_status.h"
#include "core/domain/status_model/docflow_status_model.h"
#include "core/domain/status_model/external_status.h"
#include "core/domain/status_model/power_of_attorney_status.h"
#include "objects/document/docflow_status.h"
#include "objects/document/external_status_lite.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace {

using core::zendra::document::DocumentGeneralStatus;
using core::zendra::status_model::DocflowStatusModel;
using core::zendra::status_model::ExternalStatus;
using core::zendra::status_model::PowerOfAttorneyStatus;
using core::zendra::status_model::RoamingStatus;
using Errors = std::vector<std::pair<std::string, std::string>>;
using views_test::ExpectMemberIds;
using ztest::CallResult;
using ztest::LateBoundObject;

// Starts from an empty validation proto and then overwrites the four fields the wrapper reads.
// Severity and Id take the same kind of int but are named through different tables.
std::shared_ptr<PowerOfAttorneyStatus> PowerOfAttorney(int severity, int id, Errors errors) {
  auto status = std::make_shared<PowerOfAttorneyStatus>(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyValidationStatus());
  status->Severity = severity;
  status->Id = id;
  status->Text = "Доверенность проверена";
  status->Errors = std::move(errors);
  return status;
}

// Built the same way as PowerOfAttorney, except that Id is named through the roaming table, which
// has fewer names.
std::shared_ptr<RoamingStatus> Roaming(int severity, int id, Errors errors) {
  auto status = std::make_shared<RoamingStatus>(Zendra::Api::Proto::RoamingSendingStatus());
  status->Severity = severity;
  status->Id = id;
  status->Text = "Роуминг";
  status->Errors = std::move(errors);
  return status;
}

// Wraps a copy-free view is not assumed. The status is passed by reference to
// CDocflowStatus::Wrap, and the raw COM pointer is handed to LateBoundObject.
LateBoundObject Wrap(const DocumentGeneralStatus& status) { return LateBoundObject(CDocflowStatus::Wrap(status).p); }

// Reads an error collection through Count and GetItem with indexes 0 to Count-1, so the pairs come
// back in the collection's own order. An item that is not an object fails the vt check.
std::vector<std::pair<std::u16string, std::u16string>> ErrorPairs(const LateBoundObject& collection) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (LONG i = 0, n = collection.Get(u"Count").Long(); i < n; ++i) {
    const CallResult item = collection.Call(u"GetItem", {static_cast<int>(i)});
    EXPECT_EQ(item.vt(), VT_DISPATCH);
    pairs.emplace_back(item.Object().Get(u"Code").Text(), item.Object().Get(u"Text").Text());
  }
  return pairs;
}

TEST(DocflowStatus, MembersKeepTheirIds) {
  // All four parts are given models here, so that each part has an object whose member ids can be
  // checked.
  DocumentGeneralStatus status(std::make_shared<DocflowStatusModel>(1, "a"));
  status.SecondaryStatus = std::make_shared<DocflowStatusModel>(2, "b");
  status.PowerOfAttorneyStatus = PowerOfAttorney(2, 2, {});
  status.RoamingSendingStatus = Roaming(1, 1, {});
  const LateBoundObject docflow = Wrap(status);
  ExpectMemberIds(docflow, {{u"PrimaryStatus"}, {u"SecondaryStatus"}, {u"PowerOfAttorneyStatus"},
                            {u"RoamingSendingStatus"}});
  // Primary and secondary models expose only Severity and Text, while the power-of-attorney and
  // roaming parts add Id and Errors.
  ExpectMemberIds(docflow.Get(u"PrimaryStatus").Object(), {{u"Severity"}, {u"Text"}});
  for (const char16_t* part : {u"PowerOfAttorneyStatus", u"RoamingSendingStatus"}) {
    ExpectMemberIds(docflow.Get(part).Object(), {{u"Severity"}, {u"Id"}, {u"Text"}, {u"Errors"}});
  }
  // CErrorCode wraps one code and text pair, which is the item type of the Errors collections.
  ExpectMemberIds(LateBoundObject(CErrorCode::Wrap({"c", "t"}).p), {{u"Code"}, {u"Text"}});
  ExpectMemberIds(LateBoundObject(CExternalStatusLite::Wrap(std::make_shared<ExternalStatus>()).p),
                  {{u"SystemName"}, {u"Type"}});
}

TEST(DocflowStatus, OnlyAPrimaryModelLeavesTheOtherPartsEmpty) {
  // With only a primary model, the other three parts are missing.
  const LateBoundObject docflow = Wrap(DocumentGeneralStatus(std::make_shared<DocflowStatusModel>(3, "Ждёт подписи")));
  const LateBoundObject primary = docflow.Get(u"PrimaryStatus").Object();
  // Code 3 goes through the severity table and reads as Warning.
  EXPECT_EQ(primary.Get(u"Severity").Text(), u"Warning");
  EXPECT_EQ(primary.Get(u"Text").Text(), u"Ждёт подписи");
  // PrimaryStatus gives back the same object on every read.
  EXPECT_EQ(docflow.Get(u"PrimaryStatus").Object().get(), primary.get());
  for (const char16_t* part : {u"SecondaryStatus", u"PowerOfAttorneyStatus", u"RoamingSendingStatus"}) {
    const CallResult read = docflow.Get(part);
    ASSERT_TRUE(read.ok()) << read;
    // A missing part reads as a successful VT_EMPTY, not as an error or a null object.
    EXPECT_EQ(read.vt(), VT_EMPTY) << views_test::Utf8(part);
  }
}

TEST(DocflowStatus, AllFourPartsAreTheSameObjectsOnEveryRead) {
  DocumentGeneralStatus status(std::make_shared<DocflowStatusModel>(2, "Подписан"));
  status.SecondaryStatus = std::make_shared<DocflowStatusModel>(4, "Ошибка");
  // Severity 4 reads as Error and id 2 reads as Valid, so the same kind of int is named
  // differently per member.
  status.PowerOfAttorneyStatus = PowerOfAttorney(4, 2, {{"E1", "первая"}, {"E2", "вторая"}, {"E3", "третья"}});
  // For roaming, severity 1 reads as Info, and id 2 reads as SendingError in the roaming table.
  status.RoamingSendingStatus = Roaming(1, 2, {});
  const LateBoundObject docflow = Wrap(status);

  const LateBoundObject secondary = docflow.Get(u"SecondaryStatus").Object();
  EXPECT_EQ(secondary.Get(u"Severity").Text(), u"Error");
  EXPECT_EQ(secondary.Get(u"Text").Text(), u"Ошибка");

  const LateBoundObject poa = docflow.Get(u"PowerOfAttorneyStatus").Object();
  EXPECT_EQ(poa.Get(u"Severity").Text(), u"Error");
  EXPECT_EQ(poa.Get(u"Id").Text(), u"Valid");
  EXPECT_EQ(poa.Get(u"Text").Text(), u"Доверенность проверена");
  const LateBoundObject errors = poa.Get(u"Errors").Object();
  const std::vector<std::pair<std::u16string, std::u16string>> expected{
      {u"E1", u"первая"}, {u"E2", u"вторая"}, {u"E3", u"третья"}};
  EXPECT_EQ(ErrorPairs(errors), expected);
  const LateBoundObject again = poa.Get(u"Errors").Object();
  // The part objects are cached, but Errors builds a new collection on each read, with the same
  // three pairs in the same order.
  EXPECT_NE(again.get(), errors.get());
  EXPECT_EQ(ErrorPairs(again), expected);

  const LateBoundObject roaming = docflow.Get(u"RoamingSendingStatus").Object();
  EXPECT_EQ(roaming.Get(u"Severity").Text(), u"Info");
  EXPECT_EQ(roaming.Get(u"Id").Text(), u"SendingError");
  EXPECT_EQ(roaming.Get(u"Text").Text(), u"Роуминг");
  // An empty error list still gives a collection object, with Count 0, rather than VT_EMPTY.
  EXPECT_EQ(roaming.Get(u"Errors").Object().Get(u"Count").Long(), 0);

  for (const char16_t* part : {u"SecondaryStatus", u"PowerOfAttorneyStatus", u"RoamingSendingStatus"}) {
    // Each present part gives back one cached object across reads.
    EXPECT_EQ(docflow.Get(part).Object().get(), docflow.Get(part).Object().get()) << views_test::Utf8(part);
  }
}

// Every code is looked up by exact value; one outside its table reads empty.
TEST(DocflowStatus, CodesReadByNameAndUnknownOnesAsEmptyText) {
  // One code, and the name each table should give it. An empty string means the table has no entry
  // for that code.
  struct Case {
    int code;
    const char16_t* severity;
    const char16_t* powerOfAttorney;
    const char16_t* roaming;
    const char16_t* externalType;
  };
  // For example, code 3 names Warning, Invalid and Warning, but has no roaming name, because that
  // table stops at 2. Codes 7 and -1 lie outside every table, so every name reads as an empty
  // string.
  const Case cases[] = {
      {0, u"Unknown", u"Unknown", u"Unknown", u"UnknownStatus"},
      {1, u"Info", u"CanNotBeValidated", u"IsSent", u"Normal"},
      {2, u"Success", u"Valid", u"SendingError", u"Success"},
      {3, u"Warning", u"Invalid", u"", u"Warning"},
      {4, u"Error", u"ValidationError", u"", u"Error"},
      {7, u"", u"", u"", u""},
      {-1, u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The same code is fed to the primary severity, the power-of-attorney severity and id, and the
    // roaming id, so one case checks all the tables.
    DocumentGeneralStatus status(std::make_shared<DocflowStatusModel>(c.code, ""));
    status.PowerOfAttorneyStatus = PowerOfAttorney(c.code, c.code, {});
    status.RoamingSendingStatus = Roaming(c.code, c.code, {});
    const LateBoundObject docflow = Wrap(status);
    EXPECT_EQ(docflow.Get(u"PrimaryStatus").Object().Get(u"Severity").Text(), c.severity);
    const CallResult severity = docflow.Get(u"PowerOfAttorneyStatus").Object().Get(u"Severity");
    // An unknown code must still read successfully, as empty text, never as an error.
    ASSERT_TRUE(severity.ok()) << severity;
    EXPECT_EQ(severity.Text(), c.severity);
    EXPECT_EQ(docflow.Get(u"PowerOfAttorneyStatus").Object().Get(u"Id").Text(), c.powerOfAttorney);
    EXPECT_EQ(docflow.Get(u"RoamingSendingStatus").Object().Get(u"Id").Text(), c.roaming);

    auto external = std::make_shared<ExternalStatus>();
    // The external status Type has its own table, where 0 reads UnknownStatus and 1 reads Normal,
    // unlike the severity table.
    external->Type = c.code;
    external->SystemName = "Внешняя система";
    const LateBoundObject lite(CExternalStatusLite::Wrap(external).p);
    EXPECT_EQ(lite.Get(u"Type").Text(), c.externalType);
    EXPECT_EQ(lite.Get(u"SystemName").Text(), u"Внешняя система");
  }
}

}  // namespace
