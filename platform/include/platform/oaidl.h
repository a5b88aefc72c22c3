/*
 * Declares the OLE Automation data types (BSTR, CY, DECIMAL, VARIANT, SAFEARRAY), the structures a
 * late-bound call passes (DISPPARAMS, EXCEPINFO), the type-description records, and the abstract
 * COM interfaces that use them. A caller maps names to DISPIDs with IDispatch::GetIDsOfNames, then
 * calls Invoke with a DISPPARAMS whose arguments are VARIANTs. ITypeInfo and ITypeLib describe
 * those members through TYPEATTR, FUNCDESC and VARDESC records, which go back through the matching
 * Release methods. ICreateTypeLib2 and ICreateTypeInfo build such descriptions, and the error-info
 * and enumerator interfaces carry failures and collections beside them.
 */
#pragma once

// OLE Automation types and interfaces, laid out as the platform lays them out
// for a 64-bit target: VARIANT is 24 bytes with its value at offset 8, and
// the type-information structures keep the platform's field order.

#include "platform/unknwn.h"

// A BSTR is a plain OLECHAR pointer, so the compiler does not tell it from any other wide string;
// only SysAlloc-family strings carry the byte-length prefix the BSTR functions read.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
// DISPID and MEMBERID are the same LONG, so an id from IDispatch::GetIDsOfNames and a memid from a
// FUNCDESC compare directly.
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;

// VARIANT_TRUE is -1, all 16 bits set, unlike the C++ value true (1); a VARIANT_BOOL holding 1 is
// not equal to VARIANT_TRUE.
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

// Lo precedes Hi, so they split int64 into its two 32-bit halves in memory order; which one is the
// low half depends on the target's byte order.
typedef union tagCY {
  struct {
    ULONG Lo;
    LONG Hi;
  };
  LONGLONG int64;
} CY, CURRENCY;

// The 96-bit magnitude is Hi32:Mid32:Lo32, with Lo32 and Mid32 overlaid by Lo64; scale and sign
// overlay signscale.
typedef struct tagDEC {
  USHORT wReserved;
  union {
    struct {
      BYTE scale;
      BYTE sign;
    };
    USHORT signscale;
  };
  ULONG Hi32;
  union {
    struct {
      ULONG Lo32;
      ULONG Mid32;
    };
    ULONGLONG Lo64;
  };
} DECIMAL, *LPDECIMAL;

// The value of the sign byte for a negative DECIMAL; zero means non-negative.
#define DECIMAL_NEG (static_cast<BYTE>(0x80))

// The low 12 bits (VT_TYPEMASK) name the base type and VT_VECTOR, VT_ARRAY and VT_BYREF are flag
// bits above them; for example VT_BYREF | VT_I4 is 0x4003, whose masked base type is 3.
enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_SAFEARRAY = 27,
  VT_CARRAY = 28,
  VT_USERDEFINED = 29,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_RECORD = 36,
  VT_INT_PTR = 37,
  VT_UINT_PTR = 38,
  VT_FILETIME = 64,
  VT_BLOB = 65,
  VT_STREAM = 66,
  VT_STORAGE = 67,
  VT_STREAMED_OBJECT = 68,
  VT_STORED_OBJECT = 69,
  VT_BLOB_OBJECT = 70,
  VT_CF = 71,
  VT_CLSID = 72,
  VT_VERSIONED_STREAM = 73,
  VT_BSTR_BLOB = 0xfff,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_RESERVED = 0x8000,
  VT_ILLEGAL = 0xffff,
  VT_ILLEGALMASKED = 0xfff,
  VT_TYPEMASK = 0xfff
};

// Valid indices of a dimension run from lLbound to lLbound + cElements - 1; lLbound 1 with
// cElements 3 gives indices 1, 2 and 3.
typedef struct tagSAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
} SAFEARRAYBOUND, *LPSAFEARRAYBOUND;

// rgsabound is declared with one entry but is a trailing array: an array of cDims dimensions is
// allocated with cDims bounds after pvData. cbElements is each element's size and fFeatures holds
// FADF_ bits.
typedef struct tagSAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  PVOID pvData;
  SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY, *LPSAFEARRAY;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
// 0xF008 is exactly the bits left unassigned above: 0x0008 and 0x1000 through 0x8000.
#define FADF_RESERVED 0xF008

// Forward declarations let VARIANT, TYPEDESC and BINDPTR hold pointers to interfaces declared
// further down.
class IDispatch;
class IRecordInfo;
class ITypeInfo;
class ITypeLib;
class ITypeComp;

