#pragma once
// Tag descriptors of the ASN.1 library.
#include <cstdint>

namespace asn1 {

inline constexpr uint8_t form_primitive = 0;
inline constexpr uint8_t form_constructed = 1;
inline constexpr uint8_t form_any = 2;

inline constexpr uint8_t class_universal = 0;
inline constexpr uint8_t class_application = 1;
inline constexpr uint8_t class_context = 2;
inline constexpr uint8_t class_private = 3;
inline constexpr uint8_t class_any = 4;

inline constexpr uint64_t number_any = ~uint64_t{0};

// {form, class, number}. The any tag means "not yet known" in a value, "no outer
// tag" as an encoding override and "matches every header" as a decoder's tag.
struct Tag {
    uint8_t form = form_any;
    uint8_t tag_class = class_any;
    uint64_t number = number_any;

    friend constexpr bool operator==(const Tag&, const Tag&) = default;

    constexpr bool is_any() const { return form == form_any && tag_class == class_any && number == number_any; }
    constexpr bool is_constructed() const { return form == form_constructed; }

    // Whether a header read from the input fits this expected tag; any field left
    // "any" matches everything.
    constexpr bool matches(const Tag& header) const {
        return (form == form_any || form == header.form) &&
               (tag_class == class_any || tag_class == header.tag_class) &&
               (number == number_any || number == header.number);
    }
    // Class and number only (the string types accept either form).
    constexpr bool matches_ignoring_form(const Tag& header) const {
        return (tag_class == class_any || tag_class == header.tag_class) &&
               (number == number_any || number == header.number);
    }
};

inline constexpr Tag any_tag{};

constexpr Tag context_tag(uint64_t number, bool constructed) {
    return Tag{constructed ? form_constructed : form_primitive, class_context, number};
}

namespace tags {
inline constexpr Tag boolean{form_primitive, class_universal, 1};
inline constexpr Tag integer{form_primitive, class_universal, 2};
inline constexpr Tag bit_string{form_primitive, class_universal, 3};
inline constexpr Tag octet_string{form_primitive, class_universal, 4};
inline constexpr Tag object_identifier{form_primitive, class_universal, 6};
inline constexpr Tag sequence{form_constructed, class_universal, 16};
inline constexpr Tag set{form_constructed, class_universal, 17};
inline constexpr Tag utc_time{form_primitive, class_universal, 23};
inline constexpr Tag generalized_time{form_primitive, class_universal, 24};
}  // namespace tags

}  // namespace asn1
