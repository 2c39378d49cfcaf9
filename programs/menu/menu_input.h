// The menu's keyboard dialogue: answers typed on the input line with echo
// and Backspace, read as a number or as a text, and the Qfactor answer.
#pragma once
#include <cstdint>
#include <string>

inline constexpr size_t kMenuNumberLimit = 5;
inline constexpr size_t kMenuTextLimit = 128;

// Up to 5 characters and their decimal value: blanks and tabs at the start
// skipped, an optional sign, digits up to the first other character; no
// digits give 0. 32 bits, saturating.
int32_t menu_read_number();
// Up to 128 characters.
std::string menu_read_string();
// -1 to -9 for PQ1, PQ2, QFS, QMS, QS, SQS, SQT, MCQ, MC; 1 to 255 for a
// number; ERR_QFACTOR otherwise. The text is upper-cased by the caller.
int16_t menu_parse_qfactor(const std::string& text);
// Waits for one key (DOS function 08h); an extended key's scan code is taken with it.
void menu_wait_key();
