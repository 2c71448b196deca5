// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up driver. It starts one Xvfb (-noreset) and, once the server is ready, keeps two
// connections to it for the whole run: one that stays idle, and one that watches the root window
// for new top-level windows and, through the Damage extension, for every change of the screen.
// Each run starts a program, notes when its first window is mapped and when every pixel of that
// window has been drawn since (its first frame), then kills it and reads its peak memory. The
// programs run in rotating order, in blocks; each program's figure is the median of its block
// medians and each ratio the median of the blocks' ratios, both printed with their range. It
// measures once with the machine's fonts and once with a private fontconfig that holds only the
// font files the windows had open, then counts instructions to the first frame under callgrind,
// and, where the system allows dropping the page cache, times a few runs from a cold cache.
// Every program runs under C.UTF-8, where the editor loads no translation, and the minimal
// window and the editor once more under de_DE.UTF-8, where it loads its German one.
// Usage: startup EDITOR MINIMAL [BLOCKS [ROUNDS]]
#include "../tests/statefile.h"

#include <QDir>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "startup: %s\n", what.c_str());
    std::exit(1);
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

template <typename T>
double Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}

// A program as the driver starts it: its command line and what it adds to the environment.
struct Program {
    std::string label;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    int stopSignal = SIGKILL;  // how it is ended after its first frame
};

struct Sample {
    double mapMs = 0;    // exec to the window's MapNotify
    double frameMs = 0;  // exec to the last pixel of the window's first frame
    long rssKb = 0;      // peak resident memory up to the first frame
};

