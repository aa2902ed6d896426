#include <cstdio>

int main() {
    std::puts("veskctl");
    return 0;
}
