#pragma once
/// `DataReportMemory`: while it lives on this thread, `logDataError` logs a
/// line only when the memory it was given does not hold that line yet, and
/// then adds it. A file the game reads again unchanged (the player's progress
/// is read anew by every level's template tree) so reports each bad value
/// once rather than once per reading. The memory belongs to the caller, which
/// decides when it is forgotten. Scopes nest; only the innermost one counts.
/// Main thread only in practice; the scope stack is per thread.

#include <set>
#include <string>

class DataReportMemory {
public:
    explicit DataReportMemory(std::set<std::string>& reported);
    ~DataReportMemory();
    DataReportMemory(const DataReportMemory&) = delete;
    DataReportMemory& operator=(const DataReportMemory&) = delete;

    /// False when the innermost scope's memory already holds the line; true
    /// otherwise (the line is then remembered), and always outside every scope.
    static bool firstReport(const std::string& line);

private:
    DataReportMemory* m_outer;
    std::set<std::string>& m_reported;
};
