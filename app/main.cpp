// lorgis: the statement system of the regional medical-insurance fund.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("lorgis: start-up is not built yet");
  return 0;
}