typedef struct tagVARIANT VARIANT, *LPVARIANT, VARIANTARG, *LPVARIANTARG;

// The outer union overlays decVal on the whole value: DECIMAL is 16 bytes and its wReserved sits
// where vt is, so a VT_DECIMAL variant keeps its tag in the decimal's reserved word, and writing
// decVal after vt overwrites the tag.
struct tagVARIANT {
  union {
    struct {
      VARTYPE vt;
      WORD wReserved1;
      WORD wReserved2;
      WORD wReserved3;
      // The widest member is the pvRecord/pRecInfo pair, two pointers, which after the 8-byte
      // header of vt and three reserved words gives the 24 bytes and offset 8.
      union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        DECIMAL* pdecVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        struct {
          PVOID pvRecord;
          IRecordInfo* pRecInfo;
        };
      };
    };
    DECIMAL decVal;
  };
};

// Accessors in the platform's style.
#define V_VT(X) ((X)->vt)
// V_ISBYREF and V_ISARRAY give the masked flag bit (0x4000 or 0x2000), not 1, so they work as
// truth values but not as comparisons with true. None of these accessors checks vt; reading a
// member other than the one vt names reads the same union bytes.
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
#define V_BYREF(X) ((X)->byref)
#define V_UI1(X) ((X)->bVal)
#define V_I1(X) ((X)->cVal)
#define V_I2(X) ((X)->iVal)
#define V_UI2(X) ((X)->uiVal)
#define V_I4(X) ((X)->lVal)
#define V_UI4(X) ((X)->ulVal)
#define V_I8(X) ((X)->llVal)
#define V_UI8(X) ((X)->ullVal)
#define V_INT(X) ((X)->intVal)
#define V_UINT(X) ((X)->uintVal)
#define V_R4(X) ((X)->fltVal)
#define V_R8(X) ((X)->dblVal)
#define V_CY(X) ((X)->cyVal)
#define V_DATE(X) ((X)->date)
#define V_BSTR(X) ((X)->bstrVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_ERROR(X) ((X)->scode)
#define V_BOOL(X) ((X)->boolVal)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_DECIMAL(X) ((X)->decVal)
#define V_ARRAY(X) ((X)->parray)
#define V_VARIANTREF(X) ((X)->pvarVal)
#define V_BSTRREF(X) ((X)->pbstrVal)
#define V_I4REF(X) ((X)->plVal)
#define V_BOOLREF(X) ((X)->pboolVal)
#define V_DISPATCHREF(X) ((X)->ppdispVal)
#define V_UNKNOWNREF(X) ((X)->ppunkVal)

// Under the Automation convention rgvarg holds cArgs arguments in reverse order, and its first
// cNamedArgs entries are the named ones, matched by position with rgdispidNamedArgs.
typedef struct tagDISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  // A callee may leave the text fields empty and set this callback, which the caller invokes to
  // fill in the structure before reading it.
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
  SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE (0)
// The DISPID a property put passes as its one named argument, marking the new value in rgvarg.
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)
#define DISPID_COLLECT (-8)
// MEMBERID_NIL and DISPID_UNKNOWN are both -1, the id that names no member.
#define MEMBERID_NIL DISPID_UNKNOWN

// These bits equal the INVOKEKIND values further down (1, 2, 4, 8), so an Invoke wFlags bit
// converts directly to an INVOKEKIND.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

// Type information.

typedef enum tagTYPEKIND {
  TKIND_ENUM = 0,
  TKIND_RECORD,
  TKIND_MODULE,
  TKIND_INTERFACE,
  TKIND_DISPATCH,
  TKIND_COCLASS,
  TKIND_ALIAS,
  TKIND_UNION,
  // TKIND_MAX follows the eight kinds, so it is 8 and valid kinds are 0 to 7.
  TKIND_MAX
} TYPEKIND;

typedef enum tagSYSKIND { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 } SYSKIND;

typedef enum tagFUNCKIND {
  FUNC_VIRTUAL = 0,
  FUNC_PUREVIRTUAL,
  FUNC_NONVIRTUAL,
  FUNC_STATIC,
  FUNC_DISPATCH
} FUNCKIND;

