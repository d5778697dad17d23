// tulpor-desktop: the desktop program (host/src/lib holds everything but this entry point).
#include "startup.h"

int main(int argc, char** argv) {
  return tulpor::host::run_main(argc, argv);
}
