// IMGMENU: a text-mode menu of numbered operations over the whole library,
// on one current image. Runs until item 100 ends the program with status 0.
#pragma once

[[noreturn]] void menu_main();
