#pragma once
// Installs a services table for the life of the scope, then puts back the one
// installed before: the whole table, or the installed one with one service
// replaced (a test's stand-in, or a game entry point the test mains leave out).

#include "object/contracts/Services.h"

#include <functional>
#include <utility>

class ScopedServices {
public:
    explicit ScopedServices(const Services& table) : m_previous(services()) { installServices(table); }
    template <class Signature, class Function>
    ScopedServices(Service<Signature> Services::*service, Function function) : m_previous(services()) {
        Services table = m_previous;
        table.*service = std::function<Signature>(std::move(function));
        installServices(table);
    }
    ~ScopedServices() { installServices(m_previous); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services m_previous;
};
