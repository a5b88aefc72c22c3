#pragma once

// Member bodies that the goods tables and the invoice references repeat, one
// per kind of property. `Class` names the view, `Context` the error context,
// `Model` the expression of the model object, `Name` the property and the
// model's getter and setter (Get##Name, Set##Name). Used only in .cpp files
// that include content_conventions.h, item_enum_names.h and the conversions.

// A text: FromBstr to the model's setter.
#define ZENDRA_CONTENT_TEXT(Class, Context, Model, Name)                                                            \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                                                     \
    return addin::details::RunMember<Class>(Context,                                                                \
                                            [&] { return addin::details::ReturnText(Model->Get##Name(), value); }); \
  }                                                                                                                 \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                                                      \
    return RunContentPut<Class>(Context, readOnly, [&] { Model->Set##Name(FromBstr(value)); });                     \
  }

// A VARIANT over a model text or double: a text to the model's text setter,
// a number of the five number types to its number setter, which writes it
// in the property's form.
#define ZENDRA_CONTENT_NUMBER(Class, Context, Model, Name)                                                  \
  STDMETHODIMP Class::get_##Name(VARIANT* value) {                                                          \
    return addin::details::RunMember<Class>(Context, [&] { return GetAmount(Model->Get##Name(), value); }); \
  }                                                                                                         \
  STDMETHODIMP Class::put_##Name(VARIANT value) {                                                           \
    return RunContentPut<Class>(Context, readOnly, [&] {                                                    \
      PutAmount(                                                                                            \
          value, AmountKind::NumberWithTextInput, [&](double number) { Model->Set##Name(number); },         \
          [&](const std::string& text) { Model->Set##Name(text); });                                        \
    });                                                                                                     \
  }

// A name of the table named like the property (TaxRate or ItemMark:
// TaxRateText, TaxRateFromBstr) over a model code.
#define ZENDRA_CONTENT_ENUM(Class, Context, Model, Name)                                              \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                                       \
    return addin::details::RunMember<Class>(                                                          \
        Context, [&] { return addin::details::ReturnText(Name##Text(Model->Get##Name()), value); });  \
  }                                                                                                   \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                                        \
    return RunContentPut<Class>(Context, readOnly, [&] { Model->Set##Name(Name##FromBstr(value)); }); \
  }

// A date: the DATE as local time (kind 2) to the model's setter.
#define ZENDRA_CONTENT_DATE(Class, Context, Model, Name)                                                        \
  STDMETHODIMP Class::get_##Name(DATE* value) {                                                                 \
    return addin::details::RunMember<Class>(                                                                    \
        Context, [&] { return addin::details::ReturnValue(ToVariantTime(Model->Get##Name()), value); });        \
  }                                                                                                             \
  STDMETHODIMP Class::put_##Name(DATE value) {                                                                  \
    return RunContentPut<Class>(Context, readOnly, [&] { Model->Set##Name(core::utils::DateTime(value, 2)); }); \
  }
