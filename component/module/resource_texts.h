#pragma once

// The texts of the component's resources, for both builds: the resource
// table compiled into the Linux library (resources.cpp) and the Windows
// resource script (component.rc), which reads this header through the
// resource compiler's preprocessor. Hence macros of plain literals: each
// quote inside a text is "\x22" ending its literal (a hex escape would
// swallow the hex digits after it), and no text relies on a NUL of its own.

#include "component/module/guids.h"

#define ZENDRA_Q "\x22"

// --- Registry scripts ---

#define ZENDRA_APPID_SCRIPT_TEXT \
  "HKCR\r\n"                     \
  "{\r\n"                        \
  "}\r\n"

// The script of one class, for ProgID P and class id C (texts without braces).
#define ZENDRA_CLASS_SCRIPT_TEXT(P, C)              \
  "HKCR\r\n"                                        \
  "{\r\n"                                           \
  "\t" P ".1 = s '" P " Class'\r\n"                 \
  "\t{\r\n"                                         \
  "\t\tCLSID = s '{" C "}'\r\n"                     \
  "\t}\r\n"                                         \
  "\t" P " = s '" P " Class'\r\n"                   \
  "\t{\r\n"                                         \
  "\t\tCurVer = s '" P ".1'\r\n"                    \
  "\t}\r\n"                                         \
  "\tNoRemove CLSID\r\n"                            \
  "\t{\r\n"                                         \
  "\t\tForceRemove {" C "} = s '" P " Class'\r\n"   \
  "\t\t{\r\n"                                       \
  "\t\t\tProgID = s '" P ".1'\r\n"                  \
  "\t\t\tVersionIndependentProgID = s '" P "'\r\n"  \
  "\t\t\tForceRemove Programmable\r\n"              \
  "\t\t\tInprocServer32 = s '%MODULE%'\r\n"         \
  "\t\t\t{\r\n"                                     \
  "\t\t\t\tval ThreadingModel = s 'Both'\r\n"       \
  "\t\t\t}\r\n"                                     \
  "\t\t\tTypeLib = s '{" ZENDRA_LIBID_TEXT "}'\r\n" \
  "\t\t\tVersion = s '1.0'\r\n"                     \
  "\t\t}\r\n"                                       \
  "\t}\r\n"                                         \
  "}\r\n"

#define ZENDRA_ADDIN_SCRIPT_TEXT ZENDRA_CLASS_SCRIPT_TEXT("AddIn.ZendraInvoiceAPI", ZENDRA_CLSID_ADDIN_TEXT)
#define ZENDRA_ROOT_OBJECT_SCRIPT_TEXT ZENDRA_CLASS_SCRIPT_TEXT("Zendra.Api.InvoiceApi", ZENDRA_CLSID_ROOT_TEXT)
#define ZENDRA_REFLECTOR_SCRIPT_TEXT ZENDRA_CLASS_SCRIPT_TEXT("AddIn.Zendra.Reflector", ZENDRA_CLSID_REFLECTOR_TEXT)
#define ZENDRA_DEBUG_TOOL_CREATOR_SCRIPT_TEXT \
  ZENDRA_CLASS_SCRIPT_TEXT("AddIn.Zendra.DebugToolCreator", ZENDRA_CLSID_DEBUG_TOOL_CREATOR_TEXT)

// --- Manifests ---

#define ZENDRA_XML_DECLARATION                                                                       \
  "<?xml version=" ZENDRA_Q "1.0" ZENDRA_Q " encoding=" ZENDRA_Q "UTF-8" ZENDRA_Q " standalone=" ZENDRA_Q \
  "yes" ZENDRA_Q "?>\r\n"

#define ZENDRA_ASSEMBLY_OPEN                                                                              \
  "<assembly xmlns=" ZENDRA_Q "urn:schemas-microsoft-com:asm.v1" ZENDRA_Q " manifestVersion=" ZENDRA_Q \
  "1.0" ZENDRA_Q ">\r\n"

