#pragma once

// The format versions of the formalized titles, one list per kind, in the
// order they are tried. A document's version text is compared with them
// exactly, letter case included. The documents to send and the reading of a
// received document's content pick their title kind from these same lists.

#include <string_view>

namespace objects::outgoing::format_versions {

inline constexpr std::string_view kAct[] = {"act_05_01_01", "act_05_01_02"};
inline constexpr std::string_view kRezru[] = {"rezru_05_01_01", "rezru_05_01_02", "rezru_05_02_01"};
inline constexpr std::string_view kInvoice[] = {"invoice_05_01_01", "invoice_05_01_03", "invoice_05_02_01",
                                                "invoice_05_02_02"};
inline constexpr std::string_view kInvoiceCorrection[] = {"invoicecor_05_01_03", "invoicecor_05_02_01",
                                                          "invoicecor_05_02_02"};
inline constexpr std::string_view kTorg12[] = {"torg12_05_01_01", "torg12_05_01_02"};
inline constexpr std::string_view kTovTorg[] = {"tovtorg_05_01_02", "tovtorg_05_01_03", "tovtorg_05_01_04",
                                                "tovtorg_05_02_01"};
inline constexpr std::string_view kUcd[] = {"ucd_05_01_01", "ucd_05_01_02", "ucd_05_01_03", "ucd_05_02_01"};
inline constexpr std::string_view kUtd[] = {"utd_05_01_02", "utd_05_01_01", "utd_05_01_04", "utd_05_01_05",
                                            "utd_05_02_01"};

}  // namespace objects::outgoing::format_versions
