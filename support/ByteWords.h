// Reading and writing 32-bit words in byte buffers, in either byte order.
#pragma once

#include <cstdint>

namespace sorvane {

// Byte 0 is the lowest byte, so {0x78, 0x56, 0x34, 0x12} gives 0x12345678.
inline std::uint32_t LoadLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Byte i takes the bits from 8i up; the cast keeps their low eight.
inline void StoreLittleEndian32(std::uint32_t word, std::uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

// Byte 0 is the highest byte, so {0x12, 0x34, 0x56, 0x78} gives 0x12345678.
inline std::uint32_t LoadBigEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// This is the inverse of LoadBigEndian32: byte 0 takes the top eight bits.
inline void StoreBigEndian32(std::uint32_t word, std::uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
}

}  // namespace sorvane
