#pragma once

namespace vesk {

// Who makes this program, as the About window shows it.
inline constexpr char makerName[] = "Vesk Systems s.r.o.";
inline constexpr char downloadUrl[] = "https://example.org/veskconf";
inline constexpr char developerMail[] = "vyvoj@example.org";

} // namespace vesk
