#pragma once

#include <exception>

// Raised when the user answered "no" to a question asked in the middle of an
// operation: the operation stops where it is, and there is nothing to report.
class UserCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled by the user"; }
};
