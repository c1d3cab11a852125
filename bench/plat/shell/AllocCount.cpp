// The allocation counter that every benchmark executable links once.
#include "runtime/AllocCounter.cpp"
