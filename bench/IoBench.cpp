// Streams, bundle entries and path names, each beside the plain system call
// or standard library route to the same result.
#include <io/ByteArrayOutputStream.h>
#include <io/DataInputStream.h>
#include <io/DataOutputStream.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <io/PathName.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Count of 32-bit values in ints.bin and of strings in strings.bin; every item count below uses
// it.
const int VALUES = 100000;
const int ENTRIES = 1000;
// The bundle file holds ENTRIES blocks of ENTRY_SIZE bytes, 512000 bytes in all, entry i starting
// at i * 512.
const int ENTRY_SIZE = 512;

// Test files in a temporary folder, written once for all benchmarks.
struct Files {
    std::string folder;
    std::string ints;
    std::string strings;
    std::string bundle;
    io::FileBundle entries;

    Files() {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array; folder
        // copies the name it returns.
        char name[] = "/tmp/zo-io-bench-XXXXXX";
        folder = mkdtemp(name);
        ints = folder + "/ints.bin";
        strings = folder + "/strings.bin";
        bundle = folder + "/data.bnd";
        {
            io::FileOutputStream file(ints.c_str());
            std::vector<unsigned char> bytes;
            for (int i = 0; i < VALUES; ++i) {
                // Values go out most significant byte first, the order fread_byteSwap reassembles:
                // 0x01020304 is written as 01 02 03 04.
                const unsigned v = static_cast<unsigned>(i) * 2654435761u;
                bytes.insert(bytes.end(), {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                           static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
            }
            // One write of all 400000 bytes.
            file.write(bytes.data(), static_cast<int>(bytes.size()));
            file.close();
        }
        {
            io::FileOutputStream file(strings.c_str());
            lang::Array<unsigned char> bytes;
            // Strings are encoded into memory first and written to the file in one call;
            // fread_lengthPrefixed parses the result as a two-byte big-endian length followed by
            // that many bytes.
            io::ByteArrayOutputStream memory(&bytes);
            io::DataOutputStream out(&memory);
            for (int i = 0; i < VALUES; ++i)
                out.writeUTF(("textures/sprite_" + std::to_string(i) + ".png").c_str());
            file.write(bytes.begin(), bytes.size());
            file.close();
        }
        {
            io::FileOutputStream file(bundle.c_str());
            const std::string entry(ENTRY_SIZE, 'e');
            for (int i = 0; i < ENTRIES; ++i) {
                file.write(entry.data(), ENTRY_SIZE);
                // Registers entry i under its name with the bundle path, offset i * ENTRY_SIZE and
                // length ENTRY_SIZE, where the write just before put its bytes.
                entries.addFile(entryName(i).c_str(), bundle.c_str(), i * ENTRY_SIZE, ENTRY_SIZE);
            }
            file.close();
        }
    }
    // Runs when the static in files() is destroyed at exit and deletes the folder with everything
    // in it.
    ~Files() { std::filesystem::remove_all(folder); }

    // entryName(7) is /game/data/images/entry7.png.
    static std::string entryName(int i) { return "/game/data/images/entry" + std::to_string(i) + ".png"; }
};

// The files are written on the first call, before the first benchmark's timed loop, and reused by
// all later ones.
Files& files() {
    static Files f;
    return f;
}

void DataInputStream_readInt(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        // Opening sits inside the loop, so each iteration pays for one open besides the reads.
        io::FileInputStream file(f.ints.c_str());
        io::DataInputStream in(&file);
        unsigned sum = 0;
        for (int i = 0; i < VALUES; ++i)
            sum += static_cast<unsigned>(in.readInt());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void fread_byteSwap(benchmark::State& state) {
    Files& f = files();
    // Allocated once outside the loop; each iteration opens, reads the whole file in one call and
    // reassembles values in memory.
    std::vector<unsigned char> bytes(4 * VALUES);
    for (auto _ : state) {
        FILE* file = std::fopen(f.ints.c_str(), "rb");
        // Passing fread's result to DoNotOptimize keeps the call from being dropped.
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        unsigned sum = 0;
        for (int i = 0; i < VALUES; ++i) {
            const unsigned char* b = &bytes[4 * i];
            sum += static_cast<unsigned>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void fread_perValue(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        FILE* file = std::fopen(f.ints.c_str(), "rb");
        unsigned sum = 0;
        unsigned char b[4];
        // Four bytes per fread through stdio's buffer; the loop ends early if a read comes up
        // short.
        for (int i = 0; i < VALUES && std::fread(b, 1, 4, file) == 4; ++i)
            sum += static_cast<unsigned>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void DataInputStream_readUTF(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        io::FileInputStream file(f.strings.c_str());
        io::DataInputStream in(&file);
        int length = 0;
        for (int i = 0; i < VALUES; ++i)
            length += in.readUTF().length();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void fread_lengthPrefixed(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        FILE* file = std::fopen(f.strings.c_str(), "rb");
        int length = 0;
        unsigned char head[2];
        // Big enough for the largest two-byte length, 65535.
        char text[65536];
        for (int i = 0; i < VALUES && std::fread(head, 1, 2, file) == 2; ++i) {
            // Big-endian length: textures/sprite_0.png is 21 bytes, stored as 00 15.
            const int n = head[0] << 8 | head[1];
            length += static_cast<int>(std::fread(text, 1, n, file));
        }
        std::fclose(file);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void FileInputStream_bundleEntries(benchmark::State& state) {
    Files& f = files();
    // Installed for this benchmark only and cleared after the loop, so later benchmarks open files
    // with no bundle set.
    io::FileInputStream::sm_fileBundle = &f.entries;
    // Names are built outside the timed loop, so only opening and reading are measured.
    std::vector<std::string> names;
    for (int i = 0; i < ENTRIES; ++i)
        names.push_back(Files::entryName(i));
    char buf[ENTRY_SIZE];
    for (auto _ : state) {
        for (const std::string& name : names) {
            io::FileInputStream in(name.c_str());
            // buf holds ENTRY_SIZE bytes, so this relies on available() being no more than one
            // entry's length.
            benchmark::DoNotOptimize(in.read(buf, in.available()));
        }
    }
    io::FileInputStream::sm_fileBundle = nullptr;
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}

void open_pread(benchmark::State& state) {
    Files& f = files();
    char buf[ENTRY_SIZE];
    for (auto _ : state) {
        for (int i = 0; i < ENTRIES; ++i) {
            const int fd = open(f.bundle.c_str(), O_RDONLY);
            // pread reads at the entry's offset without moving the descriptor, so no separate seek
            // is needed.
            benchmark::DoNotOptimize(pread(fd, buf, ENTRY_SIZE, static_cast<off_t>(i) * ENTRY_SIZE));
            close(fd);
        }
    }
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}

// The system calls a stdio stream on a bundle entry cannot do without: the
// folder check, placing the descriptor at the entry, one read.
void open_fstat_lseek_read(benchmark::State& state) {
    Files& f = files();
    char buf[ENTRY_SIZE];
    for (auto _ : state) {
        for (int i = 0; i < ENTRIES; ++i) {
            const int fd = open(f.bundle.c_str(), O_RDONLY);
            struct stat st;
            benchmark::DoNotOptimize(fstat(fd, &st));
            benchmark::DoNotOptimize(lseek(fd, static_cast<off_t>(i) * ENTRY_SIZE, SEEK_SET));
            benchmark::DoNotOptimize(read(fd, buf, ENTRY_SIZE));
            close(fd);
        }
    }
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}

// Joins a folder and a relative name holding .. and . segments.
void PathName_join(benchmark::State& state) {
    const lang::String folder("/home/player/game/data/");
    const lang::String name("levels/../images/./title.png");
    for (auto _ : state) {
        io::PathName path(folder, name);
        benchmark::DoNotOptimize(&path);
    }
}

void filesystem_join(benchmark::State& state) {
    const std::string folder("/home/player/game/data/");
    const std::string name("levels/../images/./title.png");
    for (auto _ : state) {
        // lexically_normal resolves the segments without touching the disk, giving
        // /home/player/game/data/images/title.png.
        std::filesystem::path path = (std::filesystem::path(folder) / name).lexically_normal();
        benchmark::DoNotOptimize(&path);
    }
}

} // namespace

BENCHMARK(DataInputStream_readInt)->Unit(benchmark::kMillisecond);
BENCHMARK(fread_perValue)->Unit(benchmark::kMillisecond);
BENCHMARK(fread_byteSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(DataInputStream_readUTF)->Unit(benchmark::kMillisecond);
BENCHMARK(fread_lengthPrefixed)->Unit(benchmark::kMillisecond);
BENCHMARK(FileInputStream_bundleEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(open_pread)->Unit(benchmark::kMillisecond);
BENCHMARK(open_fstat_lseek_read)->Unit(benchmark::kMillisecond);
// No unit set: these short cases report in the default nanoseconds.
BENCHMARK(PathName_join);
BENCHMARK(filesystem_join);

BENCHMARK_MAIN();
