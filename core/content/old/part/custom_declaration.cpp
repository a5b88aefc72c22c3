/*
 * Copies a country of origin and its declaration number between the struct and its proto message.
 * The presence bits, set by the setters, decide what is written back.
 */
#include "core/content/old/part/custom_declaration.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

void CustomDeclaration::FromProto(const Zendra::Api::Proto::Invoicing::CustomsDeclaration& message,
                                  CustomDeclaration& declaration) {
  if (message.has_countrycode()) declaration.SetCountryCode(message.countrycode());
  if (message.has_declarationnumber()) declaration.SetDeclarationNumber(message.declarationnumber());
}

void CustomDeclaration::ToProto(Zendra::Api::Proto::Invoicing::CustomsDeclaration& message) const {
  // Only the bit is tested, so an empty text set through its setter still goes out.
  if (presence & kCountryCode) message.set_countrycode(CountryCode);
  if (presence & kDeclarationNumber) message.set_declarationnumber(DeclarationNumber);
}

}  // namespace core::zendra::content::old::part