typedef enum tagINVOKEKIND {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;

// CC_PASCAL repeats CC_MSCPASCAL's value 2, so the count continues from there: CC_MACPASCAL is 3,
// CC_STDCALL 4 and CC_MAX 9.
typedef enum tagCALLCONV {
  CC_FASTCALL = 0,
  CC_CDECL = 1,
  CC_MSCPASCAL,
  CC_PASCAL = CC_MSCPASCAL,
  CC_MACPASCAL,
  CC_STDCALL,
  CC_FPFASTCALL,
  CC_SYSCALL,
  CC_MPWCDECL,
  CC_MPWPASCAL,
  CC_MAX
} CALLCONV;

typedef enum tagVARKIND { VAR_PERINSTANCE = 0, VAR_STATIC, VAR_CONST, VAR_DISPATCH } VARKIND;

typedef enum tagDESCKIND {
  DESCKIND_NONE = 0,
  DESCKIND_FUNCDESC,
  DESCKIND_VARDESC,
  DESCKIND_TYPECOMP,
  DESCKIND_IMPLICITAPPOBJ,
  DESCKIND_MAX
} DESCKIND;

typedef enum tagLIBFLAGS {
  LIBFLAG_FRESTRICTED = 0x1,
  LIBFLAG_FCONTROL = 0x2,
  LIBFLAG_FHIDDEN = 0x4,
  LIBFLAG_FHASDISKIMAGE = 0x8
} LIBFLAGS;

typedef enum tagTYPEFLAGS {
  TYPEFLAG_FAPPOBJECT = 0x1,
  TYPEFLAG_FCANCREATE = 0x2,
  TYPEFLAG_FLICENSED = 0x4,
  TYPEFLAG_FPREDECLID = 0x8,
  TYPEFLAG_FHIDDEN = 0x10,
  TYPEFLAG_FCONTROL = 0x20,
  TYPEFLAG_FDUAL = 0x40,
  TYPEFLAG_FNONEXTENSIBLE = 0x80,
  TYPEFLAG_FOLEAUTOMATION = 0x100,
  TYPEFLAG_FRESTRICTED = 0x200,
  TYPEFLAG_FAGGREGATABLE = 0x400,
  TYPEFLAG_FREPLACEABLE = 0x800,
  TYPEFLAG_FDISPATCHABLE = 0x1000,
  TYPEFLAG_FREVERSEBIND = 0x2000,
  TYPEFLAG_FPROXY = 0x4000
} TYPEFLAGS;

typedef enum tagFUNCFLAGS {
  FUNCFLAG_FRESTRICTED = 0x1,
  FUNCFLAG_FSOURCE = 0x2,
  FUNCFLAG_FBINDABLE = 0x4,
  FUNCFLAG_FREQUESTEDIT = 0x8,
  FUNCFLAG_FDISPLAYBIND = 0x10,
  FUNCFLAG_FDEFAULTBIND = 0x20,
  FUNCFLAG_FHIDDEN = 0x40,
  FUNCFLAG_FUSESGETLASTERROR = 0x80,
  FUNCFLAG_FDEFAULTCOLLELEM = 0x100,
  FUNCFLAG_FUIDEFAULT = 0x200,
  FUNCFLAG_FNONBROWSABLE = 0x400,
  FUNCFLAG_FREPLACEABLE = 0x800,
  FUNCFLAG_FIMMEDIATEBIND = 0x1000
} FUNCFLAGS;

typedef enum tagVARFLAGS {
  VARFLAG_FREADONLY = 0x1,
  VARFLAG_FSOURCE = 0x2,
  VARFLAG_FBINDABLE = 0x4,
  VARFLAG_FREQUESTEDIT = 0x8,
  VARFLAG_FDISPLAYBIND = 0x10,
  VARFLAG_FDEFAULTBIND = 0x20,
  VARFLAG_FHIDDEN = 0x40,
  VARFLAG_FRESTRICTED = 0x80,
  VARFLAG_FDEFAULTCOLLELEM = 0x100,
  VARFLAG_FUIDEFAULT = 0x200,
  VARFLAG_FNONBROWSABLE = 0x400,
  VARFLAG_FREPLACEABLE = 0x800,
  VARFLAG_FIMMEDIATEBIND = 0x1000
} VARFLAGS;

#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2
#define IMPLTYPEFLAG_FRESTRICTED 0x4
#define IMPLTYPEFLAG_FDEFAULTVTABLE 0x8

#define PARAMFLAG_NONE 0x00
#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FLCID 0x04
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10
#define PARAMFLAG_FHASDEFAULT 0x20
#define PARAMFLAG_FHASCUSTDATA 0x40

// The IDLFLAG values are the same bits as the matching PARAMFLAG values, so the flags read the
// same whichever member of ELEMDESC's union is used.
#define IDLFLAG_NONE PARAMFLAG_NONE
#define IDLFLAG_FIN PARAMFLAG_FIN
#define IDLFLAG_FOUT PARAMFLAG_FOUT
#define IDLFLAG_FLCID PARAMFLAG_FLCID
#define IDLFLAG_FRETVAL PARAMFLAG_FRETVAL

struct tagARRAYDESC;

// Which union member applies follows vt: lptdesc for VT_PTR and VT_SAFEARRAY, lpadesc for
// VT_CARRAY, hreftype for VT_USERDEFINED. A pointer to LONG is vt VT_PTR with lptdesc pointing at
// a TYPEDESC whose vt is VT_I4.
typedef struct tagTYPEDESC {
  union {
    struct tagTYPEDESC* lptdesc;
    struct tagARRAYDESC* lpadesc;
    HREFTYPE hreftype;
  };
  VARTYPE vt;
} TYPEDESC;

// rgbounds is a trailing array of cDims bounds, allocated past the declared single entry as in
// SAFEARRAY.
typedef struct tagARRAYDESC {
  TYPEDESC tdescElem;
  USHORT cDims;
  SAFEARRAYBOUND rgbounds[1];
} ARRAYDESC;

typedef struct tagPARAMDESCEX {
  ULONG cBytes;
  VARIANTARG varDefaultValue;
} PARAMDESCEX, *LPPARAMDESCEX;

// pparamdescex, with its default value, is meaningful only when wParamFlags has
// PARAMFLAG_FHASDEFAULT.
typedef struct tagPARAMDESC {
  LPPARAMDESCEX pparamdescex;
  USHORT wParamFlags;
} PARAMDESC, *LPPARAMDESC;

typedef struct tagIDLDESC {
  ULONG_PTR dwReserved;
  USHORT wIDLFlags;
} IDLDESC, *LPIDLDESC;

// IDLDESC and PARAMDESC each begin with a pointer-sized field and then a USHORT, so wIDLFlags and
// wParamFlags occupy the same bytes.
typedef struct tagELEMDESC {
  TYPEDESC tdesc;
  union {
    IDLDESC idldesc;
    PARAMDESC paramdesc;
  };
} ELEMDESC, *LPELEMDESC;

// cFuncs, cVars and cImplTypes bound the indices that GetFuncDesc, GetVarDesc and
// GetRefTypeOfImplType accept, from 0 to the count minus 1; tdescAlias applies to TKIND_ALIAS
// types.
typedef struct tagTYPEATTR {
  GUID guid;
  LCID lcid;
  DWORD dwReserved;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  LPOLESTR lpstrSchema;
  ULONG cbSizeInstance;
  TYPEKIND typekind;
  WORD cFuncs;
  WORD cVars;
  WORD cImplTypes;
  WORD cbSizeVft;
  WORD cbAlignment;
  WORD wTypeFlags;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  TYPEDESC tdescAlias;
  IDLDESC idldescType;
} TYPEATTR, *LPTYPEATTR;

// lprgelemdescParam holds cParams entries and lprgscode holds cScodes; oVft is a byte offset into
// the vtable, so with 8-byte pointers slot 6, IDispatch::Invoke, is offset 48.
typedef struct tagFUNCDESC {
  MEMBERID memid;
  SCODE* lprgscode;
  ELEMDESC* lprgelemdescParam;
  FUNCKIND funckind;
  INVOKEKIND invkind;
  CALLCONV callconv;
  SHORT cParams;
  SHORT cParamsOpt;
  SHORT oVft;
  SHORT cScodes;
  ELEMDESC elemdescFunc;
  WORD wFuncFlags;
} FUNCDESC, *LPFUNCDESC;

// oInst applies to VAR_PERINSTANCE members and lpvarValue to VAR_CONST ones, chosen by varkind.
typedef struct tagVARDESC {
  MEMBERID memid;
  LPOLESTR lpstrSchema;
  union {
    ULONG oInst;
    VARIANT* lpvarValue;
  };
  ELEMDESC elemdescVar;
  WORD wVarFlags;
  VARKIND varkind;
} VARDESC, *LPVARDESC;

typedef struct tagTLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
} TLIBATTR, *LPTLIBATTR;

