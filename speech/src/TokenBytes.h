// Whisper vocabularies split letters beyond ASCII (ә ғ ң ө ұ ү һ, capitals) across tokens of
// single bytes. sherpa-onnx 1.13.8 drops the broken UTF-8 of each token before joining the
// tokens, so those letters would vanish. The tokens file it reads is therefore derived: every
// token that is not whole UTF-8 is written as private-use characters, one per byte, and the
// decoded text turns them back into bytes before it is checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dybys {

// The first of the 256 private-use characters that stand for the bytes 0x00-0xFF.
inline constexpr char32_t kTokenByteBase = 0xF0000;

// A tokens file ("base64(bytes) id" per line) with every token that is not whole UTF-8
// rewritten as byte characters, the other lines as they are; none when a token is not base64.
std::optional<std::string> DeriveTokens(std::string_view tokens);

// The text with each byte character turned back into its byte.
std::string RestoreTokenBytes(std::string_view text);

// Whether the bytes are whole, well-formed UTF-8.
bool IsWholeUtf8(std::string_view bytes);

}  // namespace dybys
