// Files built into the program when it was made (the splash picture, the
// window icon), found by name. Which names exist is settled by the build: a
// program built without a file simply answers with no bytes for it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The bytes built in under Name, or an empty span when the program holds none.
std::span<const std::uint8_t> FindProgramResource(std::string_view Name);