// ITypeComp::Bind's DESCKIND picks the member: lpfuncdesc for DESCKIND_FUNCDESC, lpvardesc for
// DESCKIND_VARDESC and DESCKIND_IMPLICITAPPOBJ, lptcomp for DESCKIND_TYPECOMP.
typedef union tagBINDPTR {
  FUNCDESC* lpfuncdesc;
  VARDESC* lpvardesc;
  ITypeComp* lptcomp;
} BINDPTR, *LPBINDPTR;

// The interface identifiers passed to QueryInterface, declared with C linkage.
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IDispatch;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ITypeInfo;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ITypeLib;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ITypeComp;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IEnumVARIANT;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IErrorInfo;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ICreateErrorInfo;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ISupportErrorInfo;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IRecordInfo;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ICreateTypeInfo;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ICreateTypeLib;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ICreateTypeLib2;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IErrorLog;

// Slots 3-6.
class IDispatch : public IUnknown {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
  STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
  // Each entry of rgszNames gets its id in rgDispId at the same index: the member first, then its
  // named parameters.
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) PURE;
  STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                    VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
};
typedef IDispatch* LPDISPATCH;

class ITypeComp : public IUnknown {
 public:
  // Bind reports in pDescKind what it found and fills the matching member of pBindPtr.
  STDMETHOD(Bind)(LPOLESTR szName, ULONG lHashVal, WORD wFlags, ITypeInfo** ppTInfo, DESCKIND* pDescKind,
                  BINDPTR* pBindPtr) PURE;
  STDMETHOD(BindType)(LPOLESTR szName, ULONG lHashVal, ITypeInfo** ppTInfo, ITypeComp** ppTComp) PURE;
};

