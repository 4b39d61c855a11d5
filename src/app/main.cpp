/*
 * Hands the arguments after the program name to runApp() and returns its result as the exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
  return sky::runApp({argv + 1, argv + argc});
}
