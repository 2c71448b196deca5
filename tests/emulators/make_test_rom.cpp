// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the emulator tests' ROM: a 32 KiB LoROM image whose reset code stores the eight known
// values and two 256-byte patterns into WRAM, turns the screen on, and loops. The code, the
// internal header, the vectors and the checksum are laid into a buffer filled with 0xFF, which
// is then written out whole; with --128k four times over, the header giving 128 KiB (Snes9x
// 2010 refuses a smaller ROM). Usage: make_test_rom [--128k] OUT.sfc
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr std::size_t kRomSize = 0x8000;  // bank 0, $8000-$FFFF
constexpr std::size_t kHeader = 0x7FC0;
constexpr std::uint16_t kBase = 0x8000;

struct Store {
    std::uint32_t address;
    std::uint8_t value;
};

// Lives (stored one below the number shown), Current Stage, Weapon, Can throw, Whip Type,
// Enemy Health, Hearts, Health.
constexpr std::array<Store, 8> kStores = {{{0x7E007C, 0x02},
                                           {0x7E0086, 0x05},
                                           {0x7E008E, 0x03},
                                           {0x7E0090, 0x01},
                                           {0x7E0092, 0x02},
                                           {0x7E0587, 0x04},
                                           {0x7E13F2, 0x63},
                                           {0x7E13F4, 0x0A}}};

class Code {
public:
    explicit Code(std::vector<std::uint8_t>& rom) : rom_(rom) {}
    void emit(std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) rom_[at_++] = byte;
    }
    void storeLong(std::uint32_t address) {  // STA long
        emit(
            {0x8F, std::uint8_t(address), std::uint8_t(address >> 8), std::uint8_t(address >> 16)});
    }
    void storeLongX(std::uint32_t address) {  // STA long,X
        emit(
            {0x9F, std::uint8_t(address), std::uint8_t(address >> 8), std::uint8_t(address >> 16)});
    }
    void storeAbsolute(std::uint16_t address) {  // STA absolute
        emit({0x8D, std::uint8_t(address), std::uint8_t(address >> 8)});
    }
    std::uint16_t address() const { return std::uint16_t(kBase + at_); }

private:
    std::vector<std::uint8_t>& rom_;
    std::size_t at_ = 0;
};

void Put16(std::vector<std::uint8_t>& rom, std::size_t offset, std::uint16_t value) {
    rom[offset] = std::uint8_t(value);
    rom[offset + 1] = std::uint8_t(value >> 8);
}

std::vector<std::uint8_t> MakeRom(int copies) {
    std::vector<std::uint8_t> rom(kRomSize, 0xFF);
    Code code(rom);
    code.emit({0x78, 0x18, 0xFB, 0xE2, 0x30});  // SEI; CLC; XCE; SEP #$30 (8-bit A, X, Y)
    for (const Store& store : kStores) {
        code.emit({0xA9, store.value});  // LDA #value
        code.storeLong(store.address);
    }
    // $7E2000+i = i ^ 0xA5 and $7FFF00+i = i ^ 0x5A for i = 0..255: where WRAM starts and ends.
    code.emit({0xA2, 0x00});  // LDX #0
    const std::uint16_t loop = code.address();
    code.emit({0x8A, 0x49, 0xA5});  // TXA; EOR #$A5
    code.storeLongX(0x7E2000);
    code.emit({0x8A, 0x49, 0x5A});  // TXA; EOR #$5A
    code.storeLongX(0x7FFF00);
    code.emit({0xE8});                                             // INX
    code.emit({0xD0, std::uint8_t(loop - (code.address() + 2))});  // BNE loop
    // Backdrop colour 0 = red ($001F), then the screen on at full brightness.
    code.emit({0xA9, 0x00});
    code.storeAbsolute(0x2121);
    code.emit({0xA9, 0x1F});
    code.storeAbsolute(0x2122);
    code.emit({0xA9, 0x00});
    code.storeAbsolute(0x2122);
    code.emit({0xA9, 0x0F});
    code.storeAbsolute(0x2100);
    code.emit({0x80, 0xFE});  // BRA to itself
    const std::uint16_t rti = code.address();
    code.emit({0x40});  // RTI, for every interrupt

    const char title[] = "WRAM TEST ROM";
    std::memset(&rom[kHeader], ' ', 21);
    std::memcpy(&rom[kHeader], title, sizeof title - 1);
    rom[0x7FD5] = 0x20;                       // LoROM
    rom[0x7FD6] = 0x00;                       // ROM only
    rom[0x7FD7] = copies == 4 ? 0x07 : 0x05;  // 2^5 or 2^7 KiB
    rom[0x7FD8] = 0x00;                       // no SRAM
    rom[0x7FD9] = 0x01;                       // region
    rom[0x7FDA] = 0x00;                       // developer
    rom[0x7FDB] = 0x00;                       // version

    // Native: COP, BRK, ABORT, NMI, (unused), IRQ; emulation: COP, (unused), ABORT, NMI, RESET,
    // IRQ.
    for (std::size_t vector = 0x7FE0; vector < 0x8000; vector += 2) Put16(rom, vector, 0x0000);
    for (std::size_t vector :
         {0x7FE4, 0x7FE6, 0x7FE8, 0x7FEA, 0x7FEE, 0x7FF4, 0x7FF8, 0x7FFA, 0x7FFE})
        Put16(rom, vector, rti);
    Put16(rom, 0x7FFC, kBase);

    Put16(rom, 0x7FDC, 0xFFFF);
    Put16(rom, 0x7FDE, 0x0000);
    std::uint16_t sum = 0;
    for (std::uint8_t byte : rom) sum = std::uint16_t(sum + byte * copies);
    Put16(rom, 0x7FDC, std::uint16_t(sum ^ 0xFFFF));
    Put16(rom, 0x7FDE, sum);
    std::vector<std::uint8_t> image;
    for (int copy = 0; copy < copies; ++copy) image.insert(image.end(), rom.begin(), rom.end());
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    const bool mirrored = argc == 3 && std::strcmp(argv[1], "--128k") == 0;
    if (argc != 2 && !mirrored) {
        std::fprintf(stderr, "Usage: %s [--128k] OUT.sfc\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> rom = MakeRom(mirrored ? 4 : 1);
    const char* path = argv[argc - 1];
    std::FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(rom.data(), 1, rom.size(), out) != rom.size() ||
        std::fclose(out) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}
