// The readers' VGA display (formats/reader_contract.h): a load with
// LOAD_TO_VGA sets the screen up and shows each row as it is read. The VGA
// viewers install it themselves; a program that loads with LOAD_TO_VGA
// otherwise installs it once at start.
#pragma once

void vga_reader_display_install();
