// Activation contexts from manifest resources, and each thread's stack of
// activated contexts.

#include "activation_context.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <pugixml.hpp>
#include <set>
#include <string_view>
#include <unordered_set>

#include "../system/utf16.h"
#include "platform/actctx.h"
#include "platform/libloaderapi.h"
#include "platform/objbase.h"
#include "platform/resources.h"

namespace zplatform::activation {
namespace {

struct Context {
  std::atomic<LONG> references{1};
  std::shared_ptr<const ContextData> data;
};

std::mutex live_mutex;
std::unordered_set<Context*>& Live() {
  static auto* live = new std::unordered_set<Context*>();  // contexts may outlive static destruction
  return *live;
}

bool IsLive(Context* context) {
  std::lock_guard lock(live_mutex);
  return Live().count(context) != 0;
}

void AddRef(Context* context) { context->references.fetch_add(1, std::memory_order_relaxed); }

void Release(Context* context) {
  if (context->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  {
    std::lock_guard lock(live_mutex);
    Live().erase(context);
  }
  delete context;
}

// The calling thread's activations, the most recent last. A thread that ends
// with activations left gives their references back; after that (the
// destructors of a program's statics run after those of its main thread) the
// thread has no stack and no current context.
struct Frame {
  Context* context;  // null: the empty context
  ULONG_PTR cookie;
};

struct Stack {
  std::vector<Frame> frames;
};

thread_local Stack* thread_stack = nullptr;
thread_local bool thread_stack_gone = false;

struct StackOwner {
  ~StackOwner() {
    if (thread_stack != nullptr) {
      for (const Frame& frame : thread_stack->frames)
        if (frame.context != nullptr) Release(frame.context);
      delete thread_stack;
      thread_stack = nullptr;
    }
    thread_stack_gone = true;
  }
};
thread_local StackOwner stack_owner;

// The calling thread's stack; made on demand unless `create` is false.
Stack* ThreadStack(bool create) {
  if (thread_stack_gone) return nullptr;
  if (thread_stack == nullptr && create) {
    (void)&stack_owner;  // registers the thread's clean-up
    thread_stack = new Stack();
  }
  return thread_stack;
}

Context* CurrentContext() {
  Stack* stack = ThreadStack(false);
  return stack == nullptr || stack->frames.empty() ? nullptr : stack->frames.back().context;
}

std::atomic<ULONG_PTR> next_cookie{1};

// --- Manifests ---

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

template <typename F>
void ForEachChild(const pugi::xml_node& parent, std::string_view name, F&& f) {
  for (pugi::xml_node child : parent.children())
    if (child.type() == pugi::node_element && LocalName(child) == name) f(child);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child : parent.children())
    if (child.type() == pugi::node_element && LocalName(child) == name) return child;
  return {};
}

struct Identity {
  std::string name, version, type;

  bool Matches(const Identity& other) const {
    return SameText(name, other.name) && version == other.version && SameText(type, other.type);
  }

  // What tells assemblies apart once taken in.
  std::string Key() const {
    std::string key = name + "/" + version;
    for (auto& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
  }
};

Identity IdentityOf(const pugi::xml_node& identity) {
  return Identity{identity.attribute("name").value(), identity.attribute("version").value(),
                  identity.attribute("type").value()};
}

struct Manifest {
  pugi::xml_document document;
  pugi::xml_node assembly;
};

// Parses a manifest's bytes; false when they are not an assembly manifest.
bool Parse(const void* data, std::size_t size, Manifest& manifest) {
  if (!manifest.document.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) return false;
  manifest.assembly = manifest.document.document_element();
  return LocalName(manifest.assembly) == "assembly";
}

// A module's file on this system: the name and this suffix, where the
// platform's is ".dll".
constexpr char kModuleSuffix[] = ".so";

// An assembly name that stays a file name in the directory. "$" is refused
// too: the loader would read $ORIGIN, $LIB or $PLATFORM in it as a path.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\$") == std::string_view::npos;
}

// The module of a file, held while its resources are read. A module loaded
// already (by any path to the same file; usually the activating module
// itself) is only referenced, which runs none of its code. Another file has
// to be loaded, since a module's own initialisers register its resources; it
// is unloaded when the reading ends. Only a regular file, or a link to one,
// is tried, and that is known before the loader sees the path: it opens the
// file even to look for a loaded module, and opening a FIFO waits for a
// writer while it holds the loader's lock.
class ModuleFile {
 public:
  explicit ModuleFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    handle_ = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle_ == nullptr) handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~ModuleFile() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  HMODULE handle() const { return static_cast<HMODULE>(handle_); }

