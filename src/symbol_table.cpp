#include "sepnf.h"