// What a checking run reports beside its sample.
struct Check {
    std::set<std::string> fonts;  // font files the program has mapped at its first frame
    int laterDamage = 0;          // damage to the window in the settle time after the first frame
    bool samePicture = false;     // the window after the settle time is the first frame
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Server {
public:
    Server() {
        int fds[2];
        if (pipe(fds) != 0) Fail("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0",
                   "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        const ssize_t got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got <= 0) Fail("Xvfb did not start");
        display_ = ":" + std::string(number, std::size_t(got));
        display_.erase(display_.find_last_not_of('\n') + 1);

        idle_ = xcb_connect(display_.c_str(), nullptr);
        watch_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(idle_) || xcb_connection_has_error(watch_))
            Fail("cannot connect to " + display_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(watch_)).data;
        root_ = screen->root;

        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(watch_, &xcb_damage_id);
        if (!damage || !damage->present) Fail("the X server has no Damage extension");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(
            watch_,
            xcb_damage_query_version(watch_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(watch_, xcb_generate_id(watch_), root_,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // The pointer stays in a corner that no window covers, so that no window takes the
        // focus from it (there is no window manager).
        xcb_warp_pointer(watch_, XCB_NONE, root_, 0, 0, 0, 0, int16_t(screen->width_in_pixels - 1),
                         int16_t(screen->height_in_pixels - 1));
        Drain();
    }

    ~Server() {
        xcb_disconnect(watch_);
        xcb_disconnect(idle_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    const std::string& display() const { return display_; }

    Sample Run(const Program& program, Check* check = nullptr) {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            // The locale is each program's own (C.UTF-8 unless it says).
            const bool locale = name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_");
            if (name != "DISPLAY" && name != "QT_QPA_PLATFORM" && name != "FONTCONFIG_FILE" &&
                !locale)
                envStrings.push_back(entry);
        }
        envStrings.push_back("DISPLAY=" + display_);
        envStrings.insert(envStrings.end(), program.env.begin(), program.env.end());
        if (std::none_of(program.env.begin(), program.env.end(),
                         [](const std::string& e) { return e.starts_with("LC_ALL="); }))
            envStrings.push_back("LC_ALL=C.UTF-8");
        std::vector<char*> envp, argv;
        for (std::string& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = program.argv;
        for (std::string& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);

        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }

        Sample sample;
        std::map<xcb_window_t, Rect> places;
        xcb_window_t window = XCB_NONE;
        Rect place;
        std::vector<uint8_t> drawn;
        std::size_t left = 0;
        bool framed = false;
        Clock::time_point settleEnd{};
        std::string firstPicture;
        while (true) {
            if (framed && (!check || Clock::now() >= settleEnd)) break;
            const int wait = framed ? std::max(1, int(Ms(Clock::now(), settleEnd))) : 100;
            pollfd fd{xcb_get_file_descriptor(watch_), POLLIN, 0};
            poll(&fd, 1, wait);
            if (!framed && Ms(start, Clock::now()) > 120000)
                Fail(program.label + ": no first frame within 120 s");
            if (!framed && waitpid(pid, nullptr, WNOHANG) == pid)
                Fail(program.label + ": ended before its first frame");
            while (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) {
                std::unique_ptr<xcb_generic_event_t, decltype(&free)> owner(event, free);
                const uint8_t type = event->response_type & 0x7F;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (e->parent == root_) places[e->window] = {e->x, e->y, e->width, e->height};
                } else if (type == XCB_CONFIGURE_NOTIFY) {
                    const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                    if (e->event == root_) places[e->window] = {e->x, e->y, e->width, e->height};
                    if (e->window == window) place = places[window];
                } else if (type == XCB_MAP_NOTIFY) {
                    const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (e->event == root_ && window == XCB_NONE && !e->override_redirect) {
                        sample.mapMs = Ms(start, Clock::now());
                        window = e->window;
                        place = places[window];
                        drawn.assign(std::size_t(place.w) * std::size_t(place.h), 0);
                        left = drawn.size();
                    }
                } else if (type == damageEvent_ && window != XCB_NONE) {
                    const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    const int x0 = std::max(0, e->area.x - place.x);
                    const int y0 = std::max(0, e->area.y - place.y);
                    const int x1 = std::min(place.w, e->area.x + e->area.width - place.x);
                    const int y1 = std::min(place.h, e->area.y + e->area.height - place.y);
                    if (x0 >= x1 || y0 >= y1) continue;
                    if (framed) {
                        if (check) ++check->laterDamage;
                        continue;
                    }
                    for (int y = y0; y < y1; ++y) {
                        for (int x = x0; x < x1; ++x) {
                            uint8_t& pixel = drawn[std::size_t(y) * std::size_t(place.w) + x];
                            left -= pixel == 0;
                            pixel = 1;
                        }
                    }
                    if (left == 0) {
                        sample.frameMs = Ms(start, Clock::now());
                        framed = true;
                        if (check) {
                            firstPicture = Picture(place);
                            check->fonts = MappedFonts(pid);
                            settleEnd = Clock::now() + std::chrono::milliseconds(300);
                        }
                    }
                }
            }
            if (xcb_connection_has_error(watch_)) Fail("lost the X server");
        }

        if (check) check->samePicture = !firstPicture.empty() && Picture(place) == firstPicture;
        kill(pid, program.stopSignal);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != program.stopSignal)
            Fail(program.label + ": ended by itself after its first frame");
        sample.rssKb = usage.ru_maxrss;
        WaitForDestroy(window);
        return sample;
    }

private:
    // The pixels of the screen in a rectangle.
    std::string Picture(const Rect& place) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            watch_,
            xcb_get_image(watch_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(place.x),
                          int16_t(place.y), uint16_t(place.w), uint16_t(place.h), ~0u),
            nullptr);
        if (!image) return {};
        std::string pixels(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                           std::size_t(xcb_get_image_data_length(image)));
        free(image);
        return pixels;
    }

    // Font files among the files that a process has mapped.
    static std::set<std::string> MappedFonts(pid_t pid) {
        std::set<std::string> fonts;
        FILE* maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
        if (!maps) return fonts;
        char line[4096];
        while (std::fgets(line, sizeof line, maps)) {
            const char* slash = std::strchr(line, '/');
            if (!slash) continue;
            std::string path(slash);
            path.erase(path.find_last_not_of('\n') + 1);
            std::string lower = path;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            for (const char* ext : {".ttf", ".otf", ".ttc", ".pfb", ".pfa", ".pcf", ".pcf.gz",
                                    ".otb", ".woff", ".woff2"}) {
                if (lower.size() > std::strlen(ext) &&
                    lower.compare(lower.size() - std::strlen(ext), std::string::npos, ext) == 0)
                    fonts.insert(path);
            }
        }
        std::fclose(maps);
        return fonts;
    }

    // Waits until the server has destroyed the dead client's window and repainted the root,
    // then drops every event so far, so that nothing of one run reaches the next.
    void WaitForDestroy(xcb_window_t window) {
        const Clock::time_point start = Clock::now();
        bool gone = false;
        while (!gone && Ms(start, Clock::now()) < 5000) {
            pollfd fd{xcb_get_file_descriptor(watch_), POLLIN, 0};
            poll(&fd, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) {
                const uint8_t type = event->response_type & 0x7F;
                if (type == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window)
                    gone = true;
                free(event);
            }
        }
        if (!gone) Fail("the window of a killed program stayed");
        Drain();
    }

    void Drain() {
        free(xcb_get_input_focus_reply(watch_, xcb_get_input_focus(watch_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) free(event);
    }

    pid_t pid_ = 0;
    std::string display_;
    xcb_connection_t* idle_ = nullptr;
    xcb_connection_t* watch_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    uint8_t damageEvent_ = 0;
};

// A ratio between two of the programs, by their places in the list.
struct Ratio {
    std::size_t over, under;
    const char* label;
};

struct Spread {
    double median, low, high;
};

Spread SpreadOf(const std::vector<double>& values) {
    return {Median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

std::string Format(const Spread& s, const char* format) {
    char text[96];
    const std::string f = std::string(format) + " (" + format + "-" + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), s.median, s.low, s.high);
    return text;
}

// Each program's samples by block.
using Blocks = std::vector<std::vector<std::vector<Sample>>>;

// Runs the programs ROUNDS times each in every block; each round starts with the next program
// of the list, so that every program follows every other equally often. `before` runs before
// every run (the cold-cache runs drop the page cache there).
Blocks Measure(Server& server, const std::vector<Program>& programs, int blocks, int rounds,
               void (*before)() = nullptr) {
    Blocks samples(std::size_t(blocks), std::vector<std::vector<Sample>>(programs.size()));
    std::size_t turn = 0;
    for (int b = 0; b < blocks; ++b) {
        for (int r = 0; r < rounds; ++r, ++turn) {
            for (std::size_t i = 0; i < programs.size(); ++i) {
                const std::size_t p = (turn + i) % programs.size();
                if (before) before();
                samples[std::size_t(b)][p].push_back(server.Run(programs[p]));
            }
        }
    }
    return samples;
}

// Prints each program's medians over all runs (with the range of its block medians), then
// each ratio as the median of the blocks' ratios of medians, with their range.
// The first-frame and peak-memory ratios, in the order of the ratio list.
struct RatioSpreads {
    std::vector<Spread> frame, rss;
};

RatioSpreads Report(const std::vector<Program>& programs, const Blocks& samples,
                    const std::vector<Ratio>& ratios) {
    RatioSpreads spreads;
    const auto blockMedians = [&](std::size_t p, auto field) {
        std::vector<double> medians;
        for (const auto& block : samples) {
            std::vector<double> values;
            for (const Sample& s : block[p]) values.push_back(field(s));
            medians.push_back(Median(values));
        }
        return medians;
    };
    const auto map = [](const Sample& s) { return s.mapMs; };
    const auto frame = [](const Sample& s) { return s.frameMs; };
    const auto rss = [](const Sample& s) { return double(s.rssKb); };

    std::printf("  %-32s %-22s %-22s %s\n", "", "map, ms", "first frame, ms", "max RSS, KiB");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("  %-32s %-22s %-22s %s\n", programs[p].label.c_str(),
                    Format(SpreadOf(blockMedians(p, map)), "%.1f").c_str(),
                    Format(SpreadOf(blockMedians(p, frame)), "%.1f").c_str(),
                    Format(SpreadOf(blockMedians(p, rss)), "%.0f").c_str());
    }
    for (const Ratio& ratio : ratios) {
        const auto ratioOf = [&](auto field) {
            const std::vector<double> over = blockMedians(ratio.over, field);
            const std::vector<double> under = blockMedians(ratio.under, field);
            std::vector<double> r;
            for (std::size_t b = 0; b < over.size(); ++b) r.push_back(over[b] / under[b]);
            return SpreadOf(r);
        };
        spreads.frame.push_back(ratioOf(frame));
        spreads.rss.push_back(ratioOf(rss));
        std::printf("  ratio %-26s %-22s %-22s %s\n", ratio.label,
                    Format(ratioOf(map), "%.3f").c_str(),
                    Format(spreads.frame.back(), "%.3f").c_str(),
                    Format(spreads.rss.back(), "%.3f").c_str());
    }
    return spreads;
}

// A goal is met when the median ratio is within it; the line says too whether every block was.
void Goal(const char* what, double goal, const Spread& machine, const Spread& own) {
    const auto verdict = [goal](const Spread& s) {
        return Format(s, "%.3f") + (s.median > goal ? " NOT MET"
                                    : s.high > goal ? " met, not in every block"
                                                    : " met in every block");
    };
    std::printf("  %s <= %.2f\n    machine's fonts:    %s\n    private fontconfig: %s\n", what,
                goal, verdict(machine).c_str(), verdict(own).c_str());
}

bool DropCaches() {
    sync();
    const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0) return false;
    const bool done = write(fd, "3", 1) == 1;
    close(fd);
    return done;
}

void DropCachesOrFail() {
    if (!DropCaches()) Fail("dropping the page cache failed");
}

// The lines that a command prints, with FONTCONFIG_FILE set as given (empty: unset).
int CountLines(const std::string& command, const std::string& fontconfig) {
    const std::string line = (fontconfig.empty() ? "env -u FONTCONFIG_FILE "
                                                 : "env FONTCONFIG_FILE='" + fontconfig + "' ") +
                             command;
    FILE* out = popen(line.c_str(), "r");
    if (!out) return -1;
    int lines = 0;
    for (int c; (c = std::fgetc(out)) != EOF;) lines += c == '\n';
    pclose(out);
    return lines;
}

// A fontconfig set-up that keeps the system's rules but knows only the given font files.
std::string PrivateFontconfig(const QString& dir, const std::set<std::string>& fonts) {
    QDir().mkpath(dir + QStringLiteral("/fonts"));
    for (const std::string& font : fonts) {
        const QString path = QString::fromStdString(font);
        QFile::link(path, dir + QStringLiteral("/fonts/") + QFileInfo(path).fileName());
    }
    const QString config = dir + QStringLiteral("/fonts.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) Fail("cannot write " + config.toStdString());
    file.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n"
                              "  <dir>%1/fonts</dir>\n"
                              "  <cachedir>%1/cache</cachedir>\n"
                              "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                              "</fontconfig>\n")
                   .arg(dir)
                   .toUtf8());
    file.close();
    // The machine's fonts have their cache; the private ones get theirs before any run.
    CountLines("fc-cache", config.toStdString());
    return config.toStdString();
}

std::string Join(const std::set<std::string>& fonts) {
    std::string names;
    for (const std::string& font : fonts) {
        names += (names.empty() ? "" : ", ") + font.substr(font.find_last_of('/') + 1);
    }
    return names.empty() ? "none" : names;
}

// One checking run of each program: the font files it has open at its first frame, and whether
// its window 300 ms later still shows the first frame (then the first frame is the window as it
// stays, with a loaded file's values in it).
std::set<std::string> CheckPrograms(Server& server, const std::vector<Program>& programs) {
    std::set<std::string> all;
    for (const Program& program : programs) {
        Check check;
        server.Run(program, &check);
        std::printf("  %-30s fonts: %s; drawn %d more times in the next 300 ms, %s\n",
                    program.label.c_str(), Join(check.fonts).c_str(), check.laterDamage,
                    check.samePicture ? "same picture" : "PICTURE CHANGED");
        all.insert(check.fonts.begin(), check.fonts.end());
    }
    return all;
}

// Instructions from exec to the first frame, counted by callgrind, which writes its count when
// the program is ended by SIGTERM: a figure that the load of the machine does not move. ROUNDS
// runs of each program in rotating order; each ratio is the median of the rounds' ratios.
void CountInstructions(Server& server, const std::vector<Program>& programs,
                       const std::vector<Ratio>& ratios, const QString& dir, int rounds) {
    std::vector<std::vector<double>> counts(programs.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const std::size_t p = (std::size_t(r) + i) % programs.size();
            const std::string out = dir.toStdString() + "/callgrind.out";
            Program counted = programs[p];
            counted.argv.insert(counted.argv.begin(),
                                {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out});
            counted.stopSignal = SIGTERM;
            server.Run(counted);
            double total = 0;
            if (FILE* file = std::fopen(out.c_str(), "r")) {
                char line[256];
                while (std::fgets(line, sizeof line, file)) {
                    if (std::strncmp(line, "summary: ", 9) == 0) total = std::atof(line + 9);
                }
                std::fclose(file);
            }
            std::remove(out.c_str());
            if (total <= 0) Fail(programs[p].label + ": callgrind wrote no count");
            counts[p].push_back(total);
        }
    }
    std::printf("  %-32s %s\n", "", "instructions, millions");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> millions;
        for (double c : counts[p]) millions.push_back(c / 1e6);
        std::printf("  %-32s %s\n", programs[p].label.c_str(),
                    Format(SpreadOf(millions), "%.1f").c_str());
    }
    for (const Ratio& ratio : ratios) {
        std::vector<double> r;
        for (int i = 0; i < rounds; ++i)
            r.push_back(counts[ratio.over][i] / counts[ratio.under][i]);
        std::printf("  ratio %-26s %s\n", ratio.label, Format(SpreadOf(r), "%.3f").c_str());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s EDITOR MINIMAL [BLOCKS [ROUNDS]]\n", argv[0]);
        return 2;
    }
    const int blocks = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;

    QTemporaryDir scratch;
    if (!scratch.isValid()) Fail("no temporary folder");
    const QString state = scratch.filePath(QStringLiteral("slot.zst"));
    if (!testing::WriteFile(state, testing::MakeState())) Fail("cannot write the state file");
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string runtimeEnv = "XDG_RUNTIME_DIR=" + runtime.toStdString();

    const std::string editor = argv[1], minimal = argv[2];
    // Under C.UTF-8 the editor loads no translation; under de_DE.UTF-8 its German one and Qt's.
    const std::string german = "LC_ALL=de_DE.UTF-8";
    std::vector<Program> programs = {
        {"minimal window", {minimal}, {runtimeEnv}},
        {"editor", {editor}, {runtimeEnv}},
        {"editor FILE", {editor, state.toStdString()}, {runtimeEnv}},
        {"minimal window, de_DE", {minimal}, {runtimeEnv, german}},
        {"editor, de_DE", {editor}, {runtimeEnv, german}},
    };
    const std::vector<Ratio> ratios = {
        {1, 0, "editor / minimal"},
        {2, 1, "editor FILE / editor"},
        {4, 3, "editor / minimal, de_DE"},
        {4, 1, "editor de_DE / editor C"},
    };

    Server server;
    std::printf(
        "Start-up to the first frame on Xvfb (-noreset, one idle client), %ld cores.\n"
        "Each program: the median of its block medians, with their range; each ratio: the\n"
        "median of the block ratios, with their range. %d blocks of %d rounds, rotating order.\n",
        sysconf(_SC_NPROCESSORS_ONLN), blocks, rounds);
    for (const Program& p : programs) server.Run(p);  // fills the page cache

    const int machineFonts = CountLines("fc-list", "");
    std::printf("\nmachine's fonts (%d font faces)\n", machineFonts);
    const std::set<std::string> used = CheckPrograms(server, programs);
    const RatioSpreads machine =
        Report(programs, Measure(server, programs, blocks, rounds), ratios);

    const std::string config =
        PrivateFontconfig(scratch.filePath(QStringLiteral("fontconfig")), used);
    const int privateFonts = CountLines("fc-list", config);
    std::vector<Program> privatePrograms = programs;
    for (Program& p : privatePrograms) p.env.push_back("FONTCONFIG_FILE=" + config);
    std::printf("\nprivate fontconfig with the windows' fonts only (%d font faces)\n",
                privateFonts);
    CheckPrograms(server, privatePrograms);
    const RatioSpreads own =
        Report(privatePrograms, Measure(server, privatePrograms, blocks, rounds), ratios);

    std::printf("\ngoals, warm (median of the block ratios, range)\n");
    Goal("start-up to the first frame, editor / minimal window", 1.05, machine.frame[0],
         own.frame[0]);
    Goal("peak memory, editor / minimal window", 1.05, machine.rss[0], own.rss[0]);
    Goal("first frame with the values, editor FILE / editor", 1.03, machine.frame[1], own.frame[1]);
    Goal("start-up to the first frame under de_DE, editor / minimal window", 1.05, machine.frame[2],
         own.frame[2]);

    std::printf("\ninstructions to the first frame (callgrind), 3 rounds\n");
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
        std::printf("  not measured: valgrind is not installed\n");
    } else {
        std::printf(" machine's fonts\n");
        CountInstructions(server, programs, ratios, scratch.path(), 3);
        std::printf(" private fontconfig\n");
        CountInstructions(server, privatePrograms, ratios, scratch.path(), 3);
    }

    std::printf("\ncold page cache (dropped before each run), 3 rounds, one a block\n");
    if (!DropCaches()) {
        std::printf("  not measured: this system does not allow dropping the page cache\n");
        return 0;
    }
    std::printf(" machine's fonts\n");
    Report(programs, Measure(server, programs, 3, 1, DropCachesOrFail), ratios);
    std::printf(" private fontconfig\n");
    Report(privatePrograms, Measure(server, privatePrograms, 3, 1, DropCachesOrFail), ratios);
    return 0;
}
