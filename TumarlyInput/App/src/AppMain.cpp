/*
 * Entry point: passes argc and argv to TumarlyApplication::main, returning its status.
 */
#include "TumarlyApplication.h"

int main(int argc, char** argv) { return tumarly::TumarlyApplication::main(argc, argv); }
