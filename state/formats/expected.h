// SPDX-License-Identifier: GPL-3.0-or-later
// A value, or what kept a step from giving one: the one shape of a result in every layer. The
// formats give a Refused (refusal.h), the steps above them a Problem (problem.h).
#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace duskvale {

// The value of a step that gives nothing but whether it was done.
struct Done {};

template <class T, class E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : value_(std::in_place_index<0>, std::move(value)) {}
    Expected(E problem) : value_(std::in_place_index<1>, std::move(problem)) {}

    bool ok() const { return value_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& operator*() { return std::get<0>(value_); }
    const T& operator*() const { return std::get<0>(value_); }
    T* operator->() { return &std::get<0>(value_); }
    const T* operator->() const { return &std::get<0>(value_); }
    const E& problem() const { return std::get<1>(value_); }
    // The problem's account, empty where there is a value: for a test's or a log's words.
    QString account() const { return ok() ? QString() : problem().account; }

private:
    std::variant<T, E> value_;
};

}  // namespace duskvale
