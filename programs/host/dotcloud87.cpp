// The demo with its real arithmetic on the x87 coprocessor.
#include "numeric/coprocessor.h"
#include "programs/host/host_program.h"

int main(int argc, char** argv) {
  RunHostProgram({"dotcloud87", "on the x87 coprocessor in extended precision", true},
                 PrepareCoprocessor, argc, argv);
}
