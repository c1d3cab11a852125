// The process entry of the player.
#include "player/entry/Entry.h"

int main(int argc, char** argv) { player::entry::run(argc, argv); }
