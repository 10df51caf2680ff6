#include "collect/sources/registry_calls.h"

RegistryCalls& QxRegistryCalls() {
  static RegistryCalls calls;
  return calls;
}
