/*
 * Hands the command line to run_engine and exits with its status.
 */
#include "frontend/startup.h"

int main(int argc, char** argv) { return run_engine(argc, argv); }
