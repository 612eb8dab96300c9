/*
 * Builds the exception's text and the engine report from the same path, so both name what was
 * asked for.
 */
#include "TemplNotFoundException.h"

#include "core/EngError.h"
#include "core/FormatString.h"

TemplNotFoundException::TemplNotFoundException(const std::string& path)
    : std::runtime_error("Template directory not found in path " + path), m_path(path) {}

void reportTemplNotFound(const TemplNotFoundException& e) {
    engError(formatString("Template directory not found in path %s", e.m_path));
}
