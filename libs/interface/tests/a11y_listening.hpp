#pragma once
// A screen reader for a test: an outlet that listens and drops what it is given, so that the
// interface notes its controls into the accessibility tree every frame.
#include <memory>

#include "interface/a11y/access.hpp"
#include "interface/app.hpp"

namespace quirewell::interface {

inline void listen_as_screen_reader(ZuvaApp& app) {
    struct Listening final : a11y::Outlet {
        bool listening() const override { return true; }
        void publish(std::shared_ptr<const a11y::Snapshot>) override {}
    };
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
}

}  // namespace quirewell::interface
