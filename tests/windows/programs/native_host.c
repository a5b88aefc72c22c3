/* A host's native path on Windows, in C as an MSVC-built host lays the
   objects out: loads the DLL, lists its classes, makes the native object,
   calls its members through the three interface tables (each with the one-
   slot deleting destructor first), and destroys it. Between Init and Done
   it creates the root object by ProgID, as the host's code then does, and
   calls it by name. Argument: the DLL's path. Prints "name=value" lines,
   then END. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

typedef unsigned short WCHAR_T;

typedef struct {
  void* (*DeletingDestructor)(void* self, unsigned flags);
  _Bool (*Init)(void* self, void* disp);
  _Bool (*setMemManager)(void* self, void* mem);
  long (*GetInfo)(void* self);
  void (*Done)(void* self);
} InitDoneTable;

typedef struct {
  void* (*DeletingDestructor)(void* self, unsigned flags);
  _Bool (*RegisterExtensionAs)(void* self, WCHAR_T** name);
  long (*GetNProps)(void* self);
  long (*FindProp)(void* self, const WCHAR_T* name);
  const WCHAR_T* (*GetPropName)(void* self, long number, long alias);
  _Bool (*GetPropVal)(void* self, long number, void* value);
  _Bool (*SetPropVal)(void* self, long number, void* value);
  _Bool (*IsPropReadable)(void* self, long number);
  _Bool (*IsPropWritable)(void* self, long number);
  long (*GetNMethods)(void* self);
  long (*FindMethod)(void* self, const WCHAR_T* name);
  const WCHAR_T* (*GetMethodName)(void* self, long number, long alias);
  long (*GetNParams)(void* self, long number);
  _Bool (*GetParamDefValue)(void* self, long method, long parameter, void* value);
  _Bool (*HasRetVal)(void* self, long number);
  _Bool (*CallAsProc)(void* self, long number, void* parameters, long count);
  _Bool (*CallAsFunc)(void* self, long number, void* result, void* parameters, long count);
} LanguageExtenderTable;

typedef struct {
  void* (*DeletingDestructor)(void* self, unsigned flags);
  void (*SetLocale)(void* self, const WCHAR_T* locale);
} LocaleTable;

/* The object as the three interface pointers at its start. */
typedef struct {
  const InitDoneTable* init_done;
  const LanguageExtenderTable* extender;
  const LocaleTable* locale;
} Component;

/* The host's memory manager. */
typedef struct MemoryManager MemoryManager;
typedef struct {
  void* (*DeletingDestructor)(MemoryManager* self, unsigned flags);
  _Bool (*AllocMemory)(MemoryManager* self, void** memory, unsigned long bytes);
  void (*FreeMemory)(MemoryManager* self, void** memory);
} MemoryManagerTable;
struct MemoryManager {
  const MemoryManagerTable* table;
  unsigned long last_request;
};

static void* ManagerDestructor(MemoryManager* self, unsigned flags) {
  (void)flags;
  return self;
}
static _Bool Alloc(MemoryManager* self, void** memory, unsigned long bytes) {
  self->last_request = bytes;
  *memory = malloc(bytes);
  return *memory != NULL;
}
static void Free(MemoryManager* self, void** memory) {
  (void)self;
  free(*memory);
  *memory = NULL;
}
static const MemoryManagerTable kManagerTable = {ManagerDestructor, Alloc, Free};

static void PrintUnits(const WCHAR_T* text) {
  for (; *text; ++text) putchar(*text < 128 ? (char)*text : '?');
}

static void PrintText(const char* name, const WCHAR_T* text) {
  printf("%s=", name);
  if (text == NULL) {
    printf("(null)\n");
    return;
  }
  PrintUnits(text);
  putchar('\n');
}

static const OLECHAR kRootProgId[] = L"Zendra.Api.InvoiceApi";

/* Calls a method without arguments late-bound, by name, and prints
   "name=" and its text result, or the failing HRESULT. */
