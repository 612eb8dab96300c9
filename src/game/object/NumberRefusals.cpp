/*
 * Links a thread's open scopes through m_outer, so they must close innermost first.
 */
#include "object/NumberRefusals.h"

namespace {
thread_local NumberRefusals* t_innermost = nullptr;
}  // namespace

NumberRefusals::NumberRefusals() : m_outer(t_innermost) { t_innermost = this; }

NumberRefusals::~NumberRefusals() { t_innermost = m_outer; }

void NumberRefusals::note() {
    if (t_innermost) ++t_innermost->m_count;
}
