// Numbers as text for the object runtime: the shortest round-trip decimal text of a double,
// text in radixes 2 to 36, and the digit and white-space classes that number parsing reads.
// Every writer works in a buffer the caller supplies and allocates nothing.
#pragma once

#include <cstdint>

// Size of the buffer the radix text is made in.
constexpr int JS_RADIX_TEXT_SIZE = 1280;

// The decimal text of value: digits <= 0 asks for the shortest text that reads back as the
// same double, a positive digits for that many significant digits. Returns the terminating
// NUL, or null when nothing fits (a buffer below max(digits, 0) + 10 bytes, or a layout that
// would pass its end).
char* JS_NumberToText(char* buffer, double value, int digits, int bufferSize);

// Lays out the digit string [digits, digitsEnd) whose value is 0.d1d2...dk x 10^exponent:
// exponent form below 1e-6 and from 10^(k + 20) on, plain decimal text between. Returns the
// terminating NUL, or null when the text does not fit.
char* JS_FormatDigits(char* buffer, const char* digits, const char* digitsEnd, int exponent,
                      bool negative, int bufferSize);

// The digits of a non-negative integral double in the radix, most significant first, and a
// NUL; at most capacity bytes are written (the digits are cut when they would not fit).
void JS_IntegerToRadix(double value, char* destination, int radix, int capacity);

// The digits of a fraction in [0, 1) in the radix and a NUL (nothing but the NUL for 0). A
// fraction that does not end in the radix is cut where capacity runs out.
void JS_FractionToRadix(double fraction, char* destination, int radix, int capacity);

// The whole radix text of a finite value ("-", integer digits, "." and fraction digits) in a
// buffer of JS_RADIX_TEXT_SIZE bytes, as Number.prototype.toString makes it for radix 2..36.
// Returns the terminating NUL.
char* JS_NumberToRadixText(char* buffer, double value, int radix);

// The value of an ASCII digit in the radix (either case), -1 when it is none.
int JS_DigitValue(int character, int radix);
bool JS_IsRadixDigit(int character, int radix);

// The white-space class of number parsing, by code point.
bool JS_IsWhiteSpace(uint32_t codePoint);

// Reads the UTF-8 character at text into *codePoint and returns its length in bytes; 0 at the
// terminator. An ill-formed byte (stray continuation, overlong or cut-off form, surrogate,
// past U+10FFFF) returns -1 and reads as U+DC00 plus the byte, so distinct texts never read
// the same and the terminator is never passed.
int JS_DecodeUtf8(const char* text, uint32_t* codePoint);
