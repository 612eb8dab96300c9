#pragma once
/// `PropertyRule`: a condition that a component property's new value must
/// meet, declared with the property so that each rule is written once:
///     property("airAccel", &CoSurfaceWalker::m_airAccel, kNonNegative);
/// A value the rule refuses is logged on channel "error" as
/// "<class>'s <property> <value> <refusal>: it stays <kept value>", after the
/// template being loaded (file and line) when there is one, and the kept
/// value stays. Rules hold no state; any thread.

#include "core/Matrix.h"

#include <string>

class PropertyRule {
public:
    constexpr PropertyRule(bool (*accepts)(float), const char* refusal) : m_accepts(accepts), m_refusal(refusal) {}

    bool accepts(float v) const { return m_accepts(v); }
    /// A vector or matrix passes when every element does.
    template <int R, int C>
    bool accepts(const Matrix<float, R, C>& v) const {
        for (int i = 0; i < R * C; ++i)
            if (!m_accepts(v[i])) return false;
        return true;
    }
    /// What a refused value is, to follow the value in a report: "is negative".
    const char* refusal() const { return m_refusal; }

private:
    bool (*m_accepts)(float);
    const char* m_refusal;
};

bool isNonNegative(float v);  ///< v >= 0; not-a-number fails
bool isPositive(float v);     ///< v > 0; not-a-number fails
bool isFinite(float v);       ///< neither infinite nor not-a-number

/// At least 0: bounds, times and speeds that have no meaning below 0.
inline constexpr PropertyRule kNonNegative(&isNonNegative, "is negative");
/// Above 0: for what is divided by.
inline constexpr PropertyRule kPositive(&isPositive, "is not above 0");
/// No infinity or not-a-number, which would poison the physics downstream.
inline constexpr PropertyRule kFinite(&isFinite, "is not a finite value");

/// A value as it appears in reports: "%g", vectors and matrices as "(a, b, ...)".
std::string describeValue(float v);
template <int R, int C>
std::string describeValue(const Matrix<float, R, C>& v) {
    std::string text = "(";
    for (int i = 0; i < R * C; ++i) text += (i ? ", " : "") + describeValue(v[i]);
    return text + ")";
}

/// Reports a refused value (see above).
void reportRefused(const std::string& owner, const std::string& property, const std::string& value,
                   const PropertyRule& rule, const std::string& kept);

/// Stores value into kept when the rule accepts it; otherwise reports it as
/// owner's property and leaves kept as it was. Returns whether it was stored.
template <class T>
bool setChecked(T& kept, const T& value, const PropertyRule& rule, const std::string& owner,
                const std::string& property) {
    if (!rule.accepts(value)) {
        reportRefused(owner, property, describeValue(value), rule, describeValue(kept));
        return false;
    }
    kept = value;
    return true;
}
