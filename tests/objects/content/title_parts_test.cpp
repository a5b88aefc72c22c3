// The additional info id, the amounts difference and the attorney, used
// late-bound.

#include "objects/content/title_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/content/common/additional_info.h"
#include "core/content/common/attorney.h"
#include "core/content/old/part/amounts_diff.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::AdditionalInfoId;
using core::zendra::content::old::part::AmountsDiff;
using core::zendra::content::old::part::Attorney;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

TEST(AdditionalInfoId, FileIdAndTheStructuredInformation) {
  auto model = std::make_shared<AdditionalInfoId>();
  model->AddStructedAdditionalInfo()->Key = "Склад";
  const LateBoundObject view(CAdditionalInfoId::Wrap(model, false).p);
  EXPECT_EQ(view.Get(u"InfoFileId").Text(), u"");
  ASSERT_TRUE(view.Put(u"InfoFileId", u"").ok());
  // Putting an empty string still sets the presence flag, and the flag set is exactly kInfoFileId,
  // so presence records that a put happened rather than that the text is non-empty.
  EXPECT_EQ(model->presence, AdditionalInfoId::kInfoFileId);
  ASSERT_TRUE(view.Put(u"InfoFileId", u"db5ce7a8-инфо").ok());
  EXPECT_EQ(view.Get(u"InfoFileId").Text(), u"db5ce7a8-инфо");

  // The collection child is cached by the view: a second Get returns the same object, so later
  // adds can be checked through this one reference.
  const LateBoundObject infos = view.Get(u"StructedAdditionalInfos").Object();
  EXPECT_EQ(view.Get(u"StructedAdditionalInfos").Object().get(), infos.get());
  EXPECT_EQ(infos.Call(u"GetItem", {0}).Object().Get(u"Key").Text(), u"Склад");

  // The added element's view is returned to the caller and is also the object the collection's
  // GetItem gives back. Count therefore moves from 1 to 2 on the collection view taken before the
  // add.
  const LateBoundObject added = view.Call(u"AddStructedAdditionalInfo").Object();
  EXPECT_EQ(added.Get(u"Key").Text(), u"");
  EXPECT_EQ(added.Get(u"Value").Text(), u"");
  ASSERT_TRUE(added.Put(u"Value", u"Основной").ok());
  ASSERT_EQ(model->StructedAdditionalInfos.size(), 2u);
  EXPECT_EQ(model->StructedAdditionalInfos[1]->Value, "Основной");
  EXPECT_EQ(infos.Get(u"Count").Long(), 2);
  EXPECT_EQ(infos.Call(u"GetItem", {1}).Object().get(), added.get());

  // A second wrapper over the same model shows the same data, so its count includes the elements
  // added through the late-bound view.
  ATL::CComPtr<IAdditionalInfoId> direct = CAdditionalInfoId::Wrap(model, false);
  // The element is appended even though the call fails with E_POINTER for the null out pointer,
  // which is why the size becomes 3 and the collection then reports 3.
  EXPECT_EQ(direct->AddStructedAdditionalInfo(nullptr), E_POINTER);
  EXPECT_EQ(model->StructedAdditionalInfos.size(), 3u);
  ATL::CComPtr<IValueCollection> items;
  ASSERT_EQ(direct->get_StructedAdditionalInfos(&items), S_OK);
  INT count = 0;
  ASSERT_EQ(items->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(direct->get_StructedAdditionalInfos(nullptr), E_POINTER);
}

// A read-only wrapper refuses the put and the add with kReadOnly and names the source as
// "Class.Member".
TEST(AdditionalInfoId, ReadOnlyRefusesThePutAndTheAdd) {
  auto model = std::make_shared<AdditionalInfoId>();
  model->AddStructedAdditionalInfo();
  const LateBoundObject view(CAdditionalInfoId::Wrap(model, true).p);
  const CallResult put = view.Put(u"InfoFileId", u"x");
  EXPECT_EQ(put.error(), kReadOnly);
  EXPECT_EQ(put.source, u"AdditionalInfoId.InfoFileId");
  const CallResult add = view.Call(u"AddStructedAdditionalInfo");
  EXPECT_EQ(add.error(), kReadOnly);
  EXPECT_EQ(add.source, u"AdditionalInfoId.AddStructedAdditionalInfo");
  // The refused add leaves the model at its one element, and the collection view agrees.
  EXPECT_EQ(model->StructedAdditionalInfos.size(), 1u);
  EXPECT_EQ(view.Get(u"StructedAdditionalInfos").Object().Get(u"Count").Long(), 1);
  // Read-only carries down to the elements the collection hands out, so an existing element
  // refuses a Key put as well.
  const LateBoundObject existing = view.Get(u"StructedAdditionalInfos").Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(existing.Put(u"Key", u"x").error(), kReadOnly);
}

TEST(AmountsDiff, FreshReadsAndTheExciseMarker) {
  auto model = std::make_shared<AmountsDiff>();
  const LateBoundObject view(CAmountsDiff::Wrap(model, false).p);
  // A fresh model's numeric members read as VT_EMPTY rather than as zero, which lets a host tell
  // an unset amount from a real 0.
  for (const char16_t* member : {u"Total", u"Vat", u"TotalWithVatExcluded"}) EXPECT_EQ(view.Get(member).vt(), VT_EMPTY);
  EXPECT_EQ(view.Get(u"Excise").Text(), u"");

  // Excise is text: a numeric string is kept as given, while the marker text is accepted but reads
  // back empty.
  ASSERT_TRUE(view.Put(u"Excise", u"12.00").ok());
  EXPECT_EQ(view.Get(u"Excise").Text(), u"12.00");
  ASSERT_TRUE(view.Put(u"Excise", u"без акциза").ok());
  EXPECT_EQ(view.Get(u"Excise").Text(), u"");

  // Text and integer arguments are both converted to the double fields. "100.25" is stored as
  // 100.25 and the integer 20 as 20.0.
  ASSERT_TRUE(view.Put(u"TotalWithVatExcluded", u"100.25").ok());
  ASSERT_TRUE(view.Put(u"Vat", 20).ok());
  ASSERT_TRUE(view.Put(u"Total", u"120,25").ok());  // the comma ends the number
  EXPECT_EQ(model->TotalWithVatExcluded, 100.25);
  EXPECT_EQ(model->Vat, 20.0);
  EXPECT_EQ(model->Total, 120.0);
  // Text with no leading number fails the put but still carries the "AmountsDiff.Total" source.
  // The previous value 120 is kept.
  const CallResult letters = view.Put(u"Total", u"сто");
  EXPECT_EQ(letters.source, u"AmountsDiff.Total");
  EXPECT_FALSE(letters.ok());
  EXPECT_EQ(view.Get(u"Total").Double(), 120.0);
}

// The read-only check wins over argument conversion. Even text that could not be parsed gets
// kReadOnly, not a conversion error, for every member.
TEST(AmountsDiff, ReadOnlyRefusesEveryPutWhateverItsArgument) {
  auto model = std::make_shared<AmountsDiff>();
  model->Vat = 5;
  const LateBoundObject view(CAmountsDiff::Wrap(model, true).p);
  for (const char16_t* member : {u"TotalWithVatExcluded", u"Vat", u"Total"}) {
    for (const ztest::Arg& value : {ztest::Arg(1), ztest::Arg(true), ztest::Arg(u"сто")}) {
      const CallResult put = view.Put(member, value);
      EXPECT_EQ(put.error(), kReadOnly) << put;
      EXPECT_EQ(put.source, u"AmountsDiff." + std::u16string(member));
    }
  }
  // Excise, the text member, names its source in the same "Class.Member" form when refused.
  EXPECT_EQ(view.Put(u"Excise", u"x").source, u"AmountsDiff.Excise");
  EXPECT_EQ(view.Get(u"Vat").Double(), 5.0);

  ATL::CComPtr<IAmountsDiff> direct = CAmountsDiff::Wrap(model, true);
  // A null out pointer on a getter returns E_POINTER on a read-only wrapper too.
  EXPECT_EQ(direct->get_Vat(nullptr), E_POINTER);
}

TEST(Attorney, OptionalTextsDateAndOfficials) {
  auto model = std::make_shared<Attorney>();
  const LateBoundObject view(CAttorney::Wrap(model, false).p);
  const std::pair<const char16_t*, std::optional<std::string>*> texts[] = {
      {u"Number", &model->Number},
      {u"IssuerAdditionalInfo", &model->IssuerAdditionalInfo},
      {u"IssuerOrganizationName", &model->IssuerOrganizationName},
      {u"RecipientAdditionalInfo", &model->RecipientAdditionalInfo}};
  // For each optional text, an empty put engages the optional with "", so it no longer reads as
  // unset, and a later put replaces that value.
  for (const auto& [member, field] : texts) {
    EXPECT_EQ(view.Get(member).Text(), u"");
    ASSERT_TRUE(view.Put(member, u"").ok());
    EXPECT_EQ(*field, "");
    ASSERT_TRUE(view.Put(member, u"Доверенность 7").ok());
    EXPECT_EQ(view.Get(member).Text(), u"Доверенность 7");
  }

  // An unset date reads kNoDate. A date after 1970 round-trips within one second, because 1/86400
  // is one second of a day-based date. A date before 1970 is accepted but reads back as kNoDate.
  EXPECT_EQ(view.Get(u"Date").Double(), kNoDate);
  ASSERT_TRUE(view.Put(u"Date", Date(kAfter1970)).ok());
  EXPECT_NEAR(view.Get(u"Date").Double(), kAfter1970, 1.0 / 86400);
  ASSERT_TRUE(view.Put(u"Date", Date(kBefore1970)).ok());
  EXPECT_EQ(view.Get(u"Date").Double(), kNoDate);

  // Issuer and Recipient are cached children, so repeated Gets return the same object.
  const LateBoundObject issuer = view.Get(u"Issuer").Object();
  EXPECT_EQ(view.Get(u"Issuer").Object().get(), issuer.get());
  EXPECT_EQ(view.Get(u"Recipient").Object().get(), view.Get(u"Recipient").Object().get());
  // The official's view is flattened: its Surname writes into Issuer->FullName->Surname on the
  // model.
  ASSERT_TRUE(issuer.Put(u"Surname", u"Петров").ok());
  EXPECT_EQ(model->Issuer->FullName->Surname, "Петров");
  ASSERT_TRUE(view.Get(u"Recipient").Object().Put(u"JobTitle", u"Кладовщик").ok());
  EXPECT_EQ(model->Recipient->JobTitle, "Кладовщик");
}

TEST(Attorney, ReadOnlyReachesTheOfficials) {
  auto model = std::make_shared<Attorney>();
  model->Number = "7";
  const LateBoundObject view(CAttorney::Wrap(model, true).p);
  // Every optional text refuses a put on the read-only wrapper, with its own "Attorney.Member"
  // source.
  for (const char16_t* member :
       {u"Number", u"IssuerAdditionalInfo", u"IssuerOrganizationName", u"RecipientAdditionalInfo"}) {
    const CallResult put = view.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, u"Attorney." + std::u16string(member));
  }
  const CallResult date = view.Put(u"Date", Date(1e10));
  EXPECT_EQ(date.error(), kReadOnly);
  EXPECT_EQ(date.source, u"Attorney.Date");
  // Read-only reaches the officials' views. The model's Surname stays disengaged and Number keeps
  // its "7".
  EXPECT_EQ(view.Get(u"Issuer").Object().Put(u"Surname", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"Recipient").Object().Put(u"Surname", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"Number").Text(), u"7");
  EXPECT_FALSE(model->Issuer->FullName->Surname.has_value());

  ATL::CComPtr<IAttorney> direct = CAttorney::Wrap(model, true);
  // Both official getters return E_POINTER for a null out pointer.
  EXPECT_EQ(direct->get_Issuer(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_Recipient(nullptr), E_POINTER);
}

}  // namespace
