#pragma once
// Connectors follow the shapes they are glued to: Session::run routes them again after a
// command whose record carries CmdFlag::reroutes.
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::connectors {

// Routes every glued connector again; true when one changed.
bool reroute(Session& s);

}  // namespace quirewell::engine::cmd::connectors
