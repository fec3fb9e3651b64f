// The demo with its real arithmetic in software Float48.
#include "programs/host/host_program.h"

int main(int argc, char** argv) {
  RunHostProgram({"dotcloud", "in 48-bit software floating point"}, nullptr, argc, argv);
}
