// Builds against the installed package only.
#include <cstdio>

#include "host/JTString.h"

int main() {
    std::string s = JTString::Format("%s %d", "consumer", 1);
    std::printf("%s\n", s.c_str());
    return s == "consumer 1" ? 0 : 1;
}
