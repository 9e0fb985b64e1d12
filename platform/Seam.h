#pragma once
// One replaceable service (the message boxes, the opener, the printer): the
// built-in one unless the program or a test put another in its place. Set up
// before any code runs (constinit), so it serves from static start-up on.
#include <utility>

template <class Service>
class Seam {
public:
    constexpr explicit Seam(Service& builtIn) : builtIn_(builtIn) {}
    Service& get() const { return current_ ? *current_ : builtIn_; }
    // Puts `s` in place (null: the built-in one again); returns the one it replaced.
    Service* set(Service* s) { return std::exchange(current_, s); }

private:
    Service& builtIn_;
    Service* current_ = nullptr;
};
