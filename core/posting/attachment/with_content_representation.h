#pragma once

// The part of an attachment that renders its content from a model or
// representation the host fills; the attachment regenerates its content
// from it at each conversion.

#include <cstddef>
#include <memory>
#include <vector>

namespace core::zendra::posting::attachment {

class WithContentRepresentationBase {
 public:
  virtual ~WithContentRepresentationBase() = default;
};

template <typename T>
class WithContentRepresentation : public WithContentRepresentationBase {
 public:
  WithContentRepresentation() = default;
  explicit WithContentRepresentation(std::shared_ptr<T> representation) : representation(std::move(representation)) {}

  virtual void Reset() { representation.reset(); }
  // Renders the representation, which is set, into `out`; the attachment's
  // own content is not touched.
  virtual void GenerateContent(std::vector<std::byte>& out) = 0;

  const std::shared_ptr<T>& GetRepresentation() const { return representation; }
  void SetRepresentation(std::shared_ptr<T> value) { representation = std::move(value); }

 private:
  std::shared_ptr<T> representation;
};

}  // namespace core::zendra::posting::attachment
