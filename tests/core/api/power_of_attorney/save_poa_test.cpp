// Powers of attorney written to files from the process-wide content cache,
// alone or with their delegation chains. The cache keeps what earlier tests
// of the process stored, so each test's powers of attorney are issued under
// INNs of its own.

#include "core/api/save_poa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reads/reads_fixture.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/zn1cutils/encoding.h"
#include "support/files.h"
#include "support/platform_home.h"
#include "tests/core/api/unique_ids.h"

namespace {

using core::utils::exception::Exception;
using core::utils::fs::File;
using core::zendra::api::SavePOA;
using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using core::zendra::power_of_attorney::PowerOfAttorneyContent;
using core::zendra::power_of_attorney::PowerOfAttorneyDelegation;
namespace fs = std::filesystem;
using ztest::ReadAll;
using ztest::Tree;

// Copies the text's bytes. An empty string gives an empty vector, which is saved as an empty file.
std::vector<std::byte> Bytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

class SavePOATest : public ::testing::Test {
 protected:
  std::shared_ptr<PowerOfAttorney> Make(const std::string& number, const std::string& inn) {
    return std::make_shared<PowerOfAttorney>(POAId(number, inn));
  }
  std::shared_ptr<PowerOfAttorney> Make(const std::string& number) { return Make(number, kInn); }
  // Cached as the loader does: a deferred loading that runs on the first wait.
  void Cache(const POAId& id, const std::string& content, const std::string& signature) {
    auto saved = std::make_shared<PowerOfAttorneyContent>(id, Bytes(content), Bytes(signature));
    // The deferred loading only returns saved, so no request reaches the service.
    context->CachePowerOfAttorney(id, std::async(std::launch::deferred, [saved] { return saved; }));
  }
  // Places the name in out, which SetUp creates.
  File Target(const std::string& name) { return File((out / name).u16string()); }

  const std::string kInn = api_test::NewInn();
  // A second INN lets two chain elements share a number while their ids differ.
  const std::string kOtherInn = api_test::NewInn();
  ztest::TemporaryPlatformHome home;
  fs::path out = home.path() / "out";
  test_support::TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context = reads::OpenBox(service);

  // SavePOA writes into out but does not create it, so the test does.
  void SetUp() override { fs::create_directory(out); }
};

TEST_F(SavePOATest, AChainIsWrittenBesideTheFileWithItsNamesKeptInsideTheDirectory) {
  const auto own = Make("12-3");
  // A number that climbs out of the directory, one whose content is not
  // cached, and a second element for the same file.
  own->SetDelegation(std::make_shared<PowerOfAttorneyDelegation>(
      PowerOfAttorneyDelegation{{Make("A-1"), Make("../evil"), Make("M-9"), Make("A-1", kOtherInn), Make("B-2")}}));
  Cache(POAId("12-3", kInn), "own", "own sig");
  Cache(POAId("A-1", kInn), "first", "");
  Cache(POAId("A-1", kOtherInn), "same file", "x");
  Cache(POAId("../evil", kInn), "evil", "evil sig");
  Cache(POAId("B-2", kInn), "last", "last sig");

  try {
    // Fails on M-9, whose content is not cached. The message names its number and INN.
    SavePOA<1>{context}(*own, Target("a.b.xml"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), 711);
    EXPECT_EQ(zn1cutils::utf16_to_utf8(e.message), "Контент МЧД не найден\nPOA: M-9:" + kInn);
  }

  const std::string chain = "Передоверие a.b";
  // The chain goes into a directory named after the file without its last extension, "a.b".
  // "../evil" becomes ".._evil.xml" inside that directory, and B-2, which comes after the missing
  // M-9, is still written.
  EXPECT_EQ(Tree(home.path()),
            (std::set<std::string>{"out", "out/a.b.xml", "out/a.b.xml.sgn", "out/" + chain, "out/" + chain + "/A-1.xml",
                                   "out/" + chain + "/A-1.xml.sgn", "out/" + chain + "/.._evil.xml",
                                   "out/" + chain + "/.._evil.xml.sgn", "out/" + chain + "/B-2.xml",
                                   "out/" + chain + "/B-2.xml.sgn"}));
  EXPECT_EQ(ReadAll(out / "a.b.xml"), "own");
  EXPECT_EQ(ReadAll(out / "a.b.xml.sgn"), "own sig");
  // The A-1 with the other INN maps to the same file name, and the file holds the first element's
  // content.
  EXPECT_EQ(ReadAll(out / chain / "A-1.xml"), "first");
  // An empty signature still gives an .sgn file.
  EXPECT_EQ(ReadAll(out / chain / "A-1.xml.sgn"), "");
  EXPECT_EQ(ReadAll(out / chain / ".._evil.xml"), "evil");
  EXPECT_EQ(ReadAll(out / chain / "B-2.xml.sgn"), "last sig");

  // Again: the files are replaced and the directory reused.
  own->SetDelegation(std::make_shared<PowerOfAttorneyDelegation>(PowerOfAttorneyDelegation{{Make("B-2")}}));
  SavePOA<1>{context}(*own, Target("a.b.xml"));
  EXPECT_EQ(ReadAll(out / chain / "B-2.xml"), "last");
  // Every content came from the cache; even the missing M-9 sent nothing.
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(SavePOATest, WithoutAChainOnlyTheFileAndItsSignatureAreWritten) {
  const auto own = Make("12-3");
  own->SetDelegation(std::make_shared<PowerOfAttorneyDelegation>(PowerOfAttorneyDelegation{{Make("A-1")}}));
  Cache(POAId("12-3", kInn), "own", "own sig");
  Cache(POAId("A-1", kInn), "first", "first sig");

  // SavePOA<0> ignores the delegation; a file without an extension gets
  // "<name>.sgn".
  SavePOA<0>{context}(*own, Target("poa"));
  EXPECT_EQ(Tree(out), (std::set<std::string>{"poa", "poa.sgn"}));
  EXPECT_EQ(ReadAll(out / "poa.sgn"), "own sig");

  const auto alone = Make("12-3");
  // A power of attorney without a delegation is saved alone, even with SavePOA<1>.
  SavePOA<1>{context}(*alone, Target("alone.xml"));
  EXPECT_EQ(Tree(out), (std::set<std::string>{"poa", "poa.sgn", "alone.xml", "alone.xml.sgn"}));

  try {
    SavePOA<0>{context}(*Make("X-0"), Target("missing.xml"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(zn1cutils::utf16_to_utf8(e.message), "Контент МЧД не найден\nPOA: X-0:" + kInn);
  }
  // The missing content fails before the file is created.
  EXPECT_FALSE(fs::exists(out / "missing.xml"));
}

TEST_F(SavePOATest, ADelegationWithAnEmptyChainWritesNothing) {
  const auto own = Make("12-3");
  own->SetDelegation(std::make_shared<PowerOfAttorneyDelegation>());
  Cache(POAId("12-3", kInn), "own", "own sig");
  try {
    // A delegation that is present but empty fails with id 712.
    SavePOA<1>{context}(*own, Target("poa.xml"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), 712);
  }
  // Nothing is written, not even the power of attorney's own file.
  EXPECT_TRUE(Tree(out).empty());
}

}  // namespace
