// Output and arguments for the small helper programs of the DOSBox tests.
#pragma once

#include <stdint.h>

#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"
#include "tests/programs/dos/test_services.h"

namespace helper {

const uint16_t StandardOutput = 1;

inline uint16_t Length(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) {
    ++n;
  }
  return n;
}

inline void Write(const char* text) {
  dos::WriteHandle(StandardOutput, pc::ProgramSegment(),
                   static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text)), Length(text));
}

inline void WriteHex(uint16_t value, int digits) {
  char text[5] = {};
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = "0123456789ABCDEF"[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  text[digits] = 0;
  Write(text);
}

inline void WriteDecimal(uint32_t value) {
  char text[11] = {};
  int at = 10;
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Write(text + at);
}

// The command tail as DOS stores it at PSP:80h: a length byte, then the text after the name.
// Copies it without leading blanks into buffer, NUL-terminated; returns its length.
inline uint16_t CommandTail(char* buffer, uint16_t size) {
  const uint8_t length = dos::PspByte(0x80);
  uint16_t n = 0;
  for (uint16_t i = 0; i < length && n + 1 < size; ++i) {
    const char c = static_cast<char>(dos::PspByte(static_cast<uint16_t>(0x81 + i)));
    if (n == 0 && c == ' ') {
      continue;
    }
    buffer[n++] = c;
  }
  buffer[n] = 0;
  return n;
}

// A decimal or, with a trailing h, hexadecimal number at the start of text; false if there
// is none.
inline bool ParseNumber(const char* text, uint32_t& value) {
  uint32_t decimal = 0;
  uint32_t hex = 0;
  int digits = 0;
  for (; text[digits] != 0; ++digits) {
    const char c = text[digits];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
      decimal = 0xFFFFFFFFu;  // not a decimal number any more
    } else {
      break;
    }
    decimal = decimal == 0xFFFFFFFFu ? decimal : decimal * 10 + digit;
    hex = hex * 16 + digit;
  }
  if (digits == 0) {
    return false;
  }
  if ((text[digits] | 0x20) == 'h') {
    value = hex;
    return true;
  }
  value = decimal;
  return decimal != 0xFFFFFFFFu;
}

}  // namespace helper
