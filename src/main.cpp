#include "sepnf.h"

int main() { return 0; }
