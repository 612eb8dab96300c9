/*
 * Links a thread's live scopes into a stack, from the innermost outward.
 */
#include "object/DataReportMemory.h"

namespace {
thread_local DataReportMemory* t_innermostMemory = nullptr;
}  // namespace

DataReportMemory::DataReportMemory(std::set<std::string>& reported) : m_outer(t_innermostMemory), m_reported(reported) {
    t_innermostMemory = this;
}

// Scopes must end in reverse order, or this could bring back one already destroyed.
DataReportMemory::~DataReportMemory() { t_innermostMemory = m_outer; }

bool DataReportMemory::firstReport(const std::string& line) {
    return !t_innermostMemory || t_innermostMemory->m_reported.insert(line).second;
}
