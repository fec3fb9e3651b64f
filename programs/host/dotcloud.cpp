// The demo with its real arithmetic in software Float48.
#include "programs/host/host_program.h"

int main() {
  RunHostProgram("dotcloud", nullptr);
}
