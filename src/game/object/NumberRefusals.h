#pragma once
/// `NumberRefusals`: counts the numbers from data that the value readers
/// refused because they are not finite ("inf", "nan", or beyond float range),
/// while it lives, on this thread. Scopes nest; only the innermost one counts.
///
/// A value's codec answers only "read" or "malformed"; a reader of a whole
/// value (a template property, a table row, a setting) opens a scope around
/// the reading to tell the two failures apart: a malformed value takes its
/// fallback, but a value holding a non-finite number keeps its default, since
/// no property of the data gives infinity a meaning. Main thread only in
/// practice; the scope stack is per thread.

class NumberRefusals {
public:
    NumberRefusals();
    ~NumberRefusals();
    NumberRefusals(const NumberRefusals&) = delete;
    NumberRefusals& operator=(const NumberRefusals&) = delete;

    /// Non-finite numbers refused since this scope opened (none while an
    /// inner scope was open).
    int count() const { return m_count; }

    /// Called by the number readers for each non-finite number they refuse;
    /// nothing happens outside every scope.
    static void note();

private:
    NumberRefusals* m_outer;
    int m_count = 0;
};
