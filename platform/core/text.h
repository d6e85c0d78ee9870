// Text helpers of the runtime: its single-byte character set (Windows-1252), case
// mapping and letter classes, conversion to and from UTF-8, and the fixed-field rules
// (a value longer than its field is cut, never rejected; fixed texts are blank-padded).
// Every function here is pure and safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Windows-1252 case mapping and classes, byte by byte. Letters are A-Z, a-z and the
// accented letters of the set (Š š Œ œ Ž ž Ÿ, À-Ö, Ø-Þ, ß-ö, ø-ÿ); ß and ÿ have no
// single-byte capital other than Ÿ for ÿ, ß stays ß.
unsigned char UpperChar(unsigned char c);
unsigned char LowerChar(unsigned char c);
bool IsAlphaChar(unsigned char c);
bool IsUpperChar(unsigned char c);
bool IsLowerChar(unsigned char c);
bool IsDigitChar(unsigned char c);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// `text` without its trailing blanks (spaces only; zero bytes are not blanks).
std::string_view TrimRight(std::string_view text);
// `text` without leading and trailing blanks.
std::string_view Trim(std::string_view text);

// Writes `value` into a fixed field of `size` bytes: cut when longer, blank-padded.
void StoreFixed(char* field, std::size_t size, std::string_view value);
// Writes `value` as a zero-terminated text into `size` bytes: at most size - 1 characters,
// the rest zero-filled. Both store calls do nothing for a null field or a size of 0.
void StoreCString(char* field, std::size_t size, std::string_view value);

// Compares two texts as the runtime does: the shorter one padded with blanks, bytes
// unsigned. Returns <0, 0, >0.
int CompareBlankPadded(std::string_view a, std::string_view b);

// Conversion between the runtime's Windows-1252 and UTF-8. Every Windows-1252 byte has a
// UTF-8 form (the five unassigned bytes 0x81 0x8D 0x8F 0x90 0x9D map to U+0081 etc., as
// in the WHATWG table), so this direction is lossless.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252. A character with no Windows-1252 form, and a byte sequence that
// is not UTF-8 (each maximal broken prefix of a sequence counting once), becomes '?';
// `replaced` (when given) counts them. Exactly inverse to Cp1252ToUtf8 on its results.
std::string Utf8ToCp1252(std::string_view text, std::size_t* replaced = nullptr);

// Whether `text` is well-formed UTF-8 (no broken, overlong or surrogate sequence).
bool IsUtf8(std::string_view text);

// The text with its control characters written out, so that a text from a file can be
// shown on a terminal without driving it: C0 controls and DEL become \xNN, the C1
// controls of UTF-8 (U+0080..U+009F) \u00NN, and a backslash \\. Other bytes stay.
std::string EscapeControls(std::string_view text);

}  // namespace qor
