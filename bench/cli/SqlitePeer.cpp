// A process that links SQLite and asks it its version: what starting a small tool costs here.
#include <sqlite3.h>

#include <cstdio>

int main() {
    std::printf("%s\n", sqlite3_libversion());
    return 0;
}
