// The menu's text screen: drawn once, saved whole, and written back before
// every choice; rows 0 to 23 hold the menu and row 24 is the input line.
#pragma once

// Draws the menu on the text screen just set, with the selection prompt on
// the input line, and saves the screen.
void menu_draw();
// Writes the saved menu back (setting the saved mode again when an item left
// another one), the cursor after the selection prompt.
void menu_restore_screen();
// Blanks the whole screen, the cursor at the top-left corner.
void menu_clear_screen();
// Blanks the input line and puts the cursor at its start.
void menu_blank_input_line();
// When a picture has left another mode on: the menu back, the cursor at the
// input line's start, so that a message can be read.
void menu_leave_picture();
