// Command-line face of the core library's streams, bundle, paths, file
// search, string hash, text conversion, clock and HTTP client (and, in
// AudioCommands.cpp, the audio clips, mixer and WAV writer; in
// WindowCommands.cpp, the platform layer's window), so that outside tools
// (python3, java, coreutils, iconv, date, curl, xdotool, xwininfo,
// ImageMagick) can check them.
#include "AudioCommands.h"
#include "WindowCommands.h"

#include <io/CommandLineParser.h>
#include <io/DataInputStream.h>
#include <io/DataOutputStream.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <io/FindFile.h>
#include <io/PathName.h>
#include <lang/Exception.h>
#include <lang/Hash.h>
#include <lang/System.h>
#include <lang/UTFConverter.h>
#include <net/HttpFileInputStream.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Printed to standard error, followed by AUDIO_USAGE, when run matches no command and argument
// count; the exit status is then 2.
const char* const USAGE =
    "usage: coreprobe COMMAND ARGS\n"
    "  data-read FILE TYPES            read big-endian values, one line each\n"
    "  data-write FILE TYPES VALUE...  write big-endian values\n"
    "      TYPES: ? boolean, B byte 0..255, b char, h short, i int, f float, d double, U UTF string\n"
    "  bundle-cat INDEX BASE NAME      write the bundle entry BASE/NAME to standard output\n"
    "  generate-bundle INDEX BUNDLE PATTERN PREFIX [EXCLUDE...]\n"
    "  write-file PATH N               write N bytes 'x' with one write\n"
    "  pathname TEXT...                print each normalised path on a line\n"
    "  find PATTERN FLAGS              print the attributes and path of every match\n"
    "  hash                            print the hash of each line of standard input\n"
    "  utf FROM TO                     convert standard input, e.g. utf UTF-8 UTF-16LE\n"
    "      encodings: ASCII UTF-8 UTF-16 UTF-16BE UTF-16LE UTF-32 UTF-32BE UTF-32LE\n"
    "  now-micros                      print the wall clock in microseconds\n"
    "  http-get [-port N] [-agent TEXT] URL\n"
    "      write the reply body to standard output, and \"available N\" and \"status N\"\n"
    "      to standard error; -port replaces port 80 for local servers\n"
    "  window [-frames N] [-alert SET] [-exit-frame N -exit-status S] [-capture]\n"
    "      a window cleared red (green once clicked) that logs its events; F11 toggles\n"
    "      full screen; -alert shows an alert of that button set\n";

// Prints one line per value. Floats use 9 and doubles 17 significant digits, which is enough for
// the printed text to read back as the same binary value.
void readValue(io::DataInputStream& in, char type) {
    switch (type) {
    case '?':
        std::printf("%d\n", in.readBoolean() ? 1 : 0);
        break;
    case 'B':
        std::printf("%d\n", in.readByte());
        break;
    case 'b':
        std::printf("%d\n", in.readChar());
        break;
    case 'h':
        std::printf("%d\n", in.readShort());
        break;
    case 'i':
        std::printf("%d\n", in.readInt());
        break;
    case 'f':
        std::printf("%.9g\n", in.readFloat());
        break;
    case 'd':
        std::printf("%.17g\n", in.readDouble());
        break;
    case 'U':
        std::printf("%s\n", in.readUTF().c_str());
        break;
    default:
        // Values already printed stay on standard output.
        throw std::string("unknown type ") + type;
    }
}

// atoi and strtol give 0 for text that is not a number, so a bad value writes 0 instead of
// failing.
void writeValue(io::DataOutputStream& out, char type, const char* value) {
    switch (type) {
    case '?':
        out.writeBoolean(std::atoi(value) != 0);
        break;
    case 'B':
        out.writeByte(std::atoi(value));
        break;
    case 'b':
        out.writeChar(static_cast<char>(std::atoi(value)));
        break;
    case 'h':
        out.writeShort(std::atoi(value));
        break;
    case 'i':
        // Parsed as long, then narrowed to int.
        out.writeInt(static_cast<int>(std::strtol(value, nullptr, 10)));
        break;
    case 'f':
        out.writeFloat(std::strtof(value, nullptr));
        break;
    case 'd':
        out.writeDouble(std::strtod(value, nullptr));
        break;
    case 'U':
        out.writeUTF(value);
        break;
    default:
        throw std::string("unknown type ") + type;
    }
}

