#pragma once
// Keeps the outline view consistent after every command (Session::run calls it last).
namespace quirewell::engine {
class Session;
struct Selection;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::outline {

void after_command(Session& s, const Selection& before);

}  // namespace quirewell::engine::cmd::outline
