// SPDX-License-Identifier: GPL-3.0-or-later
// Looks inside the save states of the emulator tests, independently of the editor's own code.
// A file is read whole and its compression undone (gzip, RetroArch's RZIP, or none); the
// decoded bytes must form a whole RetroArch, Mednafen or ZSNES state (RASTATE up to its END
// block, MDFNSVST of the length its header gives, a V143 ZSNES state that reaches past its
// variables after video RAM) and WRAM is found by the test ROM's two patterns
// ($7E2000 + i = i ^ 0xA5, $7FFF00 + i = i ^ 0x5A). Commands:
//   complete FILE                  exit 0 when FILE is a whole state (for waiting on a writer)
//   expect FILE ADDR=HEX...        WRAM holds these bytes
//   compare BEFORE AFTER ADDR=HEX... same compression, and the decoded bytes differ at most at
//                                  these addresses, which AFTER holds
//   patch FILE ADDR=HEX...         writes the bytes into WRAM and the file again, compressed as
//                                  it was (a stand-in for the editor in the tests)
// Every failure prints why and exits 1.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Thrown from any depth when a check does not hold; the handler in main prints its text and exits
// 1, so the functions below need no error codes and return only on success.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Set by Decode from the file's leading bytes, and used by Encode to write the file back in the
// same form.
enum class Compression { None, Gzip, Rzip };
const char* Name(Compression c) {
    return c == Compression::Gzip ? "gzip" : c == Compression::Rzip ? "RZIP" : "none";
}

// A file taken apart by Decode. Edits go into decoded, and the other two fields keep what Encode
// needs to rebuild the wrapping.
struct State {
    Compression compression = Compression::None;
    // Decoded bytes per RZIP chunk, as the header gives it. It stays 0 for gzip and plain files,
    // so Compare can test it without looking at the compression first.
    std::uint32_t rzipChunk = 0;
    Bytes decoded;
};

constexpr std::uint8_t kRzipMagic[8] = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#'};
// 8 bytes of magic, 4 of chunk size and 8 of total decoded size; the first chunk follows.
constexpr std::size_t kRzipHeader = 20;

// Bounds-checked, so callers may follow sizes and offsets from a cut file: too few bytes end in a
// Failure, not a read past the end.
std::uint32_t Le32(const Bytes& data, std::size_t at) {
    if (at + 4 > data.size()) throw Failure("cut short at byte " + std::to_string(at));
    // Each byte is widened before its shift; left as a promoted int, a high byte of 0x80 or more
    // would reach the sign bit.
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
           std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
}

// Appends the low byte first: 0x20000 becomes 00 00 02 00.
void PutLe32(Bytes& data, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data.push_back(std::uint8_t(value >> (8 * i)));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure(path + ": cannot open");
    // Stream buffer iterators take the bytes raw, without skipping white space. An empty file
    // gives an empty vector, which CheckContainer later refuses.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The data goes to a neighbouring .part file which is then renamed over the target, so a reader of
// path does not meet a half-written state.
void WriteFile(const std::string& path, const Bytes& data) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        // Flushing brings out write errors still hidden in the buffer, before the old file is
        // replaced. The end of the block then closes the stream ahead of the rename.
        if (!out.flush()) throw Failure(temporary + ": cannot write");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw Failure(path + ": cannot replace");
}

// One whole zlib (windowBits 15) or gzip (31) stream that must end exactly at the input's end.
Bytes Inflate(const std::uint8_t* in, std::size_t size, int windowBits) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) throw Failure("inflateInit2");
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(size);
    Bytes out;
    std::uint8_t buffer[1 << 16];
    int result = Z_OK;
    // Each round gets the whole 64 KiB buffer and appends what inflate filled. A cut stream leaves
    // the loop with Z_BUF_ERROR, since inflate can make no progress without input.
    while (result == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    // Reaching the stream's end is not enough: leftover input also fails, such as bytes after a
    // gzip stream or an RZIP chunk whose size field is too large. The result is kept in a variable
    // so that inflateEnd frees zlib's memory before the throw.
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) throw Failure("broken or cut compressed stream");
    return out;
}

