// The sample tables and sample arithmetic of the string thumb.
//
// A string thumb maps a text value to a scroll position through 100 ascending samples:
// position p stands for the values from sample p - 1 up to (not including) sample p.
// Two tables are fixed and shared read-only by every thumb: 100 three-letter prefixes
// spread over typical surnames, and 100 two-letter prefixes spread evenly over the
// alphabet. The third kind of table is computed at run time from the first and last
// value of the view, as numbers in a positional system whose digits are the characters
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
// (Digits) or a letter of Windows-1252 (Letters; upper-case letters only unless
// MixedCase). At most 254 characters. Empty when no class is chosen.
std::string BuildThumbAlphabet(std::uint8_t flags);

// The number of the first four characters of `text` (blank-filled to four) in base
// L = alphabet size, each digit a character's 0-based index in `alphabet`; a character
// that is not in the alphabet counts as -1. Unless `mixedCase`, the text is turned to
// upper case first. An empty alphabet gives -1 (every character is missing).
std::int64_t SampleNumberIn(std::string_view alphabet, std::string_view text, bool mixedCase);
// The inverse: the four characters whose digits (fourth to first: number modulo L,
// taken between 0 and L - 1 also for negative numbers) make `number`. An empty alphabet
// gives four blanks.
std::string SampleTextIn(std::string_view alphabet, std::int64_t number);

}  // namespace quillet