static void PrintCall(IDispatch* object, const OLECHAR* name) {
  PrintUnits((const WCHAR_T*)name);
  putchar('=');
  LPOLESTR names[1] = {(LPOLESTR)name};
  DISPID id = 0;
  HRESULT hr = object->lpVtbl->GetIDsOfNames(object, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  DISPPARAMS none = {NULL, NULL, 0, 0};
  VARIANT result;
  VariantInit(&result);
  if (SUCCEEDED(hr))
    hr =
        object->lpVtbl->Invoke(object, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, NULL, NULL);
  if (SUCCEEDED(hr) && V_VT(&result) == VT_BSTR)
    PrintUnits((const WCHAR_T*)V_BSTR(&result));
  else
    printf("%08lX", (unsigned long)hr);
  putchar('\n');
  VariantClear(&result);
}

typedef const WCHAR_T* (*GetClassNamesFn)(void);
typedef long (*GetClassObjectFn)(const WCHAR_T*, Component**);
typedef long (*DestroyObjectFn)(Component**);
typedef long (*SetPlatformCapabilitiesFn)(long);

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HMODULE dll = LoadLibraryA(argv[1]);
  printf("Loaded=%d\n", dll != NULL);
  if (dll == NULL) return 1;
  GetClassNamesFn get_class_names = (GetClassNamesFn)(void*)GetProcAddress(dll, "GetClassNames");
  GetClassObjectFn get_class_object = (GetClassObjectFn)(void*)GetProcAddress(dll, "GetClassObject");
  DestroyObjectFn destroy_object = (DestroyObjectFn)(void*)GetProcAddress(dll, "DestroyObject");
  SetPlatformCapabilitiesFn capabilities =
      (SetPlatformCapabilitiesFn)(void*)GetProcAddress(dll, "SetPlatformCapabilities");
  printf("Exports=%d\n", get_class_names && get_class_object && destroy_object && capabilities);
  if (!(get_class_names && get_class_object && destroy_object && capabilities)) return 1;

  const WCHAR_T* names = get_class_names();
  PrintText("ClassNames", names);
  printf("SetPlatformCapabilities=%ld\n", capabilities(3));

  Component* object = NULL;
  printf("GetClassObject=%s\n", get_class_object(names, &object) != 0 ? "non-zero" : "0");
  if (object == NULL) return 1;
  Component* kept = object;
  printf("GetClassObjectAgain=%ld\n", get_class_object(names, &kept));

  void* init_done = object;
  void* extender = (char*)object + sizeof(void*);
  void* locale = (char*)object + 2 * sizeof(void*);
  printf("GetInfo=%ld\n", object->init_done->GetInfo(init_done));

  WCHAR_T* extension = (WCHAR_T*)1;
  printf("RegisterWithoutManager=%d\n", object->extender->RegisterExtensionAs(extender, &extension));
  printf("NameWithoutManager=%s\n", extension == NULL ? "null" : "set");
  MemoryManager manager = {&kManagerTable, 0};
  printf("setMemManager=%d\n", object->init_done->setMemManager(init_done, &manager));
  printf("RegisterExtensionAs=%d\n", object->extender->RegisterExtensionAs(extender, &extension));
  PrintText("Extension", extension);
  printf("Allocated=%lu\n", manager.last_request);
  manager.table->FreeMemory(&manager, (void**)&extension);

  printf("GetNProps=%ld\n", object->extender->GetNProps(extender));
  printf("FindProp=%ld\n", object->extender->FindProp(extender, names));
  PrintText("GetPropName", object->extender->GetPropName(extender, 0, 0));
  printf("GetNMethods=%ld\n", object->extender->GetNMethods(extender));
  printf("FindMethod=%ld\n", object->extender->FindMethod(extender, names));
  printf("GetNParams=%ld\n", object->extender->GetNParams(extender, 0));
  printf("HasRetVal=%d\n", object->extender->HasRetVal(extender, 0));
  printf("CallAsProc=%d\n", object->extender->CallAsProc(extender, 0, NULL, 0));
  printf("CallAsFunc=%d\n", object->extender->CallAsFunc(extender, 0, NULL, NULL, 0));
  static const WCHAR_T kLocale[] = {'r', 'u', '_', 'R', 'U', 0};
  object->locale->SetLocale(locale, kLocale);

  /* Nothing is registered: the root object's ProgID resolves only while
     the context that Init activates is active on this thread. */
  printf("CoInitialize=%08lX\n", (unsigned long)CoInitialize(NULL));
  CLSID clsid;
  printf("ProgIDBeforeInit=%08lX\n", (unsigned long)CLSIDFromProgID(kRootProgId, &clsid));
  printf("Init=%d\n", object->init_done->Init(init_done, NULL));
  HRESULT hr = CLSIDFromProgID(kRootProgId, &clsid);
  printf("ProgID=%08lX\n", (unsigned long)hr);
  IDispatch* root = NULL;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&root);
  printf("Created=%08lX\n", (unsigned long)hr);
  if (root != NULL) {
    PrintCall(root, L"GetVersion");
    root->lpVtbl->Release(root);
  }
  object->init_done->Done(init_done);
  printf("ProgIDAfterDone=%08lX\n", (unsigned long)CLSIDFromProgID(kRootProgId, &clsid));
  CoUninitialize();

  printf("DestroyObject=%ld\n", destroy_object(&object));
  printf("Destroyed=%s\n", object == NULL ? "null" : "set");
  printf("END\n");
  return 0;
}
