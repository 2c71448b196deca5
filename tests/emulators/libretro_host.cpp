// SPDX-License-Identifier: GPL-3.0-or-later
// A libretro front end for the emulator tests: it opens a core (dlopen), loads the ROM into
// it, hands it a state to unserialize if one is given, runs frames with no picture, sound or
// input, and writes what the core then serializes. The core's own log goes to stderr.
// Usage: libretro_host CORE ROM OUT [IN]
//   without IN: 60 frames after the start, then OUT; with IN: IN unserialized after one
//   frame, then 10 frames, then OUT; OUT "-" stops once IN is unserialized (what a damaged
//   state makes the game do afterwards is not the test's to wait for). Exit 0 when OUT is
//   written or IN taken, 3 when the core refuses IN (retro_unserialize returns false), 1 for
//   any other failure; a core that crashes on IN ends the program with its signal.
#include <libretro-common/libretro.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string gFolder;  // the system and save folder handed to the core: the ROM's
// The core's options, each at its default as RetroArch would give it: "Caption; first|...".
std::map<std::string, std::string> gOptions;

void Log(retro_log_level level, const char* format, ...) {
    static const char* const kLevels[] = {"debug", "info", "warn", "error"};
    std::fprintf(stderr, "[core %s] ", level >= 0 && level <= 3 ? kLevels[level] : "?");
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

bool Environment(unsigned command, void* data) {
    switch (command & ~unsigned(RETRO_ENVIRONMENT_EXPERIMENTAL)) {
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = Log;
            return true;
        case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
            *static_cast<const char**>(data) = gFolder.c_str();
            return true;
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
            return true;
        case RETRO_ENVIRONMENT_SET_VARIABLES:
            for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v) {
                const std::string text = v->value ? v->value : "";
                const std::size_t start = text.find("; ");
                const std::string values = start == std::string::npos ? "" : text.substr(start + 2);
                gOptions[v->key] = values.substr(0, values.find('|'));
            }
            return true;
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* variable = static_cast<retro_variable*>(data);
            const auto option = gOptions.find(variable->key ? variable->key : "");
            variable->value = option == gOptions.end() ? nullptr : option->second.c_str();
            return variable->value != nullptr;
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = false;
            return true;
        case RETRO_ENVIRONMENT_GET_CAN_DUPE:
            *static_cast<bool*>(data) = true;
            return true;
        default:
            return false;  // the older option interface only, no extra interfaces
    }
}

void Video(const void*, unsigned, unsigned, size_t) {}
void Sample(int16_t, int16_t) {}
size_t Samples(const int16_t*, size_t frames) { return frames; }
void Poll() {}
int16_t Input(unsigned, unsigned, unsigned, unsigned) { return 0; }

struct Core {
    void* library = nullptr;
    template <typename Function>
    Function* get(const char* name) {
        void* symbol = dlsym(library, name);
        if (!symbol) throw std::runtime_error(std::string("the core has no ") + name);
        return reinterpret_cast<Function*>(symbol);
    }
};

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

int Run(const std::string& corePath, const std::string& romPath, const std::string& outPath,
        const char* inPath) {
    Core core;
    core.library = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!core.library) throw std::runtime_error(dlerror());
    const std::size_t slash = romPath.rfind('/');
    gFolder = slash == std::string::npos ? "." : romPath.substr(0, slash);

    // RetroArch's order: some cores make what the callbacks go to in retro_init.
    core.get<void(retro_environment_t)>("retro_set_environment")(Environment);
    core.get<void()>("retro_init")();
    core.get<void(retro_video_refresh_t)>("retro_set_video_refresh")(Video);
    core.get<void(retro_audio_sample_t)>("retro_set_audio_sample")(Sample);
    core.get<void(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(Samples);
    core.get<void(retro_input_poll_t)>("retro_set_input_poll")(Poll);
    core.get<void(retro_input_state_t)>("retro_set_input_state")(Input);

    const Bytes rom = ReadFile(romPath);
    retro_game_info game{romPath.c_str(), rom.data(), rom.size(), nullptr};
    if (!core.get<bool(const retro_game_info*)>("retro_load_game")(&game))
        throw std::runtime_error("the core refused the ROM");
    auto* run = core.get<void()>("retro_run");

    if (inPath) {
        run();
        const Bytes state = ReadFile(inPath);
        if (!core.get<bool(const void*, size_t)>("retro_unserialize")(state.data(), state.size())) {
            std::printf("%s: the core refused the state\n", inPath);
            return 3;
        }
        if (outPath == "-") {
            std::printf("%s: the core took the state\n", inPath);
            return 0;
        }
    }
    for (int frame = 0; frame < (inPath ? 10 : 60); ++frame) run();

    Bytes out(core.get<size_t()>("retro_serialize_size")());
    if (out.empty() || !core.get<bool(void*, size_t)>("retro_serialize")(out.data(), out.size()))
        throw std::runtime_error("the core did not serialize");
    {
        std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!file.flush()) throw std::runtime_error(outPath + ": cannot write");
    }
    core.get<void()>("retro_unload_game")();
    core.get<void()>("retro_deinit")();
    std::printf("%s: %zu bytes serialized\n", outPath.c_str(), out.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "Usage: %s CORE ROM OUT [IN]\n", argv[0]);
        return 2;
    }
    try {
        return Run(argv[1], argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