 private:
  void* handle_ = nullptr;
};

struct Builder {
  std::string directory;
  std::set<std::string> visited;  // identities already taken in, lower-cased "name/version"
  ContextData data;

  DWORD Add(const pugi::xml_node& assembly) {
    ForEachChild(assembly, "file", [&](const pugi::xml_node& file) {
      const std::string path = directory + "/" + file.attribute("name").value();
      ForEachChild(file, "comClass", [&](const pugi::xml_node& com_class) {
        ComClass entry;
        const std::u16string clsid = ToUtf16(com_class.attribute("clsid").value());
        if (FAILED(CLSIDFromString(clsid.c_str(), &entry.clsid))) return;
        entry.prog_id = ToUtf16(com_class.attribute("progid").value());
        entry.path = path;
        data.classes.push_back(std::move(entry));
      });
    });
    DWORD status = ERROR_SUCCESS;
    ForEachChild(assembly, "dependency", [&](const pugi::xml_node& dependency) {
      ForEachChild(dependency, "dependentAssembly", [&](const pugi::xml_node& dependent) {
        if (status == ERROR_SUCCESS) status = Resolve(IdentityOf(Child(dependent, "assemblyIdentity")));
      });
    });
    return status;
  }

  // Finds the assembly where the system looks for a private assembly kept in
  // a module, and takes it in once: the module named after the assembly in
  // the directory, and in it the manifest resource 1 with that identity.
  DWORD Resolve(const Identity& wanted) {
    if (!visited.insert(wanted.Key()).second) return ERROR_SUCCESS;
    if (!IsPlainName(wanted.name)) return ERROR_SXS_CANT_GEN_ACTCTX;
    const ModuleFile file(directory + "/" + wanted.name + kModuleSuffix);
    if (file.handle() == nullptr) return ERROR_SXS_CANT_GEN_ACTCTX;
    HRSRC resource = FindResourceW(file.handle(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (resource == nullptr) return ERROR_SXS_CANT_GEN_ACTCTX;
    Manifest manifest;
    if (!Parse(LockResource(LoadResource(file.handle(), resource)), SizeofResource(file.handle(), resource), manifest))
      return ERROR_SXS_CANT_GEN_ACTCTX;
    const pugi::xml_node identity = Child(manifest.assembly, "assemblyIdentity");
    if (!identity || !IdentityOf(identity).Matches(wanted)) return ERROR_SXS_CANT_GEN_ACTCTX;
    return Add(manifest.assembly);
  }
};

std::string DirectoryOf(HMODULE module) {
  std::u16string path(4096, u'\0');
  const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  std::string utf8 = ToUtf8(path);
  const auto slash = utf8.rfind('/');
  return slash == std::string::npos ? std::string(".") : utf8.substr(0, slash);
}

bool HasField(const ACTCTXW* context, std::size_t end) { return context->cbSize >= end; }

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::shared_ptr<const ContextData> CurrentContextData() {
  Context* context = CurrentContext();
  return context == nullptr ? nullptr : context->data;
}

}  // namespace zplatform::activation

using namespace zplatform::activation;

ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx) {
  constexpr DWORD kSupported =
      ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID;
  if (pActCtx == nullptr || !HasField(pActCtx, offsetof(ACTCTXW, lpSource) + sizeof(LPCWSTR)))
    return Fail(ERROR_INVALID_PARAMETER);
  const DWORD flags = pActCtx->dwFlags;
  if ((flags & ~kSupported) != 0 || (flags & ACTCTX_FLAG_HMODULE_VALID) == 0) return Fail(ERROR_NOT_SUPPORTED);
  if (!HasField(pActCtx, offsetof(ACTCTXW, hModule) + sizeof(HMODULE))) return Fail(ERROR_INVALID_PARAMETER);
  try {
    Builder builder;
    if ((flags & ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID) != 0) {
      if (pActCtx->lpAssemblyDirectory == nullptr) return Fail(ERROR_INVALID_PARAMETER);
      builder.directory = zplatform::ToUtf8(pActCtx->lpAssemblyDirectory);
      // Not the current directory, nor the root that "/" + name would make.
      if (builder.directory.empty()) return Fail(ERROR_SXS_CANT_GEN_ACTCTX);
    } else {
      builder.directory = DirectoryOf(pActCtx->hModule);
      if (builder.directory.empty()) return Fail(ERROR_MOD_NOT_FOUND);
    }
    const LPCWSTR name = (flags & ACTCTX_FLAG_RESOURCE_NAME_VALID) != 0 ? pActCtx->lpResourceName : MAKEINTRESOURCEW(1);
    HRSRC resource = FindResourceW(pActCtx->hModule, name, RT_MANIFEST);
    if (resource == nullptr) return INVALID_HANDLE_VALUE;  // FindResourceW set the error
    Manifest manifest;
    if (!Parse(LockResource(LoadResource(pActCtx->hModule, resource)), SizeofResource(pActCtx->hModule, resource),
               manifest))
      return Fail(ERROR_SXS_MANIFEST_PARSE_ERROR);
    // The manifest's own identity counts as taken in, so a dependency on itself ends.
    if (const pugi::xml_node identity = Child(manifest.assembly, "assemblyIdentity"))
      builder.visited.insert(IdentityOf(identity).Key());
    if (const DWORD status = builder.Add(manifest.assembly); status != ERROR_SUCCESS) return Fail(status);
    auto* context = new Context();
    context->data = std::make_shared<const ContextData>(std::move(builder.data));
    std::lock_guard lock(live_mutex);
    Live().insert(context);
    return context;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI AddRefActCtx(HANDLE hActCtx) {
  auto* context = static_cast<Context*>(hActCtx);
  if (context != nullptr && IsLive(context)) AddRef(context);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI ReleaseActCtx(HANDLE hActCtx) {
  auto* context = static_cast<Context*>(hActCtx);
  if (context != nullptr && IsLive(context)) Release(context);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
  auto* context = static_cast<Context*>(hActCtx);
  if (lpCookie == nullptr || hActCtx == INVALID_HANDLE_VALUE || (context != nullptr && !IsLive(context))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    Stack* stack = ThreadStack(true);
    if (stack == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const ULONG_PTR cookie = next_cookie.fetch_add(1, std::memory_order_relaxed);
    stack->frames.push_back(Frame{context, cookie});
    if (context != nullptr) AddRef(context);
    *lpCookie = cookie;
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie) {
  Stack* stack = ThreadStack(false);
  if (stack == nullptr) {
    SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  auto& frames = stack->frames;
  std::size_t index = frames.size();
  while (index > 0 && frames[index - 1].cookie != ulCookie) --index;
  if (index == 0) {
    SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  if (index != frames.size() && (dwFlags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION) == 0) {
    SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
    return FALSE;
  }
  while (frames.size() >= index) {
    Context* context = frames.back().context;
    frames.pop_back();
    if (context != nullptr) Release(context);
  }
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetCurrentActCtx(HANDLE* lphActCtx) {
  if (lphActCtx == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Context* context = CurrentContext();
  if (context != nullptr) AddRef(context);
  *lphActCtx = context;
  return TRUE;
}
