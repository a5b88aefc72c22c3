#pragma once
// The one entry of the title readers' fuzz target, shared with the test that
// replays the seeds. The input is read by every title reader and what was
// read is written into the title's message. A reader may fail only as titles
// fail: the parse error for bytes that are not XML, the converter's errors,
// and the number and list errors of the standard library's texts; anything
// else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "core/content/old/act_buyer_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/invoice.h"
#include "core/content/old/invoice_correction.h"
#include "core/content/old/torg12_buyer_title.h"
#include "core/content/old/torg12_seller_title.h"
#include "fuzz/representation_fuzz_entry.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace titles_fuzz {

// The readers: one line per title.
inline void read_invoice(const uint8_t* data, size_t size) {
  const auto invoice = core::zendra::content::old::Invoice::FromXml(data, size);
  Zendra::Api::Proto::Invoicing::InvoiceInfo message;
  invoice->ToProto(message);
  (void)invoice->CalculateTotals();
}

inline void read_invoice_correction(const uint8_t* data, size_t size) {
  Zendra::Api::Proto::Invoicing::InvoiceCorrectionInfo message;
  core::zendra::content::old::InvoiceCorrection::FromXml(data, size)->ToProto(message);
}

inline void read_act_seller_title(const uint8_t* data, size_t size) {
  (void)core::zendra::content::old::ActSellerTitle::FromXml(data, size)->ToProto();
}

inline void read_act_buyer_title(const uint8_t* data, size_t size) {
  (void)core::zendra::content::old::ActBuyerTitle::FromXml(data, size);
}

inline void read_torg12_seller_title(const uint8_t* data, size_t size) {
  (void)core::zendra::content::old::Torg12SellerTitle::FromXml(data, size)->ToProto();
}

inline void read_torg12_buyer_title(const uint8_t* data, size_t size) {
  (void)core::zendra::content::old::Torg12BuyerTitle::FromXml(data, size);
}

inline constexpr void (*kReaders[])(const uint8_t*, size_t) = {
    read_invoice,         read_invoice_correction,  read_act_seller_title,
    read_act_buyer_title, read_torg12_seller_title, read_torg12_buyer_title,
    // Schemas built into representation trees, and trees filled from titles.
    RunRepresentationFuzzInput,
};

[[noreturn]] inline void finding(const char* kind, const char* what) {
  std::fprintf(stderr, "titles: unexpected %s: %s\n", kind, what);
  std::abort();
}

inline bool is_one_of(const char* what, std::initializer_list<const char*> texts) {
  for (const char* text : texts)
    if (std::strcmp(what, text) == 0) return true;
  return false;
}

inline void run_one(const uint8_t* data, size_t size) {
  for (const auto read : kReaders) {
    try {
      read(data, size);
    } catch (const core::utils::exception::Exception& error) {
      if (error.GetId() != 724) finding("system error", error.what());  // E_ZENDRA_OBJECT_SCHEME_PARSE_XML
    } catch (const babel::BabelException&) {
    } catch (const std::invalid_argument& error) {
      // The amounts, and an invoice line whose customs lists differ in length.
      if (!is_one_of(error.what(), {"invalid stod argument", "invalid stoi argument",
                                    "Неверные размеры массивов CountryCode и DeclarationNumber."}))
        finding("invalid_argument", error.what());
    } catch (const std::out_of_range& error) {
      if (!is_one_of(error.what(), {"stod argument out of range", "stoi argument out of range"}))
        finding("out_of_range", error.what());
    } catch (const std::runtime_error& error) {
      if (!is_one_of(error.what(), {"insufficient buffer"})) finding("runtime_error", error.what());
    } catch (const std::exception& error) {
      finding("exception", error.what());
    }
  }
}

}  // namespace titles_fuzz
