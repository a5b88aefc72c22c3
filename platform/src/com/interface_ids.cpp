/*
 * Defines the zero-valued null identifiers and the interface IDs that QueryInterface
 * implementations and activation compare against. Most of these IIDs share the same Data2, Data3
 * and Data4 and differ only in Data1, so the macro takes just that first field.
 */
#include "platform/oaidl.h"

// Declared with C linkage in the headers; these definitions take that linkage.
#define ZPLATFORM_OLE_IID(name, d1) \
  const IID name = {d1, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const CLSID CLSID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

ZPLATFORM_OLE_IID(IID_IUnknown, 0x00000000);
ZPLATFORM_OLE_IID(IID_IClassFactory, 0x00000001);
ZPLATFORM_OLE_IID(IID_IRecordInfo, 0x0000002F);
ZPLATFORM_OLE_IID(IID_IDispatch, 0x00020400);
ZPLATFORM_OLE_IID(IID_ITypeInfo, 0x00020401);
ZPLATFORM_OLE_IID(IID_ITypeLib, 0x00020402);
ZPLATFORM_OLE_IID(IID_ITypeComp, 0x00020403);
ZPLATFORM_OLE_IID(IID_IEnumVARIANT, 0x00020404);
ZPLATFORM_OLE_IID(IID_ICreateTypeInfo, 0x00020405);
ZPLATFORM_OLE_IID(IID_ICreateTypeLib, 0x00020406);
ZPLATFORM_OLE_IID(IID_ICreateTypeLib2, 0x0002040F);

// These four do not share the macro's fixed tail, so each is written out in full.
const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_IErrorLog = {0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
