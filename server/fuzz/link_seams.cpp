// The one function the patient record's storing code takes from the sign-in service, whose
// sources the JSON reader target does not build: reading a body never stores, so it is never
// called here.
#include <cstdlib>
#include <string>

#include "auth/service.h"

namespace tulpor::auth {

std::string iso_now() {
  std::abort();
}

}  // namespace tulpor::auth
