// The demo as an XScreenSaver hack, with its arithmetic in software Float48 so that it runs on
// every machine XScreenSaver does.
#include "programs/host/host_program.h"

int main(int argc, char** argv) {
  RunScreensaverHack({"dotcloud", "in 48-bit software floating point"}, argc, argv);
}
