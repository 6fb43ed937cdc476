#pragma once

// The key that scrambles "data/shaders.kpk". It is a build setting (TILVAN_SHADER_PAK_KEY in the
// top CMakeLists.txt) handed to both the game and the pack builder, so the two can never drift
// apart and the text is written down in one place only.

#ifndef TILVAN_SHADER_PAK_KEY
#error "TILVAN_SHADER_PAK_KEY must be defined by the build"
#endif

namespace KV
{

constexpr char kShaderPakKey[] = TILVAN_SHADER_PAK_KEY;

namespace detail
{
constexpr bool IsShaderKeyText(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}
} // namespace detail

static_assert(sizeof(kShaderPakKey) == 21, "The shader pack key must be 20 characters long");
static_assert(detail::IsShaderKeyText(kShaderPakKey, 20),
              "The shader pack key must be ASCII letters and digits");

} // namespace KV
