// IMGVIEW, the batch viewer: every image file matching a wildcard pattern
// shown one after the other on the VGA or SuperVGA screen or the TARGA board,
// each until its time has passed or a key is pressed.
#pragma once

// IMGVIEW source [options]. Returns the exit status.
int viewer_main(int argc, const char* const* argv);
