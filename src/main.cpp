#include <cstdio>
#include <iostream>

#include "gentables.h"
#include "board.h"

int main() {
  init_tables();
  std::cout << Board::startpos().picture() << "\n";
  return 0;
}