int dataRead(const char* file, const char* types) {
    io::FileInputStream stream(file);
    io::DataInputStream in(&stream);
    for (const char* t = types; *t; ++t)
        readValue(in, *t);
    return 0;
}

int dataWrite(const char* file, const char* types, int count, char** values) {
    // Checked before the file is opened, so a mismatch creates no file: types "ih" need exactly
    // two values.
    if (static_cast<int>(std::strlen(types)) != count)
        throw std::string("one value is needed for each type");
    io::FileOutputStream stream(file);
    io::DataOutputStream out(&stream);
    for (int i = 0; i < count; ++i)
        writeValue(out, types[i], values[i]);
    stream.close();
    return 0;
}

int bundleCat(const char* index, const char* base, const char* name) {
    io::FileBundle bundle;
    bundle.parseIndex(index, base);
    // Points FileInputStream at the local bundle, so the open below goes through it; the pointer
    // is cleared before the bundle goes out of scope.
    io::FileInputStream::sm_fileBundle = &bundle;
    // The entry path is BASE and NAME joined by PathName.
    io::FileInputStream in(io::PathName(lang::String(base), lang::String(name)).toString());
    char buf[4096];
    for (int got; (got = in.read(buf, sizeof(buf))) > 0;)
        std::fwrite(buf, 1, got, stdout);
    io::FileInputStream::sm_fileBundle = nullptr;
    return 0;
}

int generateBundle(int argc, char** argv) {
    // The arguments after the first four are exclusion patterns.
    lang::Array<lang::String> excludes;
    for (int i = 4; i < argc; ++i)
        excludes.add(argv[i]);
    io::FileBundle::generateBundle(argv[0], argv[1], argv[2], argv[3], excludes);
    return 0;
}

int writeFile(const char* path, int n) {
    // All n bytes go out in a single write call; n comes from atoi, so text that is not a number
    // gives 0.
    const std::string bytes(n, 'x');
    io::FileOutputStream out(path);
    out.write(bytes.data(), n);
    out.close();
    return 0;
}

int pathnames(int n, char** texts) {
    // With no texts this prints nothing, because run checks no count for pathname.
    for (int i = 0; i < n; ++i)
        std::printf("%s\n", io::PathName(lang::String(texts[i])).toString().c_str());
    return 0;
}

int find(const char* pattern, int flags) {
    for (io::FindFile search(pattern, flags); search.more(); search.next())
        std::printf("%d %s\n", search.data().attributes, search.data().path.toString().c_str());
    return 0;
}

int hashLines() {
    char* line = nullptr;
    size_t capacity = 0;
    // POSIX getline grows line as needed and returns -1 at end of input, which ends the loop.
    for (ssize_t n; (n = getline(&line, &capacity, stdin)) > 0;) {
        // Only a trailing '\n' is stripped, so a last line without one hashes the same, while a
        // '\r' stays part of the line.
        if (line[n - 1] == '\n')
            line[--n] = 0;
        std::printf("%d\n", lang::Hash<lang::String>()(line));
    }
    std::free(line);
    return 0;
}

lang::UTFConverter encodingNamed(const std::string& name) {
    typedef lang::UTFConverter C;
    // Names must match exactly, case included.
    static const std::pair<const char*, C::EncodingType> NAMES[] = {
        {"ASCII", C::ENCODING_ASCII},       {"UTF-8", C::ENCODING_UTF8},       {"UTF-16", C::ENCODING_UTF16},
        {"UTF-16BE", C::ENCODING_UTF16BE}, {"UTF-16LE", C::ENCODING_UTF16LE}, {"UTF-32", C::ENCODING_UTF32},
        {"UTF-32BE", C::ENCODING_UTF32BE}, {"UTF-32LE", C::ENCODING_UTF32LE}};
    for (const auto& n : NAMES) {
        if (name == n.first)
            return C(n.second);
    }
    // An unknown name throws, and main reports it with the coreprobe prefix.
    throw "unknown encoding " + name;
}

