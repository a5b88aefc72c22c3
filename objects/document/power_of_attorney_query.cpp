/*
 * Returns the object's IPowerOfAttorney only when the object also answers IZendraOwnObject. A null
 * object, a foreign object or a failed query gives a null pointer.
 */
#include "objects/document/power_of_attorney_query.h"

#include "addin/details/own_object.h"

ATL::CComPtr<IPowerOfAttorney> QueryPowerOfAttorney(IUnknown* object) {
  ATL::CComPtr<IPowerOfAttorney> powerOfAttorney;
  if (object == nullptr) return powerOfAttorney;
  ATL::CComPtr<IZendraOwnObject> own;
  if (FAILED(object->QueryInterface(IID_IZendraOwnObject, reinterpret_cast<void**>(&own))) || !own)
    return powerOfAttorney;
  if (FAILED(object->QueryInterface(IID_IPowerOfAttorney, reinterpret_cast<void**>(&powerOfAttorney))))
    powerOfAttorney.Release();
  return powerOfAttorney;
}