// Every TYPEATTR, FUNCDESC and VARDESC this interface hands out belongs to it and goes back
// through ReleaseTypeAttr, ReleaseFuncDesc or ReleaseVarDesc on the same object.
class ITypeInfo : public IUnknown {
 public:
  STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) PURE;
  STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
  STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) PURE;
  STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) PURE;
  STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) PURE;
  STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) PURE;
  STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) PURE;
  STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) PURE;
  STDMETHOD(Invoke)(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                    EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
  STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                              BSTR* pBstrHelpFile) PURE;
  STDMETHOD(GetDllEntry)(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                         WORD* pwOrdinal) PURE;
  STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) PURE;
  STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) PURE;
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) PURE;
  STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) PURE;
  STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) PURE;
  STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) PURE;
  STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) PURE;
  STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) PURE;
};
typedef ITypeInfo* LPTYPEINFO;

class ITypeLib : public IUnknown {
 public:
  // Returns the count itself, not an HRESULT; GetTypeInfo and GetTypeInfoType take indices from 0
  // to that count minus 1.
  STDMETHOD_(UINT, GetTypeInfoCount)() PURE;
  STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** ppTInfo) PURE;
  STDMETHOD(GetTypeInfoType)(UINT index, TYPEKIND* pTKind) PURE;
  STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** ppTinfo) PURE;
  STDMETHOD(GetLibAttr)(TLIBATTR** ppTLibAttr) PURE;
  STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
  STDMETHOD(GetDocumentation)(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                              BSTR* pBstrHelpFile) PURE;
  STDMETHOD(IsName)(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) PURE;
  STDMETHOD(FindName)(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                      USHORT* pcFound) PURE;
  // Returns what GetLibAttr handed out; the attribute block belongs to the library.
  STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* pTLibAttr) PURE;
};
typedef ITypeLib* LPTYPELIB;