#define ZENDRA_ASSEMBLY_IDENTITY                                                                     \
  "<assemblyIdentity type=" ZENDRA_Q "win32" ZENDRA_Q " name=" ZENDRA_Q "AddInZendraAPI" ZENDRA_Q \
  " version=" ZENDRA_Q "1.0.0.0" ZENDRA_Q "/>\r\n"

#define ZENDRA_COM_CLASS_TEXT(P, D, C)                                                                      \
  "    <comClass progid=" ZENDRA_Q P ZENDRA_Q " description=" ZENDRA_Q D ZENDRA_Q " clsid=" ZENDRA_Q "{" C \
  "}" ZENDRA_Q " tlbid=" ZENDRA_Q "{" ZENDRA_LIBID_TEXT "}" ZENDRA_Q " threadingModel=" ZENDRA_Q           \
  "Both" ZENDRA_Q "/>\r\n"

// The component's own assembly; FILE is the library's file name.
#define ZENDRA_ASSEMBLY_MANIFEST_TEXT(FILE)                                                                   \
  ZENDRA_XML_DECLARATION                                                                                      \
  ZENDRA_ASSEMBLY_OPEN                                                                                        \
  "  " ZENDRA_ASSEMBLY_IDENTITY                                                                               \
  "  <file name=" ZENDRA_Q FILE ZENDRA_Q ">\r\n"                                                              \
  ZENDRA_COM_CLASS_TEXT("Zendra.Api.InvoiceApi", "AddIn Zendra Api RootObject", ZENDRA_CLSID_ROOT_TEXT)       \
  ZENDRA_COM_CLASS_TEXT("AddIn.Zendra.Reflector", "AddIn Zendra Reflector", ZENDRA_CLSID_REFLECTOR_TEXT)      \
  ZENDRA_COM_CLASS_TEXT("AddIn.Zendra.DebugToolCreator", "AddIn Zendra DebugToolCreator",                    \
                        ZENDRA_CLSID_DEBUG_TOOL_CREATOR_TEXT)                                                 \
  "    <typelib tlbid=" ZENDRA_Q "{" ZENDRA_LIBID_TEXT "}" ZENDRA_Q " version=" ZENDRA_Q "1.0" ZENDRA_Q         \
  " helpdir=" ZENDRA_Q ZENDRA_Q "/>\r\n"                                                                      \
  "  </file>\r\n"                                                                                             \
  "</assembly>\r\n"

// The dependency on that assembly: the source of the add-in's activation context.
#define ZENDRA_ACTIVATION_MANIFEST_TEXT \
  ZENDRA_XML_DECLARATION                \
  ZENDRA_ASSEMBLY_OPEN                  \
  "  <dependency>\r\n"                  \
  "    <dependentAssembly>\r\n"         \
  "      " ZENDRA_ASSEMBLY_IDENTITY     \
  "    </dependentAssembly>\r\n"        \
  "  </dependency>\r\n"                 \
  "</assembly>\r\n"

// --- String table and version ---

#define ZENDRA_NAME_STRING_TEXT "ZendraInvoiceApi"

#define ZENDRA_VERSION_MAJOR 5
#define ZENDRA_VERSION_MINOR 52
#define ZENDRA_VERSION_BUILD 4
#define ZENDRA_VERSION_REVISION 991
#define ZENDRA_VERSION_TEXT "5.52.4.991"
// UTF-8: the resource script is read as code page 65001.
#define ZENDRA_FILE_DESCRIPTION_TEXT "Внешняя компонента для 1С"
// Russian, Unicode (UTF-16) strings.
#define ZENDRA_VERSION_LANGUAGE 0x0419
#define ZENDRA_VERSION_CODE_PAGE 0x04B0
#define ZENDRA_VERSION_BLOCK_TEXT "041904b0"
