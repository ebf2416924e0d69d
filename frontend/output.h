// Standard output as the engine writes it.
#pragma once

// Ends the program (status 0) once a write to standard output has failed: the reader has gone
// (a GUI that closed the pipe while SIGPIPE is ignored), and nobody will see another move.
void end_if_output_failed();
