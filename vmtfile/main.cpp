// vmtfile: companion tool for the VMT file (csv, check, summary, map, diff).
#include "commands.h"

int main(int argc, char** argv) { return vmtfile::run(argc, argv); }
