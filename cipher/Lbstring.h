#pragma once

#include "platform/Streams.h"

// Base64 text of the rest of the input stream, one unbroken run with "=" padding at the end.
void LbEncodeBase64(TStream& input, TStream& output);
// Raises "Invalid Base64 Character" for text that is not such Base64.
void LbDecodeBase64(TStream& input, TStream& output);