int convert(const char* from, const char* to) {
    std::string in;
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof(buf), stdin)) > 0;)
        in.append(buf, got);
    // All of standard input is decoded in one piece from the source encoding.
    const lang::String text(in.data(), static_cast<int>(in.size()), encodingNamed(from));
    const lang::UTFConverter out = encodingNamed(to);
    // The first getBytes call, with no buffer, gives the size the encoded text needs; the second
    // fills a string of exactly that size.
    std::string bytes(text.getBytes(nullptr, 0, out), 0);
    text.getBytes(&bytes[0], static_cast<int>(bytes.size()), out);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

// Reads the announced length, or up to the server's close when there is none.
void copyBody(net::HttpFileInputStream& in) {
    // A negative count means the length is unknown, and reading then goes on until a short read; 0
    // reads nothing.
    int left = in.available();
    char buf[65536];
    while (left != 0) {
        // With a known length of 100000, the first read asks for 65536, leaving 34464, and the
        // second asks for exactly 34464, leaving 0.
        const int want = left < 0 ? static_cast<int>(sizeof(buf)) : std::min(left, static_cast<int>(sizeof(buf)));
        const int got = in.read(buf, want);
        std::fwrite(buf, 1, static_cast<size_t>(got), stdout);
        // A short read ends the copy whether or not the length was known.
        if (got < want)
            break;
        if (left > 0)
            left -= got;
    }
}

int httpGet(int argc, char** argv) {
    const io::CommandLineParser cl(argc, argv);
    int port = 80;
    // Only a given -port is checked; a value outside 1..65535 exits with status 2 before any
    // connection is made.
    if (cl.getInt("-port", &port) && (port < 1 || port > 65535)) {
        std::fprintf(stderr, "coreprobe: port %d out of range\n", port);
        return 2;
    }
    // Set even without -port, to 80 in that case.
    net::HttpFileInputStream::setPortOverride(static_cast<unsigned short>(port));
    lang::String agent("coreprobe");
    cl.getString("-agent", &agent);

    // The URL is always the last argument, after any options.
    net::HttpFileInputStream in(cl.getArgv(cl.argc() - 1), agent);
    // These counts go to standard error so that standard output carries only the body.
    std::fprintf(stderr, "available %d\nstatus %d\n", in.available(), in.statusCode());
    copyBody(in);
    return 0;
}

int run(int argc, char** argv) {
    // Everything after the command word is passed to it; n is how many words that is, and it is
    // negative when no command is given.
    const std::string command = argc > 1 ? argv[1] : "";
    const int n = argc - 2;
    char** args = argv + 2;
    if (command == "data-read" && n == 2)
        return dataRead(args[0], args[1]);
    if (command == "data-write" && n >= 2)
        return dataWrite(args[0], args[1], n - 2, args + 2);
    if (command == "bundle-cat" && n == 3)
        return bundleCat(args[0], args[1], args[2]);
    if (command == "generate-bundle" && n >= 4)
        return generateBundle(n, args);
    if (command == "write-file" && n == 2)
        return writeFile(args[0], std::atoi(args[1]));
    if (command == "pathname")
        return pathnames(n, args);
    if (command == "find" && n == 2)
        return find(args[0], std::atoi(args[1]));
    if (command == "hash" && n == 0)
        return hashLines();
    if (command == "utf" && n == 2)
        return convert(args[0], args[1]);
    if (command == "now-micros" && n == 0)
        return std::printf("%lld\n", static_cast<long long>(lang::System::currentTimeMicros())) < 0;
    if (command == "http-get" && n >= 1)
        return httpGet(argc - 1, argv + 1);
    if (command == "window")
        return windowCommand(argc - 1, argv + 1);
    // Audio commands are tried last; a negative status means none of them matched either.
    const int status = runAudioCommand(command, n, args);
    if (status >= 0)
        return status;
    std::fputs(USAGE, stderr);
    std::fputs(AUDIO_USAGE, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // Both handled exception types end with status 1; a lang::Throwable prints its own
        // formatted message, and a thrown std::string gets the coreprobe prefix.
        return run(argc, argv);
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
    } catch (const std::string& e) {
        std::fprintf(stderr, "coreprobe: %s\n", e.c_str());
    }
    return 1;
}
