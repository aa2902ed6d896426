// Start-up of the window program with the demo installation, from starting the process to the
// main window's first paint, on the offscreen platform. Each run is a fresh process (this program
// started again with --child), so the dynamic loader, Qt's plugins and fonts count as a user sees
// them. The child reports the moments it passes; the parent subtracts its own start time (both use
// CLOCK_MONOTONIC) and prints each phase.

#include "base/Clock.h"
#include "program/ProgramOptions.h"
#include "program/UnitTypeList.h"
#include "program/gui/Program.h"
#include "shell/gui/TMainForm.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kPhases[] = {"main", "QApplication", "unit types", "Program (windows, audio, adapters)",
                               "first paint"};

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void report(int phase) {
    std::printf("%d %.3f\n", phase, nowMs());
    std::fflush(stdout);
}

// Quits the event loop when the main window has drawn itself for the first time.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& window) : window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            done_ = true;
            report(4);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    QWidget& window_;
    bool done_ = false;
};

int child(int argc, char** argv) {
    report(0);
    QApplication app(argc, argv);
    report(1);
    vesk::RegisterUnitTypes();
    report(2);
    vesk::ProgramOptions options;
    options.demo = true;
    // A box at start (no audio device, say) is answered at once and named, not waited for.
    vesk::Program program(options, vesk::SystemClock::instance(), [](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            std::fprintf(stderr, "box: %s\n", qPrintable(box->text()));
        dialog.reject();
    });
    report(3);
    FirstPaint watch(program.mainForm());
    app.installEventFilter(&watch);
    return program.exec();
}

// One fresh process; the moments of its phases after the spawn, in milliseconds.
std::vector<double> run(const char* self) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), nullptr};
    pid_t pid = 0;
    const double start = nowMs();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<double> moments(std::size(kPhases), -1);
    int phase = 0;
    double at = 0;
    for (const char* line = text.c_str(); std::sscanf(line, "%d %lf", &phase, &at) == 2;) {
        if (phase >= 0 && phase < static_cast<int>(moments.size()))
            moments[static_cast<size_t>(phase)] = at - start;
        line = std::strchr(line, '\n');
        if (!line)
            break;
        ++line;
    }
    return moments;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    int runs = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
            return 2;
        }
    }
    if (runs < 1)
        runs = 1;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';

    std::map<size_t, std::vector<double>> byPhase;
    for (int r = 0; r < runs; ++r) {
        const std::vector<double> moments = run(self);
        if (moments.empty() || moments.back() < 0) {
            std::fprintf(stderr, "run %d did not reach the first paint\n", r + 1);
            return 1;
        }
        for (size_t p = 0; p < moments.size(); ++p)
            byPhase[p].push_back(moments[p]);
    }
    std::printf("veskconf --demo start-up (offscreen), %d fresh processes; ms after the spawn\n\n", runs);
    std::printf("%-38s %8s %8s %8s\n", "reached", "min", "median", "max");
    for (const auto& [phase, values] : byPhase)
        std::printf("%-38s %8.1f %8.1f %8.1f\n", kPhases[phase],
                    *std::min_element(values.begin(), values.end()), median(values),
                    *std::max_element(values.begin(), values.end()));
    return 0;
}
