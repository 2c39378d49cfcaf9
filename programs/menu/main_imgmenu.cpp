#include "programs/menu/menu_main.h"

int main() { menu_main(); }
