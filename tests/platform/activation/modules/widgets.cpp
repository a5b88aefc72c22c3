// Widgets.so: keeps the "Widgets" assembly as a private assembly is kept in
// a module (manifest resource 1), and a manifest that depends on it (2).

#include "module_resources.h"

namespace {

constexpr char kAssembly[] =
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "<assemblyIdentity type=\"win32\" name=\"widgets\" version=\"1.0.0.0\"/>"
    "<file name=\"Widgets.so\">"
    "<comClass progid=\"Test.Widget\" clsid=\"{0D0E0F10-1112-1314-1516-171819202122}\" threadingModel=\"Both\"/>"
    "</file>"
    // A dependency back on itself ends.
    "<dependency><dependentAssembly>"
    "<assemblyIdentity type=\"win32\" name=\"Widgets\" version=\"1.0.0.0\"/>"
    "</dependentAssembly></dependency></assembly>";
constexpr char kDependent[] =
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "<dependency><dependentAssembly>"
    "<assemblyIdentity type=\"win32\" name=\"Widgets\" version=\"1.0.0.0\"/>"
    "</dependentAssembly></dependency></assembly>";

const ZPLATFORM_RESOURCE kTable[] = {
    {RT_MANIFEST, MAKEINTRESOURCEW(1), kAssembly, sizeof(kAssembly) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(2), kDependent, sizeof(kDependent) - 1},
};

const ModuleResources registration(kTable);

}  // namespace