Bytes Deflate(const Bytes& in, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw Failure("deflateInit2");
    // deflateBound gives room for the worst case, so a single call with Z_FINISH completes the
    // stream and any result but Z_STREAM_END is a failure. The vector is then trimmed to the bytes
    // produced.
    Bytes out(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw Failure("deflate");
    return out;
}

// Returns for a whole state of a known kind and throws otherwise. The magic picks the kind; once
// it matches, a failed check does not fall through to the next kind.
void CheckContainer(const Bytes& data) {
    if (data.size() >= 8 && std::memcmp(data.data(), "RASTATE\x01", 8) == 0) {
        std::size_t at = 8;
        while (true) {
            if (at + 8 > data.size()) throw Failure("RASTATE without its END block");
            const bool end = std::memcmp(&data[at], "END ", 4) == 0;
            const std::size_t size = Le32(data, at + 4);
            // A block is a 4-byte tag, a 4-byte size and a payload padded to a multiple of 8. A
            // size of 13 rounds up to 16, so the step is 24 bytes. The END block must fit as well,
            // but bytes after it are not looked at.
            at += 8 + ((size + 7) & ~std::size_t(7));
            if (at > data.size()) throw Failure("RASTATE block runs past the end");
            if (end) return;
        }
    }
    if (data.size() >= 32 && std::memcmp(data.data(), "MDFNSVST", 8) == 0) {
        // The top bit is not part of the length and is masked off; the rest must equal the full
        // decoded size, header included.
        const std::uint32_t length = Le32(data, 20) & 0x7FFFFFFF;
        if (length != data.size())
            throw Failure("Mednafen state of " + std::to_string(data.size()) +
                          " bytes, header says " + std::to_string(length));
        return;
    }
    // The array's terminating zero is not in the file, hence the - 1 in the comparisons: 28 bytes,
    // the same 28 that open the sum below.
    constexpr char kZsnes[] = "ZSNES Save State File V143\x1a\x8f";
    if (data.size() >= sizeof kZsnes - 1 &&
        std::memcmp(data.data(), kZsnes, sizeof kZsnes - 1) == 0) {
        // Header, CPU, the shorter PPU block, work RAM, video RAM, the variables after them.
        constexpr std::size_t kShortest = 28 + 44 + 3019 + 131072 + 65536 + 220;
        // A lower bound of 199919 bytes, not an exact size: longer states pass.
        if (data.size() < kShortest)
            throw Failure("ZSNES state of " + std::to_string(data.size()) + " bytes, less than " +
                          std::to_string(kShortest));
        return;
    }
    // Also what a file still being written can look like, such as RZIP's header alone.
    throw Failure("not a RASTATE, Mednafen or ZSNES state (" + std::to_string(data.size()) +
                  " bytes decoded)");
}

// Goes by content, not by file name. Whatever has neither compression's magic is taken as plain,
// and CheckContainer decides whether it is a state at all, so a returned State holds a whole
// container.
State Decode(const std::string& path) {
    const Bytes raw = ReadFile(path);
    State state;
    if (raw.size() >= 2 && raw[0] == 0x1F && raw[1] == 0x8B) {
        state.compression = Compression::Gzip;
        state.decoded = Inflate(raw.data(), raw.size(), 15 + 16);
    } else if (raw.size() >= kRzipHeader && std::memcmp(raw.data(), kRzipMagic, 8) == 0) {
        state.compression = Compression::Rzip;
        state.rzipChunk = Le32(raw, 8);
        // The total is 64 bits wide, stored as two 32-bit halves with the low one first.
        const std::uint64_t total = Le32(raw, 12) | std::uint64_t(Le32(raw, 16)) << 32;
        for (std::size_t at = kRzipHeader; at < raw.size();) {
            const std::uint32_t size = Le32(raw, at);
            // Checked before Inflate, which gets a bare pointer and trusts the size given with it.
            if (at + 4 + size > raw.size()) throw Failure("RZIP chunk runs past the end");
            const Bytes chunk = Inflate(&raw[at + 4], size, 15);
            state.decoded.insert(state.decoded.end(), chunk.begin(), chunk.end());
            at += 4 + size;
        }
        if (state.decoded.size() != total)
            throw Failure("RZIP holds " + std::to_string(state.decoded.size()) +
                          " bytes, header says " + std::to_string(total));
    } else {
        state.decoded = raw;
    }
    CheckContainer(state.decoded);
    return state;
}

// The reverse of Decode. The compressed bytes may differ from the original file's, as zlib may
// pack them differently; the decoded bytes are what must match.
Bytes Encode(const State& state) {
    if (state.compression == Compression::Gzip) return Deflate(state.decoded, 15 + 16);
    if (state.compression == Compression::None) return state.decoded;
    Bytes out(kRzipMagic, kRzipMagic + 8);
    PutLe32(out, state.rzipChunk);
    PutLe32(out, std::uint32_t(state.decoded.size()));
    PutLe32(out, std::uint32_t(std::uint64_t(state.decoded.size()) >> 32));
    for (std::size_t at = 0; at < state.decoded.size(); at += state.rzipChunk) {
        // The last chunk takes what is left: 300000 bytes in chunks of 131072 make two full ones
        // and one of 37856.
        const std::size_t size = std::min<std::size_t>(state.rzipChunk, state.decoded.size() - at);
        const Bytes chunk = Deflate(Bytes(&state.decoded[at], &state.decoded[at] + size), 15);
        PutLe32(out, std::uint32_t(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// Where $7E0000 sits: the one place that holds the first pattern, 0x2000 bytes in, with the
// second one in WRAM's last 256 bytes.
std::size_t FindWram(const Bytes& data) {
    Bytes first(256), last(256);
    for (int i = 0; i < 256; ++i) {
        first[std::size_t(i)] = std::uint8_t(i ^ 0xA5);
        last[std::size_t(i)] = std::uint8_t(i ^ 0x5A);
    }
    std::optional<std::size_t> found;
    for (auto it = data.begin();
         (it = std::search(it, data.end(), first.begin(), first.end())) != data.end(); ++it) {
        // For a hit in the first 0x2000 bytes this unsigned subtraction wraps around; the test
        // that follows looks at the hit itself first, so the wrapped value goes unused.
        const std::size_t wram = std::size_t(it - data.begin()) - 0x2000;
        if (std::size_t(it - data.begin()) < 0x2000 || wram + 0x20000 > data.size() ||
            !std::equal(last.begin(), last.end(), data.begin() + std::ptrdiff_t(wram + 0x1FF00)))
            continue;
        // The search goes on after a match, because a second candidate would leave it open which
        // copy the addresses mean.
        if (found) throw Failure("WRAM's patterns stand in more than one place");
        found = wram;
    }
    if (!found) throw Failure("WRAM's patterns are not in the state");
    return *found;
}

// One ADDR=HEX argument: the byte expect looks for, patch writes, and compare both allows to
// change and requires afterwards.
struct Poke {
    std::uint32_t address;
    std::uint8_t value;
};

std::vector<Poke> ParsePokes(char** begin, char** end) {
    std::vector<Poke> pokes;
    for (char** arg = begin; arg != end; ++arg) {
        unsigned address = 0, value = 0;
        char tail = 0;
        // The extra %c catches trailing text: 7E0010=05 converts two items, 7E0010=05x three and
        // 7E0010 alone one. The range test keeps Offset inside the 128 KiB that FindWram has
        // checked to be there.
        if (std::sscanf(*arg, "%x=%x%c", &address, &value, &tail) != 2 || address < 0x7E0000 ||
            address > 0x7FFFFF || value > 0xFF)
            throw Failure(std::string("not ADDRESS=BYTE in WRAM: ") + *arg);
        pokes.push_back({address, std::uint8_t(value)});
    }
    return pokes;
}

// $7E0010 lies at wram + 0x10 and $7F0000 at wram + 0x10000, the two banks being contiguous.
std::size_t Offset(std::size_t wram, std::uint32_t address) { return wram + (address - 0x7E0000); }

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

int Expect(const std::string& path, const std::vector<Poke>& pokes) {
    const State state = Decode(path);
    const std::size_t wram = FindWram(state.decoded);
    std::string wrong;
    // Mismatches are collected and thrown together, so one run shows them all.
    for (const Poke& poke : pokes) {
        const std::uint8_t held = state.decoded[Offset(wram, poke.address)];
        if (held != poke.value)
            wrong += " $" + Hex(poke.address, 6) + " holds " + Hex(held, 2) + ", not " +
                     Hex(poke.value, 2) + ";";
    }
    if (!wrong.empty()) throw Failure(path + ":" + wrong);
    std::printf("%s: WRAM at %zu holds the %zu values\n", path.c_str(), wram, pokes.size());
    return 0;
}

int Compare(const std::string& beforePath, const std::string& afterPath,
            const std::vector<Poke>& pokes) {
    const State before = Decode(beforePath);
    const State after = Decode(afterPath);
    if (before.compression != after.compression)
        throw Failure(std::string("compression changed from ") + Name(before.compression) + " to " +
                      Name(after.compression));
    if (before.rzipChunk != after.rzipChunk) throw Failure("RZIP chunk size changed");
    // Equal sizes are needed before the loop below may index both states with one counter.
    if (before.decoded.size() != after.decoded.size())
        throw Failure("decoded size changed from " + std::to_string(before.decoded.size()) +
                      " to " + std::to_string(after.decoded.size()));
    const std::size_t wram = FindWram(before.decoded);
    std::vector<bool> allowed(before.decoded.size());
    for (const Poke& poke : pokes) allowed[Offset(wram, poke.address)] = true;
    std::string wrong;
    int shown = 0;
    for (std::size_t i = 0; i < before.decoded.size(); ++i) {
        if (before.decoded[i] == after.decoded[i] || allowed[i]) continue;
        // Differences are all counted, but only the first eight are spelled out.
        if (++shown <= 8)
            wrong += " byte " + std::to_string(i) + " " + Hex(before.decoded[i], 2) + " -> " +
                     Hex(after.decoded[i], 2) + ";";
    }
    if (shown > 0)
        throw Failure(std::to_string(shown) + " bytes outside the edited ones changed:" + wrong);
    // So far the listed bytes were merely allowed to differ; this checks that AFTER holds their
    // values, and throws if not.
    Expect(afterPath, pokes);
    std::printf("%s: %s, %zu bytes decoded, only the edited bytes differ\n", afterPath.c_str(),
                Name(after.compression), after.decoded.size());
    return 0;
}

// Decoding, locating WRAM and encoding all come before WriteFile, so a refused state leaves the
// file untouched. If an address is given twice, the later value wins.
int Patch(const std::string& path, const std::vector<Poke>& pokes) {
    State state = Decode(path);
    const std::size_t wram = FindWram(state.decoded);
    for (const Poke& poke : pokes) state.decoded[Offset(wram, poke.address)] = poke.value;
    WriteFile(path, Encode(state));
    std::printf("%s: patched %zu bytes at WRAM offset %zu (%s)\n", path.c_str(), pokes.size(), wram,
                Name(state.compression));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Without a file argument the command stays empty and falls through to the usage text, so
        // the branches below can rely on argv[2].
        const std::string command = argc > 2 ? argv[1] : "";
        if (command == "complete" && argc == 3) {
            // The decoded state is dropped: returning without a Failure is the answer.
            Decode(argv[2]);
            return 0;
        }
        if (command == "expect") return Expect(argv[2], ParsePokes(argv + 3, argv + argc));
        if (command == "compare" && argc >= 4)
            return Compare(argv[2], argv[3], ParsePokes(argv + 4, argv + argc));
        if (command == "patch") return Patch(argv[2], ParsePokes(argv + 3, argv + argc));
        std::fprintf(stderr,
                     "Usage: %s complete FILE | expect FILE ADDR=HEX... | "
                     "compare BEFORE AFTER ADDR=HEX... | patch FILE ADDR=HEX...\n",
                     argv[0]);
        // Exit 2 marks a wrong call, apart from the 1 of a failed check.
        return 2;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
