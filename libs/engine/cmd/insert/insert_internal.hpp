#pragma once
// The extension under which picture bytes are stored, shared by the commands that store
// pictures. Internal to the engine.
#include <string_view>

#include "picture/picture.hpp"

namespace quirewell::engine::cmd::insert {

// The extension a raster picture is stored under, from the format its content shows: the saved
// package names the content type after it.
std::string_view raster_ext(picture::Format f);

}  // namespace quirewell::engine::cmd::insert
