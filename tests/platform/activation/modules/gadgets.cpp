// Gadgets.so: keeps the "Gadgets" assembly only under manifest resource 3,
// and another assembly under 1, so a dependency on "Gadgets" finds nothing.

#include "module_resources.h"

namespace {

constexpr char kOther[] =
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "<assemblyIdentity type=\"win32\" name=\"Sprockets\" version=\"1.0.0.0\"/></assembly>";
constexpr char kGadgets[] =
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "<assemblyIdentity type=\"win32\" name=\"Gadgets\" version=\"1.0.0.0\"/>"
    "<file name=\"Gadgets.so\">"
    "<comClass progid=\"Test.Gadget\" clsid=\"{1D0E0F10-1112-1314-1516-171819202122}\"/>"
    "</file></assembly>";

const ZPLATFORM_RESOURCE kTable[] = {
    {RT_MANIFEST, MAKEINTRESOURCEW(1), kOther, sizeof(kOther) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(3), kGadgets, sizeof(kGadgets) - 1},
};

const ModuleResources registration(kTable);

}  // namespace
