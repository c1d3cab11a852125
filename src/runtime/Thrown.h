#pragma once
// Anything may be thrown: an error object of the framework or a bare string. Thrown carries the value
// and gives its string form through what().
#include <exception>
#include <string>

#include "runtime/Dynamic.h"

namespace rt {

class Thrown : public std::exception {
public:
    explicit Thrown(Dynamic value);
    const Dynamic& value() const noexcept { return value_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    Dynamic value_;
    std::string text_;
};

[[noreturn]] void throwValue(Dynamic value);
// The text of whatever a catch-all caught: a Thrown's value, a std::exception's what(), or a note.
std::string describeCurrentException();

}  // namespace rt
