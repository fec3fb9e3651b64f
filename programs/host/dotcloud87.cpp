// The demo with its real arithmetic on the x87 coprocessor.
#include "numeric/coprocessor.h"
#include "programs/host/host_program.h"

int main() {
  RunHostProgram("dotcloud87", PrepareCoprocessor);
}
