#pragma once

// The first step of every put and Add method of a content object: a
// read-only object refuses the change before its argument is even converted.

// Raises core::utils::exception::Exception of E_ZENDRA_CLIENT_READ_ONLY with
// empty details when `readOnly`.
void ThrowIfReadOnly(bool readOnly);
