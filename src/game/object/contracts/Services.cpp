#include "object/contracts/Services.h"

#include "core/EngError.h"
#include "core/FormatString.h"

namespace {

Services& installed() {
    static Services s;
    return s;
}

}  // namespace

void reportMissingService(const char* name) {
    // A missing entry is a start-up that forgot the table, not bad data.
    engError(formatString("The service %s was called, but no installed services table provides it", name));
}

void installServices(const Services& table) { installed() = table; }

const Services& services() { return installed(); }
