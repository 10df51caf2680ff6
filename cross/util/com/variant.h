// An owning VARIANT.
#pragma once

#include "cross/util/base/win32.h"

#include <ole2.h>

#include <utility>

#include "cross/util/com/bstr.h"

// Adds no members, so an array of these is an array of VARIANTs.
class Variant : public VARIANT {
 public:
  Variant() : VARIANT{} {}
  explicit Variant(long number) : Variant() {
    vt = VT_I4;
    lVal = number;
  }
  explicit Variant(Bstr text) : Variant() {
    vt = VT_BSTR;
    bstrVal = text.Detach();
  }
  Variant(Variant&& other) noexcept : VARIANT(other.Detach()) {}
  Variant& operator=(Variant other) noexcept {
    std::swap<VARIANT>(*this, other);
    return *this;
  }
  ~Variant() { VariantClear(this); }

  // For an out parameter; releases what was held.
  VARIANT* Put() {
    VariantClear(this);
    return this;
  }
  [[nodiscard]] VARIANT Detach() { return std::exchange<VARIANT>(*this, {}); }
};

constexpr VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
