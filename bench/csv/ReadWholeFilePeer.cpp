// The peer of the CSV import's memory: a process that reads a file into one allocation of its
// size and touches every page, so its peak is the file in memory plus a process's own.
//
//   bench_csv_peer FILE
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 1;
    std::fseek(f, 0, SEEK_END);
    std::string bytes(static_cast<size_t>(std::ftell(f)), '\0');
    std::fseek(f, 0, SEEK_SET);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    unsigned sum = 0;
    for (size_t i = 0; i < n; i += 4096) sum += static_cast<unsigned char>(bytes[i]);
    std::printf("%zu %u\n", n, sum);
    return n == bytes.size() ? 0 : 1;
}
