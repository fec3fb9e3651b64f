// An X server that goes away under the program (killed, the session ended, the connection cut).
// Xlib learns of it on any call and runs its I/O error handler, which by default prints two
// lines of its own and exits 1; ours says it in one line of the program's and ends through its
// one way out. From then on the connection is dead, and even closing it would call the handler
// again, so whoever holds one asks XServerLost before giving it back.
#pragma once

namespace host {

// Puts the handler in place for every connection Xlib has, SDL's included.
void EndWhenXServerGoes();

// Whether the X server went away; every call on the connection is then left out.
bool XServerLost();

}  // namespace host
