// The sample tables and sample arithmetic of the string thumb.
//
// A string thumb maps a text value to a scroll position through 100 ascending samples:
// position p stands for the values from sample p - 1 up to (not including) sample p.
// Two tables are fixed and shared read-only by every thumb: 100 three-letter prefixes
// spread over typical surnames, and 100 two-letter prefixes spread evenly over the
// alphabet. The third kind of table is computed at run time from the first and last
// value of the view, as evenly spaced numbers of a range shared out among the characters
// of an alphabet (the functions below convert between four-character samples and those
// numbers).
//
// Everything here is pure and safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

inline constexpr int kThumbSampleCount = 100;

// The name samples: 100 samples of 3 characters, one after the other (300 characters).
extern const std::string_view kNameSamples;
// The alphabetic samples: 100 samples of 2 characters (200 characters).
extern const std::string_view kAlphabetSamples;
// The punctuation characters a run-time alphabet may include (Windows-1252): blank
// ! " # $ % & ' ( ) * + , - . / : ; = ? @ [ \ ] ^ _ ` | ~ and the pound sign (163).
extern const std::string_view kThumbPunctuation;

// The run-time alphabet for the option bits `flags` (thumb_option::): every character
// code from 1 to 255, ascending, that is in the punctuation set (Punctuation), a digit
// (Digits) or a letter of Windows-1252 (Letters; unless MixedCase only the letters that
// texts folded as keys that ignore case hold, A to Z: an accented letter is its base
// letter there, collation.h). At most 254 characters. Empty when no class is chosen.
std::string BuildThumbAlphabet(std::uint8_t flags);

// The sample arithmetic of the computed samples. A four-character text is a point in a
// number range that is shared out among the alphabet's characters one character position
// after the other: the first character's share of the range is shared out again among
// the choices of the second, and so on. Each character of the basic set (codes below
// 128) takes one full share. The characters above 127 (the accented letters and the
// pound sign) sort after every basic one in the key's order but are rare in names, so
// together they take the room of one basic character; were each given a full share, a
// view whose last name begins with, say, an O with diaeresis would spend half of the
// scroll bar on the few names after Z. When the alphabet holds only one of the two kinds,
// every character takes the same share and the number is the plain base-L number
// (L = the alphabet's size) whose digits are the characters' 0-based indexes: with the
// alphabet "AB", ABBA is 6.
//
// `alphabet` is in ascending character-code order, as BuildThumbAlphabet makes it.

// The number of the first four characters of `text` (blank-filled to four; turned to
// upper case first unless `mixedCase`). Numbers follow the key's order: a text that
// sorts after another never gets a smaller number. A character that is not in the
// alphabet counts where it sorts among the alphabet's characters: the number ends there,
// at the start of the share of the first alphabet character above it (the end of the
// enclosing share when there is none), whatever follows. An empty alphabet gives 0.
std::int64_t SampleNumberIn(std::string_view alphabet, std::string_view text, bool mixedCase);
// The inverse: the four characters whose share holds `number`; a number below the range
// stands for its first text, one at or beyond its end for its last. It gives back the
// text of every number SampleNumberIn makes of a text of the alphabet's characters, and
// it never gives a smaller text for a larger number. An empty alphabet gives four blanks.
std::string SampleTextIn(std::string_view alphabet, std::int64_t number);

}  // namespace quillet