// Building type descriptions in memory (CreateTypeLib2).
class ICreateTypeInfo : public IUnknown {
 public:
  STDMETHOD(SetGuid)(REFGUID guid) PURE;
  STDMETHOD(SetTypeFlags)(UINT uTypeFlags) PURE;
  STDMETHOD(SetDocString)(LPOLESTR pStrDoc) PURE;
  STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;
  STDMETHOD(SetVersion)(WORD wMajorVerNum, WORD wMinorVerNum) PURE;
  STDMETHOD(AddRefTypeInfo)(ITypeInfo* pTInfo, HREFTYPE* phRefType) PURE;
  STDMETHOD(AddFuncDesc)(UINT index, FUNCDESC* pFuncDesc) PURE;
  STDMETHOD(AddImplType)(UINT index, HREFTYPE hRefType) PURE;
  STDMETHOD(SetImplTypeFlags)(UINT index, INT implTypeFlags) PURE;
  STDMETHOD(SetAlignment)(WORD cbAlignment) PURE;
  STDMETHOD(SetSchema)(LPOLESTR pStrSchema) PURE;
  STDMETHOD(AddVarDesc)(UINT index, VARDESC* pVarDesc) PURE;
  // rgszNames holds the function's name followed by its parameters' names, so cNames is one more
  // than the parameter count.
  STDMETHOD(SetFuncAndParamNames)(UINT index, LPOLESTR* rgszNames, UINT cNames) PURE;
  STDMETHOD(SetVarName)(UINT index, LPOLESTR szName) PURE;
  STDMETHOD(SetTypeDescAlias)(TYPEDESC* pTDescAlias) PURE;
  STDMETHOD(DefineFuncAsDllEntry)(UINT index, LPOLESTR szDllName, LPOLESTR szProcName) PURE;
  STDMETHOD(SetFuncDocString)(UINT index, LPOLESTR szDocString) PURE;
  STDMETHOD(SetVarDocString)(UINT index, LPOLESTR szDocString) PURE;
  STDMETHOD(SetFuncHelpContext)(UINT index, DWORD dwHelpContext) PURE;
  STDMETHOD(SetVarHelpContext)(UINT index, DWORD dwHelpContext) PURE;
  STDMETHOD(SetMops)(UINT index, BSTR bstrMops) PURE;
  STDMETHOD(SetTypeIdldesc)(IDLDESC* pIdlDesc) PURE;
  // Completes a type after its members have been added, assigning vtable offsets and member ids.
  STDMETHOD(LayOut)() PURE;
};
typedef ICreateTypeInfo* LPCREATETYPEINFO;

class ICreateTypeLib : public IUnknown {
 public:
  STDMETHOD(CreateTypeInfo)(LPOLESTR szName, TYPEKIND tkind, ICreateTypeInfo** ppCTInfo) PURE;
  STDMETHOD(SetName)(LPOLESTR szName) PURE;
  STDMETHOD(SetVersion)(WORD wMajorVerNum, WORD wMinorVerNum) PURE;
  STDMETHOD(SetGuid)(REFGUID guid) PURE;
  STDMETHOD(SetDocString)(LPOLESTR szDoc) PURE;
  STDMETHOD(SetHelpFileName)(LPOLESTR szHelpFileName) PURE;
  STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;
  STDMETHOD(SetLcid)(LCID lcid) PURE;
  STDMETHOD(SetLibFlags)(UINT uLibFlags) PURE;
  STDMETHOD(SaveAllChanges)() PURE;
};
typedef ICreateTypeLib* LPCREATETYPELIB;

// Derives from ICreateTypeLib, so its four methods follow SaveAllChanges in the vtable.
class ICreateTypeLib2 : public ICreateTypeLib {
 public:
  STDMETHOD(DeleteTypeInfo)(LPOLESTR szName) PURE;
  STDMETHOD(SetCustData)(REFGUID guid, VARIANT* pVarVal) PURE;
  STDMETHOD(SetHelpStringContext)(ULONG dwHelpStringContext) PURE;
  STDMETHOD(SetHelpStringDll)(LPOLESTR szFileName) PURE;
};
typedef ICreateTypeLib2* LPCREATETYPELIB2;

class IErrorInfo : public IUnknown {
 public:
  STDMETHOD(GetGUID)(GUID* pGUID) PURE;
  STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
  STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
  STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
  STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;
};

// Its fields are set here; the same object is then queried for IErrorInfo and handed to
// SetErrorInfo for the current thread.
class ICreateErrorInfo : public IUnknown {
 public:
  STDMETHOD(SetGUID)(REFGUID rguid) PURE;
  STDMETHOD(SetSource)(LPOLESTR szSource) PURE;
  STDMETHOD(SetDescription)(LPOLESTR szDescription) PURE;
  STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) PURE;
  STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;
};

class ISupportErrorInfo : public IUnknown {
 public:
  // Answers S_OK when the interface named by riid reports failures through the thread's error
  // information.
  STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) PURE;
};

class IEnumVARIANT : public IUnknown {
 public:
  // Copies up to celt items into rgVar and stores the number copied in pCeltFetched; S_FALSE means
  // fewer than celt remained.
  STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) PURE;
  STDMETHOD(Skip)(ULONG celt) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumVARIANT** ppEnum) PURE;
};

class IErrorLog : public IUnknown {
 public:
  // Records one failure against the property named by pszPropName, described by pExcepInfo.
  STDMETHOD(AddError)(LPCOLESTR pszPropName, EXCEPINFO* pExcepInfo) PURE;
};

#include "platform/automation_interface_ids.h"

#include "platform/automation_layout.h"
