// libzplatform.so is assembled from the units of this directory; this one
// keeps the library non-empty while it grows.
namespace zplatform {
int anchor = 0;
}
