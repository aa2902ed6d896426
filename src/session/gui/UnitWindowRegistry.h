#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QWidget;

namespace vesk {

class UnitWindowHost;

// A unit type's own window as the main window drives it. The window is created when a unit of its
// type is first clicked in the list, then lives for the rest of the run.
class UnitWindow {
public:
    virtual ~UnitWindow() = default;
    virtual QWidget& widget() = 0;
    // Fills the controls from the unit at `index` of the list (its record, ID and list line in the
    // heading). The main window then shows the window.
    virtual void showUnit(size_t index) = 0;
    // The windows this one opens itself (a service window), for the screenshots; created here
    // when they do not exist yet.
    virtual std::vector<QWidget*> secondaryWindows() { return {}; }
};

// How a unit type's window plugs in: one entry per type code.
struct UnitWindowRegistration {
    int type = 0;
    // Creates the window as a top-level window owned by `parent` (the main window).
    std::function<UnitWindow*(UnitWindowHost& host, QWidget* parent)> create;
};

// Every unit window of the program, in the order they are created (UnitWindowList.cpp: one line
// per window).
const std::vector<UnitWindowRegistration>& unitWindowRegistrations();
const UnitWindowRegistration* findUnitWindow(int type);

// "Okno pro jednotku „Čtečka PN512“ zatím není k dispozici.": what a click on a unit of a type
// without a window says.
QString noWindowText(int type);

// Makes a registration for a window class W with the constructor W(UnitWindowHost&, QWidget*).
template <class W> UnitWindowRegistration unitWindow(int type) {
    return {type, [](UnitWindowHost& host, QWidget* parent) -> UnitWindow* { return new W(host, parent); }};
}

} // namespace vesk
