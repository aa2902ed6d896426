// Filling and refreshing the card grid with 16,000 cards (the largest version 1 table a user
// meets), offscreen: the model takes the rows, the view lays them out and paints once. Each phase
// runs several times; the best and the median time are printed.

#include "controllers/ardel1/gui/V1CardGrid.h"
#include "controllers/gui/CardGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kCards = 16000;
constexpr int kRuns = 7;

std::vector<vesk::TKarta> benchCards() {
    std::vector<vesk::TKarta> cards(kCards);
    for (int i = 0; i < kCards; ++i) {
        // Every third card (i % 3 == 1) is type 2 with a 12-digit ID, the rest type 0 with 10
        // digits: i = 0 gives 0030000000, i = 1 gives 000030000001.
        cards[i].type = i % 3 == 1 ? 2 : 0;
        cards[i].id = QStringLiteral("%1").arg(0x30000000u + static_cast<uint>(i), i % 3 == 1 ? 12 : 10, 16,
                                               QChar(u'0'));
        cards[i].name = QStringLiteral("Držitel karty %1").arg(i);
    }
    return cards;
}

void measure(const char* phase, const std::function<void()>& step) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With seven sorted runs, best is ms[0] and the median is ms[3].
    std::printf("%-44s best %8.2f ms   median %8.2f ms\n", phase, ms.front(), ms[ms.size() / 2]);
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when the environment names none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<vesk::TKarta> cards = benchCards();

    vesk::CardGridModel model(vesk::V1CardColumns());
    QTableView view;
    view.setModel(&model);
    // Fixed row heights spare the view from sizing each of the 16,000 rows.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->setStretchLastSection(true);
    view.resize(760, 480);
    view.show();
    QCoreApplication::processEvents();

    // repaint() paints the viewport at once; processEvents then runs whatever the change left
    // queued.
    const auto paint = [&] {
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    };
    std::printf("%d cards, %d runs each\n", kCards, kRuns);
    measure("rows from the unit record", [&] { (void)vesk::V1CardGridRows(cards); });
    measure("fill the grid (rows, reset, layout, paint)", [&] {
        // Clearing and painting first makes each run fill an empty grid rather than refresh a full
        // one.
        model.clear();
        paint();
        model.setRows(vesk::V1CardGridRows(cards));
        paint();
    });
    int form = 0;
    measure("redraw the ID column in another form", [&] {
        // The form cycles 1, 2, 0, so every run changes it and the ID column must be redrawn.
        form = (form + 1) % 3;
        model.setIdForm(static_cast<vesk::CardIdForm>(form));
        paint();
    });
    measure("scroll to the last row and paint", [&] {
        // Going back to the top first makes each run scroll the full length.
        view.scrollToTop();
        paint();
        view.scrollToBottom();
        paint();
    });
    return EXIT_SUCCESS;
}
